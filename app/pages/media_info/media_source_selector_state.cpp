/*
 * Decides which route, media source, audio stream and two subtitle streams are used to play an
 * item, and lists the options for a selector. An update picks the source first and then the
 * streams, since the stream lists belong to the source; choices that still fit are kept. Before a
 * change of episode, carryOver turns the stream choices into positions and languages, which the
 * next update tries on the new source. For streams, an unset choice means still to be decided,
 * while an empty stream means deliberately off. The selector's entry numbers match the choose
 * methods, and playChoice turns the result into indexes.
 */
#include "pages/media_info/media_source_selector_state.h"

#include "common/global/app_config_cubit.h"
#include "pages/media_info/remember_tracks_helper.h"
#include "models/extension.h"
#include "models/extension_choice.h"

#include <cmath>

namespace {

std::optional<qint64> positionOf(const QList<MediaStream> &streams, const MediaStream &stream)
{
    // The position is within the given list of one stream type, not among all streams of the
    // source.
    const qsizetype at = streams.indexOf(stream);
    return at < 0 ? std::nullopt : std::optional<qint64>(at);
}

// A stream choice that still holds for the list: off, or one of the list's streams.
bool holds(const std::optional<MediaStream> &choice, const QList<MediaStream> &streams)
{
    // An unset choice does not hold, which makes chooseStreams pick one; off holds for any list,
    // even an empty one.
    return choice && (choice->isEmpty() || streams.contains(*choice));
}

// The choice carried over from the previous episode: -1 is off; the same position when its
// language is the carried one; else the first stream of that language.
std::optional<MediaStream> carried(const QList<MediaStream> &streams, std::optional<qint64> index,
                                   const std::optional<QString> &language)
{
    if (!index)
        return std::nullopt;
    if (*index == -1)
        return MediaSourceSelectorState::off();
    // Carried position 2 with "eng": in jpn, eng, eng the stream at 2 is taken; in eng, jpn, jpn
    // the language at 2 differs, so the loop below finds the one at 0. A carried choice without a
    // language matches a stream that has none either.
    if (*index >= 0 && *index < streams.size() && streams.at(*index).language == language)
        return streams.at(*index);
    for (const MediaStream &stream : streams)
        if (stream.language == language)
            return stream;
    return std::nullopt;
}

// A missing default flag counts as not default. The result is unset only for an empty list.
std::optional<MediaStream> defaultOrFirst(const QList<MediaStream> &streams)
{
    for (const MediaStream &stream : streams)
        if (stream.isDefault.value_or(false))
            return stream;
    if (streams.isEmpty())
        return std::nullopt;
    return streams.first();
}

SelectorEntry entry(const QString &title, const QString &subtitle, bool enabled, bool selected)
{
    return {.title = title, .subtitle = subtitle, .enabled = enabled, .selected = selected};
}

QList<SelectorEntry> streamEntries(const QList<MediaStream> &streams, const std::optional<MediaStream> &chosen,
                                   const std::optional<MediaStream> &excluded)
{
    QList<SelectorEntry> result;
    // Without streams there is not even an off entry.
    if (streams.isEmpty())
        return result;
    // Off takes entry 0, so the stream at position i becomes entry i + 1; chooseAudio and the
    // subtitle methods subtract that 1 again.
    QList<MediaStream> all{MediaSourceSelectorState::off()};
    all << streams;
    for (const MediaStream &stream : all) {
        const QString subtitle = stream.displayTitle ? stream.title.value_or(QString()) : QString();
        // The stream taken by the other subtitle choice is listed but disabled. Off stays enabled,
        // since both subtitles may be off together.
        const bool enabled = stream.isEmpty() || !excluded || *excluded != stream;
        result << entry(stream.parseTitle(), subtitle, enabled, chosen && *chosen == stream);
    }
    return result;
}

}   // namespace

MediaSourceSelectorState::Settings MediaSourceSelectorState::Settings::current()
{
    // Without a config instance the defaults of Settings are returned.
    Settings settings;
    if (const AppConfigCubit *config = AppConfigCubit::instance()) {
        const AppConfig &c = config->state();
        settings.preferredVersion = c.preferredVersion;
        settings.audioLanguage = c.audioLanguage;
        settings.subtitleLanguage = c.subtitleLanguage;
        settings.secondarySubtitleLanguage = c.secondarySubtitleLanguage;
        settings.enableSecondarySubtitle = c.enableSecondarySubtitle;
    }
    return settings;
}

MediaSourceSelectorState::MediaSourceSelectorState(std::optional<QString> initialSourceId, QObject *parent)
    : QObject(parent), initialSourceId(std::move(initialSourceId))
{
}

