// The player program launcher against a fake player: what it hands the player (file, command
// line, environment), how it reads the player's messages, and what it does when the player ends.
#include "common/global/app_config_cubit.h"
#include "common/global/host_channels.h"
#include "common/global/storage_util.h"
#include "common/global/window_helper.h"
#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "generated/l10n.h"
#include "pages/player/qt_player_launcher.h"

#include "failuretexts/texts.h"

#include <zelvo/host_bridge.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zelvo::host;

namespace {

// Stands in for the host side: only the channel registry does anything. The link listener is
// dropped and window() is null, so what the launcher asks of the host can be answered and recorded
// through handlers in the registry.
class FakeBridge : public HostBridge
{
public:
    int version() const override { return kBridgeVersion; }
    QStringList arguments() const override { return {}; }
    QQuickWindow *window() const override { return nullptr; }
    MethodChannelRegistry &channels() override { return registry; }
    void setLinkListener(std::function<void(const QString &)>) override {}

    MethodChannelRegistry registry;
};

// A file that cannot be opened and an empty file both give empty bytes. Callers have to check for
// that themselves, as startupFileBytes does for its golden file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY leaves only this helper: the failure is recorded, but the calling test goes
// on. The file is closed when the helper returns, so a player started afterwards reads the whole
// content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Turns an exception into nullopt, which gives tests three outcomes to tell apart: true, false and
// "threw". The data is taken by value, so the coroutine owns it while suspended and callers may
// pass temporaries.
QCoro::Task<std::optional<bool>> playGuarded(QtPlaybackData data)
{
    try {
        // Both the call and the await stand inside the try, so an exception from either ends up as
        // nullopt.
        QCoro::Task<bool> playing = ZelvoPlayer::play(std::move(data));
        const bool result = co_await playing;
        co_return result;
    } catch (...) {
        co_return std::nullopt;
    }
}

std::optional<WindowInfo> storedPlayerWindow()
{
    return QCoro::waitFor(WindowHelper::getPlayerWindowInfo());
}

// Empty JSON removes the key instead of storing an empty string. That is how the data rows with
// QByteArray() express "nothing stored".
void storeWindow(const char *key, const QByteArray &json)
{
    if (json.isEmpty())
        QCoro::waitFor(StorageUtil::remove(QString::fromLatin1(key)));
    else
        QCoro::waitFor(StorageUtil::putString(QString::fromLatin1(key), QString::fromUtf8(json)));
}

// The name holds the two UTF-8 bytes of an accented letter, so the comparison of the start-up file
// also covers text outside ASCII.
Item sampleItem()
{
    return Item::fromJson(json::parse("{\"Name\":\"Clip \xc3\xa9\",\"Id\":\"item-1\",\"Type\":\"Movie\","
                                      "\"RunTimeTicks\":600000000}"));
}

PlaybackInfo samplePlaybackInfo()
{
    return PlaybackInfo::fromJson(json::parse("{\"MediaSources\":[{\"Id\":\"source-1\",\"Name\":\"main\","
                                              "\"MediaStreams\":[]}],\"PlaySessionId\":\"session-1\"}"));
}

// Only the id and the name built from it vary. The user id and the token sit inside the login
// JSON, from where createPlaybackData is expected to take "user-1" and "tok".
EmbyServer sampleServer(qint64 id)
{
    EmbyServer::Fields f;
    f.id = id;
    f.serverName = QStringLiteral("Server %1").arg(id);
    f.serverUrl = QStringLiteral("http://127.0.0.1:8096");
    f.username = QStringLiteral("user");
    f.authenticateJson = QStringLiteral("{\"User\":{\"Id\":\"user-1\",\"Name\":\"user\"},\"AccessToken\":\"tok\"}");
    return EmbyServer(f);
}

}   // namespace

// Drives the launcher against a scripted player program. initTestCase connects the host and the
// services once, and init clears the recorded calls before each test and data row. A test then
// calls script(), runs play(), and compares the files the player recorded and the calls collected
// here. Settings other than the hide flag are not reset by init, so a test that depends on one has
// to set it first.
class TestPlayerLauncher : public QObject
{
    Q_OBJECT

    QTemporaryDir _support;
    // Holds the scripts, the record folders and the targets of links, apart from _support, where
    // the storage and the settings live.
    QTemporaryDir _scratch;
    FakeBridge _bridge;
    QStringList _events;   // what happened to the main window, in order
    // The answer isWindowMaximized gives; a test sets it before its run.
    bool _maximized = false;
    // Follows the last hide or show call, so a test can ask for the final state without going
    // through _events.
    bool _hidden = false;
    QList<QVariantMap> _placed;   // setWindowGeometry calls
    // The servers findServer knows. init puts in id 7 only, which makes any other id, such as the
    // 99 in messages(), an unknown server.
    QMap<qint64, EmbyServer> _servers;
    QList<EmbyServer> _saved;
    QStringList _serverCalls;   // "save:<id>", "reload"
    // Server id, item id and played flag of each updateTraktHistory call.
    QList<std::tuple<qint64, QString, bool>> _trakt;
    // Numbers the script file and the record folder. It goes up with each script() call, so a test
    // never reads what an earlier test's player recorded.
    int _run = 0;

