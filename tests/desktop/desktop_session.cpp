/*
 * Drives an X desktop from a test and reads back what it shows. Input goes through xdotool, facts
 * about windows come from an xcb connection opened for the call, and accessibility trees and
 * events come as JSON from Python scripts. The ZELVO_DESKTOP variables say which window manager,
 * compositor and tray to expect, and the gestures and the compositor switches follow from them.
 * Between calls the process keeps the window manager's record and the process id of the compositor
 * it may kill.
 */
#include "desktop_session.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace zelvo::desktop {

namespace {

// `ok` means a normal exit with code 0. A program that ran and failed still has its output here;
// one that did not start or was killed for taking too long has a message in `err` instead.
struct Ran
{
    bool ok = false;
    QString out;
    QString err;
};

// Runs a program to its end while this process's event loop keeps running: a window of the test
// itself must answer the bus and the window manager while they are asked about it.
Ran runKeepingLoop(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return {false, {}, QStringLiteral("%1 did not start").arg(program)};
    // The time-out counts anew for the start and for the run, so a call can last about twice
    // `timeoutMs`, and up to 2 s more while a killed program ends.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return {false, {}, QStringLiteral("%1 %2 took longer than %3 ms").arg(program, arguments.join(' ')).arg(timeoutMs)};
    }
    Ran ran;
    ran.out = QString::fromUtf8(process.readAllStandardOutput());
    ran.err = QString::fromUtf8(process.readAllStandardError());
    ran.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return ran;
}

// Builds the tree by recursion, each node holding its children by value. `text` and `value` stay
// unset when their keys are missing, so an empty text can be told from none.
AccessibleNode fromJson(const QJsonObject &o)
{
    AccessibleNode n;
    n.role = o.value("role").toString();
    n.name = o.value("name").toString();
    n.description = o.value("description").toString();
    for (const QJsonValue &s : o.value("states").toArray())
        n.states << s.toString();
    if (o.contains("text"))
        n.text = o.value("text").toString();
    if (o.contains("value")) {
        const QJsonObject v = o.value("value").toObject();
        // The three numbers are set together; one missing from the object reads as 0.
        n.value = v.value("current").toDouble();
        n.minimum = v.value("minimum").toDouble();
        n.maximum = v.value("maximum").toDouble();
    }
    if (o.contains("extents")) {
        const QJsonObject e = o.value("extents").toObject();
        n.extents = QRect(e.value("x").toInt(), e.value("y").toInt(), e.value("width").toInt(), e.value("height").toInt());
    }
    for (const QJsonValue &c : o.value("children").toArray())
        n.children << fromJson(c.toObject());
    return n;
}

// Walks depth first and takes a node before its children, so matches come in the order dump prints
// them. The pointers lead into the tree itself.
void collect(const AccessibleNode &node, const std::function<bool(const AccessibleNode &)> &match,
             QList<const AccessibleNode *> &out)
{
    if (match(node))
        out << &node;
    for (const AccessibleNode &child : node.children)
        collect(child, match, out);
}

// Closes the connection on every way out of a function. xcb_connect gives an object even when it
// fails, and that one has to be handed to xcb_disconnect too, so the callers wrap it first and
// check for errors after.
struct XcbDeleter
{
    void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
};

}   // namespace

bool inDesktop()
{
    // Any non-empty value counts, while composited() asks for one exact word.
    return !qEnvironmentVariableIsEmpty("ZELVO_DESKTOP");
}

bool composited()
{
    return qEnvironmentVariable("ZELVO_DESKTOP") == QLatin1String("composited");
}

QString desktopKind()
{
    return composited() ? QStringLiteral("composited") : QStringLiteral("plain");
}

// icewm and fluxbox count as tray hosts whatever ZELVO_DESKTOP_TRAY says. With another window
// manager a tray is expected unless the variable is "none", so leaving it unset means there is
// one.
bool trayHost()
{
    const QString wm = windowManager().name;
    return inDesktop()
        && (qEnvironmentVariable("ZELVO_DESKTOP_TRAY") != QLatin1String("none") || wm == QLatin1String("icewm")
            || wm == QLatin1String("fluxbox"));
}

// Made at the first call and kept for the life of the process: a later change of ZELVO_DESKTOP_WM
// has no effect. Unset, it means openbox.
const WindowManager &windowManager()
{
    static const WindowManager wm = [] {
        WindowManager w;
        w.name = qEnvironmentVariable("ZELVO_DESKTOP_WM", QStringLiteral("openbox"));
        // GNOME's window managers move and resize with Super (org.gnome.desktop.wm.preferences
        // mouse-button-modifier), resizing with the middle button (resize-with-right-button false);
        // KWin 5.27 with Meta (kwinrc [MouseBindings] CommandAllKey) and the right button.
        const bool kwin = w.name == QLatin1String("kwin");
        const bool gnome = w.name == QLatin1String("mutter") || w.name == QLatin1String("metacity");
        // This gives mutter super with button 2, kwin super with button 3, and openbox alt with
        // button 3.
        w.modifier = gnome || kwin ? QStringLiteral("super") : QStringLiteral("alt");
        w.resizeButton = gnome ? 2 : 3;
        // KWin binds no key to its move (kglobalshortcutsrc "Window Move"): its window menu has it.
        if (w.name == QLatin1String("openbox"))
            w.keyboardMove = QStringList{"alt+space", "m"};
        else if (kwin)
            w.keyboardMove = QStringList{"alt+F3", "m", "m"};
        else if (w.name != QLatin1String("fluxbox"))
            w.keyboardMove = QStringList{"alt+F7"};
        // fluxbox also passes the chain above without a key sequence, and the empty `keyboardMove`
        // makes startKeyboardMove return false there.
        w.liveResize = w.name != QLatin1String("fluxbox");
        // Says that the window manager can composite, not that it does now: xfwm4 may run beside
        // picom. switchedByWindowManager weighs this against compositorKind().
        w.ownCompositor = gnome || kwin || w.name == QLatin1String("xfwm4");
        return w;
    }();
    return wm;
}

