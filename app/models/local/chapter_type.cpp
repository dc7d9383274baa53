#include "models/local/chapter_type.h"

const EnumMeta &enumMeta(ChapterType)
{
    static const EnumMeta meta{QStringLiteral("ChapterType"), {QStringLiteral("alwaysShow"), QStringLiteral("onlyShowIfThumbnailAvailable"), QStringLiteral("hide")}};
    return meta;
}

QString labelKey(ChapterType value)
{
    switch (value) {
    case ChapterType::alwaysShow:
        return QStringLiteral("alwaysShow");
    case ChapterType::onlyShowIfThumbnailAvailable:
        return QStringLiteral("onlyShowIfThumbnailAvailable");
    case ChapterType::hide:
        return QStringLiteral("hide");
    }
    return QStringLiteral("alwaysShow");
}
