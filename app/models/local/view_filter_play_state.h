#pragma once
// The play-state filter of a library view.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class ViewFilterPlayState { all, isPlayed, isUnplayed, isResumable };

const EnumMeta &enumMeta(ViewFilterPlayState);

QString labelKey(ViewFilterPlayState value);
