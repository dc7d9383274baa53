#pragma once
// `MediaSourceSelectorState`: what the user of a playback-information page has chosen to play
// (version, audio, subtitle, secondary subtitle, address), the automatic first choice whenever the
// page shows another item or version, and the choices carried over to the next episode.
//
// A stream choice is none (not chosen yet), the off entry (the empty stream: nothing of that kind)
// or one of the chosen version's streams. A choice, off included, stays while it is valid for the
// version shown; the version's streams are chosen anew only when the version changes or a new
// episode is shown.
//
// The view draws four menus from the entry lists below (the off entry first in each stream menu)
// and reports the user's picks by entry position.

#include "models/local/emby_server.h"
#include "models/local/server_routing.h"
#include "models/local/stream_language.h"
#include "models/remote/item_list.h"
#include "models/remote/media_source.h"
#include "models/remote/media_stream.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One entry of a selector menu.
struct SelectorEntry
{
    Q_GADGET
    QML_VALUE_TYPE(selectorEntry)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString title;
    QString subtitle;   // text or empty
    bool enabled = true;
    bool selected = false;

    bool operator==(const SelectorEntry &other) const = default;
};

class MediaSourceSelectorState : public QObject
{
    Q_OBJECT
    // The menus.
    Q_PROPERTY(QList<SelectorEntry> routingEntries READ routingEntries NOTIFY changed)
    Q_PROPERTY(QList<SelectorEntry> sourceEntries READ sourceEntries NOTIFY changed)
    Q_PROPERTY(QList<SelectorEntry> audioEntries READ audioEntries NOTIFY changed)
    Q_PROPERTY(QList<SelectorEntry> subtitleEntries READ subtitleEntries NOTIFY changed)
    Q_PROPERTY(QList<SelectorEntry> secondarySubtitleEntries READ secondarySubtitleEntries NOTIFY changed)
    // The running time of the chosen version ("95m 7s"), empty when none or zero.
    Q_PROPERTY(qint64 sourceRunTimeTicks READ sourceRunTimeTicks NOTIFY changed)

public:
    // The settings the choice reads.
    struct Settings
    {
        QString preferredVersion;
        StreamLanguage audioLanguage = StreamLanguage::def;
        StreamLanguage subtitleLanguage = StreamLanguage::def;
        StreamLanguage secondarySubtitleLanguage = StreamLanguage::off;
        bool enableSecondarySubtitle = false;

        // The application's settings (the defaults when there are none yet).
        static Settings current();
    };

    // The choices as the players take them: positions in the chosen version's audio or subtitle
    // list, -1 for off (also for the secondary subtitle while secondary subtitles are disabled),
    // none for no choice; no version chosen gives none everywhere.
    struct PlayChoice
    {
        std::optional<QString> sourceId;
        std::optional<qint64> audioIndex;
        std::optional<qint64> subtitleIndex;
        std::optional<qint64> secondarySubtitleIndex;
        bool operator==(const PlayChoice &) const = default;
    };

    explicit MediaSourceSelectorState(std::optional<QString> initialSourceId = std::nullopt,
                                      QObject *parent = nullptr);

    // The off entry.
    static MediaStream off() { return MediaStream(); }
    static bool isOff(const std::optional<MediaStream> &stream) { return stream && stream->isEmpty(); }

    // The address list: the server's main address first (empty id), then its other addresses.
    static QList<ServerRouting> routingList(const EmbyServer &server);

    // The page draws its selector for `item` (a new item, a new version, or the same again):
    // chooses the version and address when needed, then the streams. Emits changed.
    void update(const Item &item, const EmbyServer &server, const Settings &settings = Settings::current());
    void chooseSource(const Item &item, const EmbyServer &server, const Settings &settings);
    void chooseStreams(const Settings &settings);

    // Moving to another episode: carries the version name and each stream's position and
    // language over (-1 for off), then clears the three streams.
    void carryOver();

    // The user's picks.
    void selectSource(const MediaSource &source);   // clears the streams
    void selectAudio(const MediaStream &stream);
    void selectSubtitle(const MediaStream &stream);
    void selectSecondarySubtitle(const MediaStream &stream);
    void selectRouting(const ServerRouting &routing);
    // By entry position of the menus (stream menus: 0 is the off entry). Out-of-range or disabled
    // entries are ignored.
    Q_INVOKABLE void chooseRouting(int entry);
    Q_INVOKABLE void chooseSource(int entry);
    Q_INVOKABLE void chooseAudio(int entry);
    Q_INVOKABLE void chooseSubtitle(int entry);
    Q_INVOKABLE void chooseSecondarySubtitle(int entry);

    PlayChoice playChoice(bool enableSecondarySubtitle) const;

    QList<SelectorEntry> routingEntries() const;
    QList<SelectorEntry> sourceEntries() const;
    QList<SelectorEntry> audioEntries() const;
    QList<SelectorEntry> subtitleEntries() const;
    QList<SelectorEntry> secondarySubtitleEntries() const;
    qint64 sourceRunTimeTicks() const { return mediaSource ? mediaSource->runTimeTicks : 0; }

    // The second line of a version entry: video title, size, bit rate and a high frame rate.
    static QString sourceSubtitle(const MediaSource &source);

    // The choices (plain fields; the page and its dialogs write them as the rules say).
    std::optional<MediaSource> mediaSource;
    std::optional<MediaStream> audioStream;
    std::optional<MediaStream> subtitleStream;
    std::optional<MediaStream> secondarySubtitleStream;
    std::optional<ServerRouting> serverRouting;
    std::optional<QString> initialSourceId;
    std::optional<QString> nextSourceName;
    std::optional<qint64> nextAudioIndex;
    std::optional<qint64> nextSubtitleIndex;
    std::optional<qint64> nextSecondarySubtitleIndex;
    std::optional<QString> nextAudioLanguage;
    std::optional<QString> nextSubtitleLanguage;
    std::optional<QString> nextSecondarySubtitleLanguage;

signals:
    void changed();

private:
    QList<MediaSource> _sources;      // of the item drawn last
    QList<ServerRouting> _routings;   // of the server drawn last
};
