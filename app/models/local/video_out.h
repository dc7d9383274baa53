#pragma once
// The video output handed to mpv (setting `videoOut`).

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class VideoOut { libmpv,
                      gpu,
                      gpuNext };

const EnumMeta &enumMeta(VideoOut);

// The mpv `vo` value, also the text of the settings menu.
QString mpvValue(VideoOut value);
