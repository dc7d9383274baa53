// Whether the desktop blends a window kept under the program's, told from what the X server says of
// its window manager and compositing manager, and the watch that tells when that stops. On an X
// server of its own, where this test plays the desktop's programs: each is a client of its own (a
// connection of its own) owning the selections a window manager ("WM_S0", or the window named by
// "_NET_SUPPORTING_WM_CHECK") and a compositing manager ("_NET_WM_CM_S0") own, as openbox, picom,
// KWin, Mutter, Metacity, xfwm4 and fluxbox were seen to own them.

#include "compositor.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using windowsystem::FollowerBlending;

namespace {

// One program of the desktop: a connection of its own and a window of it, unmapped.
class Client
{
public:
    Client()
    {
        _c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(_c)).data;
        _root = screen->root;
        _window = makeWindow();
    }
    ~Client()
    {
        if (_c)
            xcb_disconnect(_c);
    }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    bool ok() const { return _c && !xcb_connection_has_error(_c); }
    xcb_window_t window() const { return _window; }

    xcb_window_t makeWindow()
    {
        const xcb_window_t w = xcb_generate_id(_c);
        xcb_create_window(_c, XCB_COPY_FROM_PARENT, w, _root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    }
    void own(const char *selection, xcb_window_t owner)
    {
        xcb_set_selection_owner(_c, owner, atom(selection), XCB_CURRENT_TIME);
        sync();
    }
    void own(const char *selection) { own(selection, _window); }
    void release(const char *selection) { own(selection, XCB_WINDOW_NONE); }
    // "_NET_SUPPORTING_WM_CHECK" on the root naming `named`, and on `named` naming `itself`.
    void check(xcb_window_t named, xcb_window_t itself)
    {
        const xcb_atom_t a = atom("_NET_SUPPORTING_WM_CHECK");
        xcb_change_property(_c, XCB_PROP_MODE_REPLACE, _root, a, XCB_ATOM_WINDOW, 32, 1, &named);
        xcb_change_property(_c, XCB_PROP_MODE_REPLACE, named, a, XCB_ATOM_WINDOW, 32, 1, &itself);
        sync();
    }
    void uncheck()
    {
        xcb_delete_property(_c, _root, atom("_NET_SUPPORTING_WM_CHECK"));
        sync();
    }
    // Ends as a program does that is killed: its connection closes, its windows go.
    void end()
    {
        xcb_disconnect(std::exchange(_c, nullptr));
    }

private:
    xcb_atom_t atom(const char *name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(_c, xcb_intern_atom(_c, 0, uint16_t(strlen(name)), name), nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    void sync()
    {
        std::free(xcb_get_input_focus_reply(_c, xcb_get_input_focus(_c), nullptr));
    }

    xcb_connection_t *_c = nullptr;
    xcb_window_t _root = XCB_WINDOW_NONE;
    xcb_window_t _window = XCB_WINDOW_NONE;
};

const char *kWm = "WM_S0";
const char *kCm = "_NET_WM_CM_S0";

}   // namespace

Q_DECLARE_METATYPE(FollowerBlending)

class TestCompositor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    // Who owns what, and what the program makes of it.
    void blending_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<FollowerBlending>("expected");
        QTest::newRow("bare X server") << "" << FollowerBlending::NoCompositingManager;
        QTest::newRow("a window manager alone (openbox)") << "wm" << FollowerBlending::NoCompositingManager;
        QTest::newRow("a compositing manager alone") << "cm" << FollowerBlending::Blended;
        QTest::newRow("a window manager and a compositing manager of its own (openbox, picom)")
            << "wm cm-other" << FollowerBlending::Blended;
        QTest::newRow("a window manager that composites itself (KWin, Mutter, Metacity)")
            << "wm cm-same" << FollowerBlending::WindowManagerComposites;
        QTest::newRow("one window for both selections (xfwm4)") << "wm cm-same-window"
                                                                << FollowerBlending::WindowManagerComposites;
        QTest::newRow("a window manager known by its check window, compositing itself")
            << "check cm-same" << FollowerBlending::WindowManagerComposites;
        QTest::newRow("a window manager known by its check window (fluxbox), picom beside it")
            << "check cm-other" << FollowerBlending::Blended;
        QTest::newRow("a check window left by a window manager gone") << "stale-check cm-same"
                                                                      << FollowerBlending::Blended;
    }
    void blending()
    {
        QFETCH(QString, desktop);
        QFETCH(FollowerBlending, expected);
        const QStringList parts = desktop.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Client wm, other;
        QVERIFY(wm.ok() && other.ok());
        for (const QString &part : parts) {
            if (part == QLatin1String("wm"))
                wm.own(kWm);
            else if (part == QLatin1String("check"))
                wm.check(wm.window(), wm.window());
            else if (part == QLatin1String("stale-check"))
                wm.check(wm.window(), wm.makeWindow());
            else if (part == QLatin1String("cm"))
                other.own(kCm);
            else if (part == QLatin1String("cm-other"))
                other.own(kCm);
            else if (part == QLatin1String("cm-same"))
                wm.own(kCm, wm.makeWindow());
            else if (part == QLatin1String("cm-same-window"))
                wm.own(kCm);
        }
        const auto cleanup = qScopeGuard([&] { wm.uncheck(); });
        QCOMPARE(windowsystem::followerBlending(), expected);
        QCOMPARE(windowsystem::compositingManagerRuns(), expected != FollowerBlending::NoCompositingManager);
    }

