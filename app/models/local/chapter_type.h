#pragma once
// When the detail page shows its chapter row (setting `chapterType`).

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class ChapterType { alwaysShow, onlyShowIfThumbnailAvailable, hide };

const EnumMeta &enumMeta(ChapterType);

QString labelKey(ChapterType value);
