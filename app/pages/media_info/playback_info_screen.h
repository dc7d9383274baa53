#pragma once
// `PlaybackInfoScreenModel`: the C++ side of one playback-information page ("/playbackInfo"). It
// owns the page's `PlaybackInfoCubit` and `MediaSourceSelectorState`, gives the page's holder its
// loaders, moves the page to another episode carrying the stream choices over, turns the choices
// into a playback request for the player the settings select, and applies a copy chosen in the
// other-sources dialog.
//
// The view binds `selector` (its menus), shows the undismissable loading dialog while
// `externalLoading` is true, and calls the invokables below.

#include "models/local/emby_server.h"
#include "models/local/playback_data.h"
#include "models/local/qt_playback_data.h"
#include "models/local/source_wrapper.h"
#include "models/remote/item_list.h"
#include "pages/media_info/media_source_selector_state.h"
#include "pages/media_info/other_source_dialog.h"
#include "pages/media_info/playback_info_cubit.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class AppRouter;

// One row of the other-sources dialog: the server (its name, remark, last watched date unless the
// setting hides it, icon and avatar picture sources, kind), the copy's name, its tags in order (bit
// rate, size, resolution, frame rate, video range, "Highest Bitrate", "Preferred Version"), the
// episode count text ("" for a film) and the row marks.
struct OtherSourceEntry
{
    Q_GADGET
    QML_VALUE_TYPE(otherSourceEntry)
    Q_PROPERTY(QString serverName MEMBER serverName)
    Q_PROPERTY(QString serverRemark MEMBER serverRemark)
    Q_PROPERTY(QString lastWatched MEMBER lastWatched)
    Q_PROPERTY(QString iconSource MEMBER iconSource)
    Q_PROPERTY(QString avatarSource MEMBER avatarSource)
    Q_PROPERTY(bool isJellyfin MEMBER isJellyfin)
    Q_PROPERTY(QString sourceName MEMBER sourceName)
    Q_PROPERTY(QStringList tags MEMBER tags)
    Q_PROPERTY(QString episodeCount MEMBER episodeCount)
    Q_PROPERTY(bool highestBitrate MEMBER highestBitrate)
    Q_PROPERTY(bool preferredVersion MEMBER preferredVersion)
    Q_PROPERTY(bool current MEMBER current)

public:
    QString serverName;
    QString serverRemark;
    QString lastWatched;
    QString iconSource;
    QString avatarSource;
    bool isJellyfin = false;
    QString sourceName;
    QStringList tags;
    QString episodeCount;
    bool highestBitrate = false;
    bool preferredVersion = false;
    bool current = false;

    bool operator==(const OtherSourceEntry &other) const = default;
};

class PlaybackInfoScreenModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(MediaSourceSelectorState *selector READ selector CONSTANT)
    // The external mpv player is being started: a loading dialog that cannot be dismissed.
    Q_PROPERTY(bool externalLoading READ externalLoading NOTIFY externalLoadingChanged)

public:
    // How the page reaches the players and the router (the real ones by default; tests replace
    // some).
    struct Services
    {
        std::function<QCoro::Task<bool>(QtPlaybackData)> playProgram;
        std::function<QCoro::Task<void>(EmbyServer, PlaybackData)> playExternal;
    };

    PlaybackInfoScreenModel(EmbyServer server, Item item, std::optional<QString> mediaSourceId = std::nullopt,
                            std::optional<qint64> otherSourcesKey = std::nullopt, AppRouter *router = nullptr,
                            QObject *parent = nullptr);
    ~PlaybackInfoScreenModel() override;

    PlaybackInfoCubit *cubit() const { return _cubit; }
    MediaSourceSelectorState *selector() const { return _selector; }
    bool externalLoading() const { return _externalLoading; }
    Services &services() { return _services; }

    // The page's loaders. The cache pass comes first: saved other sources restored, remembered
    // choices read, then the item from the cache. The network pass: the item asked for only when
    // the page was not opened from other sources, every later pass (the retry) asks for it.
    QCoro::Task<void> loadFromCache();
    QCoro::Task<void> loadFromNetwork();
    // Back on the page: the item, its parts and episodes again.
    QCoro::Task<void> refresh();
    // The page goes: the holder closed. Idempotent.
    void stop();
    bool isShown() const { return !_cubit->isClosed(); }

    // Another episode of the strip or the jump dialog.
    void changeEpisode(Item episode);
    // Plays `item` with the page's choices: 0 the player program, 1 the in-app player ("/player"),
    // 2 the user's mpv; another value starts nothing. Completes when the playback has been handed
    // over (for the player program: when it has exited and the page has reloaded).
    QCoro::Task<void> play(Item item, qint64 playerType,
                           std::optional<std::chrono::microseconds> startPosition = std::nullopt);
    // The other-sources button: starts the search once per page.
    Q_INVOKABLE void showOtherSources();
    // The dialog closed with a copy: after 300 ms, switched in place when it is a version of the
    // page's item on this server, else the page is replaced by the copy's page.
    QCoro::Task<void> applyOtherSource(SourceWrapper choice);

    // The same for the view: `item` an Item value, `startTicks` null or a chapter's start in ticks.
    Q_INVOKABLE void playItem(const QVariant &item, int playerType, const QVariant &startTicks = {});
    Q_INVOKABLE void changeEpisodeTo(const QVariant &episode);
    // The other-sources dialog's rows under the chosen filters, in order, as the dialog shows them.
    QList<OtherSourceEntry> otherSourceRows() const;
    // Servers still searching (the dialog's progress ring, or its loading view while no row).
    Q_INVOKABLE int otherSourcesLoading() const;
    // The dialog closed with row `row` of otherSourceRows().
    Q_INVOKABLE void chooseOtherSource(int row);

    // The request the page's choices make for `item`.
    PlaybackData playbackData(const Item &item, std::optional<std::chrono::microseconds> startPosition) const;
    // The dialog's rows as records.
    QList<OtherSourceRow> otherSourceRowList() const;

signals:
    void externalLoadingChanged();
    // The page holder published a state (the dialog rebuilds its rows).
    void pageStateChanged();

private:
    void _onStateChanged();
    EmbyServer _currentServer() const;

    EmbyServer _server;
    Item _item;
    std::optional<qint64> _otherSourcesKey;
    QPointer<AppRouter> _router;
    PlaybackInfoCubit *_cubit;
    MediaSourceSelectorState *_selector;
    std::optional<Item> _drawnItem;   // the item the selector was drawn for last
    Services _services;
    // The next network pass asks for the item itself.
    bool _askItemInfo;
    bool _externalLoading = false;
};
