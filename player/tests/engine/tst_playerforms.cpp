// ZelvoPlayer on a desktop as users have one (a window manager, a tray, the accessibility bus; with
// and without a compositing manager), in each video output the settings offer, watched from
// outside the program: the screen shows the picture and, over it, the controls when shown, the
// title bar and the danmaku; a click on the picture pauses, the title bar moves the window, its
// close button ends the program; the buttons are on the accessibility bus where they are drawn.
// And the error window closed by the window manager ends the program as its button does.

#include "desktop_session.h"
#include "fakehttpserver.h"
#include "player_desktop.h"
#include "servedclip.h"
#include "startfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using namespace zelvo::desktop;
using namespace playerdesktop;

namespace {

// The danmaku's colour: nothing else of the player is drawn in it.
constexpr int kDanmakuColour = 0xFFFF00;

// Anything over the picture, a fading control included.
bool isTouched(QRgb c)
{
    return !clips::near(c, qRed(kClipColour), qGreen(kClipColour), qBlue(kClipColour), 8);
}
bool isDanmaku(QRgb c)
{
    return qRed(c) > 190 && qGreen(c) > 190 && qBlue(c) < 90;
}

// What the screen shows of the player's window at `w` (its client area on the screen). The
// danmaku scroll in the top three lines, clear of the controls at the bottom.
struct Seen
{
    bool picture = false;    // the middle of the window shows the clip
    int controls = 0;        // pixels drawn over the picture at the bottom: the panel, its buttons and times
    int bottomTouched = 0;   // pixels at the bottom that differ from the picture at all
    int titleBar = 0;        // pixels drawn over the picture at the top right: the title bar's buttons
    int danmaku = 0;         // danmaku pixels in the upper half
    QString describe() const
    {
        return QStringLiteral("picture %1, controls %2 (%3 touched), title bar %4, danmaku %5")
            .arg(picture ? "shown" : "not shown")
            .arg(controls)
            .arg(bottomTouched)
            .arg(titleBar)
            .arg(danmaku);
    }
};

Seen look(const QImage &screen, const QRect &w)
{
    Seen s;
    const QPoint middle = w.center();
    s.picture = isClipColour(screen.pixel(middle)) && isClipColour(screen.pixel(middle + QPoint(w.width() / 8, 0)));
    s.controls = countIn(screen, QRect(w.left(), w.bottom() - 110, w.width(), 110), isDrawnOver);
    s.bottomTouched = countIn(screen, QRect(w.left(), w.bottom() - 110, w.width(), 110), isTouched);
    s.titleBar = countIn(screen, QRect(w.right() - 170, w.top(), 170, 30), isDrawnOver);
    s.danmaku = countIn(screen, QRect(w.left(), w.top(), w.width(), w.height() / 2), isDanmaku);
    return s;
}

// The threads of process `pid` on which Qt Quick draws a window's scene, one per window it draws
// on a thread of its own.
int renderThreads(qint64 pid)
{
    int n = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "QSGRenderThread")
            ++n;
    }
    return n;
}

}   // namespace

