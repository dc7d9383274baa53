/*
 * Supplies PlayerType's type name and value names, built once on demand.
 */
#include "models/local/player_type.h"

const EnumMeta &enumMeta(PlayerType)
{
    static const EnumMeta meta{QStringLiteral("PlayerType"), {QStringLiteral("exo"), QStringLiteral("mpv")}};
    return meta;
}
