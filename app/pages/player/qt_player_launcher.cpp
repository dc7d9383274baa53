/*
 * Runs the separate player program for one playback and reports whether it ended well.
 * `createPlaybackData` gathers server, item and stream choices; `play` writes them with the
 * settings to a private start-up file, starts the process with that file and a window position,
 * and waits for its exit. Meanwhile a `PlayerRun` reads the process's standard output line by line
 * as JSON messages and applies them to settings, servers and watch history. After the exit `play`
 * waits for messages still in work, then brings the main window back if this run was to hide it.
 * The service hooks and the program path are process-wide state that can be replaced.
 */
#include "pages/player/qt_player_launcher.h"

#include "common/app.h"
#include "common/global/app_config_cubit.h"
#include "common/global/window_helper.h"
#include "common/global/window_manager.h"
#include "common/network/error_toast.h"
#include "common/network/header_interceptor.h"
#include "utils/own_folder.h"
#include "common/network/http_util.h"
#include "common/network/repository.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/trakt_cubit.h"
#include "failuretexts/texts.h"
#include "models/local/update_player_config.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFuture>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QStringDecoder>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cmath>
#include <memory>

#ifndef _WIN32
#include <unistd.h>
#endif

// The default threshold is info, so the player's lines logged below are written without any
// logging rule.
Q_LOGGING_CATEGORY(lcPlayerLauncher, "zelvo.player.launcher", QtInfoMsg)

namespace {

// Empty means no override; `programPath` then uses the location beside the application.
QString &programOverride()
{
    static QString path;
    return path;
}

// Outcome of writing the start-up file. An empty `path` marks failure, and `play` tests that field
// alone before it reads `error`.
struct WrittenFile
{
    QString path;
    QString error;
};

// Creates the start-up file in `dir` (readable by the user only: it holds the access token) and
// writes `text` to disk. Runs on a worker thread.
WrittenFile writeStartupFile(const QString &dir, const QByteArray &text)
{
    // The directory is made private before a file with the token appears in it; a non-empty result
    // is the error text.
    if (const QString error = own_folder::makePrivate(dir); !error.isEmpty())
        return {{}, error};
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    // Two runs started within one millisecond would want the same name: the later one takes the
    // next free number.
    for (int attempt = 0; attempt < 100; ++attempt, ++stamp) {
        // With stamp 1000 the names tried are 1000.json, 1001.json and so on up to 1099.json.
        const QString path = QDir(dir).filePath(QString::number(stamp) + QStringLiteral(".json"));
        QFile file(path);
        if (file.exists())
            continue;
        // `NewOnly` makes the open fail if the name was taken after the check above, so another
        // run's file is never overwritten. The permissions are given at creation, which leaves no
        // moment with wider access.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // The name was taken between check and open: try the next number. Any other cause,
            // such as a missing right, would fail for each name, so it ends the attempt.
            if (file.exists())
                continue;
            return {{}, failuretexts::fileNotCreated(path, file.errorString())};
        }
        // `write` may take fewer bytes than given or return -1; both differ from the size. `flush`
        // hands Qt's buffer to the system, and `fsync` below then waits for the disk.
        bool ok = file.write(text) == text.size() && file.flush();
#ifndef _WIN32
        ok = ok && ::fsync(file.handle()) == 0;
#endif
        // Closed before the error is read, so that a fault on closing counts too.
        file.close();
        if (!ok || file.error() != QFileDevice::NoError) {
            const QString error = failuretexts::fileNotWritten(path, file.errorString());
            // A half-written file could already hold the token and is of no use to the player.
            QFile::remove(path);
            return {{}, error};
        }
        return {path, {}};
    }
    return {{}, failuretexts::startupFileNotCreated(dir)};
}

// Tests that the four values are present, not what they are: an `x` of 0 counts, while a missing
// height rules out the whole rectangle. Callers dereference the four values on the strength of
// this.
bool hasRect(const std::optional<WindowInfo> &info)
{
    return info && info->x && info->y && info->width && info->height;
}

// The sign is always written, as the offsets of a geometry text need it: 15 gives "+15", 0 gives
// "+0", and -8 gives "-8" with the minus of the number itself.
QString signedInt(qint64 value)
{
    return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value);
}

