#pragma once
// Kept for the JSON form of the settings; this platform does not use it.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

// `auto` is a C++ keyword: its value is spelt `auto_` in code and "auto" in JSON.
enum class DecodingType { auto_,
                          hwPlus,
                          hw,
                          sw };

const EnumMeta &enumMeta(DecodingType);

QString displayText(DecodingType value);
