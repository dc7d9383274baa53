/*
 * Gives each cover quality its image size factor, its stored name and its translated label.
 */
#include "models/local/cover_quality.h"

#include "generated/l10n.h"

const EnumMeta &enumMeta(CoverQuality)
{
    static const EnumMeta meta{QStringLiteral("CoverQuality"), {QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high")}};
    return meta;
}

// Medium leaves a size as it is: a width of 200 becomes 100 for low, 200 for medium and 400 for
// high.
double factor(CoverQuality value)
{
    switch (value) {
    case CoverQuality::low:
        return 0.5;
    case CoverQuality::medium:
        return 1.0;
    case CoverQuality::high:
        return 2.0;
    }
    // An unknown value counts as low, as it does in labelKey.
    return 0.5;
}

QString labelKey(CoverQuality value)
{
    switch (value) {
    case CoverQuality::low:
        return QStringLiteral("low");
    case CoverQuality::medium:
        return QStringLiteral("medium");
    case CoverQuality::high:
        return QStringLiteral("high");
    }
    return QStringLiteral("low");
}

QString getDisplayName(CoverQuality value, const S &s)
{
    switch (value) {
    case CoverQuality::low:
        return s.low();
    case CoverQuality::medium:
        return s.medium();
    case CoverQuality::high:
        return s.high();
    }
    // No fallback label here: an unknown value shows as empty text.
    return QString();
}

QString getDisplayName(CoverQuality value)
{
    return getDisplayName(value, S::current());
}
