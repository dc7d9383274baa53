#pragma once
// How a playing file is matched to a danmaku episode: by the MD5 hash of its first 16 MB and its name, or by the name only.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class DanmuMatchMode { hashAndFileName, fileNameOnly };

const EnumMeta &enumMeta(DanmuMatchMode);

QString labelKey(DanmuMatchMode value);
