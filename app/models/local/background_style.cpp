/*
 * Supplies the stored names of the background styles from one shared table.
 */
#include "models/local/background_style.h"

const EnumMeta &enumMeta(BackgroundStyle)
{
    static const EnumMeta meta{QStringLiteral("BackgroundStyle"), {QStringLiteral("defaultColor"), QStringLiteral("dynamicColor"), QStringLiteral("backdrop")}};
    return meta;
}
