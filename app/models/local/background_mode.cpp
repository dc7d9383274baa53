/*
 * Supplies the stored names of the background modes, listed in enumerator order.
 */
#include "models/local/background_mode.h"

const EnumMeta &enumMeta(BackgroundMode)
{
    static const EnumMeta meta{QStringLiteral("BackgroundMode"), {QStringLiteral("pause"), QStringLiteral("backgroundPlay"), QStringLiteral("pipPlay")}};
    return meta;
}
