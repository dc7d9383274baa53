#pragma once
// How a playing file is matched to a danmaku episode: by the MD5 hash of its first 16 MB and its name, or by the name only.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

class S;

enum class DanmuMatchMode { hashAndFileName,
                            fileNameOnly };

const EnumMeta &enumMeta(DanmuMatchMode);

QString labelKey(DanmuMatchMode value);
// The display name of the value in the language `s` was loaded in.
QString getDisplayName(DanmuMatchMode value, const S &s);
// The same through the accessor of the last completed language load.
QString getDisplayName(DanmuMatchMode value);
