/*
 * Finds the neighbours of an episode, builds image addresses and picks out numeric provider ids,
 * all as functions of their arguments with no state kept. The episode functions reduce the list to
 * keys, let an EpisodeCursor work on those, and use the index it returns on the original list.
 * Image lookup goes from a list of wanted kinds to one kind, then to an item id and tag, and last
 * to the address text. An empty optional or an empty string is the answer when nothing fits.
 */
#include "playbackitems.h"

#include "episodecursor.h"
#include "httprules/addressvalues.h"

#include <cmath>

namespace playback {

// ---- episodes and images ----------------------------------------------------------------------

namespace {

EpisodeCursor episodeCursor(const QList<Item> &episodes, const Item &current)
{
    const auto key = [](const Item &e) {
        // A missing season or episode number stays empty instead of becoming 0, so it can't be
        // mistaken for a real number 0.
        return EpisodeKey{e.Id, e.ParentIndexNumber ? std::optional<qint64>(*e.ParentIndexNumber) : std::nullopt,
                          e.IndexNumber ? std::optional<qint64>(*e.IndexNumber) : std::nullopt};
    };
    // One key per episode in the same order: the callers use the cursor's index directly on
    // `episodes`, so leaving out or reordering entries here would return the wrong item.
    QList<EpisodeKey> keys;
    keys.reserve(episodes.size());
    for (const Item &e : episodes)
        keys.append(key(e));
    return EpisodeCursor(keys, key(current));
}

}   // namespace

std::optional<int> episodePosition(const QList<Item> &episodes, const Item &current)
{
    const std::optional<qsizetype> position = episodeCursor(episodes, current).current();
    return position ? std::optional<int>(int(*position)) : std::nullopt;
}

std::optional<Item> nextEpisode(const QList<Item> &episodes, const Item &current)
{
    const std::optional<qsizetype> next = episodeCursor(episodes, current).next();
    if (!next)
        return std::nullopt;
    return episodes.at(*next);
}

std::optional<Item> previousEpisode(const QList<Item> &episodes, const Item &current)
{
    const std::optional<qsizetype> previous = episodeCursor(episodes, current).previous();
    if (!previous)
        return std::nullopt;
    return episodes.at(*previous);
}

namespace {

int roundUpToHundred(int value)
{
    // Rounds up, never down: 301 and 400 both give 400, and 300 stays 300. Nearby sizes therefore
    // share one address.
    return int(std::ceil(double(value) / 100.0) * 100.0);
}

QString text(const std::optional<QString> &v)
{
    // Turns a missing text into an empty one, so a single isEmpty() test covers both cases and the
    // value may be dereferenced after it passes.
    return v.value_or(QString());
}

}   // namespace

QString imageUrl(const QString &server, const QString &apiPrefix, const QString &itemId, const QString &kind,
                 const QString &tag, std::optional<int> maxWidth, std::optional<int> maxHeight)
{
    QString url = server + apiPrefix
        + httprules::addressWith(QStringLiteral("/Items/%1/Images/%2?tag=%3&quality=90"), itemId, kind, tag);
    // A missing limit leaves its parameter out of the address altogether.
    if (maxWidth)
        url += QStringLiteral("&maxWidth=%1").arg(roundUpToHundred(*maxWidth));
    if (maxHeight)
        url += QStringLiteral("&maxHeight=%1").arg(roundUpToHundred(*maxHeight));
    return url;
}

QString kindImageUrl(ImageKind kind, const QString &server, const QString &apiPrefix, const Item &item,
                     std::optional<int> maxWidth, std::optional<int> maxHeight)
{
    const auto make = [&](const QString &id, const QString &kindText, const QString &tag) {
        return imageUrl(server, apiPrefix, id, kindText, tag, maxWidth, maxHeight);
    };
    const ::ImageTags tags = item.ImageTags.value_or(::ImageTags{});
    // Each kind tries the item's own image first and then one borrowed from a related item. The id
    // and the tag must come from the same owner: an episode without its own primary tag but with
    // SeriesId 55 and series tag "abc" asks for /Items/55/Images/Primary?tag=abc.
    switch (kind) {
    case ImageKind::Primary:
        if (!tags.Primary.isEmpty())
            return make(item.Id, QStringLiteral("Primary"), tags.Primary);
        if (!text(item.SeriesId).isEmpty() && !text(item.SeriesPrimaryImageTag).isEmpty())
            return make(*item.SeriesId, QStringLiteral("Primary"), *item.SeriesPrimaryImageTag);
        if (!text(item.PrimaryImageItemId).isEmpty() && !text(item.PrimaryImageTag).isEmpty())
            return make(*item.PrimaryImageItemId, QStringLiteral("Primary"), *item.PrimaryImageTag);
        return {};
    case ImageKind::Thumb:
        if (!tags.Thumb.isEmpty())
            return make(item.Id, QStringLiteral("Thumb"), tags.Thumb);
        if (!text(item.ParentThumbItemId).isEmpty() && !text(item.ParentThumbImageTag).isEmpty())
            return make(*item.ParentThumbItemId, QStringLiteral("Thumb"), *item.ParentThumbImageTag);
        return {};
    case ImageKind::Backdrop:
        // An item may have several backdrops; the first one is used, and an empty list counts as
        // none.
        if (item.BackdropImageTags && !item.BackdropImageTags->isEmpty())
            return make(item.Id, QStringLiteral("Backdrop"), item.BackdropImageTags->first());
        if (!text(item.ParentBackdropItemId).isEmpty() && item.ParentBackdropImageTags
            && !item.ParentBackdropImageTags->isEmpty())
            return make(*item.ParentBackdropItemId, QStringLiteral("Backdrop"), item.ParentBackdropImageTags->first());
        return {};
    case ImageKind::Logo:
        if (!tags.Logo.isEmpty())
            return make(item.Id, QStringLiteral("Logo"), tags.Logo);
        if (!text(item.ParentLogoItemId).isEmpty() && !text(item.ParentLogoImageTag).isEmpty())
            return make(*item.ParentLogoItemId, QStringLiteral("Logo"), *item.ParentLogoImageTag);
        return {};
    }
    return {};
}

QString firstImageUrl(const QString &server, const QString &apiPrefix, const Item &item,
                      const QList<ImageKind> &kinds, std::optional<int> maxWidth, std::optional<int> maxHeight)
{
    // The order of `kinds` is the order of preference: the play list passes Primary, Thumb,
    // Backdrop, so a thumb is used only when no primary image was found.
    for (ImageKind kind : kinds) {
        const QString url = kindImageUrl(kind, server, apiPrefix, item, maxWidth, maxHeight);
        if (!url.isEmpty())
            return url;
    }
    return {};
}

QString numericProviderId(const Item &item, const QString &key)
{
    if (!item.ProviderIds)
        return {};
    for (auto it = item.ProviderIds->cbegin(); it != item.ProviderIds->cend(); ++it) {
        // Only the item's key is lower-cased, so `key` must be given in lower case, as "tmdb" and
        // "tvdb" are.
        if (it.key().toLower() != key)
            continue;
        bool ok = false;
        // The parse is just a check, and the stored text is returned unchanged, leading zeros
        // included. A value that is no number, or too large for 64 bits, is passed over and the
        // search goes on.
        it.value().toLongLong(&ok, 10);
        if (ok)
            return it.value();
    }
    return {};
}

}   // namespace playback