// The main address comes first, so the list has at least one entry and chooseSource may call
// first() on it. Its name is the main routing name, else a non-empty display name, else the server
// name.
QList<ServerRouting> MediaSourceSelectorState::routingList(const EmbyServer &server)
{
    ServerRouting main;
    main.url = server.serverUrl();
    if (!server.mainRoutingName().isEmpty())
        main.name = server.mainRoutingName();
    else if (server.displayName() && !server.displayName()->isEmpty())
        main.name = *server.displayName();
    else
        main.name = server.serverName();
    QList<ServerRouting> result{main};
    result << server.serverRoutingList();
    return result;
}

void MediaSourceSelectorState::update(const Item &item, const EmbyServer &server, const Settings &settings)
{
    chooseSource(item, server, settings);
    chooseStreams(settings);
    emit changed();
}

// Sets only the source, or the source with its remembered streams. The order of preference is: the
// current source if still listed, the initial id, the carried name, the remembered choice, the
// preferred version, the first source.
void MediaSourceSelectorState::chooseSource(const Item &item, const EmbyServer &server, const Settings &settings)
{
    _routings = routingList(server);
    // Picked only while unset, so a route chosen by the user survives later updates. The main
    // route stands in when no id matches the server's selected one.
    if (!serverRouting) {
        serverRouting = _routings.first();
        for (const ServerRouting &routing : std::as_const(_routings))
            if (routing.id == server.selectedServerRoutingId()) {
                serverRouting = routing;
                break;
            }
    }

    _sources = item.mediaSources.value_or(QList<MediaSource>());
    if (_sources.isEmpty()) {
        mediaSource.reset();
        return;
    }
    // The streams are left alone too; chooseStreams then tests each against the source.
    if (mediaSource && _sources.contains(*mediaSource))
        return;

    std::optional<MediaSource> chosen;
    if (initialSourceId) {
        for (const MediaSource &source : std::as_const(_sources))
            if (source.id == *initialSourceId) {
                chosen = source;
                break;
            }
        // Used up by the first update that has sources, whether the id was found or not, so that
        // it cannot override a later choice.
        initialSourceId.reset();
    }
    if (!chosen && nextSourceName) {
        for (const MediaSource &source : std::as_const(_sources))
            if (equalsVersionName(source.name, nextSourceName)) {
                chosen = source;
                break;
            }
    }
    if (!chosen) {
        // Reached only when neither the initial id nor the carried name matched. The early return
        // skips the resets below, which would wipe the remembered streams.
        if (const std::optional<RememberedChoice> remembered = RememberTracksHelper::instance().findRememberTrack(item)) {
            mediaSource = remembered->source;
            audioStream = remembered->audio;
            subtitleStream = remembered->subtitle;
            secondarySubtitleStream = remembered->secondarySubtitle;
            return;
        }
    }
    if (!chosen)
        chosen = getPreferredVersion(_sources, settings.preferredVersion);
    if (!chosen)
        chosen = _sources.first();
    mediaSource = chosen;
    // The old streams belong to another source; cleared, they are chosen anew in chooseStreams.
    audioStream.reset();
    subtitleStream.reset();
    secondarySubtitleStream.reset();
}

// Each stream is settled by the first step that gives a value: the present choice, the one carried
// over, the preferred language, then the default or first stream. A carried off is a value as well
// and ends the search. Audio and the first subtitle stay unset only if the source has no such
// streams.
void MediaSourceSelectorState::chooseStreams(const Settings &settings)
{
    if (!mediaSource)
        return;
    const QList<MediaStream> audio = mediaSource->getAudioStreams();
    const QList<MediaStream> subtitles = mediaSource->getSubtitleStreams();

    if (!holds(audioStream, audio)) {
        audioStream = carried(audio, nextAudioIndex, nextAudioLanguage);
        if (!audioStream)
            audioStream = getPreferredStream(audio, settings.audioLanguage);
        if (!audioStream)
            audioStream = defaultOrFirst(audio);
    }
    if (!holds(subtitleStream, subtitles)) {
        subtitleStream = carried(subtitles, nextSubtitleIndex, nextSubtitleLanguage);
        if (!subtitleStream)
            subtitleStream = getPreferredStream(subtitles, settings.subtitleLanguage);
        if (!subtitleStream)
            subtitleStream = defaultOrFirst(subtitles);
    }
    // The second subtitle has no default-or-first step, so it may stay unset when no preferred
    // stream is found.
    if (!holds(secondarySubtitleStream, subtitles)) {
        secondarySubtitleStream = carried(subtitles, nextSecondarySubtitleIndex, nextSecondarySubtitleLanguage);
        if (!secondarySubtitleStream) {
            if (settings.secondarySubtitleLanguage == StreamLanguage::off)
                secondarySubtitleStream = off();
            else
                secondarySubtitleStream = getPreferredStream(subtitles, settings.secondarySubtitleLanguage);
        }
    }
    // The same subtitle is not shown twice: the second one gives way. Two off choices are left as
    // they are.
    if (secondarySubtitleStream && !secondarySubtitleStream->isEmpty() && secondarySubtitleStream == subtitleStream)
        secondarySubtitleStream = off();
}