// Null while there is no main window, hence the check in each window service below.
QWindow *mainWindow()
{
    return WindowManager::instance().window();
}

// The services of the running application. The closures look up the window and the cubits when
// called, not when built, so they may be set up before those exist.
ZelvoPlayerServices defaultServices()
{
    ZelvoPlayerServices s;
    s.hideWindow = [] {
        if (QWindow *w = mainWindow())
            w->hide();
    };
    s.showWindow = [] {
        if (mainWindow())
            WindowManager::instance().show();
    };
    s.setAlwaysOnTop = [](bool on) {
        if (QWindow *w = mainWindow())
            w->setFlag(Qt::WindowStaysOnTopHint, on);
    };
    s.focusWindow = [] {
        if (mainWindow())
            WindowManager::instance().focus();
    };
    s.isWindowMaximized = [] { return mainWindow() && WindowManager::instance().isMaximized(); };
    // Gives a copy, so the caller can keep it across a reload of the list. No loaded list and an
    // unknown id both give nullopt.
    s.findServer = [](qint64 id) -> std::optional<EmbyServer> {
        const auto &servers = EmbyServerCubit::instance().state().servers;
        if (servers) {
            for (const EmbyServer &server : *servers)
                if (server.id() == id)
                    return server;
        }
        return std::nullopt;
    };
    s.saveServer = [](EmbyServer server) { return Repository::saveServer(std::move(server)); };
    s.reloadServerList = []() -> QCoro::Task<> {
        QCoro::Task<> loading = EmbyServerCubit::instance().getServerList();
        co_await loading;
    };
    s.updateTraktHistory = [](EmbyServer server, Item item, bool played) {
        if (TraktCubit *trakt = TraktCubit::instance())
            trakt->updateHistory(std::move(server), std::move(item), played);
    };
    return s;
}

// One playback run: the process, its output, the line handlers in flight and the pending hides.
class PlayerRun : public QObject
{
public:
    // Wires the process to the two promises that `play` awaits. It must run before the process
    // starts, or an early signal would be missed.
    PlayerRun(bool hideFlag)
        : hideFlag(hideFlag)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // Standard error is never shown: it goes nowhere.
        process.setStandardErrorFile(QProcess::nullDevice());
        connect(&process, &QProcess::readyReadStandardOutput, this, [this] { readOutput(false); });
        connect(&process, &QProcess::started, this, [this] { settleStart(true); });
        connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            // Other errors, such as a crash, come after a start and are settled by `finished`.
            if (error == QProcess::FailedToStart)
                settleStart(false);
        });
        connect(&process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
            // Everything the player wrote is handled before its exit is.
            readOutput(true);
            // The last read is done and its unfinished line already handled; a later read could
            // only split what is complete.
            disconnect(&process, &QProcess::readyReadStandardOutput, this, nullptr);
            exitPromise.addResult(std::make_pair(exitCode, status));
            exitPromise.finish();
        });
        startPromise.start();
        exitPromise.start();
    }

    // Fixed for the whole run: the player may change the settings while it plays, but hiding and
    // bringing back must follow the same value.
    const bool hideFlag;
    QProcess process;
    QPromise<bool> startPromise;
    // Exit code and status; -1 with `CrashExit` for a program that never started.
    QPromise<std::pair<int, QProcess::ExitStatus>> exitPromise;
    bool startSettled = false;

    // Completes when no line handler is running.
    QFuture<void> whenIdle()
    {
        if (_pending == 0)
            return QtFuture::makeReadyFuture();
        // One promise is held, so there may be one waiter at a time.
        _idle = std::make_unique<QPromise<void>>();
        _idle->start();
        return _idle->future();
    }

    // Timers that have fired delete themselves and leave a null pointer here. Stopped ones stay
    // children of the run and go with it.
    void cancelHides()
    {
        for (QTimer *timer : std::as_const(_hideTimers))
            if (timer)
                timer->stop();
        _hideTimers.clear();
    }

