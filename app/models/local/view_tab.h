#pragma once
// The tabs of a library screen, in order.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

class S;

enum class ViewTab { all,
                     resume,
                     genre,
                     tag,
                     favorite,
                     boxSet,
                     folder,
                     studio };

const EnumMeta &enumMeta(ViewTab);

QString labelKey(ViewTab value);
// The label of the value in the language `s` was loaded in.
QString getLabel(ViewTab value, const S &s);
// The same through the accessor of the last completed language load.
QString getLabel(ViewTab value);