// Call this while the old source is still set, as the positions are looked up in its stream lists.
// Afterwards the streams are unset and the next update resolves them from the carried values; the
// source itself stays.
void MediaSourceSelectorState::carryOver()
{
    nextSourceName = mediaSource ? std::optional<QString>(mediaSource->name) : std::nullopt;
    // Cleared first, because the lambda below writes only what it finds; values from an earlier
    // episode would otherwise remain.
    nextAudioIndex.reset();
    nextSubtitleIndex.reset();
    nextSecondarySubtitleIndex.reset();
    nextAudioLanguage.reset();
    nextSubtitleLanguage.reset();
    nextSecondarySubtitleLanguage.reset();
    const auto carry = [this](const std::optional<MediaStream> &chosen, const QList<MediaStream> &streams,
                              std::optional<qint64> &index, std::optional<QString> &language) {
        if (!chosen)
            return;
        // Off is stored as -1 without a language. A chosen stream at position 1 in "jpn" gives
        // index 1 and "jpn"; one that is not in the list carries nothing.
        if (chosen->isEmpty()) {
            index = -1;
            return;
        }
        if (!mediaSource)
            return;
        if (const std::optional<qint64> at = positionOf(streams, *chosen)) {
            index = at;
            language = chosen->language;
        }
    };
    const QList<MediaStream> audio = mediaSource ? mediaSource->getAudioStreams() : QList<MediaStream>();
    const QList<MediaStream> subtitles = mediaSource ? mediaSource->getSubtitleStreams() : QList<MediaStream>();
    carry(audioStream, audio, nextAudioIndex, nextAudioLanguage);
    carry(subtitleStream, subtitles, nextSubtitleIndex, nextSubtitleLanguage);
    carry(secondarySubtitleStream, subtitles, nextSecondarySubtitleIndex, nextSecondarySubtitleLanguage);
    // Only after all three were carried, since the calls above read them.
    audioStream.reset();
    subtitleStream.reset();
    secondarySubtitleStream.reset();
    emit changed();
}

void MediaSourceSelectorState::selectSource(const MediaSource &source)
{
    // Cleared so that chooseStreams does not keep a stream that happens to be in the new source as
    // well; carried values still apply, ahead of the language settings.
    audioStream.reset();
    subtitleStream.reset();
    secondarySubtitleStream.reset();
    mediaSource = source;
    chooseStreams(Settings::current());
    emit changed();
}

void MediaSourceSelectorState::selectAudio(const MediaStream &stream)
{
    audioStream = stream;
    emit changed();
}

void MediaSourceSelectorState::selectSubtitle(const MediaStream &stream)
{
    // Takes the stream as given; the comparison with the second subtitle is made in
    // chooseSubtitle.
    subtitleStream = stream;
    emit changed();
}

void MediaSourceSelectorState::selectSecondarySubtitle(const MediaStream &stream)
{
    secondarySubtitleStream = stream;
    emit changed();
}

void MediaSourceSelectorState::selectRouting(const ServerRouting &routing)
{
    serverRouting = routing;
    emit changed();
}

void MediaSourceSelectorState::chooseRouting(int entry)
{
    // The entry is a position in routingEntries, which follows the order of _routings. Other
    // numbers are ignored.
    if (entry >= 0 && entry < _routings.size())
        selectRouting(_routings.at(entry));
}

void MediaSourceSelectorState::chooseSource(int entry)
{
    if (entry >= 0 && entry < _sources.size())
        selectSource(_sources.at(entry));
}

void MediaSourceSelectorState::chooseAudio(int entry)
{
    if (!mediaSource)
        return;
    const QList<MediaStream> audio = mediaSource->getAudioStreams();
    // Entry 0 is off and the streams start at 1: with 3 audio streams, entry 3 takes position 2
    // and entry 4 does nothing.
    if (entry == 0)
        selectAudio(off());
    else if (entry > 0 && entry <= audio.size())
        selectAudio(audio.at(entry - 1));
}

void MediaSourceSelectorState::chooseSubtitle(int entry)
{
    if (!mediaSource)
        return;
    const QList<MediaStream> subtitles = mediaSource->getSubtitleStreams();
    // A stream already used as the second subtitle is refused, in line with its disabled entry in
    // the list.
    if (entry == 0)
        selectSubtitle(off());
    else if (entry > 0 && entry <= subtitles.size() && secondarySubtitleStream != subtitles.at(entry - 1))
        selectSubtitle(subtitles.at(entry - 1));
}