// What the desktop was set up with, not its present state: stopCompositor does not change this
// answer, compositing() does follow it. With ZELVO_DESKTOP "composited" and no kind given, it is
// picom.
QString compositorKind()
{
    const QString kind = qEnvironmentVariable("ZELVO_DESKTOP_COMPOSITOR");
    if (!kind.isEmpty())
        return kind;
    return composited() ? QStringLiteral("picom") : QStringLiteral("none");
}

// With ZELVO_DESKTOP "composited" and the other variables unset this is "openbox-picom".
QString desktopName()
{
    return windowManager().name + QLatin1Char('-') + compositorKind();
}

// The results point into this tree, so it must outlive them and its child lists must not change
// meanwhile.
QList<const AccessibleNode *> AccessibleNode::findAll(const std::function<bool(const AccessibleNode &)> &match) const
{
    QList<const AccessibleNode *> out;
    collect(*this, match, out);
    return out;
}

// The first match in depth-first order, so an ancestor wins over its descendants; null when
// nothing matches.
const AccessibleNode *AccessibleNode::find(const std::function<bool(const AccessibleNode &)> &match) const
{
    const QList<const AccessibleNode *> all = findAll(match);
    return all.isEmpty() ? nullptr : all.first();
}

const AccessibleNode *AccessibleNode::findByName(const QString &wanted) const
{
    return find([&](const AccessibleNode &n) { return n.name == wanted; });
}

const AccessibleNode *AccessibleNode::findByRole(const QString &wanted) const
{
    return find([&](const AccessibleNode &n) { return n.role == wanted; });
}

// `indent` counts levels of two spaces: a child of the node dumped at 0 starts after two, a
// grandchild after four. A bound that is not set prints as 0.
QString AccessibleNode::dump(int indent) const
{
    QString line = QString(indent * 2, QLatin1Char(' ')) + QStringLiteral("[%1] \"%2\"").arg(role, name);
    if (!description.isEmpty())
        line += QStringLiteral(" (%1)").arg(description);
    if (text)
        line += QStringLiteral(" text=\"%1\"").arg(*text);
    if (value)
        line += QStringLiteral(" value=%1 [%2, %3]").arg(*value).arg(minimum.value_or(0)).arg(maximum.value_or(0));
    if (!showing())
        line += QStringLiteral(" (not showing)");
    line += QLatin1Char('\n');
    for (const AccessibleNode &child : children)
        line += child.dump(indent + 1);
    return line;
}

// The script runs as a process of its own while this one keeps handling events, so `pid` may be
// the test itself. `error` may be null and is written only on failure.
std::optional<AccessibleNode> accessibleTree(qint64 pid, QString *error)
{
    // Debian's own interpreter: the bus's introspection bindings are a Debian package.
    const Ran ran = runKeepingLoop(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral(ZELVO_ATSPI_TREE_SCRIPT), QStringLiteral("--pid"), QString::number(pid)},
                                   30000);
    if (!ran.ok) {
        if (error)
            *error = ran.err.trimmed();
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(ran.out.toUtf8(), &parseError);
    // The root must be a JSON object: output that parses as something else is refused like output
    // that does not parse.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("unreadable tree: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    return fromJson(doc.object());
}

// Gives the last tree read even when `ready` never accepted one, so a result is no proof of a
// match and the caller has to check it again. Nullopt means that no tree could be read at all.
// `error` can still hold the text of an earlier attempt after a later one succeeded.
std::optional<AccessibleNode> waitForAccessibleTree(qint64 pid, const std::function<bool(const AccessibleNode &)> &ready,
                                                    int timeoutMs, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    std::optional<AccessibleNode> last;
    for (;;) {
        std::optional<AccessibleNode> tree = accessibleTree(pid, error);
        if (tree) {
            last = std::move(tree);
            if (ready(*last))
                return last;
        }
        // Looked at after an attempt, so at least one is made however short the time-out; a slow
        // script can carry the call past it.
        if (clock.elapsed() > timeoutMs)
            return last;
        pause(200);
    }
}

