// The in-app player in the real main window (the entry in libapp.so, the window made as the host
// makes it: frameless, with the Fluent window agent, with an alpha channel where a compositing
// manager runs) on a composited desktop, playing in libmpv's own window. What the window manager
// does to the main window acts on the page with its picture, as users make it through the X server:
// openbox's Alt + right drag, a drag on the window's edges and corner, openbox's keyboard move.
// libmpv's window follows in the middle of each gesture and at rest, and the picture is on screen
// at the new size with the controls at the window's new edges.
#include "colour_clip.h"
#include "compositor.h"
#include "desktop_session.h"
#include "fakehttpserver.h"
#include "host_application.h"
#include "server_test_support.h"
#include "window_controller_channel.h"

#include "common/global/app_config_cubit.h"
#include "common/network/repository.h"
#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"
#include "models/local/playback_data.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

extern "C" int zelvo_app_main(zelvo::host::HostBridge *bridge);

using namespace zelvo::desktop;
using namespace zelvo::host;

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The light pixels of `area` on the screen: glyphs of the controls drawn over the picture (the clip
// and the bars around it are dark).
int lightPixels(const QImage &screen, const QRect &area)
{
    int n = 0;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb c = screen.pixel(x, y);
            n += qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180 ? 1 : 0;
        }
    }
    return n;
}

// Whether the screen shows the clip at the middle of `area` and a quarter to each side of it.
bool pictureIn(const QImage &screen, const QRect &area)
{
    for (const QPoint &p : {area.center(), area.center() - QPoint(area.width() / 4, 0), area.center() + QPoint(area.width() / 4, 0)}) {
        if (!screen.rect().contains(p) || !apptest::nearColour(screen.pixel(p), apptest::kClipColour, 40))
            return false;
    }
    return true;
}

}   // namespace

class TestInAppWindow : public QObject
{
    Q_OBJECT

    FakeHttpServer _server;
    QTemporaryDir _clipDir;
    std::unique_ptr<QQuickWindow> _window;
    std::unique_ptr<HostBridgeImpl> _bridge;
    // The page's holder, read through its properties as QML reads them.
    QPointer<QObject> _model;
    double modelNumber(const char *name) const { return _model ? _model->property(name).toDouble() : -1; }

    QRect area() const { return windowGeometry(_window->winId()).value_or(QRect()); }

    // libmpv's window lies under the whole main window (the page covers it), within `tolerance`,
    // and no other window of the program's that the window manager has lies over the most of the
    // main window elsewhere (a layer that a gesture left behind).
    bool pictureFollows(QString *why, int tolerance = 0) const
    {
        const QWindow *video = _model ? _model->property("videoWindow").value<QWindow *>() : nullptr;
        if (!video || !followsWindow(_window->winId(), video->winId(), why, tolerance))
            return false;
        const QRect m = area();
        for (const TopLevel &w : windowsOf(QCoreApplication::applicationPid())) {
            const QRect common = w.geometry.intersected(m);
            if (w.id == _window->winId() || qint64(common.width()) * common.height() * 2 < qint64(m.width()) * m.height())
                continue;
            const QMargins off(w.geometry.left() - m.left(), w.geometry.top() - m.top(), w.geometry.right() - m.right(),
                               w.geometry.bottom() - m.bottom());
            if (qAbs(off.left()) > tolerance || qAbs(off.top()) > tolerance || qAbs(off.right()) > tolerance
                || qAbs(off.bottom()) > tolerance) {
                *why = QStringLiteral("the program's window \"%1\" lies at %2 over the main window at %3")
                           .arg(w.title, rectText(w.geometry), rectText(m));
                return false;
            }
        }
        return true;
    }

