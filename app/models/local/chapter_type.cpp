/*
 * Supplies the stored names, label keys and translated labels of the chapter row setting.
 */
#include "models/local/chapter_type.h"

#include "generated/l10n.h"

const EnumMeta &enumMeta(ChapterType)
{
    // Created once on first use, with the names in the order of the enumerators.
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
    // A value outside the enumerators is labelled as alwaysShow.
    return QStringLiteral("alwaysShow");
}

QString getDisplayName(ChapterType value, const S &s)
{
    switch (value) {
    case ChapterType::alwaysShow:
        return s.alwaysShow();
    case ChapterType::onlyShowIfThumbnailAvailable:
        return s.onlyShowIfThumbnailAvailable();
    case ChapterType::hide:
        return s.hide();
    }
    // Here such a value gives an empty text instead of a fallback label.
    return QString();
}

QString getDisplayName(ChapterType value)
{
    return getDisplayName(value, S::current());
}