// `heard` only grows, and `next` is an index into it: waitFor and forget move the index on and
// remove nothing, so the full list stays there for the report.
struct AccessibleEvents::Private
{
    QProcess process;
    QByteArray pending;   // output not yet read as a line
    QList<AccessibleEvent> heard;
    qsizetype next = 0;   // the first event `waitFor` has not passed over
    bool listening = false;

    void read()
    {
        pending += process.readAllStandardOutput();
        qsizetype end;
        // A chunk of output may end inside a line. From `{"pid":1}\n{"pi` the first object is
        // taken and `{"pi` waits in `pending` for the rest.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QJsonObject line = QJsonDocument::fromJson(pending.left(end)).object();
            pending.remove(0, end + 1);
            // This line is the script's sign that it is ready, which start waits for; it is no
            // event and does not enter `heard`.
            if (line.value("listening").toBool()) {
                listening = true;
                continue;
            }
            AccessibleEvent event;
            event.pid = line.value("pid").toInteger();
            event.type = line.value("type").toString();
            event.detail1 = line.value("detail1").toInt();
            event.source = fromJson(line.value("source").toObject());
            heard << event;
        }
    }
};

AccessibleEvents::AccessibleEvents()
    : _d(std::make_unique<Private>()) {}

// The listener is ended before its QProcess goes, which would otherwise be destroyed while
// running. `_d` is still whole during the wait, so output that arrives then can be read as usual.
AccessibleEvents::~AccessibleEvents()
{
    if (_d->process.state() != QProcess::NotRunning) {
        _d->process.kill();
        _d->process.waitForFinished(5000);
    }
}

bool AccessibleEvents::start(const QStringList &types, const QStringList &roles, QString *error)
{
    QStringList arguments{QStringLiteral(ZELVO_ATSPI_EVENTS_SCRIPT)};
    for (const QString &type : types)
        arguments << QStringLiteral("--type") << type;
    for (const QString &role : roles)
        arguments << QStringLiteral("--role") << role;
    // Connected before the start, so the first output is not missed. The process is the context
    // object as well, which ends the connection along with it.
    QObject::connect(&_d->process, &QProcess::readyReadStandardOutput, &_d->process, [this] { _d->read(); });
    _d->process.start(QStringLiteral("/usr/bin/python3"), arguments);
    // A script that exits at once ends the wait early instead of using up the 30 s. The second
    // condition tells that case, and the time-out, from a listener that is ready.
    if (!QTest::qWaitFor([this] { return _d->listening || _d->process.state() == QProcess::NotRunning; }, 30000)
        || !_d->listening) {
        if (error)
            *error = QStringLiteral("the event listener did not start: %1")
                         .arg(QString::fromUtf8(_d->process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// Moves past every event it looks at, matching or not. With A, B and C heard, a wait for B returns
// B and leaves `next` at C; a later wait for A needs a new A. Events that came before the call
// still count unless forget was called.
std::optional<AccessibleEvent> AccessibleEvents::waitFor(qint64 pid, const std::function<bool(const AccessibleEvent &)> &match,
                                                         int timeoutMs)
{
    std::optional<AccessibleEvent> found;
    (void)QTest::qWaitFor(
        [&] {
            for (; !found && _d->next < _d->heard.size(); ++_d->next) {
                const AccessibleEvent &event = _d->heard.at(_d->next);
                // Copied out, because `heard` may grow and move its elements later.
                if (event.pid == pid && match(event))
                    found = _d->heard.at(_d->next);
            }
            return found.has_value();
        },
        timeoutMs);
    return found;
}

// Takes in the output that has already arrived before moving the index, otherwise events from
// before this call would be parsed later and pass for new ones.
void AccessibleEvents::forget()
{
    _d->read();
    _d->next = _d->heard.size();
}

// Lists the passed-over events too, so a failed wait can show what came instead.
QString AccessibleEvents::heard() const
{
    QString out;
    for (const AccessibleEvent &event : _d->heard)
        out += QStringLiteral("%1 %2 (process %3)\n").arg(event.type).arg(event.detail1).arg(event.pid) + event.source.dump(1);
    return out.isEmpty() ? QStringLiteral("(nothing)\n") : out;
}

// Window 0 stands for the whole screen, so other programs' windows are in the picture; without a
// screen the image is null.
QImage grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

QString saveScreenshot(const QImage &image, const QString &name)
{
    // The default folder lies in the build tree and has a part named after the application, which
    // keeps the pictures of different test programs apart.
    QString dir = qEnvironmentVariable("ZELVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(ZELVO_BINARY_DIR "/screenshots/") + QCoreApplication::applicationName();
    // A name may hold folders ("kwin-own/player-controls").
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    // QImage::save makes no folders, so the ones named in `name` have to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path);
    return path;
}

// Nullopt means failure, which is logged here. A command that succeeds without printing gives an
// empty string, so callers test whether there is a value and not whether there is text.
std::optional<QString> xdotool(const QStringList &arguments, int timeoutMs)
{
    const Ran ran = runKeepingLoop(QStringLiteral("xdotool"), arguments, timeoutMs);
    if (!ran.ok) {
        qWarning("xdotool %s: %s", qPrintable(arguments.join(' ')), qPrintable(ran.err.trimmed()));
        return std::nullopt;
    }
    return ran.out;
}

bool movePointer(QPoint p)
{
    return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())}).has_value();
}

// The button is not pressed when the move failed, so no click lands where the pointer happened to
// be.
bool click(QPoint p, int button)
{
    return movePointer(p) && xdotool({"click", QString::number(button)}).has_value();
}

// Both clicks belong to one run of xdotool, 80 ms apart, so starting a second process cannot
// stretch the gap between them.
bool doubleClick(QPoint p)
{
    return movePointer(p) && xdotool({"click", "--repeat", "2", "--delay", "80", "1"}).has_value();
}

// Presses the modifier and the button, drags, and calls `midway` while both are still down, so a
// test can look at the window during the drag. `midway` must be callable: an empty function would
// throw before the release.
bool holdDrag(const QString &modifier, int button, QPoint from, QPoint to, const std::function<void()> &midway)
{
    // The press and the moves in one run of xdotool (its own pauses between the steps): a run per
    // step took longer than the step itself on a loaded machine.
    const auto at = [](QPoint p) { return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())}; };
    QStringList press = at(from);
    if (!modifier.isEmpty())
        press << "keydown" << modifier;
    press << "mousedown" << QString::number(button) << "sleep"
          << "0.08";
    // Twenty steps with 20 ms after each, about 0.4 s in all. From x 100 to 180 the fifth step is
    // at 120 (80 * 5 / 20 further), the last exactly at `to`.
    for (int i = 1; i <= 20; ++i)
        press << at(from + (to - from) * i / 20) << "sleep"
              << "0.02";
    bool ok = xdotool(press).has_value();
    pause(400);
    midway();
    QStringList release{"mouseup", QString::number(button)};
    if (!modifier.isEmpty())
        release << "keyup" << modifier;
    // Sent whatever became of the press: a button or modifier left down would change the meaning
    // of the input that follows. The result still needs both runs to have succeeded.
    return xdotool(release).has_value() && ok;
}

