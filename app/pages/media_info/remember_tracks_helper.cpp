/*
 * Keeps the remembered choices in one in-memory list, oldest first, and mirrors it as a JSON array
 * in the preferences. A save turns the chosen positions into an entry with source name and
 * languages, waits for the stored table, replaces the entry of the same key and writes the whole
 * list out. A lookup runs the other way, from the key to an entry, then to a source of the item
 * and its streams. It neither waits nor loads, so loading has to finish before it can find stored
 * choices.
 */
#include "pages/media_info/remember_tracks_helper.h"

#include "common/global/storage_util.h"
#include "models/extension_choice.h"

#include <QDebug>

namespace {

// Has to give the same text as keyOf, since lookups compare the two. They agree because itemId
// holds the season id whenever the item has one: server "s1" and season "9" give "s1:9" for each
// episode of that season.
QString trackKey(const RememberTrack &track)
{
    return track.serverId + QLatin1Char(':') + track.itemId;
}

// The index is a position in the list passed in, here the audio or subtitle streams alone. With
// three streams, 0 to 2 give a stream, while -1, 3 or no index give none.
std::optional<MediaStream> streamAt(const QList<MediaStream> &streams, std::optional<qint64> index)
{
    if (!index || *index < 0 || *index >= streams.size())
        return std::nullopt;
    return streams.at(*index);
}

// The stream at the remembered position when its language is still the remembered one.
std::optional<MediaStream> sameStream(const QList<MediaStream> &streams, std::optional<qint64> index,
                                      const std::optional<QString> &language)
{
    std::optional<MediaStream> stream = streamAt(streams, index);
    // Two absent languages count as equal, so a stream without a language is still found if none
    // was remembered.
    if (!stream || stream->language != language)
        return std::nullopt;
    return stream;
}

}   // namespace

RememberTracksHelper &RememberTracksHelper::instance()
{
    static RememberTracksHelper helper;
    return helper;
}

std::optional<QString> RememberTracksHelper::keyOf(const Item &item)
{
    if (!item.serverId)
        return std::nullopt;
    return *item.serverId + QLatin1Char(':') + item.seasonId.value_or(item.id);
}

QStringList RememberTracksHelper::keys() const
{
    QStringList result;
    for (const RememberTrack &track : _entries)
        result << trackKey(track);
    return result;
}

QCoro::Task<void> RememberTracksHelper::load()
{
    // Callers arriving while the first read is suspended also pass this check, hence the second
    // one after the await.
    if (_loaded)
        co_return;
    std::optional<QString> text;
    try {
        QCoro::Task<std::optional<QString>> reading = StorageUtil::getString(QString::fromLatin1(storageKey));
        text = co_await std::move(reading);
    } catch (const std::exception &e) {
        qWarning() << "remembered tracks unreadable:" << e.what();
    }
    if (_loaded)   // another load finished meanwhile
        co_return;
    // Set after a failed read or an empty store as well, so neither is tried again.
    _loaded = true;
    if (!text)
        co_return;
    QList<RememberTrack> stored;
    try {
        const Json list = json::parse(text->toUtf8());
        if (!list.is_array())
            co_return;
        // One entry that throws discards the whole stored table, because nothing reaches _entries
        // before the merge.
        for (const Json &entry : list)
            stored << RememberTrack::fromJson(entry);
    } catch (const std::exception &e) {
        qWarning() << "remembered tracks unreadable:" << e.what();
        co_return;
    }
    // Saves made before the stored table arrived are newer than anything in it.
    QList<RememberTrack> merged;
    QStringList newer;
    for (const RememberTrack &track : _entries)
        newer << trackKey(track);
    for (const RememberTrack &track : stored)
        if (!newer.contains(trackKey(track)))
            merged << track;
    merged << _entries;
    // The front holds the oldest entries: a stored table of 103 loses its first 3.
    while (merged.size() > maxEntries)
        merged.removeFirst();
    _entries = merged;
}

