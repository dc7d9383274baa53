/*
 * Supplies ServersSortBy's type name and value names, built once on demand.
 */
#include "models/local/servers_sort_by.h"

const EnumMeta &enumMeta(ServersSortBy)
{
    static const EnumMeta meta{QStringLiteral("ServersSortBy"), {QStringLiteral("orderIndex"), QStringLiteral("lastWatchedDate")}};
    return meta;
}