    QString recordDir() const { return _scratch.filePath(QStringLiteral("record-%1").arg(_run)); }
    QString record(const char *name) const { return QDir(recordDir()).filePath(QString::fromLatin1(name)); }

    // Waits until the update is done, so a play() that follows starts with the new flag.
    void setHideFlag(bool on)
    {
        QCoro::waitFor(AppConfigCubit::instance()->update({.hideWindowWhenPlaying = on}));
    }

    // The fake player's output and exit status for the next run.
    void script(const QByteArray &output, int exitCode = 0)
    {
        // Must come first, because both the script's path and recordDir() are built from the
        // number: the first call gives script-1 and record-1.
        ++_run;
        const QString path = _scratch.filePath(QStringLiteral("script-%1").arg(_run));
        writeFile(path, output);
        // The fake player gets its orders through the environment, not through arguments, so the
        // command line it records is the launcher's alone. The variables have to be set before
        // play() starts the process.
        qputenv("FAKE_PLAYER_SCRIPT", path.toUtf8());
        qputenv("FAKE_PLAYER_RECORD", recordDir().toUtf8());
        qputenv("FAKE_PLAYER_EXIT", QByteArray::number(exitCode));
    }

    // waitFor runs an event loop until the run ends, so timers and signals still fire meanwhile;
    // hideFlagCapturedAtStart relies on that. Comparing the result with optional(true) fails both
    // for false and for an exception.
    std::optional<bool> play(QtPlaybackData data = {})
    {
        return QCoro::waitFor(playGuarded(std::move(data)));
    }

    // A folder that does not exist also gives an empty list, so an empty result says that no
    // start-up file is left, not that the folder is there.
    QStringList launchFiles() const
    {
        return QDir(AppConfigCubit::qtLaunchCacheDir()).entryList(QDir::Files);
    }

    // The calls expected when the main window returns: shown, put on top and released again, then
    // focused. Tests compare the order too, not just the set of calls.
    const QStringList broughtBack{QStringLiteral("show"), QStringLiteral("top:1"), QStringLiteral("top:0"),
                                  QStringLiteral("focus")};

private slots:
    void initTestCase()
    {
        QVERIFY(_support.isValid() && _scratch.isValid());
        // Storage and settings are pointed at the temporary folder before anything is loaded,
        // which keeps the tests away from the user's own data.
        StorageUtil::setDirectory(_support.path());
        QVERIFY(QCoro::waitFor(AppConfigCubit::init(_support.path())));
        // Whatever the maintenance does in the background has to be over before the first test
        // looks at the cache folders.
        AppConfigCubit::startupMaintenance().waitForFinished();
        ZelvoPlayer::setProgramPath(QStringLiteral(FAKE_PLAYER));

        HostChannels::setBridge(&_bridge);
        // Plays the host's window controller. The rectangle it reports is fixed, and the row "hide
        // on, host's rectangle" turns it into 800x600+10+20. setWindowGeometry is only recorded
        // and does not change what a later query returns.
        _bridge.registry.setMethodCallHandler(QString::fromLatin1(kWindowControllerChannel),
                                              [this](const MethodCall &call) {
                                                  if (call.method == QLatin1String("getWindowGeometry"))
                                                      return MethodResult::success(QVariantMap{{"x", 10.0}, {"y", 20.0}, {"width", 800.0}, {"height", 600.0}});
                                                  if (call.method == QLatin1String("setWindowGeometry")) {
                                                      _placed.append(call.arguments.toMap());
                                                      return MethodResult::success();
                                                  }
                                                  return MethodResult::notImplemented();
                                              });

        // services() gives a reference, so these assignments replace the launcher's own functions
        // for the whole test program. They capture this, which lives until the last test has
        // ended.
        ZelvoPlayerServices &s = ZelvoPlayer::services();
        s.hideWindow = [this] { _events << QStringLiteral("hide"); _hidden = true; };
        s.showWindow = [this] { _events << QStringLiteral("show"); _hidden = false; };
        s.setAlwaysOnTop = [this](bool on) { _events << QStringLiteral("top:%1").arg(on ? 1 : 0); };
        s.focusWindow = [this] { _events << QStringLiteral("focus"); };
        // Reads the member at the time of the call, so a test can change the answer after this
        // set-up.
        s.isWindowMaximized = [this] { return _maximized; };
        s.findServer = [this](qint64 id) -> std::optional<EmbyServer> {
            if (_servers.contains(id))
                return _servers.value(id);
            return std::nullopt;
        };
        // Saving and reloading write into the same list, so messages() can check that the save
        // comes before the reload. A server without an id would be logged as -1.
        s.saveServer = [this](EmbyServer server) -> QCoro::Task<qint64> {
            _saved.append(server);
            _serverCalls << QStringLiteral("save:%1").arg(server.id().value_or(-1));
            co_return server.id().value_or(-1);
        };
        s.reloadServerList = [this]() -> QCoro::Task<> {
            _serverCalls << QStringLiteral("reload");
            co_return;
        };
        s.updateTraktHistory = [this](EmbyServer server, Item item, bool played) {
            _trakt.append({server.id().value_or(-1), item.id, played});
        };
    }

