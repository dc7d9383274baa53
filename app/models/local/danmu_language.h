#pragma once
// The simplified or traditional conversion asked of the danmaku service.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

class S;

enum class DanmuLanguage { original,
                           simplifiedChinese,
                           traditionalChinese };

const EnumMeta &enumMeta(DanmuLanguage);

QString labelKey(DanmuLanguage value);
// The display name of the value in the language `s` was loaded in.
QString getDisplayName(DanmuLanguage value, const S &s);
// The same through the accessor of the last completed language load.
QString getDisplayName(DanmuLanguage value);
