#pragma once
// The play operations of the season and series pages. Neither page offers a source or track
// choice: the player program, the in-app player or the user's mpv choose them themselves, and the
// playback starts at the item's saved position.
//
// Player types: 0 the player program, 1 the in-app player (route "/player"), 2 the user's mpv
// behind a loading dialog that only the end of the start closes (`externalLoading`).

#include "models/local/emby_server.h"
#include "models/local/playback_data.h"
#include "models/local/qt_playback_data.h"
#include "models/remote/item_list.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

class AppRouter;

class SeasonPlayOperations : public QObject
{
    Q_OBJECT

public:
    // How the pages reach the players (the real ones by default; tests replace them).
    struct Services
    {
        std::function<QCoro::Task<bool>(QtPlaybackData)> playProgram;
        std::function<QCoro::Task<void>(EmbyServer, PlaybackData)> playExternal;
    };

    explicit SeasonPlayOperations(EmbyServer server, AppRouter *router = nullptr, QObject *parent = nullptr);

    Services &services() { return _services; }
    bool externalLoading() const { return _externalLoading; }

    // Plays `item` with the player `playerType` from its saved position; `episodes` is the play
    // list the user's mpv continues with. Another type starts nothing. Completes once the playback
    // has been handed over (for the player program: once it has exited).
    QCoro::Task<void> play(Item item, qint64 playerType, QList<Item> episodes = {});
    // The player type a page's Play asks for: `requested` when it names one (0 or more), else the
    // setting `playerType`.
    static qint64 chosenPlayerType(int requested);

    // The item's saved position (0 without one), in microseconds.
    static std::chrono::microseconds startPosition(const Item &item);
    // The player program's request: no source or track choice, secondary subtitle -1 while
    // secondary subtitles are off.
    QtPlaybackData programData(const Item &item, std::chrono::microseconds start) const;
    // The in-app player's request.
    static PlaybackData inAppData(const Item &item, std::chrono::microseconds start);

signals:
    void externalLoadingChanged();

private:
    QCoro::Task<void> _playWithQTPlayer(Item item, std::chrono::microseconds start);
    void _playWithInAppPlayer(const Item &item, std::chrono::microseconds start);
    QCoro::Task<void> _playWithExternalPlayer(Item item, std::chrono::microseconds start, QList<Item> episodes);
    void _setExternalLoading(bool loading);
    EmbyServer _currentServer() const;

    EmbyServer _server;
    QPointer<AppRouter> _router;
    Services _services;
    bool _externalLoading = false;
};
