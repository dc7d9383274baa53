/*
 * Gives the decoding choices their JSON names and their short fixed labels, which are not
 * translated.
 */
#include "models/local/decoding_type.h"

const EnumMeta &enumMeta(DecodingType)
{
    // The first name is "auto", without the underscore that the enumerator auto_ needs in code.
    static const EnumMeta meta{QStringLiteral("DecodingType"), {QStringLiteral("auto"), QStringLiteral("hwPlus"), QStringLiteral("hw"), QStringLiteral("sw")}};
    return meta;
}

QString displayText(DecodingType value)
{
    switch (value) {
    case DecodingType::auto_:
        return QStringLiteral("Auto");
    case DecodingType::hwPlus:
        return QStringLiteral("HW+");
    case DecodingType::hw:
        return QStringLiteral("HW");
    case DecodingType::sw:
        return QStringLiteral("SW");
    }
    // A value outside the enum reads as Auto.
    return QStringLiteral("Auto");
}