// With the modifier held the window manager takes the drag anywhere on the window, so `from` need
// not lie on a title bar.
bool holdMoveDrag(QPoint from, QPoint to, const std::function<void()> &midway)
{
    return holdDrag(windowManager().modifier, 1, from, to, midway);
}

bool holdResizeDrag(QPoint from, QPoint to, const std::function<void()> &midway)
{
    return holdDrag(windowManager().modifier, windowManager().resizeButton, from, to, midway);
}

// `edge` has -1, 0 or 1 for each axis; a negative y is treated as 0. The point lies 2 pixels
// inside the wanted edge, and off the centre along it. For a window of 800x600 at 0,0 the edge (1,
// 0) gives 797,319 and (0, 1) gives 339,597.
QPoint edgePressPoint(const QRect &window, QPoint edge)
{
    return QPoint(edge.x() > 0       ? window.right() - 2
                      : edge.x() < 0 ? window.left() + 2
                                     : window.center().x() - 60,
                  edge.y() > 0 ? window.bottom() - 2 : window.center().y() + 20);
}

// Compares the frames before and after a drag: the dragged sides must have moved, and the top, and
// the left side unless it was the one dragged, must be where they were.
bool resizedByEdgeDrag(const QRect &before, const QRect &now, QPoint edge, QPoint by)
{
    const auto within = [](int got, int wanted) {
        if (wanted == 0)
            return got == 0;
        // Accepts from three quarters of the wanted change up to all of it, in its direction: 60
        // to 80 for 80, and -70 to -52 for -70, as -210 / 4 is cut to -52.
        return wanted > 0 ? got >= wanted * 3 / 4 && got <= wanted : got <= wanted * 3 / 4 && got >= wanted;
    };
    // The edge's sign turns the pointer's way into growth: the left edge (-1) dragged by -80 makes
    // the window 80 wider, while its left side moves by -80.
    return within(now.width() - before.width(), edge.x() * by.x())
        && within(now.height() - before.height(), edge.y() * by.y())
        && (edge.x() < 0 ? within(now.left() - before.left(), by.x()) : now.left() == before.left())
        && now.top() == before.top();
}

// Data for edgePressPoint and resizedByEdgeDrag: `edge` is the side to take, `by` the pointer's
// way. The first three rows enlarge the window, the last one shrinks it on both axes, so both
// signs are covered.
void addEdgeDragRows()
{
    QTest::addColumn<QPoint>("edge");
    QTest::addColumn<QPoint>("by");
    QTest::newRow("right") << QPoint(1, 0) << QPoint(80, 0);
    QTest::newRow("bottom") << QPoint(0, 1) << QPoint(0, 60);
    QTest::newRow("left") << QPoint(-1, 0) << QPoint(-80, 0);
    QTest::newRow("bottom-right") << QPoint(1, 1) << QPoint(-70, -50);
}

