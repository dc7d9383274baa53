#pragma once
// The items around the one playing: the neighbours of an episode in its series' list, the image
// addresses of play-list rows and an item's numeric provider ids.
#include "item.h"

#include <QList>
#include <QString>
#include <optional>

namespace playback {

// ---- episodes and images ----------------------------------------------------------------------

std::optional<int> episodePosition(const QList<Item> &episodes, const Item &current);
std::optional<Item> nextEpisode(const QList<Item> &episodes, const Item &current);
std::optional<Item> previousEpisode(const QList<Item> &episodes, const Item &current);

enum class ImageKind { Primary = 0,
                       Backdrop = 1,
                       Thumb = 2,
                       Logo = 3 };
QString imageUrl(const QString &server, const QString &apiPrefix, const QString &itemId, const QString &kind,
                 const QString &tag, std::optional<int> maxWidth, std::optional<int> maxHeight);
QString kindImageUrl(ImageKind kind, const QString &server, const QString &apiPrefix, const Item &item,
                     std::optional<int> maxWidth, std::optional<int> maxHeight);
QString firstImageUrl(const QString &server, const QString &apiPrefix, const Item &item,
                      const QList<ImageKind> &kinds, std::optional<int> maxWidth, std::optional<int> maxHeight);

// Provider id whose key equals `key` ignoring case and whose value is a base-10 integer.
QString numericProviderId(const Item &item, const QString &key);

}   // namespace playback
