/*
 * Gives each video output two texts: its enum name and the value mpv expects.
 */
#include "models/local/video_out.h"

const EnumMeta &enumMeta(VideoOut)
{
    static const EnumMeta meta{QStringLiteral("VideoOut"), {QStringLiteral("libmpv"), QStringLiteral("gpu"), QStringLiteral("gpuNext")}};
    return meta;
}

QString mpvValue(VideoOut value)
{
    switch (value) {
    case VideoOut::libmpv:
        return QStringLiteral("libmpv");
    case VideoOut::gpu:
        return QStringLiteral("gpu");
    // The two texts differ here: gpuNext as the name, gpu-next for mpv.
    case VideoOut::gpuNext:
        return QStringLiteral("gpu-next");
    }
    return QStringLiteral("libmpv");
}
