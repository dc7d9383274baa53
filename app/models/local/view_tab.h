#pragma once
// The tabs of a library screen, in order.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class ViewTab { all, resume, genre, tag, favorite, boxSet, folder, studio };

const EnumMeta &enumMeta(ViewTab);

QString labelKey(ViewTab value);