void MediaSourceSelectorState::chooseSecondarySubtitle(int entry)
{
    if (!mediaSource)
        return;
    const QList<MediaStream> subtitles = mediaSource->getSubtitleStreams();
    // The mirror of chooseSubtitle: here the first subtitle's stream is refused.
    if (entry == 0)
        selectSecondarySubtitle(off());
    else if (entry > 0 && entry <= subtitles.size() && subtitleStream != subtitles.at(entry - 1))
        selectSecondarySubtitle(subtitles.at(entry - 1));
}

MediaSourceSelectorState::PlayChoice MediaSourceSelectorState::playChoice(bool enableSecondarySubtitle) const
{
    PlayChoice choice;
    // Without a source the choice goes back with its initial values.
    if (!mediaSource)
        return choice;
    const QList<MediaStream> audio = mediaSource->getAudioStreams();
    const QList<MediaStream> subtitles = mediaSource->getSubtitleStreams();
    const auto indexOf = [](const std::optional<MediaStream> &chosen,
                            const QList<MediaStream> &streams) -> std::optional<qint64> {
        // Unset stays without an index, which keeps it distinct from off, given as -1. A stream
        // that the source does not list also becomes -1.
        if (!chosen)
            return std::nullopt;
        if (chosen->isEmpty())
            return -1;
        return positionOf(streams, *chosen).value_or(-1);
    };
    choice.sourceId = mediaSource->id;
    choice.audioIndex = indexOf(audioStream, audio);
    choice.subtitleIndex = indexOf(subtitleStream, subtitles);
    // With second subtitles disabled the index is -1 whatever was chosen, and the stored choice is
    // not touched.
    choice.secondarySubtitleIndex = enableSecondarySubtitle ? indexOf(secondarySubtitleStream, subtitles)
                                                            : std::optional<qint64>(-1);
    return choice;
}

QString MediaSourceSelectorState::sourceSubtitle(const MediaSource &source)
{
    QStringList parts;
    const QList<MediaStream> video = source.getVideoStreams();
    std::optional<MediaStream> shown;
    // Describes the video by its default stream, else by the first one. A source without video
    // starts with its size.
    for (const MediaStream &stream : video)
        if (stream.isDefault.value_or(false)) {
            shown = stream;
            break;
        }
    if (!shown && !video.isEmpty())
        shown = video.first();
    if (shown && shown->displayTitle && !shown->displayTitle->isEmpty())
        parts << *shown->displayTitle;
    parts << FileFormatter::readableFileSize(double(source.size));
    parts << FileFormatter::readableBitRateSize(source.bitrate);
    // The frame rate is added only for sources that count as high frame rate.
    if (source.isHighFrameRate())
        parts << QString::number(source.getFrameRate()) + QStringLiteral("Hz");
    return parts.join(QStringLiteral(" / "));
}

QList<SelectorEntry> MediaSourceSelectorState::routingEntries() const
{
    QList<SelectorEntry> result;
    for (const ServerRouting &routing : _routings) {
        // An unnamed route shows its address as the title and leaves the second line empty, so the
        // address does not appear twice.
        const bool named = routing.name && !routing.name->isEmpty();
        result << entry(named ? *routing.name : routing.url, named ? routing.url : QString(), true,
                        serverRouting && *serverRouting == routing);
    }
    return result;
}

QList<SelectorEntry> MediaSourceSelectorState::sourceEntries() const
{
    QList<SelectorEntry> result;
    // One entry per source in the order of _sources, so an entry's position can be passed to
    // chooseSource.
    for (const MediaSource &source : _sources)
        result << entry(source.name, sourceSubtitle(source), true, mediaSource && *mediaSource == source);
    return result;
}

QList<SelectorEntry> MediaSourceSelectorState::audioEntries() const
{
    if (!mediaSource)
        return {};
    // Audio has no second choice to collide with, so nothing is excluded.
    return streamEntries(mediaSource->getAudioStreams(), audioStream, std::nullopt);
}

QList<SelectorEntry> MediaSourceSelectorState::subtitleEntries() const
{
    if (!mediaSource)
        return {};
    // The second subtitle is passed as the excluded stream, and secondarySubtitleEntries does the
    // reverse, so each list disables what the other one uses.
    return streamEntries(mediaSource->getSubtitleStreams(), subtitleStream, secondarySubtitleStream);
}

QList<SelectorEntry> MediaSourceSelectorState::secondarySubtitleEntries() const
{
    if (!mediaSource)
        return {};
    return streamEntries(mediaSource->getSubtitleStreams(), secondarySubtitleStream, subtitleStream);
}
