/*
 * Supplies the type name and value names of PlayerOrientation, built on the first call and shared
 * by reference afterwards.
 */
#include "models/local/player_orientation.h"

const EnumMeta &enumMeta(PlayerOrientation)
{
    static const EnumMeta meta{QStringLiteral("PlayerOrientation"), {QStringLiteral("landscape"), QStringLiteral("sensorLandscape"), QStringLiteral("portrait"), QStringLiteral("sensorPortrait"), QStringLiteral("sensor"), QStringLiteral("video")}};
    return meta;
}