// Returns true with the move still under way: no key that ends it is sent, so that is left to the
// caller. False also means that this window manager has no key sequence for a move.
bool startKeyboardMove(int steps)
{
    const QStringList &keys = windowManager().keyboardMove;
    if (keys.isEmpty())
        return false;
    // A menu opened by a key takes the next one once it shows, and the move takes the arrows once it
    // has begun: each key waits until the window manager holds the keyboard or the pointer (its
    // menu, its move: KWin's move holds only the pointer), then a short time more. A window manager
    // slow to react under load otherwise let the next keys reach the window itself (the player's
    // arrows seek, so a film was played to its end).
    for (const QString &k : keys) {
        if (!key(k))
            return false;
        if (!QTest::qWaitFor([] { return keyboardHeld() || pointerHeld(); }, 10000))
            return false;
        pause(500);
    }
    // The arrows in one run of xdotool.
    QStringList arrows{QStringLiteral("key")};
    // Two steps give Right Down Right Down, a diagonal way; how far one key moves the window is up
    // to the window manager.
    for (int i = 0; i < steps; ++i)
        arrows << QStringLiteral("Right") << QStringLiteral("Down");
    if (!xdotool(arrows))
        return false;
    pause(500);
    return true;
}

// With 10 steps from x 0 to 100 the pointer stops at 10, 20 and so on up to 100. `steps` has to be
// at least 1, since 0 presses and releases at `from`.
bool drag(QPoint from, QPoint to, int steps)
{
    if (!movePointer(from) || !xdotool({"mousedown", "1"}))
        return false;
    pause(50);
    bool ok = true;
    for (int i = 1; i <= steps && ok; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        ok = movePointer(at);
        pause(15);
    }
    // A failed step ends the loop, yet the button is let go all the same.
    return xdotool({"mouseup", "1"}).has_value() && ok;
}

// `keys` may be a combination such as alt+F7, which xdotool presses together.
bool key(const QString &keys)
{
    return xdotool({"key", keys}).has_value();
}

// An empty list also stands for a failed xdotool or display connection, so it does not prove that
// the process has no windows.
QList<TopLevel> windowsOf(qint64 pid)
{
    QList<TopLevel> out;
    const std::optional<QString> ids = xdotool({"search", "--onlyvisible", "--pid", QString::number(pid), ""});
    std::unique_ptr<xcb_connection_t, XcbDeleter> c(xcb_connect(nullptr, nullptr));
    if (!ids || xcb_connection_has_error(c.get()))
        return out;
    // xdotool's search by process also lists windows that name no process at all (the root, the
    // window manager's frames): only those naming `pid` are kept.
    static constexpr char kPidAtom[] = "_NET_WM_PID";
    // Asks for the atom without creating it. xcb replies are allocated with malloc, hence `free`
    // as the deleter, here and below.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> pidAtom(
        xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 1, sizeof kPidAtom - 1, kPidAtom), nullptr), &free);
    if (!pidAtom)
        return out;
    for (const QString &idText : ids->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const xcb_window_t window = xcb_window_t(idText.trimmed().toULongLong());
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> property(
            xcb_get_property_reply(c.get(), xcb_get_property(c.get(), 0, window, pidAtom->atom, XCB_ATOM_CARDINAL, 0, 1),
                                   nullptr),
            &free);
        // The property is a single 32-bit number, so its length is 4 bytes; a window without it
        // has length 0, and its value must not be read.
        if (!property || xcb_get_property_value_length(property.get()) != 4
            || *static_cast<const quint32 *>(xcb_get_property_value(property.get())) != quint32(pid))
            continue;
        TopLevel w;
        w.id = window;
        const std::optional<QString> name = xdotool({"getwindowname", idText.trimmed()});
        w.title = name ? name->trimmed() : QString();
        // A window can vanish between the search and this query. It then stays in the list with an
        // empty rectangle, which waitForWindow passes over.
        w.geometry = windowGeometry(w.id).value_or(QRect());
        out << w;
    }
    return out;
}

// `title` may be any part of the window's title, and an empty one accepts every window. A window
// must be over a pixel wide and high to count. The process is looked at once at least, even with a
// time-out of 0.
std::optional<TopLevel> waitForWindow(qint64 pid, const QString &title, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        for (const TopLevel &w : windowsOf(pid)) {
            if ((title.isEmpty() || w.title.contains(title)) && w.geometry.width() > 1 && w.geometry.height() > 1)
                return w;
        }
        if (clock.elapsed() > timeoutMs)
            return std::nullopt;
        pause(100);
    }
}

// `shot` must not be null. It holds the last picture taken whether or not `wanted` accepted it, so
// a failed wait can save what was on the screen.
bool waitForScreen(const std::function<bool(const QImage &)> &wanted, QImage *shot, int timeoutMs,
                   std::optional<QPoint> pointerAt)
{
    int step = 0;
    return QTest::qWaitFor(
        [&] {
            // The pointer goes to and fro between the point and 6 pixels to its right (0, 6, 0,
            // 6), so it moves again with each look instead of resting in one place.
            if (pointerAt)
                movePointer(*pointerAt + QPoint((step++ % 2) * 6, 0));
            *shot = grabScreen();
            return wanted(*shot);
        },
        timeoutMs);
}

