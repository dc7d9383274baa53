// The ZelvoPlayer program end to end on the X display: it reads a start-up file, asks a loopback
// media server for the item's playback information, streams the clip from it and shows the video,
// with either setting of the video output (on this display both draw through the video item);
// the web engine runs only for the danmaku page, TLS only for an https server, and no Qt Quick
// Controls style at all.

#include "clipfactory.h"
#include "startfile.h"
#include "fakehttpserver.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

using clips::describe;
using clips::near;

// Red left half and blue right half inside `area` of the screen.
bool screenShowsHalves(const QRect &area, QString *seen)
{
    const QImage img = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (img.isNull())
        return false;
    const int y = area.center().y();
    const QRgb left = img.pixel(area.left() + area.width() / 4, y);
    const QRgb right = img.pixel(area.left() + area.width() * 3 / 4, y);
    *seen = QStringLiteral("left %1 right %2").arg(describe(left), describe(right));
    return near(left, 255, 0, 0) && near(right, 0, 0, 255);
}

// A clip (red left half, blue right half) served by `server` as the playback of one item, libmpv's
// configuration (no sound device, the last frame kept, and `mpvConf`) and a start-up file for the
// player with `playerConfig`, all in `dir`; the start-up file's path goes to `startFile`.
bool servePlayback(QTemporaryDir &dir, FakeHttpServer &server, const QJsonObject &playerConfig,
                   const QStringList &mpvConf, QString *startFile)
{
    if (!dir.isValid() || !server.listen())
        return false;
    QString error;
    const QString clipPath = clips::makeHalvesClip(QDir(dir.path()), &error);
    if (clipPath.isEmpty()) {
        qWarning() << error;
        return false;
    }
    QFile clipFile(clipPath);
    if (!clipFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray clip = clipFile.readAll();

    const QString configDir = dir.filePath("mpv");
    QDir().mkpath(configDir);
    QFile conf(configDir + "/mpv.conf");
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    conf.write((QStringList{"ao=null", "keep-open=yes"} + mpvConf).join('\n').toUtf8() + '\n');
    conf.close();

    const QJsonObject source{{"Id", "src1"}, {"Name", "clip"}, {"Container", "mkv"}, {"Path", "/media/clip.mkv"}, {"MediaStreams", QJsonArray{QJsonObject{{"Index", 0}, {"Type", "Video"}}}}};
    server.onRegex("POST", QRegularExpression("^(/emby)?/Items/[^/]+/PlaybackInfo$"),
                   FakeResponse::json(QJsonObject{{"PlaySessionId", "ps1"}, {"MediaSources", QJsonArray{source}}}));
    server.onRegex("GET", QRegularExpression("^(/emby)?/Videos/[^/]+/stream(\\.mkv)?$"),
                   FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska"));

    *startFile = startfile::write(dir.filePath("start.json"), server.baseUrl(), playerConfig, configDir, dir.filePath("logs"));
    return !startFile->isEmpty();
}

// Whether process `pid` has a library whose path contains `name` mapped.
bool mapsLibrary(qint64 pid, const char *name)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

// Qt WebEngine in process `pid`: its library mapped, and how many of its helper processes run
// below it.
bool mapsWebEngine(qint64 pid)
{
    return mapsLibrary(pid, "libQt6WebEngineCore");
}

// Qt's TLS back-ends (its plugins in "tls/", which bring OpenSSL's set-up) in process `pid`.
bool mapsTlsBackend(qint64 pid)
{
    return mapsLibrary(pid, "/tls/libq");
}

// Qt Quick Controls' style plugins (the run-time style choice, the platform's Fusion, Basic and
// their impl plugins, all in the QML folder "QtQuick/Controls/") in process `pid`.
bool mapsControlsStyle(qint64 pid)
{
    return mapsLibrary(pid, "/QtQuick/Controls/");
}

// The processes below `pid` (children, theirs, and so on).
QList<qint64> descendants(qint64 pid)
{
    QList<qint64> found;
    QList<qint64> pending{pid};
    while (!pending.isEmpty()) {
        const qint64 p = pending.takeFirst();
        if (p != pid)
            found << p;
        for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(p)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(p).arg(task));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &child : children.readAll().simplified().split(' ')) {
                if (!child.isEmpty())
                    pending << child.toLongLong();
            }
        }
    }
    return found;
}

int webEngineProcesses(qint64 pid)
{
    int found = 0;
    for (const qint64 p : descendants(pid)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(p));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QtWebEngineProc"))
            ++found;
    }
    return found;
}

// Processes below `pid` that are Chromium zygotes: web-engine helpers that wait to fork others
// (a process forked by one keeps its command line).
int zygotes(qint64 pid)
{
    int found = 0;
    for (const qint64 p : descendants(pid)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(p));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains("--type=zygote"))
            ++found;
    }
    return found;
}

}   // namespace

class TestPlayerPlayback : public QObject
{
    Q_OBJECT

private slots:
    void showsTheStreamedVideo_data()
    {
        QTest::addColumn<QString>("videoOut");
        QTest::addColumn<QStringList>("mpvConf");
        QTest::newRow("video item (libmpv)") << "libmpv" << QStringList{};
        // libmpv's own window cannot have the controls shown over it on a display without a
        // compositing manager (as here): the player draws through the video item instead. (Mesa's
        // software OpenGL is what Xvfb offers; libmpv's own output refuses it by default.) The
        // forms on a desktop with one are checked by tst_playerforms.
        QTest::newRow("gpu, no compositing manager") << "gpu" << QStringList{"opengl-sw=yes"};
    }