    // A compositing manager of its own, and what becomes of it during a playback: the watch tells
    // once when followers are no longer blended, however it comes about.
    void watch_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("stops");
        QTest::newRow("killed: its connection closes") << "end" << true;
        QTest::newRow("its selection released, its window kept (Xfce's setting)") << "release" << true;
        QTest::newRow("the window manager's own compositor takes over") << "wm-takes" << true;
        QTest::newRow("another compositing manager of its own takes over") << "other-takes" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void watch()
    {
        QFETCH(QString, change);
        QFETCH(bool, stops);
        Client wm, compositor, another;
        wm.own(kWm);
        compositor.own(kCm);
        windowsystem::CompositorWatch watch;
        QVERIFY(watch.running());
        QSignalSpy stopped(&watch, &windowsystem::CompositorWatch::stopped);
        if (change == QLatin1String("end"))
            compositor.end();
        else if (change == QLatin1String("release"))
            compositor.release(kCm);
        else if (change == QLatin1String("wm-takes"))
            wm.own(kCm);
        else if (change == QLatin1String("other-takes"))
            another.own(kCm);
        if (stops) {
            QVERIFY2(stopped.wait(10000), "the watch did not tell");
        } else {
            // Nothing more happens: the watch hears the change (or none) and stays.
            QTest::qWait(500);
        }
        QCOMPARE(stopped.count(), stops ? 1 : 0);
        QCOMPARE(watch.running(), !stops);
        // Told once: a compositing manager back later changes nothing.
        if (stops) {
            another.own(kCm);
            QTest::qWait(300);
            QCOMPARE(stopped.count(), 1);
        }
        wm.release(kWm);
        if (change != QLatin1String("end"))
            compositor.release(kCm);
        another.release(kCm);
    }

    // Made where followers are not blended, the watch never tells.
    void watchWithoutCompositor()
    {
        Client wm;
        wm.own(kWm);
        windowsystem::CompositorWatch watch;
        QVERIFY(!watch.running());
        QSignalSpy stopped(&watch, &windowsystem::CompositorWatch::stopped);
        Client compositor;
        compositor.own(kCm);
        compositor.release(kCm);
        QTest::qWait(300);
        QCOMPARE(stopped.count(), 0);
        wm.release(kWm);
    }
};

QTEST_MAIN(TestCompositor)
#include "tst_compositor.moc"
