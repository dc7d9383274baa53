/*
 * Ties each match mode to its stored name, its label key and its translated text. Here the three
 * share one spelling, but the stored name comes from enumMeta alone.
 */
#include "models/local/danmu_match_mode.h"

#include "generated/l10n.h"

const EnumMeta &enumMeta(DanmuMatchMode)
{
    static const EnumMeta meta{QStringLiteral("DanmuMatchMode"), {QStringLiteral("hashAndFileName"), QStringLiteral("fileNameOnly")}};
    return meta;
}

QString labelKey(DanmuMatchMode value)
{
    switch (value) {
    case DanmuMatchMode::hashAndFileName:
        return QStringLiteral("hashAndFileName");
    case DanmuMatchMode::fileNameOnly:
        return QStringLiteral("fileNameOnly");
    }
    // A value outside the enum falls back to the first mode's key, while getDisplayName gives an
    // empty text.
    return QStringLiteral("hashAndFileName");
}

QString getDisplayName(DanmuMatchMode value, const S &s)
{
    switch (value) {
    case DanmuMatchMode::hashAndFileName:
        return s.hashAndFileName();
    case DanmuMatchMode::fileNameOnly:
        return s.fileNameOnly();
    }
    return QString();
}

QString getDisplayName(DanmuMatchMode value)
{
    return getDisplayName(value, S::current());
}
