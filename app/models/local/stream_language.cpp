/*
 * Translates a preferred stream language into the texts it is compared with and the texts shown to
 * the user. A stream can be compared by its display language or by its language code, and the two
 * differ in how finely they separate the Chinese variants. The label functions cover all nine
 * values, while the comparison functions return empty text for the three that name no particular
 * language.
 */
#include "models/local/stream_language.h"

#include "generated/l10n.h"

const EnumMeta &enumMeta(StreamLanguage)
{
    // Same order as the enumerators in the header, off first and other last.
    static const EnumMeta meta{QStringLiteral("StreamLanguage"), {QStringLiteral("off"), QStringLiteral("def"), QStringLiteral("chs"), QStringLiteral("cht"), QStringLiteral("chi"), QStringLiteral("eng"), QStringLiteral("jpn"), QStringLiteral("kor"), QStringLiteral("other")}};
    return meta;
}

// The results are already in lower case, so the stream's text must be lowered before comparing. An
// empty result means there is no language to compare with, not that a stream with an empty
// language matches.
QString displayLanguageText(StreamLanguage value)
{
    switch (value) {
    case StreamLanguage::off:
        return QString();
    case StreamLanguage::def:
        return QString();
    case StreamLanguage::chs:
        return QStringLiteral("chinese simplified");
    case StreamLanguage::cht:
        return QStringLiteral("chinese traditional");
    case StreamLanguage::chi:
        // The general Chinese choice gives the same text as chs, so by display language it stands
        // for simplified; only cht asks for traditional.
        return QStringLiteral("chinese simplified");
    case StreamLanguage::eng:
        return QStringLiteral("english");
    case StreamLanguage::jpn:
        return QStringLiteral("japanese");
    case StreamLanguage::kor:
        return QStringLiteral("korean");
    case StreamLanguage::other:
        return QString();
    }
    return QString();
}

// Coarser than displayLanguageText: chs, cht and chi all give "chi", so a code match alone can't
// tell simplified from traditional Chinese.
QString languageCode(StreamLanguage value)
{
    switch (value) {
    case StreamLanguage::off:
        return QString();
    case StreamLanguage::def:
        return QString();
    case StreamLanguage::chs:
        return QStringLiteral("chi");
    case StreamLanguage::cht:
        return QStringLiteral("chi");
    case StreamLanguage::chi:
        return QStringLiteral("chi");
    case StreamLanguage::eng:
        return QStringLiteral("eng");
    case StreamLanguage::jpn:
        return QStringLiteral("jpn");
    case StreamLanguage::kor:
        return QStringLiteral("kor");
    case StreamLanguage::other:
        return QString();
    }
    return QString();
}

// Here the three Chinese values stay distinct, and off, def and other have keys too, since a user
// must be able to tell every choice apart.
QString labelKey(StreamLanguage value)
{
    switch (value) {
    case StreamLanguage::off:
        return QStringLiteral("off");
    case StreamLanguage::def:
        return QStringLiteral("def");
    case StreamLanguage::chs:
        return QStringLiteral("chineseSimplified");
    case StreamLanguage::cht:
        return QStringLiteral("chineseTraditional");
    case StreamLanguage::chi:
        return QStringLiteral("chinese");
    case StreamLanguage::eng:
        return QStringLiteral("english");
    case StreamLanguage::jpn:
        return QStringLiteral("japanese");
    case StreamLanguage::kor:
        return QStringLiteral("korean");
    case StreamLanguage::other:
        return QStringLiteral("other");
    }
    // An unknown number gets the key of off, whereas getDisplayName gives empty text for it.
    return QStringLiteral("off");
}

QString getDisplayName(StreamLanguage value, const S &s)
{
    switch (value) {
    case StreamLanguage::off:
        return s.off();
    case StreamLanguage::def:
        return s.def();
    case StreamLanguage::chs:
        return s.chineseSimplified();
    case StreamLanguage::cht:
        return s.chineseTraditional();
    case StreamLanguage::chi:
        return s.chinese();
    case StreamLanguage::eng:
        return s.english();
    case StreamLanguage::jpn:
        return s.japanese();
    case StreamLanguage::kor:
        return s.korean();
    case StreamLanguage::other:
        return s.other();
    }
    return QString();
}

QString getDisplayName(StreamLanguage value)
{
    return getDisplayName(value, S::current());
}
