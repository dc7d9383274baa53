// The ZelvoPlayer program's main window on the X display, playing a clip from the loopback media
// server: where the window opens, the one launch report, the two-step close with its stop report.

#include "clipfactory.h"
#include "startfile.h"
#include "fakehttpserver.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

namespace {

// A small X client of our own: finds the player's main window by its title, reads its frame and
// asks it to close as a window manager would (WM_DELETE_WINDOW).
class XClient
{
public:
    XClient() { conn = xcb_connect(nullptr, nullptr); }
    ~XClient()
    {
        if (conn)
            xcb_disconnect(conn);
    }
    bool ok() const { return conn && !xcb_connection_has_error(conn); }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }

    QString title(xcb_window_t w)
    {
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
        QString t;
        if (r && xcb_get_property_value_length(r) > 0)
            t = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        free(r);
        return t;
    }

    bool viewable(xcb_window_t w)
    {
        xcb_get_window_attributes_reply_t *r = xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), nullptr);
        const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        free(r);
        return v;
    }

    // The top-level window with this title that is shown, or 0.
    xcb_window_t find(const QString &wanted)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr);
        xcb_window_t found = 0;
        if (tree) {
            xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                if (title(children[i]) == wanted && viewable(children[i]))
                    found = children[i];
            }
        }
        free(tree);
        return found;
    }

    QRect geometry(xcb_window_t w)
    {
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, w), nullptr);
        QRect rect;
        if (g)
            rect = QRect(g->x, g->y, g->width, g->height);
        free(g);
        return rect;
    }

    void movePointer(xcb_window_t w, int x, int y)
    {
        xcb_warp_pointer(conn, XCB_NONE, w, 0, 0, 0, 0, int16_t(x), int16_t(y));
        xcb_flush(conn);
    }

    void requestClose(xcb_window_t w)
    {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = atom("WM_PROTOCOLS");
        ev.data.data32[0] = atom("WM_DELETE_WINDOW");
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(conn, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
        xcb_flush(conn);
    }

private:
    xcb_connection_t *conn = nullptr;
};

struct PlayerRun
{
    QTemporaryDir dir;
    FakeHttpServer server;
    QProcess process;
    QByteArray out;
    QByteArray err;

    // `videoOut`: the setting's text ("libmpv", "gpu", "gpuNext"); `mpvConf`: libmpv's own
    // configuration file in the session's config folder.
    bool start(const QStringList &extraArgs, QString *error, const QString &videoOut = QStringLiteral("libmpv"),
               const QByteArray &mpvConf = "ao=null\nkeep-open=yes\n")
    {
        if (!dir.isValid())
            return false;
        const QString clipPath = clips::makeHalvesClip(QDir(dir.path()), error);
        if (clipPath.isEmpty())
            return false;
        QFile clipFile(clipPath);
        if (!clipFile.open(QIODevice::ReadOnly))
            return false;
        const QByteArray clip = clipFile.readAll();
        const QString configDir = dir.filePath("mpv");
        QDir().mkpath(configDir);
        QFile conf(configDir + "/mpv.conf");
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write(mpvConf);
        conf.close();

        if (!server.listen())
            return false;
        const QJsonObject source{{"Id", "src1"}, {"Name", "clip"}, {"Container", "mkv"}, {"Path", "/media/clip.mkv"}, {"MediaStreams", QJsonArray{QJsonObject{{"Index", 0}, {"Type", "Video"}}}}};
        server.onRegex("POST", QRegularExpression("^(/emby)?/Items/[^/]+/PlaybackInfo$"),
                       FakeResponse::json(QJsonObject{{"PlaySessionId", "ps1"}, {"MediaSources", QJsonArray{source}}}));
        server.onRegex("GET", QRegularExpression("^(/emby)?/Videos/[^/]+/stream(\\.mkv)?$"),
                       FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska"));
        server.onRegex("POST", QRegularExpression("^(/emby)?/Sessions/Playing.*$"), FakeResponse::of(204, {}));

        const QJsonObject config{{"videoOut", videoOut}, {"hwdec", "no"}, {"danmuConfig", QJsonObject{{"enable", false}}}};
        const QString startFile = startfile::write(dir.filePath("start.json"), server.baseUrl(), config, configDir, dir.filePath("logs"));
        if (startFile.isEmpty())
            return false;

        process.setWorkingDirectory(dir.path());
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                         [this] { out += process.readAllStandardOutput(); });
        QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                         [this] { err += process.readAllStandardError(); });
        process.start(QStringLiteral(ZELVO_PLAYER_PATH), QStringList{"--playbackData", startFile} + extraArgs);
        return process.waitForStarted();
    }

    bool requested(const QString &pathPart) const { return requestCount(pathPart) > 0; }
    int requestCount(const QString &pathPart) const
    {
        int n = 0;
        for (const FakeRequest &r : server.requests()) {
            if (r.path.contains(pathPart))
                ++n;
        }
        return n;
    }
    // The server's log, for a failure message.
    QByteArray asked() const
    {
        QStringList paths;
        for (const FakeRequest &r : server.requests())
            paths << r.method + QLatin1Char(' ') + r.path;
        return paths.join(QStringLiteral(", ")).toUtf8();
    }

    QList<QJsonObject> messages(const QString &type) const
    {
        QList<QJsonObject> found;
        for (const QByteArray &line : out.split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("type").toString() == type)
                found << o;
        }
        return found;
    }

    ~PlayerRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

}   // namespace

