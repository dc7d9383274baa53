/*
 * Gives each decoding mode its enum name and, separately, the text mpv takes.
 */
#include "models/local/hwdec.h"

const EnumMeta &enumMeta(Hwdec)
{
    static const EnumMeta meta{QStringLiteral("Hwdec"), {QStringLiteral("auto"), QStringLiteral("no"), QStringLiteral("d3d11va"), QStringLiteral("d3d11vaCopy")}};
    return meta;
}

QString mpvValue(Hwdec value)
{
    switch (value) {
    case Hwdec::auto_:
        return QStringLiteral("auto");
    case Hwdec::no:
        return QStringLiteral("no");
    case Hwdec::d3d11va:
        return QStringLiteral("d3d11va");
    // The one mode whose two spellings differ: "d3d11vaCopy" as enum name, "d3d11va-copy" for mpv.
    case Hwdec::d3d11vaCopy:
        return QStringLiteral("d3d11va-copy");
    }
    return QStringLiteral("auto");
}
