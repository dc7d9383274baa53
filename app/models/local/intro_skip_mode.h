#pragma once
// What the player does at intro and outro segments (setting `introSkipMode`).

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class IntroSkipMode { off, showSkipButton, autoSkip };

const EnumMeta &enumMeta(IntroSkipMode);

QString labelKey(IntroSkipMode value);