    // Waits until the picture's window is in place and the screen shows the picture across the
    // window with the controls over it where the window now is (shown by the pointer moving over
    // it): the caption buttons at its top right, the full-screen button at its bottom right. The
    // screen is saved as `name`.
    bool pictureAtRest(const QString &name, QString *why)
    {
        if (!QTest::qWaitFor([&] { return pictureFollows(why); }, 15000))
            return false;
        QImage shot;
        const QRect now = area();
        const QRect caption(now.right() - 150, now.top(), 150, 30);
        const QRect fullScreen(now.right() - 70, now.bottom() - 60, 70, 60);
        const bool shown = waitForScreen(
            [&](const QImage &s) {
                return pictureIn(s, now) && lightPixels(s, caption) > 10 && lightPixels(s, fullScreen) > 10;
            },
            &shot, 20000, now.center() + QPoint(0, 40));
        saveScreenshot(shot.copy(now), name);
        if (!shown)
            *why = QStringLiteral("the window at %1 does not show the picture with its controls at its edges: picture %2, "
                                  "caption buttons %3, full-screen button %4 (%5)")
                       .arg(rectText(now))
                       .arg(pictureIn(shot, now) ? "shown" : "not shown")
                       .arg(lightPixels(shot, caption))
                       .arg(lightPixels(shot, fullScreen))
                       .arg(name);
        return shown;
    }

    static QObject *findModel(QObject *root)
    {
        const QList<QObject *> objects = root->findChildren<QObject *>();
        for (QObject *o : objects) {
            if (qstrcmp(o->metaObject()->className(), "PlayerScreenModel") == 0)
                return o;
        }
        if (auto *item = qobject_cast<QQuickItem *>(root)) {
            const QList<QQuickItem *> children = item->childItems();
            for (QQuickItem *child : children) {
                if (QObject *model = findModel(child))
                    return model;
            }
        }
        return nullptr;
    }

