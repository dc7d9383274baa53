// Closing the main window while the in-app player plays, as a user does in the test desktop: by the
// player's own caption Close button and by the window manager (Alt+F4), both through the X server,
// in both output forms (libmpv's video item and mpv's own window, gpu). The program is a child
// process started the way the host program starts: `HostApplication` loads the build's libapp.so
// and runs its entry; the child then stores a server and plays a clip in the in-app player, and
// says where the player's Close button is drawn whenever the controls show (in mpv's window form
// the controls' window is not on the accessibility bus, so the bus cannot say it). This process
// holds the loopback fake server, which keeps its answer to the stop report until the test
// releases it: the window must be gone at once, the report must arrive with the position reached
// while the program still runs, and the program must end once the report was answered.
#include "host_application.h"

#include "common/global/app_config_cubit.h"
#include "common/network/repository.h"
#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"
#include "desktop_session.h"
#include "fakehttpserver.h"
#include "ffmpeg_run.h"
#include "models/local/playback_data.h"
#include "utils/json.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <functional>
#include <optional>

using namespace zelvo::host;
using namespace zelvo::desktop;

namespace {

constexpr const char *kChildVariable = "ZELVO_EXIT_CHILD";   // the video output the child plays with
constexpr const char *kServerVariable = "ZELVO_EXIT_SERVER";
constexpr const char *kPlayingLine = "PLAYING ";
constexpr const char *kShownLine = "SHOWN ";
constexpr qint64 kClipSeconds = 60;

// Hands a signal without arguments of a QML object on to a function.
class Relay : public QObject
{
    Q_OBJECT
public:
    Relay(std::function<void()> call, QObject *parent)
        : QObject(parent), _call(std::move(call)) {}
public slots:
    void relay() { _call(); }

private:
    std::function<void()> _call;
};

// The child: the host's start, then a server and a clip in the in-app player. It writes
// "PLAYING <seconds>" once the clip plays, then "SHOWN <x> <y> <width> <height>" (the Close
// button on the screen) each time the controls show, and runs until the program ends.
class PlayingProgram
{
public:
    int run()
    {
        const QString form = qEnvironmentVariable(kChildVariable);
        HostApplication host(QStringList(), QStringLiteral(ZELVO_BINARY_DIR "/bin/data"));
        QCoro::waitFor(host.start());
        if (!host.window() || !QTest::qWaitFor([&] { return find(host.window()->contentItem(), QStringLiteral("rootScreen")) != nullptr; }, 60000))
            return fail("the root screen did not show");

        // mpv has no audio device here and only Mesa's software OpenGL.
        QDir().mkpath(AppConfigCubit::configDir());
        QFile conf(AppConfigCubit::configDir() + QStringLiteral("/mpv.conf"));
        if (!conf.open(QIODevice::WriteOnly) || conf.write("ao=null\ngpu-sw=yes\n") <= 0)
            return fail("mpv.conf could not be written");
        conf.close();
        const VideoOut out = form == QLatin1String("libmpv") ? VideoOut::libmpv : VideoOut::gpu;
        if (!QCoro::waitFor(AppConfigCubit::instance()->update({.videoOut = out})))
            return fail("the video output could not be set");

        const std::optional<qint64> serverId = storeServer();
        if (!serverId)
            return fail("the server could not be stored");
        PlaybackData data;
        const QJsonObject item{{"Id", "i1"}, {"Name", "The Clip"}, {"Type", "Movie"}, {"RunTimeTicks", kClipSeconds * 10000000}};
        data.item = Item::fromJson(json::parse(QJsonDocument(item).toJson(QJsonDocument::Compact)));
        AppRouter::instance()->pushPlaybackData(QStringLiteral("/player"), *serverId, data);

        // The page's holder, by the name the page gives it.
        QObject *model = nullptr;
        const bool playing = QTest::qWaitFor(
            [&] {
                QQuickItem *screen = find(host.window()->contentItem(), QStringLiteral("playerScreen"));
                model = screen ? screen->findChild<QObject *>(QStringLiteral("playerScreenModel")) : nullptr;
                return model && model->property("pos").toDouble() > 1.5;
            },
            90000);
        if (!playing)
            return fail("the clip did not play");
        std::printf("%s%.3f\n", kPlayingLine, model->property("pos").toDouble());
        std::fflush(stdout);
        // The controls lie in the main window (libmpv) or in a window of their own over mpv's.
        QQuickItem *controls = nullptr;
        for (QWindow *window : QGuiApplication::allWindows())
            if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && !controls)
                controls = find(quick->contentItem(), QStringLiteral("playerControls"));
        QQuickItem *caption = controls ? find(controls, QStringLiteral("playerCaptionButtons")) : nullptr;
        auto *close = caption ? caption->property("buttonClose").value<QQuickItem *>() : nullptr;
        if (!close)
            return fail("the player's Close button is not there");
        const auto tellShown = [controls, close] {
            if (controls->property("hidden").toBool())
                return;
            const QPointF at = close->mapToGlobal(QPointF(0, 0));
            std::printf("%s%d %d %d %d\n", kShownLine, int(at.x()), int(at.y()), int(close->width()), int(close->height()));
            std::fflush(stdout);
        };
        QObject::connect(controls, SIGNAL(hiddenChanged()), new Relay(tellShown, controls), SLOT(relay()));
        tellShown();
        // Until the program ends, as the host's own loop runs.
        const int rc = QCoreApplication::exec();
        host.shutdown();
        return rc;
    }

private:
    // By name in the visual tree (the items of views are not QObject children).
    static QQuickItem *find(QQuickItem *root, const QString &name)
    {
        if (root->objectName() == name)
            return root;
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children)
            if (QQuickItem *found = find(child, name))
                return found;
        return nullptr;
    }
    static int fail(const char *what)
    {
        std::fprintf(stderr, "child: %s\n", what);
        return 2;
    }
    static std::optional<qint64> storeServer()
    {
        EmbyServer::Fields fields;
        fields.serverName = QStringLiteral("Fake Emby");
        fields.serverUrl = qEnvironmentVariable(kServerVariable);
        fields.username = QStringLiteral("carol");
        fields.authenticateJson = QStringLiteral(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-1"})");
        const auto store = [](EmbyServer server) -> QCoro::Task<std::optional<qint64>> {
            try {
                QCoro::Task<qint64> saving = Repository::saveServer(std::move(server));
                const qint64 id = co_await std::move(saving);
                QCoro::Task<void> loading = EmbyServerCubit::instance().getServerList();
                co_await loading;
                co_return id;
            } catch (...) {
                co_return std::nullopt;
            }
        };
        auto stored = store(EmbyServer(fields));
        return QCoro::waitFor(std::move(stored));
    }
};

