/*
 * Gives the mode's type name and its value names in enum order.
 */
#include "models/local/danmu_implementation_mode.h"

const EnumMeta &enumMeta(DanmuImplementationMode)
{
    static const EnumMeta meta{QStringLiteral("DanmuImplementationMode"), {QStringLiteral("view"), QStringLiteral("surfaceView")}};
    return meta;
}
