// The in-app player page on a desktop as users have one (a window manager, a tray, the
// accessibility bus; with and without a compositing manager), opened through the router in the
// page harness's window, with libmpv playing a clip of one colour that the loopback fake server
// streams. In each video output the settings offer, watched from outside: the screen shows the
// picture and, over it, the controls while shown; the controls are on the accessibility bus where
// they are drawn. mpv's own window (gpu, gpu-next) is used only where a compositing manager runs;
// elsewhere the page plays through the render API and says so once. And what holds in mpv's own
// window in particular: the keys without a click, the caption buttons, an output that cannot start.

#include <QTest>

#include "common/global/app_config_cubit.h"
#include "common/network/error_toast.h"
#include "colour_clip.h"
#include "common/router/app_router.h"
#include "desktop_session.h"
#include "models/local/playback_data.h"
#include "mpv.h"
#include "page_harness.h"
#include "pages/player/player_screen_model.h"
#include "s.h"
#include "utils/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <optional>

using namespace zelvo::desktop;

namespace {

using apptest::clipItem;
using apptest::clipPlaybackInfo;
using apptest::kClipColour;
using apptest::makeColourClip;
using apptest::nearColour;

int countDifferent(const QImage &image, const QRect &area, int tolerance)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += nearColour(image.pixel(x, y), kClipColour, tolerance) ? 0 : 1;
    }
    return n;
}

// What the screen shows of the page's window at `w` (its client area on the screen).
struct PageSeen
{
    bool picture = false;   // the middle of the window shows the clip
    int controls = 0;       // pixels drawn over the picture at the bottom: the shade, buttons, times
    int caption = 0;        // pixels drawn over the picture at the top right: the caption buttons
    int touched = 0;        // pixels at the bottom or top right that differ from the picture at all
    QString describe() const
    {
        return QStringLiteral("picture %1, controls %2, caption buttons %3, touched %4")
            .arg(picture ? "shown" : "not shown")
            .arg(controls)
            .arg(caption)
            .arg(touched);
    }
};

PageSeen lookAt(const QImage &screen, const QRect &w)
{
    PageSeen s;
    s.picture = nearColour(screen.pixel(w.center()), kClipColour, 40)
        && nearColour(screen.pixel(w.center() + QPoint(w.width() / 8, 0)), kClipColour, 40);
    const QRect bottom(w.left(), w.bottom() - 110, w.width(), 110);
    const QRect caption(w.right() - 150, w.top(), 150, 36);
    s.controls = countDifferent(screen, bottom, 60);
    s.caption = countDifferent(screen, caption, 60);
    s.touched = countDifferent(screen, bottom, 8) + countDifferent(screen, caption, 8);
    return s;
}

bool isFallbackToast(const QList<QVariant> &toast)
{
    return toast.value(0).toString().contains(QStringLiteral("no compositing manager"));
}

}   // namespace

class TestInAppForms : public QObject
{
    Q_OBJECT

    PageHarness _h;
    QTemporaryDir _clipDir;
    qint64 _serverId = -1;
    // Toasts saying that the page plays another form than the setting chose, in this run.
    int _fallbackToasts = 0;

