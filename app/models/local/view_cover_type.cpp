/*
 * Supplies the text names of the cover kinds, in enum order.
 */
#include "models/local/view_cover_type.h"

const EnumMeta &enumMeta(ViewCoverType)
{
    static const EnumMeta meta{QStringLiteral("ViewCoverType"), {QStringLiteral("primary"), QStringLiteral("backdrop")}};
    return meta;
}