// Asks the window to close with the message a window manager sends for its close button. The
// program may still refuse or hide instead, so true means that the message was sent without an X
// error, not that the window is gone.
bool closeWindow(quint64 id)
{
    std::unique_ptr<xcb_connection_t, XcbDeleter> c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return false;
    const auto atom = [&](const char *name) -> xcb_atom_t {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, uint16_t(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(id);
    event.type = atom("WM_PROTOCOLS");
    // For WM_PROTOCOLS the first 32-bit item names the protocol and the second is the time.
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    if (event.type == XCB_ATOM_NONE || event.data.data32[0] == XCB_ATOM_NONE)
        return false;
    // Checked: a window gone since it was listed (a window Qt made again) loses the message
    // without a word otherwise, and the close a test awaits never comes.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(c.get(), xcb_send_event_checked(c.get(), 0, xcb_window_t(id), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event))),
        &std::free);
    return !error;
}

std::optional<QRect> windowGeometry(quint64 id)
{
    // Read from the X server itself: where the client area lies on the screen, whatever frame the
    // window manager put around it.
    std::unique_ptr<xcb_connection_t, XcbDeleter> c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return std::nullopt;
    const xcb_window_t window = xcb_window_t(id);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), window), nullptr), &free);
    // The position in the geometry reply is relative to the parent, often a frame, so the window's
    // own 0,0 is translated to the root instead: a client at 4,24 in a borderless frame at 100,100
    // gives 104,124.
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> origin(
        xcb_translate_coordinates_reply(c.get(), xcb_translate_coordinates(c.get(), window, root, 0, 0), nullptr), &free);
    if (!geometry || !origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// Takes the process's visible windows and keeps those that sit inside a window of the tray host.
// An empty list may also mean that there is no host or no display.
QList<TopLevel> trayIconsOf(qint64 pid)
{
    QList<TopLevel> icons;
    const QList<TopLevel> windows = windowsOf(pid);
    std::unique_ptr<xcb_connection_t, XcbDeleter> c(xcb_connect(nullptr, nullptr));
    if (windows.isEmpty() || xcb_connection_has_error(c.get()))
        return icons;
    const xcb_setup_t *setup = xcb_get_setup(c.get());
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    // The tray host owns the selection of the first screen; the windows it made (its panel among
    // them) carry the same client part of their ids.
    static constexpr char kSelection[] = "_NET_SYSTEM_TRAY_S0";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 1, sizeof kSelection - 1, kSelection), nullptr), &free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return icons;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
        xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), atom->atom), nullptr), &free);
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return icons;
    // The mask covers the bits a client picks itself, the others tell the client. With the mask
    // 0x1fffff the owner 0x00c00007 belongs to client 0x00c00000, and so does a window 0x00c0001a.
    const quint32 clientMask = ~setup->resource_id_mask;
    const quint32 hostClient = owner->owner & clientMask;
    for (const TopLevel &window : windows) {
        // An icon is drawn: a window of a pixel or two is no icon (toolkits keep such helpers).
        if (window.geometry.width() < 4 || window.geometry.height() < 4)
            continue;
        // Held by the tray host: one of the window's ancestors below the root is the host's.
        xcb_window_t at = xcb_window_t(window.id);
        bool held = false;
        // Climbs one parent at a time and tests the parent, not the window itself. The climb ends
        // at the host's window, at the root, or when a window has vanished; in the last two cases
        // the icon is not held.
        while (at != XCB_WINDOW_NONE && at != root && !held) {
            std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
                xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), at), nullptr), &free);
            if (!tree)
                break;
            at = tree->parent;
            held = at != root && (at & clientMask) == hostClient;
        }
        if (held)
            icons << window;
    }
    return icons;
}

// The X server lists children from the bottom to the top, so a higher index lies above a lower
// one. A `parent` of 0 means the root, and an empty list may mean a failed query.
QList<quint64> stackingOrder(quint64 parent)
{
    QList<quint64> out;
    std::unique_ptr<xcb_connection_t, XcbDeleter> c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return out;
    xcb_window_t window = xcb_window_t(parent);
    if (!window)
        window = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), window), nullptr);
    if (!tree)
        return out;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        out << children[i];
    free(tree);
    return out;
}

// Climbs to the ancestor right below the root, the one whose place stackingOrder() shows. A window
// without a frame is its own answer; 0 means that it could not be asked.
quint64 frameOf(quint64 id)
{
    std::unique_ptr<xcb_connection_t, XcbDeleter> c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return 0;
    xcb_window_t window = xcb_window_t(id);
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), window), nullptr), &free);
        if (!tree)
            return 0;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}

// Viewable needs every ancestor mapped as well, so a mapped window inside an unmapped frame does
// not count. Override-redirect marks a window that the window manager leaves alone.
std::optional<WindowState> windowState(quint64 id)
{
    std::unique_ptr<xcb_connection_t, XcbDeleter> c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return std::nullopt;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
        xcb_get_window_attributes_reply(c.get(), xcb_get_window_attributes(c.get(), xcb_window_t(id)), nullptr), &free);
    if (!attributes)
        return std::nullopt;
    return WindowState{attributes->map_state == XCB_MAP_STATE_VIEWABLE, bool(attributes->override_redirect)};
}