namespace {
bool waitForText(QProcess &p, QByteArray &seen, const QByteArray &text, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!seen.contains(text) && !deadline.hasExpired() && p.state() == QProcess::Running)
        QTest::qWait(100);
    return seen.contains(text);
}
}   // namespace

class TestPlayerWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensInsideTheWorkArea_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("whole");   // true: the window must fill the work area
        QTest::newRow("larger than the monitor, partly off it") << QStringList{"--geometry", "3000x2000-50+20"} << true;
        QTest::newRow("fits, moved back from the right edge")
            << QStringList{"--geometry", QStringLiteral("800x600+%1+100").arg(5000)} << false;
    }

    // The geometry `app` remembers may lie off every monitor: the window is moved and shrunk into
    // the work area, and exactly one launch report is written.
    void opensInsideTheWorkArea()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, whole);
        XClient x;
        QVERIFY(x.ok());
        PlayerRun run;
        QString error;
        QVERIFY2(run.start(args, &error), qPrintable(error));
        xcb_window_t window = 0;
        QTRY_VERIFY2_WITH_TIMEOUT((window = x.find("Zelvo Player")) != 0, "the player's window on the display", 60000);
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        // The window may be mapped at its default size before the start geometry is applied.
        const QSize expected = whole ? work.size() : QSize(800, 600);
        QTRY_COMPARE_WITH_TIMEOUT(x.geometry(window).size(), expected, 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(work.contains(x.geometry(window)), "the window inside the work area", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(run.requested("/stream"), "the player to ask for the stream", 60000);
        QTest::qWait(1000);
        QCOMPARE(run.messages("launchSuccess").size(), 1);
    }

    // Closing the window hides it, sends the stop report and ends the program (the wait for the
    // end is the bound: the clean-up's 10 s cap with room for a loaded machine); the launch
    // report stays the only one.
    void closeSendsTheStopReportAndEnds()
    {
        XClient x;
        QVERIFY(x.ok());
        PlayerRun run;
        QString error;
        QVERIFY2(run.start({"--geometry", "640x360+100+100"}, &error), qPrintable(error));
        xcb_window_t window = 0;
        QTRY_VERIFY2_WITH_TIMEOUT((window = x.find("Zelvo Player")) != 0, "the player's window on the display", 60000);
        QTRY_VERIFY2_WITH_TIMEOUT(run.requested("/Sessions/Playing"), "the start report", 60000);
        QVERIFY(!run.requested("/Sessions/Playing/Stopped"));

        // The pointer moving over the picture brings the controls; a picture of them for the eye.
        QTest::qWait(1500);
        x.movePointer(window, 300, 150);
        QTest::qWait(100);
        x.movePointer(window, 320, 160);
        QTest::qWait(800);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(QRect(100, 100, 640, 360));
        shot.save(QStringLiteral(ZELVO_BINARY_DIR "/player-window-controls.png"));

        x.requestClose(window);
        // The loopback server answers from this thread's event loop: wait with it running.
        QTRY_VERIFY2_WITH_TIMEOUT(run.process.state() == QProcess::NotRunning, "the program to end within its clean-up cap", 12000);
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process.exitCode(), 0);
        run.err += run.process.readAllStandardError();
        QVERIFY2(run.requested("/Sessions/Playing/Stopped"), run.err.right(3000).constData());
        run.out += run.process.readAllStandardOutput();
        QCOMPARE(run.messages("launchSuccess").size(), 1);
    }

    // libmpv that cannot start (here its configuration asks for a window at once from an output
    // that does not exist) ends the session before it begins: the error window alone, nothing
    // asked of the server. (The error window is modal: its button is the way out.)
    void libmpvThatCannotStartAsksNothing()
    {
        XClient x;
        QVERIFY(x.ok());
        PlayerRun run;
        QString error;
        QVERIFY2(run.start({"--geometry", "640x360+100+100"}, &error, QStringLiteral("gpuNext"),
                           "ao=null\nforce-window=immediate\nvo=none-such\n"),
                 qPrintable(error));
        QVERIFY2(waitForText(run.process, run.err, "Init mpv failed!", 60000), run.err.right(3000).constData());
        xcb_window_t window = 0;
        QTRY_VERIFY2_WITH_TIMEOUT((window = x.find("Zelvo Player")) != 0, "the player's window on the display", 30000);
        // Whatever would follow a start (the playback information, the episodes, a load) would
        // be on its way by now.
        QTest::qWait(1500);
        QVERIFY2(run.server.requests().isEmpty(), run.asked().constData());
        QVERIFY2(!run.err.contains("playUrl:"), run.err.right(3000).constData());
        QCOMPARE(run.process.state(), QProcess::Running);
    }

    // A close from the window manager while libmpv still waits for the film's first bytes (the
    // server holds them) ends the program within the clean-up's cap, and nothing was reported as
    // playing. (gpu-next chosen: on this display without a compositing manager it plays through
    // the video item; the output that cannot start is checked by tst_playerforms.)
    void closedWhileTheFilmIsAwaited()
    {
        XClient x;
        QVERIFY(x.ok());
        PlayerRun run;
        QString error;
        QVERIFY2(run.start({"--geometry", "640x360+100+100"}, &error, "gpuNext", "ao=null\nforce-window=no\n"), qPrintable(error));
        run.server.onRegex("GET", QRegularExpression("^(/emby)?/Videos/[^/]+/stream(\\.mkv)?$"),
                           FakeResponse::of(200, "x").withHold("stream"));
        xcb_window_t window = 0;
        QTRY_VERIFY2_WITH_TIMEOUT((window = x.find("Zelvo Player")) != 0, "the player's window on the display", 60000);
        QTRY_VERIFY2_WITH_TIMEOUT(run.server.heldCount("stream") > 0,
                                  qPrintable("libmpv's request for the stream; the server was asked: " + run.asked()
                                             + "; the player wrote: " + run.err.right(3000)),
                                  60000);
        x.requestClose(window);
        QTRY_VERIFY2_WITH_TIMEOUT(run.process.state() == QProcess::NotRunning,
                                  qPrintable("the program to end within its clean-up cap; it wrote: "
                                             + QString::fromUtf8(run.err.right(3000))),
                                  12000);
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process.exitCode(), 0);
        QVERIFY2(run.requestCount("/stream") <= 1, run.asked().constData());
        QVERIFY2(!run.requested("/Sessions/Playing"), run.asked().constData());
    }

    // A player that cannot start its session still opens its window with the error and reports
    // its launch exactly once.
    void startupErrorWindowStillLaunchesOnce()
    {
        XClient x;
        QVERIFY(x.ok());
        QTemporaryDir dir;
        QProcess process;
        QByteArray out;
        QByteArray err;
        connect(&process, &QProcess::readyReadStandardOutput, &process, [&] { out += process.readAllStandardOutput(); });
        connect(&process, &QProcess::readyReadStandardError, &process, [&] { err += process.readAllStandardError(); });
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(ZELVO_PLAYER_PATH), {"--geometry", "640x360+100+100"});
        QVERIFY(process.waitForStarted());
        QVERIFY2(waitForText(process, err, "Init config failed!", 60000), err.right(2000).constData());
        QTRY_VERIFY2_WITH_TIMEOUT(x.find("Zelvo Player") != 0, "the player's window on the display", 30000);
        QTRY_VERIFY2_WITH_TIMEOUT(out.count("launchSuccess") == 1, "the launchSuccess message", 10000);
        QTest::qWait(1000);
        QCOMPARE(out.count("launchSuccess"), 1);
        process.kill();
        process.waitForFinished(5000);
    }
};

QTEST_MAIN(TestPlayerWindow)
#include "tst_playerwindow.moc"
