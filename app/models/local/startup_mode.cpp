/*
 * Supplies StartupMode's type name and value names, built once on demand.
 */
#include "models/local/startup_mode.h"

const EnumMeta &enumMeta(StartupMode)
{
    static const EnumMeta meta{QStringLiteral("StartupMode"), {QStringLiteral("none"), QStringLiteral("federatedVision"), QStringLiteral("lastServer")}};
    return meta;
}
