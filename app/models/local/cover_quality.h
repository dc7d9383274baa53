#pragma once
// How large the images asked of the server are (setting `coverQuality`).

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class CoverQuality { low, medium, high };

const EnumMeta &enumMeta(CoverQuality);

// The factor the requested image sizes are multiplied by.
double factor(CoverQuality value);
QString labelKey(CoverQuality value);