    // Qt Test calls this before each test function and also before each data row, so rows do not
    // see each other's events or stored windows.
    void init()
    {
        _events.clear();
        _placed.clear();
        _saved.clear();
        _serverCalls.clear();
        _trakt.clear();
        _maximized = false;
        _hidden = false;
        _servers = {{7, sampleServer(7)}};
        // The empty JSON removes both window records; a row that needs one stores it itself.
        storeWindow(WindowHelper::playerWindowInfoKey, {});
        storeWindow(WindowHelper::lastWindowInfoKey, {});
        setHideFlag(false);
    }

    // The command line from the hide flag and the stored geometries, and what goes with every start:
    // the private start-up file, the environment, the working folder, and the file gone after exit.
    void commandLine_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QByteArray>("playerWindow");
        QTest::addColumn<QByteArray>("mainWindow");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QStringList>("expected");

        // The offsets carry their own sign in the option: x = -8 and y = 30 become "-8+30" after
        // "1280x720".
        const QByteArray fullscreen =
            "{\"x\":-8.0,\"y\":30.0,\"width\":1280.0,\"height\":720.0,\"isMaximized\":false,\"isFullscreen\":true}";
        QTest::newRow("hide off, nothing stored: the file only") << false << QByteArray() << QByteArray() << false
                                                                 << QStringList();
        QTest::newRow("hide off, player in full screen")
            << false << fullscreen << QByteArray() << false
            << QStringList{"--geometry", "1280x720-8+30", "--fullscreen"};
        // -7.6 becomes -7, 1280.9 becomes 1280 and 720.2 becomes 720. Rounding to the nearest
        // number would give -8 and 1281 instead.
        QTest::newRow("hide off, values cut toward zero, maximised")
            << false
            << QByteArray("{\"x\":-7.6,\"y\":0.0,\"width\":1280.9,\"height\":720.2,\"isMaximized\":true,"
                          "\"isFullscreen\":false}")
            << QByteArray() << false << QStringList{"--geometry", "1280x720-7+0", "--maximize"};
        // The height is missing, so the whole record is ignored, the maximised flag included.
        QTest::newRow("hide off, incomplete player window: no window options")
            << false << QByteArray("{\"x\":1.0,\"y\":2.0,\"width\":300.0,\"isMaximized\":true}") << QByteArray()
            << false << QStringList();
        // A full-screen player record is stored as well, and must have no effect while the hide
        // flag is on. The offset -0.4 is cut to zero and written as "+0".
        QTest::newRow("hide on, main window geometry, never full screen")
            << true << fullscreen << QByteArray("{\"x\":100.5,\"y\":-0.4,\"width\":900.0,\"height\":500.0}") << false
            << QStringList{"--geometry", "900x500+100+0"};
        // With no main window record stored, the rectangle comes from the channel handler in
        // initTestCase and the maximised state from isWindowMaximized.
        QTest::newRow("hide on, host's rectangle, main window maximised")
            << true << QByteArray() << QByteArray() << true << QStringList{"--geometry", "800x600+10+20", "--maximize"};
    }

    void commandLine()
    {
        QFETCH(bool, hide);
        QFETCH(QByteArray, playerWindow);
        QFETCH(QByteArray, mainWindow);
        QFETCH(bool, maximized);
        QFETCH(QStringList, expected);

        setHideFlag(hide);
        storeWindow(WindowHelper::playerWindowInfoKey, playerWindow);
        storeWindow(WindowHelper::lastWindowInfoKey, mainWindow);
        _maximized = maximized;
        // An empty script sends no "launchSuccess", so no "hide" is expected in _events. With the
        // flag on, the window is still brought back after the run.
        script({});

        QCOMPARE(play(), std::optional<bool>(true));

        // The player records one argument per line. Splitting an empty record still gives one
        // element, hence the size check before the second argument is read.
        const QStringList args = QString::fromUtf8(readFile(record("args"))).split(QLatin1Char('\n'));
        QVERIFY2(args.size() >= 2, qPrintable(args.join(' ')));
        QCOMPARE(args.at(0), QStringLiteral("--playbackData"));
        const QFileInfo file(args.at(1));
        QCOMPARE(file.absolutePath(), QDir(AppConfigCubit::qtLaunchCacheDir()).absolutePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{13}\\.json$")).match(file.fileName()).hasMatch(),
                 qPrintable(file.fileName()));
        // What follows the two playbackData arguments must match exactly, so an unexpected extra
        // option fails the row too.
        QCOMPARE(args.mid(2), expected);

        // The file and its folder are the user's alone; the file is gone once the player has ended.
        const QList<QByteArray> modes = readFile(record("mode")).split(' ');
        // Two hexadecimal permission values as the player saw them, the file's first and then the
        // folder's. They must be recorded during the run, because the file no longer exists
        // afterwards.
        QCOMPARE(modes.size(), 2);
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions fileMode(modes.at(0).toInt(nullptr, 16));
        const QFileDevice::Permissions dirMode(modes.at(1).toInt(nullptr, 16));
        // The owner may read and write the file but not execute it; nobody else has any right to
        // it.
        QCOMPARE(fileMode & (others | QFileDevice::ExeOwner), QFileDevice::Permissions());
        QVERIFY(fileMode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(dirMode & others, QFileDevice::Permissions());
        QVERIFY(!QFile::exists(args.at(1)));
        QVERIFY(launchFiles().isEmpty());

        QCOMPARE(QString::fromUtf8(readFile(record("env"))),
                 AppConfigCubit::qtCacheDir() + QLatin1Char('\n') + AppConfigCubit::qtConfigDir());
        // Both sides are resolved to canonical paths, so a link on the way to the program's folder
        // makes no difference.
        QCOMPARE(QDir(QString::fromUtf8(readFile(record("cwd")))).canonicalPath(),
                 QDir(QCoreApplication::applicationDirPath()).canonicalPath());

        // A hidden main window comes back after the run; without the flag it is left alone.
        QCOMPARE(_events, hide ? broughtBack : QStringList());
    }

    // A link in the place of the start-up files' folder: the file goes into a folder of the
    // program's own, and the place the link pointed at keeps its mode and its files.
    void linkInTheFolderPlace()
    {
        const QString launchDir = AppConfigCubit::qtLaunchCacheDir();
        // The folder has to go first, because a link cannot be created where something already
        // exists.
        QDir(launchDir).removeRecursively();
        const QString outside = _scratch.filePath(QStringLiteral("shared-with-others"));
        QVERIFY(QDir().mkpath(outside));
        writeFile(QDir(outside).filePath(QStringLiteral("theirs.txt")), "theirs");
        // Others may read and enter this folder but not write to it. The mode is set explicitly,
        // so it does not depend on the process's defaults when the folder is made.
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(outside, open));
        QVERIFY(QFile::link(outside, launchDir));
        script({});

        QCOMPARE(play(), std::optional<bool>(true));

        const QStringList args = QString::fromUtf8(readFile(record("args"))).split(QLatin1Char('\n'));
        QVERIFY2(args.size() >= 2, qPrintable(args.join(' ')));
        QVERIFY2(!QFileInfo(launchDir).isSymLink(), "the start-up file went through the link");
        QCOMPARE(QFileInfo(args.at(1)).absolutePath(), QDir(launchDir).absolutePath());
        // Qt reports the rights of the current user as separate bits beside the owner's. They are
        // masked out, so the rest compares equal to the mode set above.
        QCOMPARE(QFile::permissions(outside) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), open);
        QCOMPARE(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("theirs.txt")});
    }

    // The caches moved to another disk ("cache" a link the user made to a folder of the user's
    // own): the start-up file goes behind the link, as the other caches do. A way there that
    // another account could change (a folder all may write to) is refused, and the user told why.
    void cacheFolderBehindALink_data()
    {
        QTest::addColumn<bool>("openToAll");
        QTest::newRow("the user's own folder") << false;
        QTest::newRow("inside a folder all may write to") << true;
    }
    void cacheFolderBehindALink()
    {
        QFETCH(bool, openToAll);
        // cleanPath drops a trailing slash. With one left, absolutePath below would give the
        // folder itself and not its parent.
        const QString launchDir = QDir::cleanPath(AppConfigCubit::qtLaunchCacheDir());
        const QString cache = QFileInfo(launchDir).absolutePath();
        // In the refused case the cache folder's parent, "open", is what everyone may write to.
        // The target folder itself is not given that mode.
        const QString disk = _scratch.filePath(openToAll ? QStringLiteral("open/zelvo-cache") : QStringLiteral("disk/zelvo-cache"));
        QVERIFY(QDir().mkpath(disk));
        if (openToAll)
            QVERIFY(QFile::setPermissions(_scratch.filePath(QStringLiteral("open")),
                                          QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser
                                              | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
        QVERIFY(QDir(cache).removeRecursively());
        QVERIFY(QFile::link(disk, cache));
        // Puts a plain, empty cache folder back for the tests that follow, even when a check
        // returns early. Removing the link deletes only the link and leaves its target alone.
        const auto restore = qScopeGuard([&cache] {
            QFile::remove(cache);
            QDir().mkpath(cache);
        });
        script({});
        // The spy sees only signals sent after it was made, so it has to exist before the run.
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        const std::optional<bool> result = play();

        const QString player = QDir(disk).filePath(QStringLiteral("player"));
        if (openToAll) {
            QCOMPARE(result, std::optional<bool>(false));
            // The refusal must tell the user exactly once and name the folder that caused it. The
            // scratch path is made canonical because the message gives the resolved path.
            QCOMPARE(toasts.size(), 1);
            QCOMPARE(toasts.first().first().toString(),
                     failuretexts::folderNotTrusted(launchDir, QDir(_scratch.path()).canonicalPath() + QStringLiteral("/open")));
            // The refusal has to come before anything is created behind the link.
            QVERIFY(!QFileInfo::exists(player));
            return;
        }
        QCOMPARE(result, std::optional<bool>(true));
        QCOMPARE(toasts.size(), 0);
        const QStringList args = QString::fromUtf8(readFile(record("args"))).split(QLatin1Char('\n'));
        QVERIFY2(args.size() >= 2, qPrintable(args.join(' ')));
        // The start-up file is already deleted, so only its folder can still be resolved. Reached
        // through the link or directly on the "disk", it must be the same folder.
        QCOMPARE(QFileInfo(QFileInfo(args.at(1)).absolutePath()).canonicalFilePath(), QFileInfo(player).canonicalFilePath());
        QCOMPARE(QFile::permissions(player) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The start-up file: the whole settings record and the 21 playback keys in their order,
    // compact UTF-8, with the fixed device profile.
    void startupFileBytes()
    {
        // Each value set here must turn up in the golden file. The secondary subtitle index is
        // left unset.
        QtPlaybackData data;
        data.embyServerId = 7;
        data.embyServerUrl = QStringLiteral("http://127.0.0.1:8096/alt");
        data.embyUserId = QStringLiteral("user-1");
        data.accessToken = QStringLiteral("tok\u00e9n-1");
        data.item = sampleItem();
        data.queryParameters = {{QStringLiteral("X-Emby-Client"), QStringLiteral("Zelvo")},
                                {QStringLiteral("X-Emby-Token"), data.accessToken},
                                {QStringLiteral("UserId"), QStringLiteral("user-1")}};
        data.authorization = QStringLiteral("MediaBrowser Client=\"Zelvo\", Token=\"tok\u00e9n-1\"");
        data.userAgent = QStringLiteral("Zelvo Windows/1.0.1");
        data.deviceId = QStringLiteral("device-1");
        data.deviceProfile = Repository::deviceProfile();
        data.configDir = QStringLiteral("/support/mpv");
        data.logDir = QStringLiteral("/support/mpv/Logs");
        data.position = 12345678;
        data.sourceId = QStringLiteral("source-1");
        data.audioStreamIndex = 1;
        data.subtitleStreamIndex = -1;
        data.playbackInfo = samplePlaybackInfo();
        data.strmDirectLinkPlay = true;

        QByteArray playback = readFile(QStringLiteral(TEST_SOURCE_DIR "/playback_data.golden.json"));
        // readFile gives empty bytes on failure; without this check a missing golden file would
        // show up only as a confusing mismatch later.
        QVERIFY(!playback.isEmpty());
        // The placeholders are replaced together with their quotes, so the objects land in the
        // JSON as objects and not as strings.
        playback.replace("\"@item@\"", json::dump(sampleItem().toJson()));
        playback.replace("\"@playbackInfo@\"", json::dump(samplePlaybackInfo().toJson()));
        // The settings come from the current state, so values left by earlier tests are included
        // on both sides. The comparison is byte for byte: key order and spacing count.
        const QByteArray expected = "{\"playerConfig\":" + json::dump(AppConfigCubit::instance()->state().toJson())
            + ",\"playbackData\":" + playback + "}";

        script({});
        QCOMPARE(play(data), std::optional<bool>(true));
        // This is the copy the player took while running; the launcher's own file is gone by now.
        QCOMPARE(readFile(record("startup.json")), expected);
    }

    // The player's messages: every kind, in the order written, with the faults a real player
    // can produce (an unknown type, bytes that are not UTF-8, a line that is not JSON, a server
    // nobody has, lines split by CR, CRLF, and a last line without an end).
    void messages()
    {
        setHideFlag(true);
        // Known starting values, so the 1.5 and 40 checked below can only come from the player's
        // message.
        QCoro::waitFor(AppConfigCubit::instance()->update({.lastRate = 1.0, .lastVolume = 100}));
        QByteArray out;
        out += "{\"type\":\"launchSuccess\"}\n";
        // An order to the fake player, not a message. The pause gives the hide caused by
        // "launchSuccess" time to happen; _events below expects it as the first entry.
        out += "#sleep 1000\n";
        out += "{\"type\":\"somethingNew\",\"data\":1}\r";
        out += "{\"type\":\"updatePlayerConfig\",\"data\":{\"lastVolume\":\"loud\"}}\r";   // wrong type: dropped
        out += "{\"type\":\"updateLastWatchedDate\",\"data\":99}\r\n";                     // no such server
        // Apart from the two leading bytes this is a valid message for server 7. Were it accepted,
        // _serverCalls would show a second save.
        out += "\xff\xfe{\"type\":\"updateLastWatchedDate\",\"data\":7}\n";                // not UTF-8
        out += "not json at all\n";
        // Ends with CR alone. The volume 40.9 is cut to 40.
        out += "{\"type\":\"updatePlayerConfig\",\"data\":{\"lastRate\":1.5,\"lastVolume\":40.9}}\r";
        out += "{\"type\":\"updateLastWatchedDate\",\"data\":7}\r\n";
        out += "{\"type\":\"addTraktHistory\",\"embyServerId\":7,\"item\":{\"Id\":\"item-9\",\"Name\":\"Nine\","
               "\"Type\":\"Episode\"}}\n";
        // Server 7 exists, so the list in place of an item is the only reason to drop this; if it
        // got through, _trakt would hold a second entry.
        out += "{\"type\":\"addTraktHistory\",\"embyServerId\":7,\"item\":[]}\n";   // bad item
        // No line end follows, so this message can be handled only once the output has ended.
        out += "{\"type\":\"updatePlayerConfig\",\"data\":{\"x\":40.7,\"y\":50.2,\"width\":1024.0,"
               "\"height\":576.0}}";
        script(out);

        // One second of slack, so that a time stored with less precision does not seem to lie
        // before the run.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QCOMPARE(play(), std::optional<bool>(true));

        const AppConfig config = AppConfigCubit::instance()->state();
        QCOMPARE(config.lastRate, 1.5);
        QCOMPARE(config.lastVolume, qint64(40));

        // Of the three messages about the watched date only the intact one for server 7 may cause
        // a save, followed by one reload.
        QCOMPARE(_serverCalls, (QStringList{"save:7", "reload"}));
        QCOMPARE(_saved.size(), 1);
        QVERIFY(_saved.first().lastWatchedDate().has_value());
        QVERIFY(_saved.first().lastWatchedDate()->toQDateTime() >= before);
        QCOMPARE(_trakt, (QList<std::tuple<qint64, QString, bool>>{{7, QStringLiteral("item-9"), true}}));

        // The last message, written just before the exit, still counts: its geometry is stored and
        // the main window comes back there.
        const std::optional<WindowInfo> player = storedPlayerWindow();
        QVERIFY(player.has_value());
        // The message said 40.7; the fraction is cut before the rectangle is stored, and the main
        // window is placed with the same cut value.
        QCOMPARE(player->x, std::optional<double>(40));
        QCOMPARE(player->width, std::optional<double>(1024));
        QCOMPARE(_placed.size(), 1);
        QCOMPARE(_placed.first().value("x").toDouble(), 40.0);
        QCOMPARE(_placed.first().value("height").toDouble(), 576.0);
        QCOMPARE(_events, QStringList{"hide"} + broughtBack);
        QVERIFY(launchFiles().isEmpty());
    }

    // A player that quits right after reporting its start does not leave the main window hidden.
    void quickExitLeavesWindowShown()
    {
        setHideFlag(true);
        script("{\"type\":\"launchSuccess\"}\n#sleep 100\n");
        QCOMPARE(play(), std::optional<bool>(true));
        // Leaves time for a hide that is still waiting when the player exits. Checked right after
        // play(), a late hide would go unnoticed.
        QTest::qWait(500);
        QVERIFY(!_hidden);
        QVERIFY2(_events.size() >= broughtBack.size(), qPrintable(_events.join(' ')));
        // Whether a hide came before the exit is left open; only the end of the list is fixed. The
        // size check above keeps the start position from going negative.
        QCOMPARE(_events.mid(_events.size() - broughtBack.size()), broughtBack);
    }

    // "launchSuccess" hides only when the flag was on when the run began.
    void hideFlagCapturedAtStart()
    {
        setHideFlag(false);
        script("{\"type\":\"launchSuccess\"}\n#sleep 600\n");
        // Fires inside play(), while the player is in its 600 ms pause, so the flag changes in the
        // middle of the run.
        QTimer::singleShot(100, this, [this] { setHideFlag(true); });
        QCOMPARE(play(), std::optional<bool>(true));
        QVERIFY(!_events.contains(QStringLiteral("hide")));
        // Neither the hide nor the return of the window may happen, although the flag is on when
        // the player exits.
        QVERIFY(_events.isEmpty());
    }

    // Which window record "updatePlayerConfig" stores.
    void windowMessages_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        // Must describe the same record windowMessages() stores before the run, because the
        // "nothing stored" rows expect to find it unchanged.
        const QByteArray stored = "{\"x\":1.0,\"y\":2.0,\"width\":300.0,\"height\":200.0,\"isMaximized\":false,"
                                  "\"isFullscreen\":false}";
        QTest::newRow("maximised with a rectangle: only the flag, the rectangle kept")
            << QByteArray("{\"isMaximized\":true,\"x\":5,\"y\":6,\"width\":700,\"height\":500}")
            << QByteArray("{\"x\":1.0,\"y\":2.0,\"width\":300.0,\"height\":200.0,\"isMaximized\":true,"
                          "\"isFullscreen\":false}");
        QTest::newRow("full rectangle: new rectangle, both flags off")
            << QByteArray("{\"isMaximized\":false,\"x\":5,\"y\":6,\"width\":700,\"height\":500}")
            << QByteArray("{\"x\":5.0,\"y\":6.0,\"width\":700.0,\"height\":500.0,\"isMaximized\":false,"
                          "\"isFullscreen\":false}");
        // The height is missing, so the three values given are not merged into the stored record
        // either.
        QTest::newRow("incomplete rectangle: nothing stored") << QByteArray("{\"x\":5,\"y\":6,\"width\":700}") << stored;
        QTest::newRow("settings only: nothing stored") << QByteArray("{\"lastRate\":2}") << stored;
    }

    void windowMessages()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        storeWindow(WindowHelper::playerWindowInfoKey,
                    "{\"x\":1.0,\"y\":2.0,\"width\":300.0,\"height\":200.0,\"isMaximized\":false,"
                    "\"isFullscreen\":false}");
        script("{\"type\":\"updatePlayerConfig\",\"data\":" + data + "}\n");
        QCOMPARE(play(), std::optional<bool>(true));
        // Both sides are compared as parsed records, so the way numbers are written in the JSON
        // does not matter.
        QCOMPARE(storedPlayerWindow(), std::optional<WindowInfo>(WindowInfo::fromJson(json::parse(expected))));
    }

    // A start-up that fails, and a player that fails on its own, both end with the file gone, the
    // main window back and the result false; any other exit status is not interpreted.
    void failures_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("toast");   // how the one toast begins; none when empty
        // Nothing creates this path, so starting it must fail. The full path is part of the
        // expected toast.
        const QString missing = _scratch.filePath("no-such-player");
        QTest::newRow("program missing") << missing << 0 << false << false << missing + " cannot be started";
        QTest::newRow("program missing, zh_Hans") << missing << 0 << false << true << QString::fromUtf8("无法启动 ") + missing;
        // The status 255 makes the result false but brings no toast; the player did start, unlike
        // in the rows above.
        QTest::newRow("exit status 255") << QStringLiteral(FAKE_PLAYER) << 255 << false << false << QString();
        QTest::newRow("other exit status") << QStringLiteral(FAKE_PLAYER) << 3 << true << false << QString();
    }

    void failures()
    {
        QFETCH(QString, program);
        QFETCH(int, exitCode);
        QFETCH(bool, expected);
        QFETCH(bool, chinese);
        QFETCH(QString, toast);
        S::load(chinese ? Locale::simplifiedChinese() : Locale::english());
        // Brings English back even when a check ends the test early, so the language does not leak
        // into later tests.
        const auto english = qScopeGuard([] { S::load(Locale::english()); });
        setHideFlag(true);
        storeWindow(WindowHelper::lastWindowInfoKey, "{\"x\":0.0,\"y\":0.0,\"width\":640.0,\"height\":480.0}");
        script({}, exitCode);
        ZelvoPlayer::setProgramPath(program);
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        const std::optional<bool> result = play();
        // Restored before the first check, since a failing QCOMPARE returns at once and would
        // leave later tests with the wrong program.
        ZelvoPlayer::setProgramPath(QStringLiteral(FAKE_PLAYER));

        QCOMPARE(result, std::optional<bool>(expected));
        QCOMPARE(toasts.size(), toast.isEmpty() ? 0 : 1);
        if (!toast.isEmpty())
            QVERIFY2(toasts.first().first().toString().startsWith(toast), qPrintable(toasts.first().first().toString()));
        QVERIFY(launchFiles().isEmpty());
        // No "launchSuccess" was sent, so nothing was hidden, yet the full return sequence is
        // expected, even when the program could not be started at all.
        QCOMPARE(_events, broughtBack);
    }

    // The request a detail screen hands over: the chosen address or the server's own, its login,
    // the client identification with the user id added, the fixed device profile, the start in
    // microseconds, and no secondary subtitle while that setting is off.
    void createPlaybackData_data()
    {
        QTest::addColumn<bool>("withRouting");
        QTest::addColumn<bool>("secondaryEnabled");
        QTest::addColumn<QString>("expectedUrl");
        QTest::addColumn<std::optional<qint64>>("expectedSecondary");
        // The choices below ask for secondary subtitle 2; with the setting off it must be replaced
        // by -1.
        QTest::newRow("server address, secondary subtitles off")
            << false << false << QStringLiteral("http://127.0.0.1:8096") << std::optional<qint64>(-1);
        QTest::newRow("chosen address, secondary subtitles on")
            << true << true << QStringLiteral("http://127.0.0.1:9000/other") << std::optional<qint64>(2);
    }

    void createPlaybackData()
    {
        QFETCH(bool, withRouting);
        QFETCH(bool, secondaryEnabled);
        QFETCH(QString, expectedUrl);
        QFETCH(std::optional<qint64>, expectedSecondary);
        QCoro::waitFor(AppConfigCubit::instance()->update({.enableSecondarySubtitle = secondaryEnabled}));

        PlaybackData choices;
        choices.item = sampleItem();
        // 90,000,000 microseconds are 90 seconds. The number must arrive unchanged in
        // data.position.
        choices.startPosition = std::chrono::microseconds(90'000'000);
        choices.sourceId = QStringLiteral("source-1");
        choices.audioStreamIndex = 0;
        choices.subtitleStreamIndex = -1;
        choices.secondarySubtitleStreamIndex = 2;
        choices.playbackInfo = samplePlaybackInfo();
        // Without a routing the address is expected to fall back to the server's own URL from
        // sampleServer.
        if (withRouting)
            choices.serverRouting = ServerRouting{QStringLiteral("r1"), QStringLiteral("http://127.0.0.1:9000/other"),
                                                  std::nullopt};

        const QtPlaybackData data = ZelvoPlayer::createPlaybackData(sampleServer(7), choices);
        QCOMPARE(data.embyServerId, qint64(7));
        QCOMPARE(data.embyServerUrl, expectedUrl);
        QCOMPARE(data.embyUserId, QStringLiteral("user-1"));
        QCOMPARE(data.accessToken, QStringLiteral("tok"));
        QVERIFY(!data.queryParameters.isEmpty());
        // The user id must come last, after the client identification parameters, so its position
        // is checked as well as its presence.
        QCOMPARE(data.queryParameters.last(), (QPair<QString, QString>{"UserId", "user-1"}));
        QVERIFY(data.queryParameters.contains(QPair<QString, QString>{"X-Emby-Token", "tok"}));
        QVERIFY(data.authorization.contains(QStringLiteral("Token=\"tok\"")));
        QCOMPARE(json::dump(data.deviceProfile), json::dump(Repository::deviceProfile()));
        QCOMPARE(data.position, std::optional<qint64>(90'000'000));
        QCOMPARE(data.sourceId, choices.sourceId);
        QCOMPARE(data.audioStreamIndex, std::optional<qint64>(0));
        QCOMPARE(data.subtitleStreamIndex, std::optional<qint64>(-1));
        QCOMPARE(data.secondarySubtitleStreamIndex, expectedSecondary);
        QVERIFY(data.playbackInfo.has_value());
        QCOMPARE(data.playbackInfo->playSessionId, QStringLiteral("session-1"));
        QCOMPARE(data.configDir, AppConfigCubit::configDir());
        QCOMPARE(data.logDir, AppConfigCubit::logDir());
    }

    // Two runs at once: each its own file, both complete.
    void concurrentRuns()
    {
        // Both runs use this one script and the same record folder, so the records are not read
        // here. The pause keeps the first player alive while the second starts.
        script("#sleep 200\n");
        // A QCoro task starts running when it is created, so both runs are under way before the
        // first wait.
        QCoro::Task<std::optional<bool>> first = playGuarded({});
        QCoro::Task<std::optional<bool>> second = playGuarded({});
        QCOMPARE(QCoro::waitFor(std::move(first)), std::optional<bool>(true));
        QCOMPARE(QCoro::waitFor(std::move(second)), std::optional<bool>(true));
        QVERIFY(launchFiles().isEmpty());
    }
};

// Provides the application object and runs the private slots as tests. The moc include after it is
// needed because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestPlayerLauncher)
#include "tst_player_launcher.moc"
