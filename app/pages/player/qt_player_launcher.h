#pragma once
// `ZelvoPlayer`: starts the player program for one playback and looks after it until it exits.
//
// One call is one run: the start-up file (the settings and the playback request, readable only by
// the user, removed again when the run ends), the program started with its geometry options, the
// messages it writes on standard output handled line by line, and, after its exit, the main window
// shown again at the player's last geometry when it was hidden for the playback. Nothing is shared
// between runs but the settings, the preferences and the main window.

#include "models/local/emby_server.h"
#include "models/local/playback_data.h"
#include "models/local/qt_playback_data.h"
#include "models/local/window_info.h"
#include "models/remote/item_list.h"

#include <QCoro/QCoroTask>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What a run does to the rest of the application. The defaults act on the real main window, the
// server list holder, the server database and the Trakt holder; tests put their own.
struct ZelvoPlayerServices
{
    // The main window.
    std::function<void()> hideWindow;
    std::function<void()> showWindow;
    std::function<void(bool)> setAlwaysOnTop;
    std::function<void()> focusWindow;
    std::function<bool()> isWindowMaximized;
    // The saved server with this id, none when no record has it.
    std::function<std::optional<EmbyServer>(qint64 id)> findServer;
    // Stores a server record; then the server list is loaded again.
    std::function<QCoro::Task<qint64>(EmbyServer server)> saveServer;
    std::function<QCoro::Task<>()> reloadServerList;
    std::function<void(EmbyServer server, Item item, bool played)> updateTraktHistory;
};

class ZelvoPlayer
{
public:
    // Completes true once the player has exited and its exit has been handled; false when the
    // start-up file could not be written, the program could not be started or the program ended
    // with status 255 (its own "-1", a failed start inside the player).
    static QCoro::Task<bool> play(QtPlaybackData data);

    // The playback request for `server` from the choices of a detail screen: the routing's address
    // or the server's current one, its login, client identification and the fixed device profile.
    static QtPlaybackData createPlaybackData(const EmbyServer &server, const PlaybackData &choices);

    // The program started: "data/player/ZelvoPlayer" beside the host program unless set here.
    static QString programPath();
    static void setProgramPath(const QString &path);

    static ZelvoPlayerServices &services();

    // "<width>x<height><+|-><x><+|-><y>", each value cut toward zero.
    static QString geometryText(double x, double y, double width, double height);
    // The command line for the start-up file and window decisions.
    static QStringList arguments(const QString &startupFile, const std::optional<QRectF> &geometry,
                                 bool maximize, bool fullscreen);
};