// True when `follower` covers the leader, or `area` if one is given, and lies directly below the
// leader's frame. `why` must not be null: it is filled on success too, so a test can print the
// last state it saw.
bool followsWindow(quint64 leader, quint64 follower, QString *why, int tolerance, const QRect &area)
{
    const QRect leaderRect = windowGeometry(leader).value_or(QRect());
    const QRect wanted = area.isEmpty() ? leaderRect : area;
    const QRect got = windowGeometry(follower).value_or(QRect());
    const std::optional<WindowState> leaderState = windowState(leader);
    const std::optional<WindowState> state = windowState(follower);
    const QList<quint64> order = stackingOrder();
    // The root's children are frames, so the leader is looked up by its frame, while the follower,
    // unmanaged, is looked up by itself.
    const qsizetype frameAt = order.indexOf(frameOf(leader));
    const qsizetype followerAt = order.indexOf(follower);
    const auto text = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    *why = QStringLiteral("leader %1 %2, follower %3 %4%5, wanted at %6, stacked at %7, the leader's frame at %8")
               .arg(text(leaderRect), leaderState && leaderState->viewable ? "viewable" : "not viewable", text(got),
                    state && state->viewable ? "viewable" : "not viewable",
                    state && state->overrideRedirect ? "" : " managed", text(wanted))
               .arg(followerAt)
               .arg(frameAt);
    const auto near = [tolerance](int a, int b) { return qAbs(a - b) <= tolerance; };
    // With the frame at 5 the follower must be at 4. The test for 0 or more is needed because a
    // missing follower (-1) would otherwise match a frame at the very bottom (0 - 1).
    return leaderState && leaderState->viewable && state && state->viewable && state->overrideRedirect
        && near(got.x(), wanted.x()) && near(got.y(), wanted.y()) && near(got.width(), wanted.width())
        && near(got.height(), wanted.height()) && followerAt >= 0 && followerAt == frameAt - 1;
}

namespace {

// Whether another client holds a grab of the keyboard or of the pointer: a grab of our own is refused
// while one does, and one of ours that succeeds is let go at once.
bool grabbedByAnother(bool keyboard)
{
    // A connection of its own makes this a separate client, so a grab held by the test's Qt
    // connection counts as another's too.
    std::unique_ptr<xcb_connection_t, XcbDeleter> c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
    // Without a reply this stays unset, equals neither status below, and the answer is false.
    std::optional<uint8_t> status;
    if (keyboard) {
        std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&free)> grab(
            xcb_grab_keyboard_reply(
                c.get(), xcb_grab_keyboard(c.get(), 0, screen->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                nullptr),
            &free);
        if (grab)
            status = grab->status;
    } else {
        std::unique_ptr<xcb_grab_pointer_reply_t, decltype(&free)> grab(
            xcb_grab_pointer_reply(c.get(),
                                   xcb_grab_pointer(c.get(), 0, screen->root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                    XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                   nullptr),
            &free);
        if (grab)
            status = grab->status;
    }
    if (status == XCB_GRAB_STATUS_SUCCESS) {
        if (keyboard)
            xcb_ungrab_keyboard(c.get(), XCB_CURRENT_TIME);
        else
            xcb_ungrab_pointer(c.get(), XCB_CURRENT_TIME);
        // The ungrab has no reply to wait for, so it is flushed to leave at once and not sit in
        // the buffer.
        xcb_flush(c.get());
        return false;
    }
    // Other refusals, a frozen device for one, do not count as held.
    return status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

}   // namespace

bool pointerHeld()
{
    return grabbedByAnother(false);
}

bool keyboardHeld()
{
    return grabbedByAnother(true);
}

// A compositing manager shows itself by owning this selection, here that of the first screen.
// Ownership is all that is tested; compositing() treats KWin apart.
bool compositorRuns()
{
    std::unique_ptr<xcb_connection_t, XcbDeleter> c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return false;
    static constexpr char kSelection[] = "_NET_WM_CM_S0";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, sizeof kSelection - 1, kSelection), nullptr), &free);
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
        xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), atom->atom), nullptr), &free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