// The item is taken by value, so the source pointer into it stays valid for as long as the
// coroutine runs.
QCoro::Task<void> RememberTracksHelper::saveRememberTrackWithItem(Item item, std::optional<QString> sourceId,
                                                                  std::optional<qint64> audioIndex,
                                                                  std::optional<qint64> subtitleIndex,
                                                                  std::optional<qint64> secondarySubtitleIndex)
{
    if (!item.serverId || !item.mediaSources || !sourceId)
        co_return;
    const MediaSource *source = nullptr;
    for (const MediaSource &candidate : *item.mediaSources)
        if (candidate.id == *sourceId) {
            source = &candidate;
            break;
        }
    if (!source)
        co_return;
    const QList<MediaStream> audio = source->getAudioStreams();
    const QList<MediaStream> subtitles = source->getSubtitleStreams();
    const auto languageOf = [](const std::optional<MediaStream> &stream) -> std::optional<QString> {
        return stream ? stream->language : std::nullopt;
    };
    RememberTrack track;
    track.serverId = *item.serverId;
    track.itemId = item.seasonId.value_or(item.id);
    track.sourceId = source->id;
    track.sourceName = source->name;
    track.audioIndex = audioIndex;
    // A position outside the list, such as -1, is saved unchanged but without a language, and a
    // lookup then returns no stream for it.
    track.audioLang = languageOf(streamAt(audio, audioIndex));
    track.subtitleIndex = subtitleIndex;
    track.subtitleLang = languageOf(streamAt(subtitles, subtitleIndex));
    track.secondarySubtitleIndex = secondarySubtitleIndex;
    track.secondarySubtitleLang = languageOf(streamAt(subtitles, secondarySubtitleIndex));
    QCoro::Task<void> saving = saveRememberTrack(std::move(track));
    co_await std::move(saving);
}

QCoro::Task<void> RememberTracksHelper::saveRememberTrack(RememberTrack track)
{
    // The stored table first, so that a save made before it was read does not overwrite it.
    QCoro::Task<void> loading = load();
    co_await std::move(loading);
    // Taken before the track is moved into the list. Removing the old entry and appending the new
    // one makes a repeated save the newest.
    const QString key = trackKey(track);
    for (qsizetype i = 0; i < _entries.size(); ++i)
        if (trackKey(_entries.at(i)) == key) {
            _entries.removeAt(i);
            break;
        }
    _entries << std::move(track);
    // A new key in a full table makes 101 entries and pushes out the first; saving a known key
    // again stays at 100.
    while (_entries.size() > maxEntries)
        _entries.removeFirst();
    QCoro::Task<void> storing = _store();
    co_await std::move(storing);
}

QCoro::Task<void> RememberTracksHelper::_store()
{
    Json list = Json::array();
    for (const RememberTrack &track : _entries)
        list.push_back(track.toJson());
    // The text is complete before anything is awaited, so later changes to the list do not affect
    // this write.
    const QString text = QString::fromUtf8(json::dump(list));
    if (_writer) {
        QCoro::Task<void> writing = _writer(text);
        co_await std::move(writing);
        co_return;
    }
    QCoro::Task<bool> writing = StorageUtil::putString(QString::fromLatin1(storageKey), text);
    // A refused write is reported only as false, so it becomes an exception that travels through
    // the save to its caller.
    if (!co_await std::move(writing))
        throw StorageError("the remembered tracks could not be stored");
}

std::optional<RememberedChoice> RememberTracksHelper::findRememberTrack(const Item &item) const
{
    const std::optional<QString> key = keyOf(item);
    if (!key || !item.mediaSources)
        return std::nullopt;
    const RememberTrack *track = nullptr;
    // There is no break: if a stored table holds a key twice, the later and therefore newer entry
    // wins.
    for (const RememberTrack &entry : _entries)
        if (trackKey(entry) == *key)
            track = &entry;
    if (!track)
        return std::nullopt;
    const MediaSource *source = nullptr;
    for (const MediaSource &candidate : *item.mediaSources)
        if (candidate.id == track->sourceId) {
            source = &candidate;
            break;
        }
    // The exact id comes first. The name is the fallback for another episode of the season, whose
    // sources can have other ids.
    if (!source)
        for (const MediaSource &candidate : *item.mediaSources)
            if (equalsVersionName(candidate.name, track->sourceName)) {
                source = &candidate;
                break;
            }
    if (!source)
        return std::nullopt;
    const QList<MediaStream> audio = source->getAudioStreams();
    const QList<MediaStream> subtitles = source->getSubtitleStreams();
    RememberedChoice choice{*source, sameStream(audio, track->audioIndex, track->audioLang),
                            sameStream(subtitles, track->subtitleIndex, track->subtitleLang),
                            sameStream(subtitles, track->secondarySubtitleIndex, track->secondarySubtitleLang)};
    // The same stream is not offered twice: if both subtitle positions lead to stream 1, only the
    // primary one keeps it.
    if (choice.secondarySubtitle && choice.secondarySubtitle == choice.subtitle)
        choice.secondarySubtitle.reset();
    return choice;
}
