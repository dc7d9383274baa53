#pragma once
// The play-state filter of a library view.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

class S;

enum class ViewFilterPlayState { all,
                                 isPlayed,
                                 isUnplayed,
                                 isResumable };

const EnumMeta &enumMeta(ViewFilterPlayState);

QString labelKey(ViewFilterPlayState value);
// The display name of the value in the language `s` was loaded in.
QString getDisplayName(ViewFilterPlayState value, const S &s);
// The same through the accessor of the last completed language load.
QString getDisplayName(ViewFilterPlayState value);
