#pragma once
// Kept for the JSON form of the settings; this platform does not use it.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class BackgroundMode { pause,
                            backgroundPlay,
                            pipPlay };

const EnumMeta &enumMeta(BackgroundMode);