private:
    void settleStart(bool started)
    {
        // A promise takes its result once; later calls change nothing.
        if (startSettled)
            return;
        startSettled = true;
        startPromise.addResult(started);
        startPromise.finish();
        // `QProcess` emits no `finished` for a program that failed to start, so the exit is
        // settled here or a waiter on it would hang.
        if (!started) {
            exitPromise.addResult(std::make_pair(-1, QProcess::CrashExit));
            exitPromise.finish();
        }
    }

    // Cuts the output into lines at either line-end character. From "ab\r\ncd" it handles "ab",
    // skips the empty piece between the two line ends and keeps "cd" in the buffer until the rest
    // arrives or, with `atEnd`, handles it as the last line.
    void readOutput(bool atEnd)
    {
        _buffer += process.readAllStandardOutput();
        qsizetype start = 0;
        for (qsizetype i = 0; i < _buffer.size(); ++i) {
            const char c = _buffer.at(i);
            if (c != '\n' && c != '\r')
                continue;
            if (i > start)
                handleLine(_buffer.mid(start, i - start));
            start = i + 1;
        }
        // Drops the handled part in one go after the loop, so the indices above stay valid.
        _buffer.remove(0, start);
        if (atEnd && !_buffer.isEmpty()) {
            const QByteArray last = _buffer;
            _buffer.clear();
            handleLine(last);
        }
    }

    void handleLine(const QByteArray &line)
    {
        QStringDecoder decoder(QStringDecoder::Utf8);
        // The conversion to `QString` does the decoding, so `hasError` means something only after
        // this line.
        const QString text = decoder.decode(line);
        if (decoder.hasError()) {
            qCInfo(lcPlayerLauncher) << "player: a line that is not UTF-8 was skipped";
            return;
        }
        qCInfo(lcPlayerLauncher).noquote() << "player:" << text;
        // Counted before the handler starts, as a handler that never suspends counts itself down
        // before the call returns.
        ++_pending;
        // The task is dropped on purpose: a QCoro task starts at once and runs on without its
        // handle. Completion is tracked by `_pending`.
        handleMessage(line);
    }

    // Started for each line in line order; each runs to completion on its own. A fault ends the
    // handling of that line only.
    QCoro::Task<> handleMessage(QByteArray line)
    {
        try {
            QCoro::Task<> handling = _handleMessage(std::move(line));
            co_await handling;
        } catch (const std::exception &error) {
            qCInfo(lcPlayerLauncher) << "player message not applied:" << error.what();
        }
        // Reached after success and after a caught fault alike, so one bad line cannot keep
        // `whenIdle` waiting. The last handler to end wakes the waiter.
        if (--_pending == 0 && _idle) {
            _idle->finish();
            _idle.reset();
        }
    }

    // Applies one message by its `type`. JSON that is not an object and types not listed here are
    // ignored; exceptions go up to `handleMessage`, which logs them.
    QCoro::Task<> _handleMessage(QByteArray line)
    {
        const Json message = json::parse(line);
        if (!message.is_object())
            co_return;
        const json::ObjectReader reader(message);
        const QString type = reader.getString("type");
        ZelvoPlayerServices &services = ZelvoPlayer::services();
        if (type == QLatin1String("launchSuccess")) {
            if (!hideFlag)
                co_return;
            // A child of the run, so a hide can never fire after the run is gone.
            auto *timer = new QTimer(this);
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            connect(timer, &QTimer::timeout, this, [timer] {
                // Deleted later because the timer is still emitting its own signal.
                timer->deleteLater();
                if (ZelvoPlayer::services().hideWindow)
                    ZelvoPlayer::services().hideWindow();
            });
            // Kept so that `cancelHides` can stop it if the player exits within the 300 ms.
            _hideTimers.append(timer);
            timer->start(300);
        } else if (type == QLatin1String("updatePlayerConfig")) {
            const Json data = reader.getJson("data");
            const UpdatePlayerConfig update =
                json::within("data", [&] { return UpdatePlayerConfig::fromJson(data); });
            if (AppConfigCubit *settings = AppConfigCubit::instance()) {
                QCoro::Task<bool> merging = settings->mergePlayerConfig(update);
                co_await merging;
            }
            WindowHelper *helper = WindowHelper::instance();
            // A maximized or fullscreen player sends its state without a rectangle. Otherwise the
            // rectangle is stored with both flags false, and only when complete: x, y and width
            // without height store nothing.
            if (update.isMaximized.value_or(false) || update.isFullscreen.value_or(false)) {
                QCoro::Task<> storing = helper->updatePlayerWindowInfo(std::nullopt, std::nullopt, std::nullopt,
                                                                       std::nullopt, update.isMaximized,
                                                                       update.isFullscreen);
                co_await storing;
            } else if (update.x && update.y && update.width && update.height) {
                QCoro::Task<> storing =
                    helper->updatePlayerWindowInfo(update.x, update.y, update.width, update.height, false, false);
                co_await storing;
            }
        } else if (type == QLatin1String("updateLastWatchedDate")) {
            // Here `data` is the server id itself, not an object.
            const qint64 id = json::within("data", [&] { return json::toInt(reader.getJson("data")); });
            const std::optional<EmbyServer> server = services.findServer ? services.findServer(id) : std::nullopt;
            if (!server)
                throw std::runtime_error("updateLastWatchedDate: no server with id " + std::to_string(id));
            // The date is the moment the message is handled. The stamped copy is saved before the
            // reload, so the reloaded list can contain it.
            const EmbyServer stamped = server->copyWith({.lastWatchedDate = DateTime::now()});
            QCoro::Task<qint64> saving = services.saveServer(stamped);
            co_await saving;
            QCoro::Task<> reloading = services.reloadServerList();
            co_await reloading;
        } else if (type == QLatin1String("addTraktHistory")) {
            const qint64 id = json::within("embyServerId", [&] { return json::toInt(reader.getJson("embyServerId")); });
            const Json itemJson = reader.getJson("item");
            const Item item = json::within("item", [&] { return Item::fromJson(itemJson); });
            const std::optional<EmbyServer> server = services.findServer ? services.findServer(id) : std::nullopt;
            // Ends this message only; the text lands in the log.
            if (!server)
                throw std::runtime_error("addTraktHistory: no server with id " + std::to_string(id));
            if (services.updateTraktHistory)
                services.updateTraktHistory(*server, item, true);
        }
    }

    // Output received but not yet ended by a line end.
    QByteArray _buffer;
    int _pending = 0;
    // Set only while `whenIdle` has a waiter.
    std::unique_ptr<QPromise<void>> _idle;
    QList<QPointer<QTimer>> _hideTimers;
};

