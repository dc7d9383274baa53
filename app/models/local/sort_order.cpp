/*
 * Names the two sort directions for the settings and for the server, which expects them
 * capitalised.
 */
#include "models/local/sort_order.h"

const EnumMeta &enumMeta(SortOrder)
{
    static const EnumMeta meta{QStringLiteral("SortOrder"), {QStringLiteral("ascending"), QStringLiteral("descending")}};
    return meta;
}

QString serverValue(SortOrder value)
{
    switch (value) {
    case SortOrder::ascending:
        return QStringLiteral("Ascending");
    case SortOrder::descending:
        return QStringLiteral("Descending");
    }
    // A number outside the enumeration sorts ascending.
    return QStringLiteral("Ascending");
}
