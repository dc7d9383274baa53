#pragma once
// Which image the covers of a library view show: the poster (`primary`) or the wide backdrop.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class ViewCoverType { primary,
                           backdrop };

const EnumMeta &enumMeta(ViewCoverType);