    PlayerScreenModel *open()
    {
        PlaybackData data;
        data.item = clipItem();
        QQuickItem *page = _h.showRoute(QStringLiteral("/player"), QVariantList{_serverId, QVariant::fromValue(data)});
        if (!page)
            return nullptr;
        auto *model = page->findChild<PlayerScreenModel *>();
        if (model && !QTest::qWaitFor([&] { return model->duration() > 0 && model->pos() > 0.3; }, 60000))
            qWarning() << "playback did not start";
        return model;
    }
    // mpv.conf of the configuration folder, read by each new mpv: it overrides the options given
    // through the API.
    static bool writeMpvConf(const QByteArray &text)
    {
        QDir().mkpath(AppConfigCubit::configDir());
        QFile conf(AppConfigCubit::configDir() + QStringLiteral("/mpv.conf"));
        return conf.open(QIODevice::WriteOnly) && conf.write(text) == text.size();
    }
    // The page's window on the screen as the X server has it (its client area).
    QRect pageArea() const { return windowGeometry(_h.window()->winId()).value_or(QRect()); }
    // Waits until the screen shows what `wanted` asks of the page's window; the pointer moves a
    // little around `pointerAt` meanwhile, as a hand on the mouse does, when given.
    static bool waitToSee(const QRect &area, const std::function<bool(const PageSeen &)> &wanted, PageSeen *seen,
                          QImage *shot, int timeoutMs, std::optional<QPoint> pointerAt = std::nullopt)
    {
        return waitForScreen([&](const QImage &screen) { return wanted(*seen = lookAt(screen, area)); }, shot, timeoutMs,
                             pointerAt);
    }
    // The controls of the page, shown by the pointer moving over the page's window; null when they
    // do not show.
    QQuickItem *showControls() const
    {
        // Two moves: the first may only bring the pointer into the window.
        QTest::mouseMove(_h.window(), QPoint(300, 200));
        QTest::mouseMove(_h.window(), QPoint(305, 200));
        QQuickItem *controls = PageHarness::findIn(_h.window()->contentItem(), QStringLiteral("playerControls"));
        if (!controls || !QTest::qWaitFor([controls] { return !controls->property("hidden").toBool(); }, 5000))
            return nullptr;
        return controls;
    }
    // The opacity of the fading layer of the page's controls; -1 when there is none.
    double fadingLayerOpacity() const
    {
        QQuickItem *fading = PageHarness::findIn(_h.window()->contentItem(), QStringLiteral("fadingLayer"));
        return fading ? fading->opacity() : -1;
    }
    // In mpv's window form: its window lies over the page's window area, viewable, directly below
    // the page window's frame (the window manager's), and bypasses the window manager; `why` says
    // where things stood.
    bool videoWindowInPlace(PlayerScreenModel *model, QString *why, int tolerance = 0) const
    {
        return followsWindow(_h.window()->winId(), model->videoWindow() ? model->videoWindow()->winId() : 0, why,
                             tolerance);
    }
    // Opens the page in mpv's window form (gpu, on Mesa's software OpenGL) and waits for its picture
    // and for mpv's window in place.
    PlayerScreenModel *openWindowForm(QRect *area)
    {
        if (!writeMpvConf("ao=null\ngpu-sw=yes\nkeep-open=yes\n")
            || !QCoro::waitFor(AppConfigCubit::instance()->update({.videoOut = VideoOut::gpu})))
            return nullptr;
        PlayerScreenModel *model = open();
        if (!model || model->libmpvMode())
            return nullptr;
        *area = pageArea();
        PageSeen seen;
        QImage shot;
        if (!waitToSee(
                *area, [](const PageSeen &s) { return s.picture; }, &seen, &shot, 60000)) {
            qWarning().noquote() << "no picture:" << seen.describe();
            return nullptr;
        }
        QString why;
        if (!QTest::qWaitFor([&] { return videoWindowInPlace(model, &why); }, 15000)) {
            qWarning().noquote() << "mpv's window is not in place:" << why;
            return nullptr;
        }
        return model;
    }
    // Closes the page and waits for mpv to end.
    void closePage(PlayerScreenModel *model)
    {
        if (model)
            model->exit();
        QTRY_VERIFY_WITH_TIMEOUT(_h.router()->rootStack()->isEmpty(), 10000);
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
    }
    static QString screenshotDir()
    {
        const QString dir = qEnvironmentVariable("ZELVO_SCREENSHOT_DIR", QStringLiteral(ZELVO_BINARY_DIR "/screenshots/tst_inapp_forms"));
        QDir().mkpath(dir);
        return dir;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs only in the test desktop (ZELVO_DESKTOP)");
        QVERIFY(_h.setUp(QSize(960, 540)));
        QString error;
        const QString clipPath = _clipDir.filePath(QStringLiteral("clip.mkv"));
        QVERIFY2(makeColourClip(clipPath, &error), qPrintable(error));
        QFile clipFile(clipPath);
        QVERIFY(clipFile.open(QIODevice::ReadOnly));
        const QByteArray clip = clipFile.readAll();

        FakeHttpServer &server = _h.server();
        server.on("POST", "/emby/Items/i1/PlaybackInfo", FakeResponse::json(clipPlaybackInfo()));
        server.on("GET", "/emby/Items/i1/PlaybackInfo", FakeResponse::json(clipPlaybackInfo()));
        for (const QString &path : {QStringLiteral("/emby/Videos/i1/stream.mkv"), QStringLiteral("/Videos/i1/stream.mkv")})
            server.on("GET", path, FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska"));
        for (const QString &path : {QStringLiteral("/emby/Sessions/Playing"), QStringLiteral("/emby/Sessions/Playing/Progress"),
                                    QStringLiteral("/emby/Sessions/Playing/Stopped")})
            server.on("POST", path, FakeResponse::of(204));

        _serverId = _h.addServer(QStringLiteral("Living room"));
        _h.setShellServer(_serverId);
        _h.setDark(true);
    }

    void init()
    {
        // No audio device here; Mesa's software OpenGL, which mpv's own outputs refuse by default,
        // is what this X server has; the last picture stays at the end.
        QVERIFY(writeMpvConf("ao=null\ngpu-sw=yes\nkeep-open=yes\n"));
    }

    // A case that failed half-way leaves no page and no mpv behind.
    void cleanup()
    {
        if (!_h.router()->rootStack()->isEmpty()) {
            _h.router()->pop();
            QTRY_VERIFY_WITH_TIMEOUT(_h.router()->rootStack()->isEmpty(), 10000);
        }
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.videoOut = VideoOut::libmpv})));
        // A case that stopped the compositing manager and failed before starting one again.
        if (composited() && !compositorRuns())
            QVERIFY(startCompositor());
    }

    void cleanupTestCase()
    {
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
    }

    void outputForms_data()
    {
        QTest::addColumn<int>("videoOut");
        QTest::newRow("gpu-next") << int(VideoOut::gpuNext);
        QTest::newRow("gpu") << int(VideoOut::gpu);
        QTest::newRow("libmpv") << int(VideoOut::libmpv);
    }

    // The page in each output: its form, the picture with the controls over it and without them
    // (screenshots of both, dark: the overlay is always dark), the controls on the bus.
    void outputForms()
    {
        QFETCH(int, videoOut);
        const VideoOut chosen = VideoOut(videoOut);
        const QString shotName = QStringLiteral("%1-%2").arg(QString::fromLatin1(QTest::currentDataTag()), desktopKind());
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.videoOut = chosen})));
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        PlayerScreenModel *model = open();
        QVERIFY(model);
        QVERIFY2(model->pos() > 0.3, "playback did not start");

        // mpv's own window where a compositing manager shows the controls over it; elsewhere the
        // render API, said once per run of the program.
        const bool windowForm = chosen != VideoOut::libmpv && composited();
        QCOMPARE(model->libmpvMode(), !windowForm);
        QCOMPARE(model->mpv()->getPropertyString(QStringLiteral("current-vo")),
                 windowForm ? mpvValue(chosen) : QStringLiteral("libmpv"));
        // The first playback that cannot use the chosen output says so; the next ones do not.
        const int said = int(std::count_if(toasts.cbegin(), toasts.cend(), isFallbackToast));
        QCOMPARE(said, !windowForm && chosen != VideoOut::libmpv && _fallbackToasts == 0 ? 1 : 0);
        _fallbackToasts += said;
        if (said > 0) {
            const QString text = std::find_if(toasts.cbegin(), toasts.cend(), isFallbackToast)->first().toString();
            QVERIFY2(text.contains(QStringLiteral("\"%1\"").arg(mpvValue(chosen))), qPrintable(text));
        }

        // The picture, then the controls over it while the pointer moves over the page.
        const QRect area = pageArea();
        QVERIFY(area.width() > 100);
        PageSeen seen;
        QImage shot;
        const bool pictured = waitToSee(
            area, [](const PageSeen &s) { return s.picture; }, &seen, &shot, 60000);
        if (!pictured)
            saveScreenshot(shot, shotName + QStringLiteral("-no-picture"));
        QVERIFY2(pictured, qPrintable(QStringLiteral("no picture: %1 (current-vo %2, window colour alpha %3, alpha channel %4)").arg(seen.describe(), model->mpv()->getPropertyString(QStringLiteral("current-vo"))).arg(_h.window()->color().alpha()).arg(_h.window()->format().alphaBufferSize())));
        const auto controlsShown = [](const PageSeen &s) { return s.picture && s.controls > 200 && s.caption > 20; };
        bool shown = waitToSee(area, controlsShown, &seen, &shot, 30000, area.center() - QPoint(0, 60));
        // The screenshot once they have faded in.
        QTRY_VERIFY_WITH_TIMEOUT(fadingLayerOpacity() == 1.0, 5000);
        shown = shown && waitToSee(area, controlsShown, &seen, &shot, 5000);
        saveScreenshot(shot.copy(area), shotName + QStringLiteral("-controls-dark"));
        QVERIFY2(shown, qPrintable(QStringLiteral("the controls are not drawn over the picture: %1").arg(seen.describe())));

        // The controls on the bus, as a screen reader reads them, where they are drawn.
        const QString positionName = S::current().playbackPosition();
        const auto named = [](const QString &role, const QString &name) {
            return [role, name](const AccessibleNode &n) { return n.role == role && n.name == name && n.showing(); };
        };
        const std::function<bool(const AccessibleNode &)> wanted[] = {
            named(QStringLiteral("push button"), QStringLiteral("Minimize")),
            named(QStringLiteral("push button"), S::current().pause()),
            named(QStringLiteral("slider"), positionName),
        };
        QString error;
        const std::optional<AccessibleNode> tree = waitForAccessibleTree(
            QCoreApplication::applicationPid(),
            [&](const AccessibleNode &t) {
                return std::all_of(std::begin(wanted), std::end(wanted), [&](const auto &w) { return t.find(w) != nullptr; });
            },
            30000, &error);
        QVERIFY2(tree, qPrintable(error));
        for (const auto &w : wanted) {
            const AccessibleNode *node = tree->find(w);
            QVERIFY2(node, qPrintable(tree->dump()));
            QVERIFY2(area.contains(node->extents.center()),
                     qPrintable(QStringLiteral("%1 is said to be at %2,%3, the page at %4,%5 %6x%7")
                                    .arg(node->name)
                                    .arg(node->extents.center().x())
                                    .arg(node->extents.center().y())
                                    .arg(area.x())
                                    .arg(area.y())
                                    .arg(area.width())
                                    .arg(area.height())));
        }

        // The pointer gone from the page: the picture alone.
        QVERIFY(movePointer(QPoint(area.right() + 200, area.bottom() + 200)));
        const bool hidden = waitToSee(
            area, [](const PageSeen &s) { return s.picture && s.touched == 0; }, &seen, &shot, 30000);
        saveScreenshot(shot.copy(area), shotName + QStringLiteral("-hidden-dark"));
        QVERIFY2(hidden, qPrintable(QStringLiteral("the controls did not hide: %1").arg(seen.describe())));

        _h.key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(_h.router()->rootStack()->isEmpty(), "Escape did not close the page", 10000);
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
    }

    // mpv's own window (gpu): the keys reach the page as soon as it is open, without a click on the
    // video, and after a click on the seek bar (mpv draws nothing here: "vo=null" in its
    // configuration).
    void windowFormKeysWithoutAClick()
    {
        if (!composited())
            QSKIP("mpv's own window is used only where a compositing manager runs");
        QVERIFY(writeMpvConf("vo=null\nao=null\n"));
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.videoOut = VideoOut::gpu})));
        PlayerScreenModel *model = open();
        QVERIFY(model);
        QVERIFY(!model->libmpvMode());
        QVERIFY(!model->paused());

        // The page's window activated as the system does when the page opens; no click.
        _h.focusScene();
        _h.key(Qt::Key_Space);
        QTRY_VERIFY2_WITH_TIMEOUT(model->paused(), "Space did not pause", 10000);
        _h.key(Qt::Key_Space);
        QTRY_VERIFY2_WITH_TIMEOUT(!model->paused(), "Space did not unpause", 10000);

        // A click on the seek bar leaves the keys their meaning: Down lowers the volume.
        QQuickItem *controls = showControls();
        QVERIFY(controls);
        QTRY_VERIFY_WITH_TIMEOUT(PageHarness::findIn(controls, QStringLiteral("fadingLayer"))->opacity() == 1.0, 5000);
        QQuickItem *bar = PageHarness::findIn(controls, QStringLiteral("playerSeekBar"));
        QVERIFY(bar);
        QVERIFY(_h.clickAt(bar, QPointF(bar->width() / 4, bar->height() / 2)));
        const int volume = model->volume();
        _h.key(Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(model->volume(), volume - 10, 10000);

        _h.key(Qt::Key_Space);
        QTRY_VERIFY2_WITH_TIMEOUT(model->paused(), "Space after a click on the seek bar did not pause", 10000);
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(_h.router()->rootStack()->isEmpty(), "Escape did not close the page", 10000);
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
    }

    // The caption buttons of the page act on the main window: minimise iconifies it, with mpv's
    // window, and restored the page shows its picture and its controls again.
    void windowFormCaptionButtons()
    {
        if (!composited())
            QSKIP("mpv's own window is used only where a compositing manager runs");
        QRect area;
        PlayerScreenModel *model = openWindowForm(&area);
        QVERIFY(model);
        QQuickItem *controls = showControls();
        QVERIFY(controls);
        QCOMPARE(controls->property("hostWindow").value<QObject *>(), _h.window());

        // The top strip as the display shows it, dark (the overlay is always dark).
        QTest::mouseMove(_h.window(), QPoint(_h.window()->width() - 200, 20));
        QTRY_VERIFY_WITH_TIMEOUT(fadingLayerOpacity() == 1.0, 5000);
        const QImage strip = grabScreen().copy(area.x(), area.y(), area.width(), 80);
        QVERIFY(strip.save(screenshotDir() + QStringLiteral("/player-gpu-top-strip-dark.png")));

        QAccessibleInterface *button = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((button = PageHarness::findAccessible(_h.window(), QAccessible::Button, QStringLiteral("Minimize"))),
                                  "Minimize is not on the accessibility tree", 5000);
        const QPoint at = _h.window()->mapFromGlobal(button->rect().center());
        QVERIFY2(at.y() < 40, qPrintable(QStringLiteral("drawn at y %1").arg(at.y())));
        QTest::mouseClick(_h.window(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY(_h.window()->windowStates() & Qt::WindowMinimized);
        QTRY_VERIFY2_WITH_TIMEOUT(!windowState(model->videoWindow()->winId()).value_or(WindowState{}).viewable,
                                  "mpv's window stayed on screen", 10000);
        _h.window()->showNormal();
        // openbox brings the window back from the task bar's place in steps: it is restored when
        // it stands where it stood.
        const bool back = QTest::qWaitFor(
            [&] { return windowState(_h.window()->winId()).value_or(WindowState{}).viewable && pageArea() == area; }, 20000);
        QVERIFY2(back, qPrintable(QStringLiteral("the page's window is %1 at %2,%3 %4x%5, not where it stood (%6,%7)").arg(windowState(_h.window()->winId()).value_or(WindowState{}).viewable ? "viewable" : "not viewable").arg(pageArea().x()).arg(pageArea().y()).arg(pageArea().width()).arg(pageArea().height()).arg(area.x()).arg(area.y())));
        QString why;
        QVERIFY2(QTest::qWaitFor([&] { return videoWindowInPlace(model, &why); }, 15000), qPrintable(why));
        PageSeen seen;
        QImage shot;
        const bool picture = waitToSee(
            area, [](const PageSeen &s) { return s.picture; }, &seen, &shot, 30000);
        if (!picture)
            saveScreenshot(shot, QStringLiteral("restored-no-picture"));
        QVERIFY2(picture, qPrintable(QStringLiteral("no picture after the restore: %1; %2").arg(seen.describe(), why)));
        QVERIFY(showControls());
        closePage(model);
    }

    // The page in mpv's window form is one window to the window manager: openbox's Alt+drag on the
    // picture moves the page with its picture, in step while the drag goes on; a click on the
    // picture under another window raises the page with its picture and gives it the keys.
    void windowFormIsOneWindow()
    {
        if (!composited())
            QSKIP("mpv's own window is used only where a compositing manager runs");
        QRect area;
        PlayerScreenModel *model = openWindowForm(&area);
        QVERIFY(model);
        QString why;

        // Alt + left drag on the picture (openbox's move from anywhere), read in mid-drag.
        const QPoint from = area.center();
        QVERIFY(xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())}));
        QVERIFY(xdotool({"keydown", "alt"}));
        QVERIFY(xdotool({"mousedown", "1"}));
        for (int step = 1; step <= 10; ++step)
            QVERIFY(xdotool({"mousemove", QString::number(from.x() + step * 12), QString::number(from.y() + step * 8)}));
        // The window manager takes the moves in its own time (on a busy machine, well after they
        // went): the page's window is awaited where the pointer took it, the button still held.
        const QPoint movedTo = area.topLeft() + QPoint(120, 80);
        // (Within the few pixels of its resistance at other windows' edges.)
        const bool moved = QTest::qWaitFor(
            [&] { return (pageArea().topLeft() - movedTo).manhattanLength() <= 10; }, 15000);
        const QRect midDrag = pageArea();
        const bool inStep = moved && QTest::qWaitFor([&] { return videoWindowInPlace(model, &why, 1); }, 15000);
        saveScreenshot(grabScreen(), QStringLiteral("alt-drag-mid-%1").arg(desktopKind()));
        QVERIFY(xdotool({"mouseup", "1"}));
        QVERIFY(xdotool({"keyup", "alt"}));
        QVERIFY2(moved, qPrintable(QStringLiteral("Alt+drag did not take the page's window from %1,%2 to %3,%4: it is at %5,%6").arg(area.x()).arg(area.y()).arg(movedTo.x()).arg(movedTo.y()).arg(midDrag.x()).arg(midDrag.y())));
        QVERIFY2(inStep, qPrintable(QStringLiteral("in mid-drag: ") + why));
        QVERIFY2(QTest::qWaitFor([&] { return videoWindowInPlace(model, &why); }, 15000), qPrintable(why));
        area = pageArea();
        PageSeen seen;
        QImage shot;
        QVERIFY2(waitToSee(
                     area, [](const PageSeen &s) { return s.picture; }, &seen, &shot, 30000),
                 qPrintable(seen.describe()));

        // Another window over part of the page, holding the keyboard; a click on the part of the
        // picture still seen raises the page with its picture and gives it the keys.
        QQuickWindow other;
        other.setColor(QColor(0x40, 0x90, 0x30));
        other.setGeometry(area.x() + area.width() / 2, area.y() + 40, area.width(), area.height());
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(other.winId())}));
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == &other, 10000);
        QVERIFY(stackingOrder().indexOf(frameOf(other.winId())) > stackingOrder().indexOf(frameOf(_h.window()->winId())));
        const bool pausedBefore = model->paused();
        QVERIFY(click(QPoint(area.left() + area.width() / 4, area.center().y())));
        QVERIFY2(QTest::qWaitFor([&] { return videoWindowInPlace(model, &why)
                                           && stackingOrder().indexOf(frameOf(_h.window()->winId()))
                                           > stackingOrder().indexOf(frameOf(other.winId())); }, 15000),
                 qPrintable(why));
        QTRY_VERIFY2_WITH_TIMEOUT(QGuiApplication::focusWindow() == _h.window(), "the click did not give the page the keys", 10000);
        QTRY_VERIFY_WITH_TIMEOUT(model->paused() != pausedBefore, 10000);   // the click itself
        QVERIFY(key(QStringLiteral("space")));
        QTRY_VERIFY2_WITH_TIMEOUT(model->paused() == pausedBefore, "Space after the click did not reach the page", 10000);
        other.hide();

        // Hidden (as Close to Tray does) and shown again: the picture comes back under the page,
        // and a click on it reaches the controls.
        _h.window()->hide();
        QTRY_VERIFY2_WITH_TIMEOUT(!windowState(model->videoWindow()->winId()).value_or(WindowState{}).viewable,
                                  "mpv's window stayed on screen", 10000);
        _h.window()->show();
        QVERIFY2(QTest::qWaitFor([&] { return videoWindowInPlace(model, &why); }, 15000), qPrintable(why));
        area = pageArea();
        const bool pausedNow = model->paused();
        QVERIFY(click(area.center()));
        QTRY_VERIFY2_WITH_TIMEOUT(model->paused() != pausedNow, "a click on the picture after the window came back did nothing", 10000);
        closePage(model);
    }

    // An open menu of the page in mpv's window form takes the keys and a press outside it, as in the
    // video item: Down moves through the menu and leaves the volume, Escape closes the menu and
    // leaves the page playing, a click on the picture outside the menu closes it and does not pause.
    // All through the X server, as a user's mouse and keyboard reach the page.
    void windowFormMenuTakesTheKeys()
    {
        if (!composited())
            QSKIP("mpv's own window is used only where a compositing manager runs");
        QRect area;
        PlayerScreenModel *model = openWindowForm(&area);
        QVERIFY(model);
        // Opens the speed menu by a click on its button where it is drawn.
        QObject *menu = nullptr;
        const auto openMenu = [&] {
            QQuickItem *controls = showControls();
            if (!controls || !QTest::qWaitFor([&] { return fadingLayerOpacity() == 1.0; }, 5000))
                return false;
            QQuickItem *button = PageHarness::findIn(controls, QStringLiteral("speedButton"));
            if (!button)
                return false;
            const QPoint at = area.topLeft() + button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            if (!click(at))
                return false;
            return QTest::qWaitFor(
                [&] {
                    menu = button->findChild<QObject *>(QStringLiteral("speedMenu"));
                    return menu && menu->property("opened").toBool();
                },
                5000);
        };
        QVERIFY2(openMenu(), "the speed menu did not open on a click on its button");
        QTRY_VERIFY2_WITH_TIMEOUT(QGuiApplication::focusWindow() == _h.window(), "the page does not have the keys", 10000);
        const bool paused = model->paused();
        const int volume = model->volume();
        const int entry = menu->property("currentIndex").toInt();
        QVERIFY(key(QStringLiteral("Down")));
        QTRY_VERIFY2_WITH_TIMEOUT(menu->property("currentIndex").toInt() != entry, "Down did not move through the menu", 5000);
        QVERIFY(key(QStringLiteral("Escape")));
        QTRY_VERIFY2_WITH_TIMEOUT(!menu->property("opened").toBool(), "Escape did not close the menu", 5000);
        // Had either key passed the menu, the volume or the page would show it by now: a key
        // after them reaches the page.
        QVERIFY(key(QStringLiteral("Down")));
        QTRY_COMPARE_WITH_TIMEOUT(model->volume(), volume - 10, 10000);
        QVERIFY2(!_h.router()->rootStack()->isEmpty(), "Escape in the menu left the film");
        QCOMPARE(model->paused(), paused);

        QVERIFY2(openMenu(), "the speed menu did not open again");
        QVERIFY(click(QPoint(area.left() + area.width() / 4, area.top() + area.height() / 3)));
        QTRY_VERIFY2_WITH_TIMEOUT(!menu->property("opened").toBool(), "a click outside did not close the menu", 5000);
        // A key after the click: it pauses unless the click paused already.
        QVERIFY(key(QStringLiteral("space")));
        QTRY_VERIFY2_WITH_TIMEOUT(model->paused() != paused,
                                  "the click that closed the menu also paused the page, or Space did not reach it", 10000);
        closePage(model);
    }

    // Started again and again, mpv's window form shows its picture every time.
    void windowFormShowsThePictureEveryStart()
    {
        if (!composited())
            QSKIP("mpv's own window is used only where a compositing manager runs");
        for (int start = 1; start <= 20; ++start) {
            QRect area;
            PlayerScreenModel *model = openWindowForm(&area);
            QVERIFY2(model, qPrintable(QStringLiteral("start %1: no picture, or mpv's window not in place").arg(start)));
            closePage(model);
        }
    }

    // gpu without a GPU context (a software renderer only, as here): the video output cannot
    // start. The stream is loaded once, not retried; the user reads that the output could not
    // start and which setting chooses another; the page closes and mpv ends.
    void windowFormOutputThatCannotStart()
    {
        if (!composited())
            QSKIP("mpv's own window is used only where a compositing manager runs");
        QVERIFY(writeMpvConf("ao=null\nopengl-sw=no\n"));
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.videoOut = VideoOut::gpu})));
        _h.server().clearRequests();
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        PlaybackData data;
        data.item = clipItem();
        QVERIFY(_h.showRoute(QStringLiteral("/player"), QVariantList{_serverId, QVariant::fromValue(data)}));
        QTRY_VERIFY2_WITH_TIMEOUT(_h.router()->rootStack()->isEmpty(), "the page did not close", 60000);
        QVERIFY2(!toasts.isEmpty(), "nothing was said");
        const QString message = toasts.last().first().toString();
        QVERIFY2(message.contains(QStringLiteral("video output could not start"))
                     && message.contains(QStringLiteral("Settings \u203A Player \u203A Video Output Driver")),
                 qPrintable(message));
        // Nothing more follows: no second load, one start report, one stop report.
        QTest::qWait(2500);
        QCOMPARE(_h.server().requestsTo(QStringLiteral("/emby/Sessions/Playing")).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(_h.server().requestsTo(QStringLiteral("/emby/Sessions/Playing/Stopped")).size(), 1, 10000);
        QCOMPARE(toasts.size(), 1);
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
    }

    // The compositing manager stops during playback: the page goes on in the video item where it
    // was, the picture stays on the screen, the user reads why once; one started again breaks nothing.
    void windowFormCompositorStops()
    {
        if (!composited())
            QSKIP("mpv's own window is used only where a compositing manager runs");
        QRect area;
        PlayerScreenModel *model = openWindowForm(&area);
        QVERIFY(model);
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        QVERIFY(stopCompositor());
        QTRY_VERIFY2_WITH_TIMEOUT(model->libmpvMode(), "the page stayed in mpv's window", 10000);
        QTRY_COMPARE_WITH_TIMEOUT(model->mpv()->getPropertyString(QStringLiteral("current-vo")), QStringLiteral("libmpv"), 20000);
        PageSeen seen;
        QImage shot;
        const bool picture = waitToSee(
            area, [](const PageSeen &s) { return s.picture; }, &seen, &shot, 30000);
        saveScreenshot(shot.copy(area), QStringLiteral("compositor-stopped"));
        QVERIFY2(picture, qPrintable(QStringLiteral("no picture once the compositing manager stopped: %1").arg(seen.describe())));
        const auto stoppedToasts = [&] {
            return int(std::count_if(toasts.cbegin(), toasts.cend(), [](const QList<QVariant> &t) {
                return t.value(0).toString() == S::current().videoFormStopped();
            }));
        };
        QTRY_COMPARE_WITH_TIMEOUT(stoppedToasts(), 1, 5000);
        const double pos = model->pos();
        QTRY_VERIFY2_WITH_TIMEOUT(model->pos() > pos + 0.5, "playback did not go on", 20000);

        // A compositing manager again: the page plays on as it is.
        QVERIFY(startCompositor());
        pause(1000);
        QVERIFY(model->libmpvMode());
        QVERIFY2(waitToSee(
                     area, [](const PageSeen &s) { return s.picture; }, &seen, &shot, 30000),
                 qPrintable(seen.describe()));
        QCOMPARE(stoppedToasts(), 1);
        closePage(model);
    }
};

QTEST_MAIN(TestInAppForms)
#include "tst_inapp_forms.moc"