    // The main window back at its first place and size, the picture under it, the window active.
    void restoreWindow()
    {
        _window->setGeometry(kInitialX + 200, kInitialY + 150, 960, 540);
        QVERIFY2(QTest::qWaitFor([&] { return area().size() == QSize(960, 540); }, 10000), qPrintable(rectText(area())));
        QString why;
        QVERIFY2(QTest::qWaitFor([&] { return pictureFollows(&why); }, 15000), qPrintable(why));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs only in the test desktop (ZELVO_DESKTOP)");
        if (!composited())
            QSKIP("libmpv's own window is used only where a compositing manager runs");
        QString error;
        const QString clipPath = _clipDir.filePath(QStringLiteral("clip.mkv"));
        QVERIFY2(apptest::makeColourClip(clipPath, &error), qPrintable(error));
        QFile clipFile(clipPath);
        QVERIFY(clipFile.open(QIODevice::ReadOnly));
        const QByteArray clip = clipFile.readAll();
        QVERIFY(_server.listen());
        _server.setDefaultResponse(FakeResponse::notFound());
        for (const char *method : {"GET", "POST"})
            _server.on(method, "/emby/Items/i1/PlaybackInfo", FakeResponse::json(apptest::clipPlaybackInfo()));
        for (const char *path : {"/emby/Videos/i1/stream.mkv", "/Videos/i1/stream.mkv"})
            _server.on("GET", path, FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska"));
        _server.onPrefix("POST", "/emby/Sessions/Playing", FakeResponse::of(204));

        // The window as the host makes it where a compositing manager runs.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        _window = std::make_unique<QQuickWindow>();
        windowsystem::prepareLeader(_window.get());
        _window->create();
        _window->setTitle(QStringLiteral("Zelvo Kivra"));
        _window->setGeometry(kInitialX + 200, kInitialY + 150, 960, 540);
        _bridge = std::make_unique<HostBridgeImpl>(QStringList{}, _window.get());
        registerWindowControllerChannel(_bridge->channels(), _window.get());
        QCOMPARE(zelvo_app_main(_bridge.get()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(_window->isVisible(), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));

        // libmpv's own window (gpu) on Mesa's software OpenGL, no sound device; the last picture
        // stays at the end.
        QTRY_VERIFY_WITH_TIMEOUT(AppConfigCubit::instance(), 20000);
        QDir().mkpath(AppConfigCubit::configDir());
        QFile conf(AppConfigCubit::configDir() + QStringLiteral("/mpv.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly) && conf.write("ao=null\ngpu-sw=yes\nkeep-open=yes\n") > 0);
        conf.close();
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.videoOut = VideoOut::gpu})));

        EmbyServer::Fields server;
        server.serverName = QStringLiteral("Living room");
        server.serverUrl = _server.baseUrl().toString();
        server.username = QStringLiteral("carol");
        server.authenticateJson = QStringLiteral(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-test"})");
        const auto saved = server_test::run(Repository::saveServer(EmbyServer(server)));
        QVERIFY2(saved.ok(), qPrintable(saved.errorText()));
        QVERIFY(server_test::runVoid(EmbyServerCubit::instance().getServerList()).ok());

        PlaybackData data;
        data.item = apptest::clipItem();
        AppRouter::instance()->push(QStringLiteral("/player"), QVariantList{*saved.value, QVariant::fromValue(data)});
        QTRY_VERIFY_WITH_TIMEOUT((_model = findModel(_window->contentItem())), 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(modelNumber("duration") > 0 && modelNumber("pos") > 0.3, "playback did not start", 60000);
        QVERIFY2(!_model->property("libmpvMode").toBool(), "the page plays in the video item, not in libmpv's window");
        QString why;
        QVERIFY2(pictureAtRest(QStringLiteral("playing"), &why), qPrintable(why));
    }

    void cleanupTestCase()
    {
        if (!_window)
            return;
        if (_model)
            QMetaObject::invokeMethod(_model, "exit");
        QTRY_VERIFY_WITH_TIMEOUT(!AppRouter::instance()->isFullWindow() && !_model, 10000);
        // The program's end as the host has it: `app` lets its tray icon go when the event loop
        // ends (a widget must go before the application object), then the window goes.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        _window.reset();
        _bridge.reset();
    }

    // openbox's Alt + right drag from inside the bottom-right quarter resizes the main window; the
    // picture's window has the new size in mid-drag and at rest.
    void altRightDragResizes()
    {
        restoreWindow();
        const QRect before = area();
        const QPoint from = before.bottomRight() - QPoint(60, 60);
        // Within the window's smallest size.
        const QPoint by(-160, -40);
        QRect mid;
        QString midWhy;
        bool midFollows = false;
        QVERIFY(holdDrag(QStringLiteral("alt"), 3, from, from + by, [&] {
            mid = area();
            midFollows = QTest::qWaitFor([&] { return pictureFollows(&midWhy, 1); }, 2000);
            saveScreenshot(grabScreen(), QStringLiteral("alt-resize-middle"));
        }));
        QVERIFY2(mid.size() != before.size(), qPrintable(QStringLiteral("in mid-drag the window stayed %1").arg(rectText(mid))));
        QVERIFY2(midFollows, qPrintable(QStringLiteral("in mid-drag: ") + midWhy));
        QVERIFY2(QTest::qWaitFor([&] { return area().size() == before.size() + QSize(by.x(), by.y()); }, 10000),
                 qPrintable(QStringLiteral("resized from %1 to %2").arg(rectText(before), rectText(area()))));
        QString why;
        QVERIFY2(pictureAtRest(QStringLiteral("alt-resized"), &why), qPrintable(why));
    }

    // A press just inside an edge or the corner and a drag resizes the main window (the Fluent
    // agent hands it to the window manager); the picture follows.
    void edgeDragResizes_data() { addEdgeDragRows(); }
    void edgeDragResizes()
    {
        QFETCH(QPoint, edge);
        QFETCH(QPoint, by);
        restoreWindow();
        const QRect a = area();
        const QPoint from = edgePressPoint(a, edge);
        QString midWhy;
        bool midFollows = false;
        QVERIFY(holdDrag(QString(), 1, from, from + by,
                         [&] { midFollows = QTest::qWaitFor([&] { return pictureFollows(&midWhy, 1); }, 2000); }));
        QVERIFY2(QTest::qWaitFor([&] { return resizedByEdgeDrag(a, area(), edge, by); }, 10000),
                 qPrintable(QStringLiteral("from %1 by a drag at %2,%3: %4")
                                .arg(rectText(a))
                                .arg(from.x())
                                .arg(from.y())
                                .arg(rectText(area()))));
        QVERIFY2(midFollows, qPrintable(QStringLiteral("in mid-drag: ") + midWhy));
        QString why;
        QVERIFY2(pictureAtRest(QStringLiteral("edge-%1").arg(QString::fromLatin1(QTest::currentDataTag())), &why), qPrintable(why));
    }

    // A drag of the player's top strip that the program sees only after the pointer went on, as on
    // a busy machine: the press and the moves (and the release, when the drag ended first) wait in
    // its queue while its GUI thread is held, and Qt hands on only the last move. The window moves
    // all the way with its picture, and no window manager's move is left holding the pointer once
    // the button is up.
    void aTitleDragSeenLateGoesAllTheWay_data()
    {
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<bool>("letGoFirst");   // the button up before the program looks
        QTest::newRow("held while the program looks") << QPoint(-120, 70) << false;
        QTest::newRow("ended before the program looks") << QPoint(140, -60) << true;
    }
    void aTitleDragSeenLateGoesAllTheWay()
    {
        QFETCH(QPoint, by);
        QFETCH(bool, letGoFirst);
        restoreWindow();
        const QRect before = area();
        const QPoint grip(before.left() + before.width() / 3, before.top() + 14);
        // The strip shows with the controls once the pointer is over the window.
        QVERIFY(movePointer(grip + QPoint(0, 40)));
        QVERIFY(movePointer(grip));
        const QRect caption(before.right() - 150, before.top(), 150, 30);
        QImage shot;
        QVERIFY2(waitForScreen([&](const QImage &s) { return lightPixels(s, caption) > 10; }, &shot, 15000, grip),
                 "the player's top strip did not show");
        // This thread (the program's GUI thread) waits for the whole drag without looking at its
        // events.
        QStringList steps{QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int i = 1; i <= 10; ++i) {
            const QPoint at = grip + by * i / 10;
            steps << QStringLiteral("sleep") << QStringLiteral("0.02") << QStringLiteral("mousemove")
                  << QString::number(at.x()) << QString::number(at.y());
        }
        if (letGoFirst)
            steps << QStringLiteral("mouseup") << QStringLiteral("1");
        QProcess drag;
        drag.start(QStringLiteral("xdotool"), steps);
        QVERIFY(drag.waitForFinished(30000));
        QCOMPARE(drag.exitCode(), 0);
        const QRect expected = before.translated(by);
        const auto there = [&] { return (area().topLeft() - expected.topLeft()).manhattanLength() <= 2; };
        QVERIFY2(QTest::qWaitFor(there, 10000),
                 qPrintable(QStringLiteral("after the drag the window is at %1, not at %2").arg(rectText(area()), rectText(expected))));
        if (!letGoFirst)
            QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QVERIFY2(QTest::qWaitFor([] { return !pointerHeld(); }, 10000),
                 "the pointer is still held after the drag ended: the window manager's move goes on");
        QVERIFY2(there(), qPrintable(QStringLiteral("once the button is up the window is at %1, not at %2").arg(rectText(area()), rectText(expected))));
        QString why;
        QVERIFY2(pictureAtRest(QStringLiteral("title-dragged-late"), &why), qPrintable(why));
    }

    // openbox's keyboard move (Alt+Space, Move, arrows, Return) moves the main window with its
    // picture, in step while the move goes on.
    void keyboardMove()
    {
        restoreWindow();
        const QRect before = area();
        // The keyboard to the main window: a click on the picture (it pauses; a second one plays).
        QVERIFY(click(before.center()));
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == _window.get(), 10000);
        QVERIFY(startKeyboardMove(8));
        const QRect moving = area();
        QString midWhy;
        const bool midFollows = QTest::qWaitFor([&] { return pictureFollows(&midWhy, 1); }, 2000);
        const QImage midShot = grabScreen();
        saveScreenshot(midShot, QStringLiteral("keyboard-move-middle"));
        QVERIFY(key(QStringLiteral("Return")));
        QVERIFY2(moving.x() > before.x() && moving.y() > before.y(),
                 qPrintable(QStringLiteral("openbox's keyboard move did not move the window from %1: %2").arg(rectText(before), rectText(moving))));
        QVERIFY2(midFollows, qPrintable(QStringLiteral("in mid-move: ") + midWhy));
        QString why;
        QVERIFY2(pictureAtRest(QStringLiteral("keyboard-moved"), &why), qPrintable(why));
    }
};

QTEST_MAIN(TestInAppWindow)
#include "tst_inapp_window.moc"