QJsonObject playbackInfo()
{
    const QJsonObject video{{"Index", 0}, {"Type", "Video"}, {"IsExternal", false}};
    const QJsonObject audio{{"Index", 1}, {"Type", "Audio"}, {"IsExternal", false}, {"Language", "eng"}};
    const QJsonObject source{{"Id", "src-1"}, {"Name", "360p"}, {"Container", "mkv"}, {"Path", "/media/clip.mkv"}, {"MediaStreams", QJsonArray{video, audio}}};
    return QJsonObject{{"PlaySessionId", "ps-exit"}, {"MediaSources", QJsonArray{source}}};
}

}   // namespace

class TestExitDuringPlayback : public QObject
{
    Q_OBJECT

    FakeHttpServer _fake;
    QTemporaryDir _scratch;

    // The window of the child as the window manager lists it, if it shows one.
    static std::optional<TopLevel> mainWindowOf(qint64 pid)
    {
        for (const TopLevel &w : windowsOf(pid))
            if (w.title == QLatin1String("Zelvo Kivra"))
                return w;
        return std::nullopt;
    }

    // The environment of a start in `home` (its own running-instance socket too) that plays with
    // the video output `form`.
    QProcessEnvironment homeEnvironment(const QString &home, const QString &form) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        QDir().mkpath(home + QStringLiteral("/run"));
        QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        env.insert(QString::fromLatin1(kChildVariable), form);
        env.insert(QString::fromLatin1(kServerVariable), _fake.baseUrl().toString());
        env.insert(QStringLiteral("ZELVO_GA_ENDPOINT"), _fake.url(QStringLiteral("/collect")).toString());
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            env.remove(QString::fromLatin1(name));
        return env;
    }

    // Starts the playing child and waits until it plays; `reached` is where it was then.
    static void startPlaying(QProcess &child, const QProcessEnvironment &env, QByteArray *out, double *reached)
    {
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(10000));
        QTRY_VERIFY2_WITH_TIMEOUT((*out += child.readAllStandardOutput()).contains(kPlayingLine)
                                      || child.state() == QProcess::NotRunning,
                                  "the child did not start playing", 120000);
        QVERIFY2(out->contains(kPlayingLine), qPrintable(QStringLiteral("the child ended (%1) before playing").arg(child.exitCode())));
        *reached = out->mid(out->indexOf(kPlayingLine) + int(qstrlen(kPlayingLine))).split('\n').first().trimmed().toDouble();
        QVERIFY(*reached > 1);
    }

    static void stop(QProcess &process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs only in the test desktop (ZELVO_DESKTOP)");
        QVERIFY(_scratch.isValid());
        // A minute of a small test picture with a tone: it plays well past the close.
        const QString clipPath = QDir(_scratch.path()).filePath(QStringLiteral("clip.mkv"));
        QString error;
        QVERIFY2(apptest::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=10:duration=60", "-f", "lavfi", "-i",
                                     "sine=frequency=440:sample_rate=22050:duration=60", "-c:v", "libx264", "-preset",
                                     "ultrafast", "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "32k", clipPath},
                                    &error),
                 qPrintable(error));
        QFile clipFile(clipPath);
        QVERIFY(clipFile.open(QIODevice::ReadOnly));
        const QByteArray clip = clipFile.readAll();

        QVERIFY(_fake.listen());
        _fake.on("GET", "/emby/Users/u-carol", FakeResponse::json(QByteArray(R"({"Name":"carol","Id":"u-carol"})")));
        _fake.on("POST", "/emby/Items/i1/PlaybackInfo", FakeResponse::json(playbackInfo()));
        for (const QString &path : {QStringLiteral("/emby/Videos/i1/stream.mkv"), QStringLiteral("/Videos/i1/stream.mkv")})
            _fake.on("GET", path, FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska"));
        _fake.on("POST", "/emby/Sessions/Playing", FakeResponse::of(204));
        _fake.on("POST", "/emby/Sessions/Playing/Progress", FakeResponse::of(204));
        // The server takes its time with the stop report: answered when the test says so.
        _fake.on("POST", "/emby/Sessions/Playing/Stopped", FakeResponse::of(204).withHold(QStringLiteral("stop")));
        _fake.onPrefix("POST", "/collect", FakeResponse::of(204));
    }

    void closingWaitsForTheStopReport_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("way");
        QTest::newRow("video item, caption Close") << "libmpv"
                                                   << "caption";
        QTest::newRow("video item, window manager") << "libmpv"
                                                    << "windowManager";
        QTest::newRow("mpv's window, caption Close") << "gpu"
                                                     << "caption";
        QTest::newRow("mpv's window, window manager") << "gpu"
                                                      << "windowManager";
    }
    void closingWaitsForTheStopReport()
    {
        QFETCH(QString, form);
        QFETCH(QString, way);
        _fake.clearRequests();

        // A home of its own for each start.
        QTemporaryDir home(_scratch.path() + QStringLiteral("/home-XXXXXX"));
        QVERIFY(home.isValid());
        QProcess child;
        const auto end = qScopeGuard([&child] { stop(child); });
        QByteArray out;
        double reached = 0;
        startPlaying(child, homeEnvironment(home.path(), form), &out, &reached);
        if (QTest::currentTestFailed())
            return;
        const qint64 pid = child.processId();
        const std::optional<TopLevel> window = mainWindowOf(pid);
        QVERIFY2(window, "the main window is not on the screen");

        if (way == "caption") {
            // The pointer resting over the bottom of the video shows the controls for good; the
            // click then goes to the Close button where the program draws it.
            const QPoint bottom(window->geometry.center().x(), window->geometry.bottom() - 60);
            QVERIFY(movePointer(bottom - QPoint(0, 4)));
            QVERIFY(movePointer(bottom));
            QTRY_VERIFY2_WITH_TIMEOUT((out += child.readAllStandardOutput()).contains(kShownLine),
                                      "the controls did not show", 30000);
            const QList<QByteArray> rect = out.mid(out.lastIndexOf(kShownLine) + int(qstrlen(kShownLine)))
                                               .split('\n')
                                               .first()
                                               .split(' ');
            QCOMPARE(rect.size(), 4);
            const QRect at(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt());
            QVERIFY2(window->geometry.contains(at) && at.top() < window->geometry.top() + 40,
                     qPrintable(QStringLiteral("Close drawn at %1,%2").arg(at.x()).arg(at.y())));
            // One command: the move and the click come together, well within the controls' 3 s.
            QVERIFY(xdotool({"mousemove", QString::number(at.center().x()), QString::number(at.center().y()), "click", "1"}));
        } else {
            QVERIFY(xdotool({"windowactivate", "--sync", QString::number(window->id)}));
            QVERIFY(key(QStringLiteral("alt+F4")));
        }

        // The report arrives while the program waits for its answer, with the place reached.
        QTRY_VERIFY2_WITH_TIMEOUT(!_fake.requestsTo(QStringLiteral("/emby/Sessions/Playing/Stopped")).isEmpty()
                                      || child.state() == QProcess::NotRunning,
                                  "no stop report, and the program still runs", 30000);
        QVERIFY2(child.state() == QProcess::Running,
                 "the program ended before the server took the stop report in");
        const QList<FakeRequest> stops = _fake.requestsTo(QStringLiteral("/emby/Sessions/Playing/Stopped"));
        QCOMPARE(stops.size(), 1);
        const QJsonObject body = stops.first().jsonObject();
        QCOMPARE(body.value("ItemId").toString(), QStringLiteral("i1"));
        QCOMPARE(body.value("PlaySessionId").toString(), QStringLiteral("ps-exit"));
        const qint64 ticks = body.value("PositionTicks").toInteger();
        // Before the end of the clip: the close, not the end of playback, sent it.
        QVERIFY2(ticks >= qint64(reached * 10000000) && ticks < (kClipSeconds - 5) * 10000000,
                 qPrintable(QStringLiteral("stopped at %1 ticks, %2 s reached before the close").arg(ticks).arg(reached)));
        // The user saw the program go at once.
        QVERIFY2(!mainWindowOf(pid), "the main window is still on the screen");

        QCOMPARE(_fake.release(QStringLiteral("stop")), 1);
        QTRY_VERIFY2_WITH_TIMEOUT(child.state() == QProcess::NotRunning, "the program did not end after the answer", 30000);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // The user starts the program again while the one closed still waits for the server to take
    // its stop report: the new start runs with a window of its own, the program that is ending
    // shows nothing again and ends once answered, and the new one stays the running instance (a
    // later launch hands over to it).
    void aStartDuringTheExitCleanUpRuns()
    {
        _fake.clearRequests();
        QTemporaryDir home(_scratch.path() + QStringLiteral("/home-XXXXXX"));
        QVERIFY(home.isValid());
        QProcess child, again, later;
        const auto end = qScopeGuard([&] {
            _fake.release(QStringLiteral("stop"));
            for (QProcess *p : {&child, &again, &later})
                stop(*p);
        });
        QByteArray out;
        double reached = 0;
        const QProcessEnvironment env = homeEnvironment(home.path(), QStringLiteral("libmpv"));
        startPlaying(child, env, &out, &reached);
        if (QTest::currentTestFailed())
            return;
        const std::optional<TopLevel> window = mainWindowOf(child.processId());
        QVERIFY2(window, "the main window is not on the screen");
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(window->id)}));
        QVERIFY(key(QStringLiteral("alt+F4")));
        QTRY_VERIFY2_WITH_TIMEOUT(!_fake.requestsTo(QStringLiteral("/emby/Sessions/Playing/Stopped")).isEmpty()
                                      || child.state() == QProcess::NotRunning,
                                  "no stop report, and the program still runs", 30000);
        QVERIFY2(child.state() == QProcess::Running, "the program ended before the server took the stop report in");

        // Started again as the user does: the program itself, in the same home.
        QProcessEnvironment plain = env;
        plain.remove(QString::fromLatin1(kChildVariable));
        again.setProcessEnvironment(plain);
        again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        again.start(QStringLiteral(HOST_EXECUTABLE), {});
        QVERIFY(again.waitForStarted(10000));
        std::optional<TopLevel> newWindow;
        QVERIFY2(QTest::qWaitFor([&] { return again.state() == QProcess::NotRunning
                                           || (newWindow = mainWindowOf(again.processId())).has_value(); },
                                 60000),
                 "the new start shows no window");
        QVERIFY2(again.state() == QProcess::Running,
                 qPrintable(QStringLiteral("the new start ended (code %1): it handed over to the program that is ending")
                                .arg(again.exitCode())));
        QVERIFY(newWindow);
        QVERIFY2(!mainWindowOf(child.processId()), "the program that is ending shows its window again");

        QCOMPARE(_fake.release(QStringLiteral("stop")), 1);
        QTRY_VERIFY2_WITH_TIMEOUT(child.state() == QProcess::NotRunning, "the program did not end after the answer", 30000);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(again.state() == QProcess::Running);

        // The new start is the running instance, the end of the other one took nothing of it.
        later.setProcessEnvironment(plain);
        later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        later.start(QStringLiteral(HOST_EXECUTABLE), {});
        QVERIFY(later.waitForStarted(10000));
        QVERIFY2(later.waitForFinished(30000), "a later launch does not hand over to the new start");
        QCOMPARE(later.exitCode(), 0);
        QVERIFY(!mainWindowOf(later.processId()));
        QVERIFY(again.state() == QProcess::Running);
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        // As the host program: a widgets application (the tray's menu), one window.
        QApplication application(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("com.ferrow"));
        QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
        PlayingProgram program;
        return program.run();
    }
    QGuiApplication app(argc, argv);
    TestExitDuringPlayback test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exit_during_playback.moc"
