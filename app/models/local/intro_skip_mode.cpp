/*
 * Maps each intro skip mode to its enum name, to a label key and to a text in the user's language.
 */
#include "models/local/intro_skip_mode.h"

#include "generated/l10n.h"

const EnumMeta &enumMeta(IntroSkipMode)
{
    static const EnumMeta meta{QStringLiteral("IntroSkipMode"), {QStringLiteral("off"), QStringLiteral("showSkipButton"), QStringLiteral("autoSkip")}};
    return meta;
}

QString labelKey(IntroSkipMode value)
{
    // Label keys are not the enum names: showSkipButton gives "showSkipIntroButton", the name of
    // the accessor used in getDisplayName.
    switch (value) {
    case IntroSkipMode::off:
        return QStringLiteral("off");
    case IntroSkipMode::showSkipButton:
        return QStringLiteral("showSkipIntroButton");
    case IntroSkipMode::autoSkip:
        return QStringLiteral("autoSkipIntro");
    }
    return QStringLiteral("off");
}

QString getDisplayName(IntroSkipMode value, const S &s)
{
    switch (value) {
    case IntroSkipMode::off:
        return s.off();
    case IntroSkipMode::showSkipButton:
        return s.showSkipIntroButton();
    case IntroSkipMode::autoSkip:
        return s.autoSkipIntro();
    }
    return QString();
}

QString getDisplayName(IntroSkipMode value)
{
    // The accessor is fetched on each call, so a text obtained before a language change has to be
    // asked for again.
    return getDisplayName(value, S::current());
}
