#pragma once
// When the detail page shows its chapter row (setting `chapterType`).

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

class S;

enum class ChapterType { alwaysShow,
                         onlyShowIfThumbnailAvailable,
                         hide };

const EnumMeta &enumMeta(ChapterType);

QString labelKey(ChapterType value);
// The display name of the value in the language `s` was loaded in.
QString getDisplayName(ChapterType value, const S &s);
// The same through the accessor of the last completed language load.
QString getDisplayName(ChapterType value);
