#pragma once
// The simplified or traditional conversion asked of the danmaku service.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class DanmuLanguage { original, simplifiedChinese, traditionalChinese };

const EnumMeta &enumMeta(DanmuLanguage);

QString labelKey(DanmuLanguage value);
