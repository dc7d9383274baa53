#pragma once
// The direction of a library view's sort.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class SortOrder { ascending,
                       descending };

const EnumMeta &enumMeta(SortOrder);

// The value of the server's `SortOrder` query parameter.
QString serverValue(SortOrder value);
