#pragma once
// A sort key of a library view.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

class S;

enum class SortBy { dateCreated,
                    sortName,
                    communityRating,
                    criticRating,
                    productionYear,
                    premiereDate,
                    officialRating,
                    datePlayed,
                    runtime,
                    totalBitrate,
                    size,
                    fileName,
                    dateLastContentAdded,
                    isFavoriteOrLiked,
                    random,
                    isFolder,
                    defaultChannelOrder,
                    channelNumber };

const EnumMeta &enumMeta(SortBy);

// The value of the server's `SortBy` query parameter ("Filename" for `fileName`).
QString serverValue(SortBy value);
// The message key of the label; empty for the values without a label.
QString labelKey(SortBy value);
// The label of the value in the language `s` was loaded in; empty for the values without a label.
QString getLabel(SortBy value, const S &s);
// The same through the accessor of the last completed language load.
QString getLabel(SortBy value);