namespace {
// The compositing manager of its own the test runs now (the desktop's first, then the one it
// started): picom or xcompmgr.
qint64 &compositorPid()
{
    // 0 when the variable is unset, and again once stopCompositor has taken the id: there is then
    // no separate process to kill.
    static qint64 pid = qEnvironmentVariableIntValue("ZELVO_DESKTOP_COMPOSITOR_PID");
    return pid;
}

// Whether the compositing of the desktop is the window manager's own, switched by its own setting.
bool switchedByWindowManager()
{
    // xfwm4 with "own" or "none" gives true, xfwm4 beside picom false. Mutter passes as well, but
    // ownSwitch has no command for it.
    const QString kind = compositorKind();
    return windowManager().ownCompositor && (kind == QLatin1String("own") || kind == QLatin1String("none"));
}

// The window manager's own switch of its compositor: the program and its arguments.
std::optional<QPair<QString, QStringList>> ownSwitch(bool on)
{
    const QString wm = windowManager().name;
    if (wm == QLatin1String("kwin"))
        return qMakePair(QStringLiteral("dbus-send"),
                         QStringList{"--session", "--print-reply", "--dest=org.kde.KWin", "/Compositor",
                                     on ? "org.kde.kwin.Compositing.resume" : "org.kde.kwin.Compositing.suspend"});
    if (wm == QLatin1String("xfwm4")) {
        // The type and --create let the property be set even where it does not exist yet.
        const QStringList property{"-c", "xfwm4", "-p", "/general/use_compositing", "--create", "-t", "bool"};
        return qMakePair(QStringLiteral("xfconf-query"), property + QStringList{"-s", on ? "true" : "false"});
    }
    if (wm == QLatin1String("metacity"))
        return qMakePair(QStringLiteral("gsettings"),
                         QStringList{"set", "org.gnome.metacity", "compositor", on ? "xrender" : "none"});
    return std::nullopt;   // Mutter composites always
}

// Whether KWin composites now, as it says on the session bus.
bool kwinCompositing()
{
    const Ran ran = runKeepingLoop(QStringLiteral("gdbus"),
                                   {"call", "--session", "--dest", "org.kde.KWin", "--object-path", "/Compositor", "--method",
                                    "org.freedesktop.DBus.Properties.Get", "org.kde.kwin.Compositing", "active"},
                                   15000);
    // The reply wraps the value in other signs, so the word is searched for. A failed call reads
    // as not compositing.
    return ran.ok && ran.out.contains(QStringLiteral("true"));
}

// True once the change can be seen, not merely when the command was accepted: the exit code comes
// first, then up to 15 s of waiting for the new state.
bool switchOwn(bool on)
{
    const std::optional<QPair<QString, QStringList>> command = ownSwitch(on);
    if (!command)
        return false;
    const Ran ran = runKeepingLoop(command->first, command->second, 15000);
    if (!ran.ok) {
        qWarning("%s %s: %s", qPrintable(command->first), qPrintable(command->second.join(' ')), qPrintable(ran.err.trimmed()));
        return false;
    }
    // KWin 5.27 stops compositing at once, but often keeps the compositing manager's selection
    // for a long time after (20 s and more, here): off is what it says on the bus.
    if (windowManager().name == QLatin1String("kwin"))
        return QTest::qWaitFor([on] { return kwinCompositing() == on && (!on || compositorRuns()); }, 15000);
    return QTest::qWaitFor([on] { return compositorRuns() == on; }, 15000);
}
}   // namespace

bool stopCompositor()
{
    // The id is forgotten before the kill, so a second call cannot signal a number that the system
    // may have given to another process.
    const qint64 pid = std::exchange(compositorPid(), 0);
    // A killed process cannot give the selection up itself, but the X server drops it with the
    // connection, and that is what the wait looks for.
    if (pid > 0)
        return ::kill(pid_t(pid), SIGKILL) == 0 && QTest::qWaitFor([] { return !compositorRuns(); }, 15000);
    // False when compositing is off already, so true means that this call turned it off.
    return switchedByWindowManager() && compositing() && switchOwn(false);
}

bool compositing()
{
    // KWin is asked on the bus only where its own compositor is the one switched; beside picom the
    // selection decides.
    if (windowManager().name == QLatin1String("kwin") && switchedByWindowManager())
        return kwinCompositing();
    return compositorRuns();
}

// Undoes stopCompositor, by the window manager's switch or by a new process. True means that
// compositing was seen to run again within 15 s.
bool startCompositor()
{
    if (switchedByWindowManager())
        return switchOwn(true);
    // The desktop's own compositing manager again; picom where it had none.
    const bool xcompmgr = compositorKind() == QLatin1String("xcompmgr");
    qint64 pid = 0;
    if (!QProcess::startDetached(xcompmgr ? QStringLiteral("xcompmgr") : QStringLiteral("picom"),
                                 xcompmgr ? QStringList() : QStringList{QStringLiteral("--backend"), QStringLiteral("xrender")},
                                 QString(), &pid))
        return false;
    // Kept before the wait, so that stopCompositor can end the process even if it never took the
    // selection.
    compositorPid() = pid;
    return QTest::qWaitFor([] { return compositorRuns(); }, 15000);
}

// Tells in words what stopCompositor does on this desktop, so its branches have to stay in step
// with ownSwitch.
QString compositorSwitch()
{
    if (!switchedByWindowManager())
        return compositorKind() == QLatin1String("xcompmgr") ? QStringLiteral("xcompmgr killed") : QStringLiteral("picom killed");
    const QString wm = windowManager().name;
    if (wm == QLatin1String("kwin"))
        return QStringLiteral("KWin's compositing suspended");
    if (wm == QLatin1String("xfwm4"))
        return QStringLiteral("xfwm4's use_compositing set off");
    if (wm == QLatin1String("metacity"))
        return QStringLiteral("Metacity's compositor set to none");
    return QStringLiteral("none: Mutter composites always");
}

// Handles events while it waits, unlike a plain sleep, so the test's own windows go on painting
// and answering.
void pause(int ms)
{
    QTest::qWait(ms);
}

}   // namespace zelvo::desktop
