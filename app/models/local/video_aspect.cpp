/*
 * Supplies the text names of the scaling modes, in enum order.
 */
#include "models/local/video_aspect.h"

const EnumMeta &enumMeta(VideoAspect)
{
    static const EnumMeta meta{QStringLiteral("VideoAspect"), {QStringLiteral("fit"), QStringLiteral("stretch"), QStringLiteral("crop")}};
    return meta;
}