    void showsTheStreamedVideo()
    {
        QFETCH(QString, videoOut);
        QFETCH(QStringList, mpvConf);

        QTemporaryDir dir;
        FakeHttpServer server;
        QString startFile;
        QVERIFY(servePlayback(dir, server, QJsonObject{{"videoOut", videoOut}, {"hwdec", "no"}}, mpvConf, &startFile));

        // The player's window is never smaller than the main window's minimum, 640 x 480.
        const QRect area(100, 100, 640, 480);
        QProcess player;
        player.setWorkingDirectory(dir.path());
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(QStringLiteral(ZELVO_PLAYER_PATH),
                     {"--playbackData", startFile, "--geometry", QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y())});
        QVERIFY(player.waitForStarted());

        auto streamed = [&server] {
            for (const FakeRequest &r : server.requests()) {
                if (r.path.contains("/stream"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(streamed(), "the player program to ask for the stream", 60000);
        QString seen;
        QTRY_VERIFY2_WITH_TIMEOUT(screenShowsHalves(area, &seen), qPrintable(seen), 60000);
        QCOMPARE(player.state(), QProcess::Running);
        // Everything on the way to the picture went over plain http: Qt's TLS back-ends (and
        // OpenSSL's set-up) had no reason to load.
        QVERIFY2(!mapsTlsBackend(player.processId()), "a TLS back-end loaded for a plain http server");
        // The interface draws every control itself on Qt Quick's templates: no style's plugins
        // (loaded under the loader's lock before the window is made) are on the way to the picture.
        QVERIFY2(!mapsControlsStyle(player.processId()), "a Qt Quick Controls style loaded");

        player.terminate();
        if (!player.waitForFinished(10000))
            player.kill();
    }

    // Qt WebEngine and its processes (some 50 MiB each) are the danmaku page's: a player playing
    // with danmaku off never starts them; with danmaku on they start once the picture is shown.
    // "Once it would have": the start-up marks end their watch of the GUI thread 8 s after the
    // first picture, long after the page would have been made. The page runs its script and joins
    // the program over the web channel, the video stays seen under it, and, the web engine running
    // without a sandbox here (as for root), no zygote is started: the start waits for each one it
    // launches, on the GUI thread, and each idle one keeps some 50 MiB.
    // With danmaku on the web engine finds the OpenGL context it shares made before it starts.
    void webEngineOnlyForDanmaku_data()
    {
        QTest::addColumn<bool>("danmaku");
        QTest::newRow("danmaku off") << false;
        QTest::newRow("danmaku on") << true;
    }
    void webEngineOnlyForDanmaku()
    {
        QFETCH(bool, danmaku);
        QTemporaryDir dir;
        FakeHttpServer server;
        QString startFile;
        const QJsonObject config{{"videoOut", "libmpv"}, {"hwdec", "no"}, {"danmuConfig", QJsonObject{{"enable", danmaku}}}};
        QVERIFY(servePlayback(dir, server, config, {}, &startFile));

        QProcess player;
        player.setWorkingDirectory(dir.path());
        player.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelvo.player.startup.debug=true"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        player.setProcessEnvironment(env);
        QByteArray output;
        connect(&player, &QProcess::readyRead, &player, [&] { output += player.readAll(); });
        player.start(QStringLiteral(ZELVO_PLAYER_PATH), {"--playbackData", startFile, "--geometry", "320x240+100+100"});
        QVERIFY(player.waitForStarted());
        const qint64 pid = player.processId();

        QTRY_VERIFY2_WITH_TIMEOUT(output.contains("startup: first frame shown"), "the first picture on screen", 60000);
        if (danmaku) {
            QTRY_VERIFY2_WITH_TIMEOUT(mapsWebEngine(pid) && webEngineProcesses(pid) > 0,
                                      "the web engine started for the danmaku page", 60000);
            QTRY_VERIFY2_WITH_TIMEOUT(output.contains("QWebChannel connected successfully"),
                                      "the danmaku page to join the program", 60000);
            QCOMPARE(zygotes(pid), 0);
            QVERIFY2(!output.contains("WebEngineContext used before"), output.constData());
            QVERIFY2(!output.contains("initialized from a plugin"), output.constData());
            QString seen;
            QTRY_VERIFY2_WITH_TIMEOUT(screenShowsHalves(QRect(100, 100, 640, 480), &seen), qPrintable(seen), 60000);
        } else {
            QTRY_VERIFY2_WITH_TIMEOUT(output.contains("startup: longest GUI thread stall"),
                                      "the watch after the first picture to end", 60000);
            QVERIFY2(!mapsWebEngine(pid), "Qt WebEngine loaded with danmaku off");
            QCOMPARE(webEngineProcesses(pid), 0);
            // The controls are made by now. Their file dialogs wait until a file is asked for (Qt
            // Quick's own dialog brings its libraries), and no picture of theirs is read through
            // Qt's image readers, whose first use opens every image-format plugin.
            QVERIFY2(!mapsLibrary(pid, "libQt6QuickDialogs2"), "the file dialogs' libraries loaded with no file asked for");
            QVERIFY2(!mapsLibrary(pid, "/imageformats/"), "Qt's image-format plugins loaded for the controls");
        }
        QCOMPARE(player.state(), QProcess::Running);

        player.terminate();
        if (!player.waitForFinished(10000))
            player.kill();
    }
};

QTEST_MAIN(TestPlayerPlayback)
#include "tst_playerplayback.moc"
