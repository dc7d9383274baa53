#pragma once
// What a test running in the test desktop (ZELVO_DESKTOP: a window manager, a tray host, the
// accessibility bus, with or without a compositing manager; see cmake/run-test.sh) uses to see and
// act as a user does, from outside the programs it checks:
//   - the accessibility tree of a process, read from the bus by another process (atspi_tree.py),
//     as a screen reader reads it, never Qt's own tree inside the process; and its events as a
//     screen reader hears them (atspi_events.py: a popup menu shown, a focus moved);
//   - what the X server shows (a grab of the whole screen);
//   - the pointer and the keyboard through the X server (xdotool, the XTEST extension), so that
//     the window manager sees them as it sees a user's: a drag on a title bar, Alt+F4;
//   - the top-level windows of a process, as the window manager lists them.
// Every call that waits for another process keeps this process's event loop running, so a window
// of the test's own answers the bus and the window manager meanwhile.
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zelvo::desktop {

// Whether the test runs in the test desktop, and whether it has a compositing manager (as it
// started).
bool inDesktop();
bool composited();
// "composited" or "plain", for names of screenshots and messages.
QString desktopKind();
// Whether the desktop has a tray host (not with `zelvo_add_test(... NO_TRAY)`; icewm's and fluxbox's
// own panels hold one always).
bool trayHost();

// The window manager of the test desktop (ZELVO_DESKTOP_WM, set by cmake/run-test.sh: openbox
// unless a test's DESKTOPS names another) and its own gestures as its default settings have them,
// for every test that makes them.
struct WindowManager
{
    QString name;   // "openbox", "kwin", "mutter", "metacity", "xfwm4", "icewm", "fluxbox"
    // Held for its move (with the left button) and its resize anywhere in a window, as xdotool
    // names it: "alt" (openbox, xfwm4, icewm, fluxbox), or "super" (KWin 5.27, Mutter, Metacity).
    QString modifier;
    // The button of its resize anywhere in a window with the modifier: 3 (right), or 2 (middle:
    // Mutter, Metacity).
    int resizeButton = 3;
    // Whether a window takes its new size while a resize drag goes on; fluxbox 1.3.5 draws an
    // outline and resizes the window as the drag ends.
    bool liveResize = true;
    // The keys that start its keyboard move of the active window, one press each (openbox:
    // Alt+Space, M: its window menu's Move; KWin: Alt+F3, M, M: its window menu's More Actions,
    // Move; the others Alt+F7); none where it binds none (fluxbox).
    QStringList keyboardMove;
    // Whether a compositor of its own draws the desktop while it runs (KWin, Mutter, Metacity,
    // xfwm4: one X client is window manager and compositing manager); Mutter's cannot be switched
    // off.
    bool ownCompositor = false;
};
const WindowManager &windowManager();
// The desktop's compositing manager as it started: "picom", "xcompmgr", "own" (the window
// manager's) or "none" (ZELVO_DESKTOP_COMPOSITOR).
QString compositorKind();
// "<window manager>-<compositing manager>" ("openbox-picom", "kwin-own", "metacity-none"), for
// names of screenshots and messages.
QString desktopName();

// One node of a program's accessibility tree as the bus hands it out.
struct AccessibleNode
{
    QString role;   // AT-SPI's role name: "push button", "password text", "slider", "frame", ...
    QString name;
    QString description;
    QStringList states;                              // "focusable", "showing", "visible", "checked", ...
    std::optional<QString> text;                     // what the Text interface gives, when the node has one
    std::optional<double> value, minimum, maximum;   // the Value interface, when it has one
    QRect extents;                                   // on the screen
    QList<AccessibleNode> children;

    bool showing() const { return states.contains(QStringLiteral("showing")); }
    // Every node below this one (this one included) for which `match` holds, in tree order.
    QList<const AccessibleNode *> findAll(const std::function<bool(const AccessibleNode &)> &match) const;
    const AccessibleNode *find(const std::function<bool(const AccessibleNode &)> &match) const;
    const AccessibleNode *findByName(const QString &name) const;
    const AccessibleNode *findByRole(const QString &role) const;
    // The tree in a few lines per node, for a failure message.
    QString dump(int indent = 0) const;
};

// The tree of the program of process `pid` as the bus hands it out now; nullopt with `error` set
// when the program is not on the bus or the read failed.
std::optional<AccessibleNode> accessibleTree(qint64 pid, QString *error = nullptr);
// Reads the tree until `ready` holds for it (or `timeoutMs` passed); the last tree read, or nullopt.
std::optional<AccessibleNode> waitForAccessibleTree(qint64 pid, const std::function<bool(const AccessibleNode &)> &ready,
                                                    int timeoutMs = 30000, QString *error = nullptr);

// One event of a program's accessibility as the bus hands it to a screen reader: what happened
// ("object:state-changed:showing", "object:state-changed:focused", "window:activate", ...) and the
// node it is about, with its children. Popups (a menu opened by a tray icon) are not children of
// their program on the bus: a screen reader learns of them by such events.
struct AccessibleEvent
{
    qint64 pid = 0;   // of the program it comes from
    QString type;
    int detail1 = 0;
    AccessibleNode source;
};

// Listens to the events of every program on the bus from `start` until it goes away. A program
// sends only the events someone listens to, and learns of a new listener when it starts or some
// time after: start listening before starting the program whose events are awaited.
class AccessibleEvents
{
public:
    AccessibleEvents();
    ~AccessibleEvents();
    AccessibleEvents(const AccessibleEvents &) = delete;
    AccessibleEvents &operator=(const AccessibleEvents &) = delete;

    // Listens to the events of `types` (event types or their starts, "object:", "window:") about
    // nodes of `roles` (any when empty); true once every listener is registered.
    bool start(const QStringList &types, const QStringList &roles = {}, QString *error = nullptr);
    // The first event of process `pid` heard since the last call that `match` holds for (or
    // within `timeoutMs`); earlier ones are passed over.
    std::optional<AccessibleEvent> waitFor(qint64 pid, const std::function<bool(const AccessibleEvent &)> &match,
                                           int timeoutMs = 15000);
    // Passes over every event heard so far: `waitFor` then takes only those heard afterwards.
    void forget();
    // Every event heard so far, in a few lines each, for a failure message.
    QString heard() const;

private:
    struct Private;
    std::unique_ptr<Private> _d;
};

// The whole screen as the X server shows it now (needs a QGuiApplication on the xcb platform).
QImage grabScreen();
// Grabs the screen until `wanted` accepts a grab (true) or `timeoutMs` pass; the last grab in
// `shot`. With `pointerAt`, the pointer moves a little around that point meanwhile, as a hand on the
// mouse does (controls that show on movement may come after the first one).
bool waitForScreen(const std::function<bool(const QImage &)> &wanted, QImage *shot, int timeoutMs,
                   std::optional<QPoint> pointerAt = std::nullopt);
// Writes `image` to <build>/screenshots/<test>/<name>.png (ZELVO_SCREENSHOT_DIR when set).
QString saveScreenshot(const QImage &image, const QString &name);

// Runs xdotool with `arguments` (the pointer and keys through the X server); its output, or
// nullopt when it failed.
std::optional<QString> xdotool(const QStringList &arguments, int timeoutMs = 15000);
bool movePointer(QPoint screenPos);
bool click(QPoint screenPos, int button = 1);
bool doubleClick(QPoint screenPos);
// Presses at `from`, moves in `steps` steps to `to` and releases there.
bool drag(QPoint from, QPoint to, int steps = 12);
// Presses `button` at `from` with `modifier` held (an xdotool key name; none when empty), moves to
// `to` in 20 steps and holds still there while `midway` runs (a window manager's gesture read in its
// middle), then lets go.
bool holdDrag(const QString &modifier, int button, QPoint from, QPoint to, const std::function<void()> &midway);
// The window manager's move and resize anywhere in a window (its modifier with the left button, with
// its resize button) as holdDrag makes them: from `from`, in the window, to `to`.
bool holdMoveDrag(QPoint from, QPoint to, const std::function<void()> &midway);
bool holdResizeDrag(QPoint from, QPoint to, const std::function<void()> &midway);
// An edge drag of a window on the screen at `window`: `edge` says which edge (-1, 0 or 1 across and
// down; both for a corner). The point 2 px inside that edge where a user presses (beside the middle
// of the other axis), and whether the window at `now` is what the window manager makes of a drag
// by `by` from there: it takes the drag over after the first moves, so most of it, never more; the
// opposite edges stay.
QPoint edgePressPoint(const QRect &window, QPoint edge);
bool resizedByEdgeDrag(const QRect &before, const QRect &now, QPoint edge, QPoint by);
// The rows of a table of such drags (columns "edge" and "by", QPoint): the right, bottom and left
// edges outwards, the bottom-right corner inwards.
void addEdgeDragRows();
// Starts the window manager's keyboard move of the focused window (its keys: WindowManager's
// keyboardMove) and moves it by `steps` presses of Right and of Down; the move goes on until Return
// ends it. False when a key did not go, or the window manager has none (fluxbox).
bool startKeyboardMove(int steps);
// Keys as xdotool names them ("alt+F4", "Escape", "ctrl+q").
bool key(const QString &keys);
// Whether some client holds the pointer now (an active grab: a window manager's move or resize
// going on, a pressed button's implicit grab, an open menu's).
bool pointerHeld();
// The same of the keyboard (a window manager's keyboard move, an open menu's grab).
bool keyboardHeld();

// A top-level window as the window manager sees it.
struct TopLevel
{
    quint64 id = 0;
    QString title;
    QRect geometry;   // its client area on the screen
};
// The mapped top-level windows of process `pid` (by their _NET_WM_PID).
QList<TopLevel> windowsOf(qint64 pid);
// Waits until process `pid` shows a top-level window whose title contains `title` (any when
// empty); that window, or nullopt.
std::optional<TopLevel> waitForWindow(qint64 pid, const QString &title = QString(), int timeoutMs = 30000);
std::optional<QRect> windowGeometry(quint64 id);
// The icons process `pid` shows in the tray host (windows of the process that the tray host holds),
// where they lie on the screen.
QList<TopLevel> trayIconsOf(qint64 pid);
// Asks window `id` to close as a window manager's close button does (WM_DELETE_WINDOW).
bool closeWindow(quint64 id);
// The ids of the windows below the root in stacking order, bottom first, as `xwininfo -tree`
// lists them for the children of `parent` (the root when 0).
QList<quint64> stackingOrder(quint64 parent = 0);

// The child of the root window that holds window `id` (the window manager's frame around it, or the
// window itself); 0 when it is gone.
quint64 frameOf(quint64 id);
// What the X server holds of window `id`: whether it is viewable (mapped, and its ancestors too) and
// whether it bypasses the window manager (override-redirect).
struct WindowState
{
    bool viewable = false;
    bool overrideRedirect = false;
};
std::optional<WindowState> windowState(quint64 id);
// Whether window `follower` lies as the players' picture window must: over `area` of the screen
// (the client area of `leader` when empty) within `tolerance` pixels, viewable, bypassing the window
// manager, stacked directly below the frame of `leader` (viewable too). `why` says where things stood.
bool followsWindow(quint64 leader, quint64 follower, QString *why, int tolerance = 0, const QRect &area = QRect());

// Whether a compositing manager owns the display's selection now.
bool compositorRuns();
// Whether the desktop composites now: a compositing manager owns the selection, or with KWin what
// it says on the session bus (switched off, it keeps the selection for a while).
bool compositing();
// Switches the desktop's compositing off the desktop's own way and waits until it has none
// (compositing()): picom or xcompmgr (the one the test desktop started, or one started by
// startCompositor()) are killed, as a crash or a kill ends them; a window manager's own compositor
// is switched off by its own switch (KWin: /Compositor suspend on the session bus, as Shift+Alt+F12 does; xfwm4: its
// setting /general/use_compositing in xfconf; Metacity: its setting org.gnome.metacity compositor).
// False when none ran, it cannot be switched off (Mutter), or it did not go.
bool stopCompositor();
// Switches the desktop's compositing on again the same way (picom where the desktop started
// without one and its window manager has none of its own) and waits until a compositing manager
// owns the display's selection.
bool startCompositor();
// How stopCompositor() switches it off, for messages: "picom killed", "KWin's compositing suspended".
QString compositorSwitch();

// Keeps the event loop running for `ms` (for "nothing more happens").
void pause(int ms);

}   // namespace zelvo::desktop
