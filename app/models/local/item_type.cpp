/*
 * Converts between item kinds and the server's type strings through one table, whose index is the
 * enumerator's number; the list of all kinds is built from the same table.
 */
#include "models/local/item_type.h"

#include <QStringList>

#include <array>

namespace {

// Must keep the order of ItemType: boxSet is number 5 and so reads entry 5, "BoxSet". A new
// enumerator needs its string at the same position and a larger array size.
constexpr std::array<const char *, 19> kTypeStrings = {
    "Series",
    "Season",
    "Episode",
    "Movie",
    "Folder",
    "BoxSet",
    "Playlist",
    "MusicAlbum",
    "Audio",
    "Video",
    "Photo",
    "Game",
    "TvChannel",
    "Tag",
    "Genre",
    "Person",
    "Studio",
    "CollectionFolder",
    "MusicVideo",
};

}   // namespace

namespace ItemTypes {

const QList<ItemType> &values()
{
    static const QList<ItemType> all = [] {
        QList<ItemType> list;
        for (size_t i = 0; i < kTypeStrings.size(); ++i)
            list.append(ItemType(i));
        return list;
    }();
    return all;
}

QString itemType(ItemType type)
{
    return QString::fromLatin1(kTypeStrings[size_t(type)]);
}

std::optional<ItemType> formType(const QString &type)
{
    for (size_t i = 0; i < kTypeStrings.size(); ++i) {
        if (type == QLatin1StringView(kTypeStrings[i]))
            return ItemType(i);
    }
    return std::nullopt;
}

QString join(const QList<ItemType> &types)
{
    QStringList parts;
    for (ItemType type : types)
        parts.append(itemType(type));
    // Movie and series give "Movie,Series"; an empty list gives the empty text.
    return parts.join(QLatin1Char(','));
}

}   // namespace ItemTypes
