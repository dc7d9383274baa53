#pragma once
// The kinds of server items, each with the type string the server uses for it.

#include <QList>
#include <QString>

#include <optional>

enum class ItemType {
    series,
    season,
    episode,
    movie,
    folder,
    boxSet,
    playlist,
    musicAlbum,
    audio,
    video,
    photo,
    game,
    tvChannel,
    tag,
    genre,
    person,
    studio,
    collectionFolder,
    musicVideo,
};

namespace ItemTypes {

// Every value, in declaration order.
const QList<ItemType> &values();
// The server's type string ("Series", "BoxSet", ...).
QString itemType(ItemType type);
// The value whose type string equals `type` exactly (case counts); none when no value matches.
std::optional<ItemType> formType(const QString &type);
// Type strings joined with "," as the item-type query keys of the server API take them.
QString join(const QList<ItemType> &types);

}   // namespace ItemTypes
