#pragma once
// A sort key of a library view.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class SortBy { dateCreated, sortName, communityRating, criticRating, productionYear, premiereDate, officialRating, datePlayed, runtime, totalBitrate, size, fileName, dateLastContentAdded, isFavoriteOrLiked, random, isFolder, defaultChannelOrder, channelNumber };

const EnumMeta &enumMeta(SortBy);

// The value of the server's `SortBy` query parameter ("Filename" for `fileName`).
QString serverValue(SortBy value);
// The message key of the label; empty for the values without a label.
QString labelKey(SortBy value);
