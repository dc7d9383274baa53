#pragma once
// The scaling mode of the player: the whole picture (`fit`), the window filled without keeping the aspect ratio (`stretch`), or filled keeping it with the overflow cut off (`crop`).

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class VideoAspect { fit,
                         stretch,
                         crop };

const EnumMeta &enumMeta(VideoAspect);