// Shows the window first, since a hidden one cannot take focus. Switching always-on-top on and
// straight off lifts it without leaving it pinned. Each service may be empty and is then skipped.
void bringBackWindow()
{
    ZelvoPlayerServices &s = ZelvoPlayer::services();
    if (s.showWindow)
        s.showWindow();
    if (s.setAlwaysOnTop) {
        s.setAlwaysOnTop(true);
        s.setAlwaysOnTop(false);
    }
    if (s.focusWindow)
        s.focusWindow();
}

}   // namespace

// Built at first use and returned by reference: a replaced entry takes effect at the next call,
// also for a run in progress.
ZelvoPlayerServices &ZelvoPlayer::services()
{
    static ZelvoPlayerServices s = defaultServices();
    return s;
}

QString ZelvoPlayer::programPath()
{
    if (!programOverride().isEmpty())
        return programOverride();
#ifdef _WIN32
    const QString name = QStringLiteral("data/player/ZelvoPlayer.exe");
#else
    const QString name = QStringLiteral("data/player/ZelvoPlayer");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// An empty path brings back the default location.
void ZelvoPlayer::setProgramPath(const QString &path)
{
    programOverride() = path;
}

// Width x height, then the signed offsets. For x -8.7, y 30.9, width 1280.5 and height 720 the
// text is "1280x720-8+30".
QString ZelvoPlayer::geometryText(double x, double y, double width, double height)
{
    // Cuts toward zero, so -8.7 becomes -8, not -9.
    const auto cut = [](double v) { return qint64(std::trunc(v)); };
    return QString::number(cut(width)) + QLatin1Char('x') + QString::number(cut(height)) + signedInt(cut(x))
        + signedInt(cut(y));
}

// The file path and geometry are list entries of their own, so spaces in a path need no quoting.
// Without a geometry the player gets no position at all.
QStringList ZelvoPlayer::arguments(const QString &startupFile, const std::optional<QRectF> &geometry, bool maximize,
                                   bool fullscreen)
{
    QStringList args{QStringLiteral("--playbackData"), startupFile};
    if (geometry)
        args << QStringLiteral("--geometry")
             << geometryText(geometry->x(), geometry->y(), geometry->width(), geometry->height());
    if (maximize)
        args << QStringLiteral("--maximize");
    if (fullscreen)
        args << QStringLiteral("--fullscreen");
    return args;
}

// Puts what the player needs to talk to the server by itself into one value: address, user, token,
// headers and the stream choices.
QtPlaybackData ZelvoPlayer::createPlaybackData(const EmbyServer &server, const PlaybackData &choices)
{
    QtPlaybackData data;
    data.embyServerId = server.id().value_or(0);
    // A route chosen for this playback wins over the server's own address.
    data.embyServerUrl = choices.serverRouting ? choices.serverRouting->url
                                               : server.getServerUrl(EmbyServerCubit::finishFailoverServers());
    data.isJellyfin = server.isJellyfin();
    data.embyUserId = server.getUserId();
    data.accessToken = server.authenticate().accessToken;
    data.item = choices.item;
    // A parameter without a value is passed on with an empty text, not left out.
    for (const QueryParameter &parameter : HeaderInterceptor::getQueryParameters(server))
        data.queryParameters.append({parameter.key, parameter.value.value_or(QString())});
    // Uses `embyUserId`, which must be set above before this line.
    data.queryParameters.append({QStringLiteral("UserId"), data.embyUserId});
    data.authorization = HeaderInterceptor::getJellyfinAuthorization(server);
    data.userAgent = HttpUtil::userAgent();
    data.deviceId = App::deviceId();
    data.deviceProfile = Repository::deviceProfile();
    data.configDir = AppConfigCubit::configDir();
    data.logDir = AppConfigCubit::logDir();
    if (choices.startPosition)
        data.position = choices.startPosition->count();
    data.sourceId = choices.sourceId;
    data.audioStreamIndex = choices.audioStreamIndex;
    data.subtitleStreamIndex = choices.subtitleStreamIndex;
    const AppConfigCubit *settings = AppConfigCubit::instance();
    // The chosen secondary subtitle counts only with the setting on. With it off, or without
    // settings, -1 is sent whatever was chosen.
    data.secondarySubtitleStreamIndex = settings && settings->state().enableSecondarySubtitle
        ? choices.secondarySubtitleStreamIndex
        : std::optional<qint64>(-1);
    data.playbackInfo = choices.playbackInfo;
    data.strmDirectLinkPlay = server.strmDirectLinkPlay();
    return data;
}

// Completes when the player has exited and its messages are applied, or at once after a failed
// start, with a toast. Faults before and during the start are gathered as text in `failure`, so
// there is one clean-up path for them.
QCoro::Task<bool> ZelvoPlayer::play(QtPlaybackData data)
{
    AppConfigCubit *settings = AppConfigCubit::instance();
    // A copy: the file and this run keep the settings of this moment even if they change during
    // the awaits.
    const AppConfig config = settings ? settings->state() : AppConfig();
    const bool hideFlag = config.hideWindowWhenPlaying;
    const QString launchDir = AppConfigCubit::qtLaunchCacheDir().isEmpty()
        ? QDir(App::applicationSupportDirectory()).filePath(QStringLiteral("cache/player"))
        : AppConfigCubit::qtLaunchCacheDir();

    // Has no parent, so this function disposes of it at its ends. It can also vanish during an
    // await, hence the pointer that turns null and the checks before it is used again.
    QPointer<PlayerRun> run = new PlayerRun(hideFlag);
    QString startupFile;
    QString failure;
    try {
        const QByteArray text = PlayerData{config.toJson(), data}.toFileText();
        // On a worker thread because waiting for the disk would hold up the caller's.
        QFuture<WrittenFile> writing = QtConcurrent::run(writeStartupFile, launchDir, text);
        const WrittenFile written = co_await writing;
        startupFile = written.path;
        if (startupFile.isEmpty())
            throw std::runtime_error(written.error.toStdString());

        std::optional<QRectF> geometry;
        bool maximize = false;
        bool fullscreen = false;
        // The main window stays, so the player opens where it was last. Without a complete stored
        // rectangle it gets neither position nor state flags.
        if (!hideFlag) {
            QCoro::Task<std::optional<WindowInfo>> reading = WindowHelper::getPlayerWindowInfo();
            const std::optional<WindowInfo> player = co_await reading;
            if (hasRect(player)) {
                geometry = QRectF(*player->x, *player->y, *player->width, *player->height);
                maximize = player->isMaximized;
                fullscreen = player->isFullscreen;
            }
        } else {
            // The main window gives way, so the player takes its place: the last stored rectangle,
            // or else the window's geometry asked for now. Fullscreen is not carried over.
            QCoro::Task<std::optional<WindowInfo>> reading = WindowHelper::getLastWindowInfo();
            const std::optional<WindowInfo> last = co_await reading;
            if (hasRect(last)) {
                geometry = QRectF(*last->x, *last->y, *last->width, *last->height);
            } else {
                QCoro::Task<QRectF> asking = WindowHelper::getWindowGeometry();
                const QRectF rect = co_await asking;
                geometry = QRectF(rect.left(), rect.top(), rect.right() - rect.left(), rect.bottom() - rect.top());
            }
            maximize = services().isWindowMaximized && services().isWindowMaximized();
        }
        if (!run)
            co_return false;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CACHE_DIR"), AppConfigCubit::qtCacheDir());
        environment.insert(QStringLiteral("CONFIG_DIR"), AppConfigCubit::qtConfigDir());
        run->process.setProcessEnvironment(environment);
        run->process.setWorkingDirectory(QCoreApplication::applicationDirPath());
        run->process.setProgram(programPath());
        run->process.setArguments(arguments(startupFile, geometry, maximize, fullscreen));
        QFuture<bool> starting = run->startPromise.future();
        // A failure reported inside this call is not lost: the promise keeps the result for the
        // await below.
        run->process.start();
        const bool started = co_await starting;
        if (!run)
            co_return false;
        if (!started)
            throw std::runtime_error(failuretexts::programNotStarted(programPath(), run->process.errorString()).toStdString());
        // Nothing is ever sent to the player; it sees the end of its input.
        run->process.closeWriteChannel();
    } catch (const std::exception &error) {
        failure = QString::fromStdString(error.what());
        // An empty text would read as success below, so a fault without a message gets a general
        // one.
        if (failure.isEmpty())
            failure = failuretexts::playerNotStarted();
    }

    if (!failure.isEmpty()) {
        ErrorExtension::toast(std::make_exception_ptr(std::runtime_error(failure.toStdString())));
        if (hideFlag)
            bringBackWindow();
        // The file holds the access token: it does not outlive the attempt.
        if (!startupFile.isEmpty())
            QFile::remove(startupFile);
        if (run)
            run->deleteLater();
        co_return false;
    }

    // The promise keeps its result, so a player that has already exited is found here too.
    QFuture<std::pair<int, QProcess::ExitStatus>> exiting = run->exitPromise.future();
    const std::pair<int, QProcess::ExitStatus> exit = co_await exiting;
    if (!run)
        co_return false;
    qCInfo(lcPlayerLauncher) << "player exited with" << exit.first;
    QFile::remove(startupFile);
    // A hide still pending from a quick exit would leave the main window hidden for good.
    run->cancelHides();
    // The last output was read before the exit was reported, so every line is counted by now and
    // none can be missed by this wait.
    QFuture<void> idle = run->whenIdle();
    co_await idle;
    if (!run)
        co_return false;
    run->cancelHides();

    if (hideFlag) {
        // Read after the wait, so a position sent in the player's last message is included. The
        // main window then takes over the player's place.
        QCoro::Task<std::optional<WindowInfo>> reading = WindowHelper::getPlayerWindowInfo();
        const std::optional<WindowInfo> player = co_await reading;
        if (player) {
            try {
                QCoro::Task<> placing = WindowHelper::instance()->updateWindowInfo(*player);
                co_await placing;
            } catch (const std::exception &error) {
                // A window that could not be placed is still brought back.
                qCInfo(lcPlayerLauncher) << "main window not placed:" << error.what();
            }
        }
        bringBackWindow();
    }
    // Failure is a normal exit with code 255. Code 0, any other code and a crash all give true.
    const bool failed = exit.second == QProcess::NormalExit && exit.first == 255;
    if (run)
        run->deleteLater();
    co_return !failed;
}
