#pragma once
// What the player does at intro and outro segments (setting `introSkipMode`).

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

class S;

enum class IntroSkipMode { off,
                           showSkipButton,
                           autoSkip };

const EnumMeta &enumMeta(IntroSkipMode);

QString labelKey(IntroSkipMode value);
// The display name of the value in the language `s` was loaded in.
QString getDisplayName(IntroSkipMode value, const S &s);
// The same through the accessor of the last completed language load.
QString getDisplayName(IntroSkipMode value);
