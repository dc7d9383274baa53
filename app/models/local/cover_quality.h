#pragma once
// How large the images asked of the server are (setting `coverQuality`).

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

class S;

enum class CoverQuality { low,
                          medium,
                          high };

const EnumMeta &enumMeta(CoverQuality);

// The factor the requested image sizes are multiplied by.
double factor(CoverQuality value);
QString labelKey(CoverQuality value);
// The display name of the value in the language `s` was loaded in.
QString getDisplayName(CoverQuality value, const S &s);
// The same through the accessor of the last completed language load.
QString getDisplayName(CoverQuality value);