class TestPlayerForms : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    FakeHttpServer _server;
    static constexpr int kClipSeconds = 90;

    // The start-up file `app` writes, for the output `videoOut`.
    QString writeStartFile(const QString &videoOut, const QString &mpvConfigDir = QString(), bool danmakuOn = true)
    {
        // Danmaku from the media server only (no comment service is asked).
        const QJsonObject config{{"videoOut", videoOut}, {"hwdec", "no"}, {"enableMpvLog", false}, {"danmuConfig", QJsonObject{{"enable", danmakuOn}, {"maxScrollLines", 3}, {"urls", QJsonArray{}}}}};
        return startfile::write(_dir.filePath(QStringLiteral("start-%1-%2.json").arg(videoOut, QFileInfo(mpvConfigDir).fileName())),
                                _server.baseUrl(), config, mpvConfigDir.isEmpty() ? _dir.filePath("mpv") : mpvConfigDir,
                                _dir.filePath("logs"));
    }

    // Starts the player with `startFile` as `app` does (its settings and cache folders given), at
    // the clip's shape and no smaller than the player's window ever is (640 x 480).
    void startPlayer(QProcess &player, const QString &startFile,
                     QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        playerdesktop::startPlayer(player, QStringLiteral(ZELVO_PLAYER_PATH), _dir.path(), startFile, QStringLiteral("864x486+200+150"), channels);
    }

    // Starts the player on `startFile` and waits for its window; nothing when either fails.
    std::optional<TopLevel> startAndWaitForWindow(QProcess &player, const QString &startFile)
    {
        startPlayer(player, startFile);
        if (!player.waitForStarted())
            return std::nullopt;
        return waitForWindow(player.processId(), QStringLiteral("Zelvo Player"), 60000);
    }

    // Waits until the screen shows what `wanted` asks of the window at `area`; what was seen last.
    // With `pointerAt`, the pointer moves a little around that point meanwhile, as a hand on the
    // mouse does (the controls show on movement, and they may come after the first one).
    static bool waitToSee(const QRect &area, const std::function<bool(const Seen &)> &wanted, Seen *seen,
                          QImage *shot, int timeoutMs, std::optional<QPoint> pointerAt = std::nullopt)
    {
        return waitForScreen([&](const QImage &screen) { return wanted(*seen = look(screen, area)); }, shot, timeoutMs,
                             pointerAt);
    }

    // Once the controls show: waits until they have faded in (two grabs in a row show them alike),
    // for the screenshot.
    static bool settle(const QRect &area, const std::function<bool(const Seen &)> &wanted, Seen *seen, QImage *shot,
                       QPoint pointerAt)
    {
        int last = -1;
        return QTest::qWaitFor(
            [&] {
                movePointer(pointerAt);
                *shot = grabScreen();
                *seen = look(*shot, area);
                const bool steady = wanted(*seen) && qAbs(seen->controls - last) <= seen->controls / 50;
                last = seen->controls;
                return steady;
            },
            10000);
    }

    // Once the controls no longer show: waits until they have faded out (the bottom of the window
    // alike in three grabs in a row), for the screenshot.
    static bool fadedOut(const QRect &area, Seen *seen, QImage *shot)
    {
        const QRect bottom(area.left(), area.bottom() - 110, area.width(), 110);
        QImage last;
        int alike = 0;
        return QTest::qWaitFor(
            [&] {
                *shot = grabScreen();
                *seen = look(*shot, area);
                const QImage now = shot->copy(bottom);
                alike = seen->bottomTouched == 0 && now == last ? alike + 1 : 0;
                last = now;
                return alike >= 2;
            },
            10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs only in the test desktop (ZELVO_DESKTOP)");
        QVERIFY(_dir.isValid());
        // libmpv's own configuration: no sound device; Mesa's software OpenGL, which libmpv's own
        // outputs refuse by default, is what this X server has; the last picture stays at the end.
        const QString failed = servedclip::serve(_dir.path(), _server, clipColourName(),
                                                 kClipSeconds, "ao=null\ngpu-sw=yes\nkeep-open=yes\n",
                                                 servedclip::danmaku(kClipSeconds, kDanmakuColour));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void outputForms_data()
    {
        QTest::addColumn<QString>("videoOut");
        QTest::newRow("gpu-next") << "gpuNext";
        QTest::newRow("gpu") << "gpu";
        QTest::newRow("libmpv") << "libmpv";
    }

    // One start of the program per output form: the window as the screen shows it with the
    // controls shown and hidden (screenshots of both), a pause by a click on the picture, a move
    // by the title bar, the buttons on the accessibility bus, and the end by the close button.
    void outputForms()
    {
        QFETCH(QString, videoOut);
        const QString shotName = QStringLiteral("%1-%2").arg(QString::fromLatin1(QTest::currentDataTag()), desktopKind());
        _server.clearRequests();
        const QString startFile = writeStartFile(videoOut);
        QVERIFY(!startFile.isEmpty());

        QProcess player;
        const auto cleanup = qScopeGuard([&] { stop(player); });
        // 16:9 as the clip, so that the picture fills the window.
        const std::optional<TopLevel> window = startAndWaitForWindow(player, startFile);
        QVERIFY2(window, "the player did not start, or its window did not show");
        QRect area = window->geometry;

        // The picture, then the controls over it once the pointer moves over the window.
        Seen seen;
        QImage shot;
        QVERIFY2(waitToSee(
                     area, [](const Seen &s) { return s.picture; }, &seen, &shot, 90000),
                 qPrintable(QStringLiteral("no picture: %1").arg(seen.describe())));
        const auto controlsShown = [](const Seen &s) { return s.picture && s.controls > 200 && s.titleBar > 20; };
        bool shown = waitToSee(area, controlsShown, &seen, &shot, 30000, area.center() + QPoint(0, 40));
        shown = shown && settle(area, controlsShown, &seen, &shot, area.center() + QPoint(0, 40));
        saveScreenshot(shot.copy(area), shotName + QStringLiteral("-controls"));
        QVERIFY2(shown, qPrintable(QStringLiteral("the controls are not drawn over the picture: %1").arg(seen.describe())));

        // Qt Quick draws one window in every form: the main window, whose scene holds the layers
        // (over libmpv's own window in the window form, over the video item otherwise); libmpv's
        // window is a plain one with no scene of its own (each scene holds a render thread, an
        // OpenGL context and frame buffers: megabytes with the software renderer).
        QCOMPARE(renderThreads(player.processId()), 1);

        // Where this desktop cannot show the controls over libmpv's own window, the user reads once
        // that the video is drawn another way (the information bar, as a screen reader reads it);
        // elsewhere nothing is said.
        const bool fallsBack = videoOut != QLatin1String("libmpv") && !composited();
        const auto notice = [](const AccessibleNode &n) {
            return n.name.contains(QStringLiteral("no compositing manager"))
                || n.text.value_or(QString()).contains(QStringLiteral("no compositing manager"));
        };
        QString busError;
        const std::optional<AccessibleNode> early = waitForAccessibleTree(
            player.processId(),
            [&](const AccessibleNode &t) { return !fallsBack || t.find(notice) != nullptr; }, 30000, &busError);
        QVERIFY2(early, qPrintable(busError));
        QVERIFY2((early->find(notice) != nullptr) == fallsBack, qPrintable(early->dump()));
        if (fallsBack)
            QCOMPARE(early->findAll(notice).size(), 1);

        // The danmaku scroll over the picture.
        const bool danmakuShown = waitToSee(
            area, [](const Seen &s) { return s.picture && s.danmaku > 30; }, &seen, &shot, 90000);
        saveScreenshot(shot.copy(area), shotName + QStringLiteral("-danmaku"));
        QVERIFY2(danmakuShown, qPrintable(QStringLiteral("no danmaku over the picture: %1").arg(seen.describe())));

        // The pointer gone from the window: the picture with the title bar (the danmaku go on).
        QVERIFY(movePointer(QPoint(area.right() + 200, area.bottom() + 200)));
        bool hidden = waitToSee(
            area, [](const Seen &s) { return s.picture && s.bottomTouched == 0 && s.titleBar > 20; }, &seen, &shot, 30000);
        // The screenshot once they have faded out: the bottom of three grabs in a row alike.
        hidden = hidden && fadedOut(area, &seen, &shot);
        saveScreenshot(shot.copy(area), shotName + QStringLiteral("-hidden"));
        QVERIFY2(hidden, qPrintable(QStringLiteral("the controls did not hide: %1").arg(seen.describe())));

        // A click on the picture pauses, a second one plays on.
        QVERIFY(click(area.center()));
        QTRY_VERIFY2_WITH_TIMEOUT(reportsWith(_server, "pause") >= 1, "a click on the picture did not pause", 30000);
        const int pauses = reportsWith(_server, "pause");
        QVERIFY(click(area.center() + QPoint(20, 0)));
        QTRY_VERIFY2_WITH_TIMEOUT(reportsWith(_server, "unpause") >= 1, "a second click did not play on", 30000);
        QCOMPARE(reportsWith(_server, "pause"), pauses);

        // The title bar moves the window, and the controls come along. The window manager takes the
        // drag over once the player has asked it to, after the pointer's first moves (later on a busy
        // machine): the window follows the rest of the drag, in small steps as a hand moves.
        const QPoint grip(area.left() + 120, area.top() + 14);
        const QPoint by(160, 90);
        QVERIFY(drag(grip, grip + by, 50));
        const auto followedTheDrag = [&] {
            const QPoint moved = windowGeometry(window->id).value_or(QRect()).topLeft() - area.topLeft();
            return moved.x() >= by.x() * 3 / 4 && moved.x() <= by.x() && moved.y() >= by.y() * 3 / 4 && moved.y() <= by.y();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(followedTheDrag(),
                                  qPrintable(QStringLiteral("the window is at %1,%2 after a drag of its title bar from %3,%4")
                                                 .arg(windowGeometry(window->id).value_or(QRect()).x())
                                                 .arg(windowGeometry(window->id).value_or(QRect()).y())
                                                 .arg(area.x())
                                                 .arg(area.y())),
                                  15000);
        area = windowGeometry(window->id).value_or(QRect());
        bool followed = waitToSee(area, controlsShown, &seen, &shot, 30000, area.center() + QPoint(0, 40));
        followed = followed && settle(area, controlsShown, &seen, &shot, area.center() + QPoint(0, 40));
        saveScreenshot(shot.copy(area), shotName + QStringLiteral("-moved"));
        QVERIFY2(followed, qPrintable(QStringLiteral("after the move: %1").arg(seen.describe())));

        // The title bar's buttons on the accessibility bus, where they are drawn.
        QString error;
        const auto closeButton = [](const AccessibleNode &n) { return n.role == "push button" && n.name == "Close" && n.showing(); };
        const std::optional<AccessibleNode> tree = waitForAccessibleTree(
            player.processId(), [&](const AccessibleNode &t) { return t.find(closeButton) != nullptr; }, 30000, &error);
        QVERIFY2(tree, qPrintable(error));
        const AccessibleNode *close = tree->find(closeButton);
        QVERIFY2(close, qPrintable(tree->dump()));
        for (const QString &name : {QStringLiteral("Minimize"), QStringLiteral("Maximize")})
            QVERIFY2(tree->find([&](const AccessibleNode &n) { return n.role == "push button" && n.name == name; }),
                     qPrintable(name + QStringLiteral(" is not on the bus:\n") + tree->dump()));
        QVERIFY2(area.contains(close->extents.center()) && close->extents.center().y() < area.top() + 32,
                 qPrintable(QStringLiteral("Close is said to be at %1,%2, the window at %3,%4 %5x%6")
                                .arg(close->extents.center().x())
                                .arg(close->extents.center().y())
                                .arg(area.x())
                                .arg(area.y())
                                .arg(area.width())
                                .arg(area.height())));

        // Its close button ends the program, after the stop report.
        QVERIFY(click(close->extents.center()));
        QTRY_VERIFY2_WITH_TIMEOUT(player.state() == QProcess::NotRunning, "the close button did not end the program", 30000);
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        QCOMPARE(servedclip::reports(_server, QStringLiteral("Stopped")).size(), 1);
    }

    // libmpv's own output that cannot start (Mesa's software OpenGL, which it refuses by default):
    // the error window says so; nothing is retried nor reported as playing; the window manager's
    // close of the main window behind it ends the program within its clean-up cap. Only where that
    // output is used: with a compositing manager.
    void videoOutputThatCannotStart_data()
    {
        QTest::addColumn<QString>("videoOut");
        QTest::newRow("gpu-next") << "gpuNext";
        QTest::newRow("gpu") << "gpu";
    }
    void videoOutputThatCannotStart()
    {
        if (!composited())
            QSKIP("libmpv's own window is used only where a compositing manager runs");
        QFETCH(QString, videoOut);
        _server.clearRequests();
        const QString confDir = _dir.filePath("mpv-nogl");
        QDir().mkpath(confDir);
        QFile conf(confDir + "/mpv.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("ao=null\n");
        conf.close();
        const QRegularExpression stream("^(/emby)?/Videos/item1/stream(\\.mkv)?$");
        const auto streamed = [&] {
            int n = 0;
            for (const FakeRequest &r : _server.requests())
                n += stream.match(r.path).hasMatch() ? 1 : 0;
            return n;
        };
        const QString startFile = writeStartFile(videoOut, confDir, false);
        QVERIFY(!startFile.isEmpty());

        QProcess player;
        QByteArray err;
        connect(&player, &QProcess::readyReadStandardError, &player, [&] { err += player.readAllStandardError(); });
        startPlayer(player, startFile, QProcess::SeparateChannels);
        QVERIFY(player.waitForStarted());
        const auto cleanup = qScopeGuard([&] { stop(player); });
        const std::optional<TopLevel> window = waitForWindow(player.processId(), QStringLiteral("Zelvo Player"), 60000);
        QVERIFY2(window, "the player's window did not show");

        // The error window is made (and blocks the main window) right after its text is logged.
        QTRY_VERIFY2_WITH_TIMEOUT(err.contains("qml: Error: The video output"), err.right(3000).constData(), 60000);
        // A retry would come a second after a failed load.
        pause(2500);
        QVERIFY2(streamed() <= 1, err.right(3000).constData());
        QVERIFY(servedclip::reports(_server, QStringLiteral("Progress")).isEmpty());
        QVERIFY2(!err.contains("Load Fail"), err.right(3000).constData());
        QCOMPARE(player.state(), QProcess::Running);
        // The main window as it is now: the one listed at the start may have been made again since.
        const std::optional<TopLevel> main = waitForWindow(player.processId(), QStringLiteral("Zelvo Player"), 10000);
        QVERIFY2(main, "the player's window is gone");
        QVERIFY2(closeWindow(main->id), "the close did not reach the player's window");
        // What the program itself wrote, without libmpv's log.
        const auto own = [&] {
            QStringList lines;
            for (const QByteArray &line : err.split('\n'))
                if (!line.startsWith("[MPV]"))
                    lines << QString::fromUtf8(line);
            return lines.join('\n').right(3000);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(player.state() == QProcess::NotRunning,
                                  qPrintable("the program to end within its clean-up cap; it wrote: " + own()), 12000);
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        QVERIFY(streamed() <= 1);
        // Nothing was reported as playing, so no stop report is due either.
        for (const FakeRequest &r : _server.requests())
            QVERIFY2(!r.path.contains(QStringLiteral("/Sessions/Playing")), qPrintable(r.path));
    }

    void lateServerShowsTitleBar_data()
    {
        QTest::addColumn<QString>("videoOut");
        QTest::newRow("gpu-next") << "gpuNext";
        QTest::newRow("libmpv") << "libmpv";
    }

    // A server that keeps the player waiting for the film: the window shows the title bar, whose
    // buttons a screen reader finds where they are drawn, while nothing plays; once the server
    // answers, the picture comes. The layers over the picture are made after the first picture
    // or when it is late, in every form.
    void lateServerShowsTitleBar()
    {
        QFETCH(QString, videoOut);
        _server.clearRequests();
        const QString gate = QStringLiteral("late film");
        const QRegularExpression info("^(/emby)?/Items/item1/PlaybackInfo$");
        _server.onRegex("POST", info, FakeResponse::json(servedclip::playbackInfo()).withHold(gate));
        const auto restore = qScopeGuard([&] {
            _server.release(gate);
            _server.onRegex("POST", info, FakeResponse::json(servedclip::playbackInfo()));
        });
        const QString startFile = writeStartFile(videoOut, QString(), false);
        QVERIFY(!startFile.isEmpty());

        QProcess player;
        const auto cleanup = qScopeGuard([&] { stop(player); });
        const std::optional<TopLevel> window = startAndWaitForWindow(player, startFile);
        QVERIFY2(window, "the player did not start, or its window did not show");
        QRect area = window->geometry;
        QTRY_VERIFY2_WITH_TIMEOUT(_server.heldCount(gate) == 1, "the player did not ask for the film", 60000);

        // While the server keeps it waiting: the title bar's buttons on the bus, at the top of a
        // window of the player's size (measured within that
        // window: the position the bus gives a window the window manager has just placed may still
        // be its first one). They are due a second after the window has drawn; the wait ends well
        // before the player gives up on a silent server (15 s), whose error window has a Close
        // button of its own.
        QString error;
        const auto closeButton = [](const AccessibleNode &n) { return n.role == "push button" && n.name == "Close" && n.showing(); };
        const auto dialog = [](const AccessibleNode &n) { return n.role == "dialog"; };
        QRect now;
        bool inTitleBar = false;
        const std::optional<AccessibleNode> tree = waitForAccessibleTree(
            player.processId(),
            [&](const AccessibleNode &t) {
                now = windowGeometry(window->id).value_or(QRect());
                inTitleBar = false;
                for (const AccessibleNode &frame : t.children) {
                    const AccessibleNode *close = frame.find(closeButton);
                    if (!close)
                        continue;
                    const QPoint at = close->extents.center() - frame.extents.topLeft();
                    inTitleBar = inTitleBar
                        || (qAbs(frame.extents.width() - now.width()) <= 2 && qAbs(frame.extents.height() - now.height()) <= 2
                            && at.x() > now.width() / 2 && at.x() < now.width() && at.y() >= 0 && at.y() < 32);
                }
                inTitleBar = inTitleBar && !t.find(dialog);
                return inTitleBar;
            },
            10000, &error);
        QVERIFY2(tree, qPrintable(error));
        QVERIFY2(inTitleBar, qPrintable(QStringLiteral("no Close button in the title bar of the window at %1,%2:\n%3").arg(now.x()).arg(now.y()).arg(tree->dump())));
        area = now;
        QImage shot = grabScreen();
        saveScreenshot(shot.copy(area), QStringLiteral("late-%1-%2").arg(QString::fromLatin1(QTest::currentDataTag()), desktopKind()));
        QCOMPARE(_server.heldCount(gate), 1);

        // The answer comes: the picture follows.
        QCOMPARE(_server.release(gate), 1);
        Seen seen;
        QVERIFY2(waitToSee(
                     area, [](const Seen &s) { return s.picture; }, &seen, &shot, 90000),
                 qPrintable(QStringLiteral("no picture after the answer: %1").arg(seen.describe())));
    }

    // libmpv's own window with danmaku on: the controls and the title bar, made in one go with the
    // first picture, are drawn before the danmaku page's web engine is readied (its start takes
    // the GUI thread for a few hundred milliseconds: begun with them, it held them off the screen
    // for as long, in one stall with their making); the page still joins the program.
    void danmakuWebAfterTheControls()
    {
        if (!composited())
            QSKIP("libmpv's own window is used only where a compositing manager runs");
        _server.clearRequests();
        const QString startFile = writeStartFile(QStringLiteral("gpu"));
        QVERIFY(!startFile.isEmpty());

        QProcess player;
        QByteArray output;
        connect(&player, &QProcess::readyRead, &player, [&] { output += player.readAll(); });
        QProcessEnvironment logging;
        logging.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelvo.player.startup.debug=true"));
        playerdesktop::startPlayer(player, QStringLiteral(ZELVO_PLAYER_PATH), _dir.path(), startFile, QStringLiteral("864x486+200+150"),
                                   QProcess::MergedChannels, logging);
        QVERIFY(player.waitForStarted());
        const auto cleanup = qScopeGuard([&] { stop(player); });

        QTRY_VERIFY2_WITH_TIMEOUT(output.contains("QWebChannel connected successfully"),
                                  "the danmaku page to join the program", 90000);
        const qsizetype shown = output.indexOf("startup: controls shown");
        const qsizetype web = output.indexOf("startup: web engine loading");
        QVERIFY2(web >= 0, "no start of the web engine noted");
        QVERIFY2(shown >= 0 && shown < web, "the web engine was readied before the controls were drawn");
        const qsizetype picture = output.indexOf("startup: first frame shown");
        QVERIFY2(picture >= 0 && picture < web, "the web engine was readied before the first picture");
    }

    // The error window (here: no start-up file) closed by the window manager, as Alt+F4 does,
    // ends the program as its OK button does; no stopped player window stays behind.
    void errorWindowClosedByTheWindowManager()
    {
        QProcess player;
        player.setWorkingDirectory(_dir.path());
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(QStringLiteral(ZELVO_PLAYER_PATH), QStringList{});
        QVERIFY(player.waitForStarted());
        const auto cleanup = qScopeGuard([&] { stop(player); });

        QString error;
        const auto okButton = [](const AccessibleNode &n) { return n.role == "push button" && n.name == "OK" && n.showing(); };
        const std::optional<AccessibleNode> tree = waitForAccessibleTree(
            player.processId(), [&](const AccessibleNode &t) { return t.find(okButton) != nullptr; }, 60000, &error);
        QVERIFY2(tree, qPrintable(error));
        const AccessibleNode *ok = tree->find(okButton);
        QVERIFY2(ok, qPrintable(tree->dump()));
        // A click on the error window's text gives it the keyboard, as a user's would; Alt+F4 is
        // the window manager's close.
        const std::optional<TopLevel> main = waitForWindow(player.processId(), QStringLiteral("Zelvo Player"));
        QVERIFY(main);
        std::optional<TopLevel> errorWindow;
        for (const TopLevel &w : windowsOf(player.processId())) {
            if (w.id != main->id && w.geometry.contains(ok->extents.center()))
                errorWindow = w;
        }
        QVERIFY2(errorWindow, "the error window is not a window of its own");
        QVERIFY(click(errorWindow->geometry.topLeft() + QPoint(40, 30)));
        QVERIFY(key(QStringLiteral("alt+F4")));
        QTRY_VERIFY2_WITH_TIMEOUT(player.state() == QProcess::NotRunning,
                                  "the program still runs after its error window was closed", 30000);
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
    }
};

QTEST_MAIN(TestPlayerForms)
#include "tst_playerforms.moc"
