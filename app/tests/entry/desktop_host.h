#pragma once
// The real `Zelvo Kivra` as a user starts it, in the test desktop: its process, its main window as
// the window manager sees it, and its controls as the accessibility bus hands them out.
#include "desktop_session.h"
#include "fakehttpserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

// Waits for checks that ask the X server or the bus through other programs with QTest::qWaitFor,
// whose time-out is the clock's: QTRY_* counts only its own pauses, and such a check takes a while
// itself.
namespace desktop_host {

using zelvo::desktop::AccessibleNode;

// The environment of a start: the test's own (its display, session bus, home) with `changes`, no
// proxy of the machine between the program and the loopback fake server, and the launch event
// sent to `analytics` (the fake) instead of the network.
inline QProcessEnvironment environment(const QString &analytics, const QList<QPair<QString, QString>> &changes = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("ZELVO_GA_ENDPOINT"), analytics);
    for (const auto &change : changes)
        env.insert(change.first, change.second);
    return env;
}

// `server` made ready as the program's one peer in these tests: a path it was not told of answers
// 404, and the launch event the program sends (to `environment(server)`'s address) is taken.
inline bool listenAsPeer(FakeHttpServer &server)
{
    if (!server.listen())
        return false;
    server.setDefaultResponse(FakeResponse::notFound());
    server.onPrefix("POST", QStringLiteral("/collect"), FakeResponse::of(204));
    return true;
}
inline QProcessEnvironment environment(const FakeHttpServer &server, const QList<QPair<QString, QString>> &changes = {})
{
    return environment(server.url(QStringLiteral("/collect")).toString(), changes);
}

// The application-support folder of `app` under the data folder `dataHome` (XDG_DATA_HOME).
inline QString supportFolder(const QString &dataHome)
{
    return dataHome + QStringLiteral("/com.ferrow/Zelvo");
}

// Writes the preferences file a start finds, with `entries` (each value the text the key holds).
inline bool writePreferences(const QString &dataHome, const QJsonObject &entries)
{
    const QString folder = supportFolder(dataHome);
    QFile file(folder + QStringLiteral("/shared_preferences.json"));
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly)
        && file.write(QJsonDocument(entries).toJson()) > 0;
}

// The record stored under `key` in the preferences file, when there is a readable one.
inline std::optional<QJsonObject> storedRecord(const QString &dataHome, const QString &key)
{
    QFile file(supportFolder(dataHome) + QStringLiteral("/shared_preferences.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonValue text = QJsonDocument::fromJson(file.readAll()).object().value(key);
    const QJsonDocument record = QJsonDocument::fromJson(text.toString().toUtf8());
    if (!record.isObject())
        return std::nullopt;
    return record.object();
}

// The program a test starts: this build's, or another build's with ZELVO_TEST_HOST=<its path> (to
// see a test fail on a build before a mend).
inline QString hostExecutable()
{
    const QString other = qEnvironmentVariable("ZELVO_TEST_HOST");
    return other.isEmpty() ? QStringLiteral(HOST_EXECUTABLE) : other;
}

class Host
{
public:
    ~Host() { stop(); }

    bool start(const QProcessEnvironment &env)
    {
        _output.clear();
        _process.setProcessEnvironment(env);
        _process.setProcessChannelMode(QProcess::MergedChannels);
        if (!_reading)
            _reading = QObject::connect(&_process, &QProcess::readyRead, &_process, [this] { _output += _process.readAll(); });
        _process.start(hostExecutable(), {});
        return _process.waitForStarted(20000);
    }
    qint64 pid() const { return _process.processId(); }
    bool running() const { return _process.state() == QProcess::Running; }
    QString output() const { return QString::fromLocal8Bit(_output); }
    // The last lines of its output, for a failure message.
    QByteArray tail() const { return _output.right(3000); }
    // Whether it ended within `ms` with exit code 0; the event loop runs meanwhile.
    bool endsWithin(int ms)
    {
        return QTest::qWaitFor([this] { return _process.state() == QProcess::NotRunning; }, ms)
            && _process.exitStatus() == QProcess::NormalExit && _process.exitCode() == 0;
    }
    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.kill();
        _process.waitForFinished(10000);
    }

    // Its main window once the window manager shows it.
    std::optional<zelvo::desktop::TopLevel> mainWindow(int timeoutMs = 60000) const
    {
        return zelvo::desktop::waitForWindow(pid(), QStringLiteral("Zelvo Kivra"), timeoutMs);
    }
    // Its icon in the tray host, once it shows one.
    std::optional<zelvo::desktop::TopLevel> trayIcon() const
    {
        const QList<zelvo::desktop::TopLevel> icons = zelvo::desktop::trayIconsOf(pid());
        return icons.isEmpty() ? std::nullopt : std::optional<zelvo::desktop::TopLevel>(icons.first());
    }
    // Its mapped windows that a user sees on the desktop: not its tray icon, nor its windows of a
    // pixel or two that are never drawn.
    QList<zelvo::desktop::TopLevel> windows() const
    {
        QList<zelvo::desktop::TopLevel> shown = zelvo::desktop::windowsOf(pid());
        const QList<zelvo::desktop::TopLevel> icons = zelvo::desktop::trayIconsOf(pid());
        shown.removeIf([&icons](const zelvo::desktop::TopLevel &w) {
            return w.geometry.width() < 4 || w.geometry.height() < 4
                || std::any_of(icons.begin(), icons.end(), [&w](const zelvo::desktop::TopLevel &i) { return i.id == w.id; });
        });
        return shown;
    }

    // Its tree on the bus once `ready` holds for it; `error` says what was read last.
    std::optional<AccessibleNode> tree(const std::function<bool(const AccessibleNode &)> &ready, QString *error,
                                       int timeoutMs = 30000) const
    {
        std::optional<AccessibleNode> last = zelvo::desktop::waitForAccessibleTree(pid(), ready, timeoutMs, error);
        if (last && !ready(*last)) {
            // In full in the log: a failure message is cut short.
            qWarning("The tree read last:\n%s", qPrintable(last->dump()));
            *error = QStringLiteral("not on the bus as awaited (the tree read last is in the log)");
            return std::nullopt;
        }
        return last;
    }

    // How it ended, for a failure message: its exit code, or the signal that ended it.
    QString howItEnded() const
    {
        if (_process.state() != QProcess::NotRunning)
            return QStringLiteral("still running");
        return _process.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit code %1").arg(_process.exitCode())
                                                             : QStringLiteral("crashed (%1)").arg(_process.exitCode());
    }

private:
    QProcess _process;
    QByteArray _output;
    QMetaObject::Connection _reading;
};

// A node that shows, of `role` (any when empty) and named `name`.
inline std::function<bool(const AccessibleNode &)> shownNode(const QString &role, const QString &name)
{
    return [role, name](const AccessibleNode &n) {
        return n.showing() && n.name == name && (role.isEmpty() || n.role == role);
    };
}
inline const AccessibleNode *findShown(const AccessibleNode &tree, const QString &role, const QString &name)
{
    return tree.find(shownNode(role, name));
}
// Whether a node that shows, of `role` and named `name`, is in the tree.
inline std::function<bool(const AccessibleNode &)> holds(const QString &role, const QString &name)
{
    return [role, name](const AccessibleNode &tree) { return findShown(tree, role, name) != nullptr; };
}

// Clicks the middle of `node` as the screen shows it.
inline bool clickNode(const AccessibleNode *node, int button = 1)
{
    return node && !node->extents.isEmpty() && zelvo::desktop::click(node->extents.center(), button);
}

// With the settings page shown, as a user does: switches Close to Tray on (a click on its check
// box, until the bus says it is checked), closes the window with the caption's close button, sees
// the window go while the program stays, and brings the window back with a click on the tray icon.
// False with `error` at the first step that fails.
inline bool closeToTrayAndBack(const Host &host, QString *error)
{
    const QString box = QStringLiteral("check box");
    const QString closeToTray = QStringLiteral("Close to Tray");
    std::optional<AccessibleNode> tree = host.tree(holds(box, closeToTray), error);
    if (!tree || !clickNode(findShown(*tree, box, closeToTray)))
        return false;
    tree = host.tree(
        [&](const AccessibleNode &t) {
            const AccessibleNode *toggle = findShown(t, box, closeToTray);
            return toggle && toggle->states.contains(QStringLiteral("checked"));
        },
        error);
    // The caption's close button: the window goes, the program stays.
    if (!tree || !clickNode(findShown(*tree, QStringLiteral("push button"), QStringLiteral("Close"))))
        return false;
    if (!QTest::qWaitFor([&] { return host.windows().isEmpty(); }, 10000)) {
        *error = QStringLiteral("the window is still shown after a close to the tray");
        return false;
    }
    zelvo::desktop::pause(500);
    if (!host.running()) {
        *error = QStringLiteral("the program ended on a close to the tray: ") + QString::fromLocal8Bit(host.tail());
        return false;
    }
    const std::optional<zelvo::desktop::TopLevel> icon = host.trayIcon();
    if (!icon || !zelvo::desktop::click(icon->geometry.center())) {
        *error = QStringLiteral("no tray icon to click");
        return false;
    }
    if (!host.mainWindow(10000)) {
        *error = QStringLiteral("a click on the tray icon did not bring the window back");
        return false;
    }
    return true;
}

// Right-clicks the program's tray icon; the menu that shows, as a screen reader hears of it (a popup
// is no child of its program on the bus). `popups` listens to menus showing from before the start.
inline std::optional<AccessibleNode> openTrayMenu(const Host &host, zelvo::desktop::AccessibleEvents &popups, QString *error)
{
    const std::optional<zelvo::desktop::TopLevel> icon = host.trayIcon();
    if (!icon) {
        *error = QStringLiteral("no tray icon");
        return std::nullopt;
    }
    popups.forget();
    zelvo::desktop::click(icon->geometry.center(), 3);
    const std::optional<zelvo::desktop::AccessibleEvent> shown = popups.waitFor(host.pid(), [](const zelvo::desktop::AccessibleEvent &e) {
        return e.detail1 == 1 && e.source.findByName(QStringLiteral("Exit"));
    });
    if (!shown) {
        *error = QStringLiteral("no menu showed after a right click on the icon at %1,%2 %3x%4 (screen in %5); heard:\n")
                     .arg(icon->geometry.x())
                     .arg(icon->geometry.y())
                     .arg(icon->geometry.width())
                     .arg(icon->geometry.height())
                     .arg(zelvo::desktop::saveScreenshot(zelvo::desktop::grabScreen(),
                                                         QStringLiteral("no-tray-menu-") + zelvo::desktop::desktopKind()))
            + popups.heard();
        return std::nullopt;
    }
    return shown->source;
}

// Windows in a line each, for a failure message.
inline QString describe(const QList<zelvo::desktop::TopLevel> &windows)
{
    QString out;
    for (const zelvo::desktop::TopLevel &w : windows)
        out += QStringLiteral("\n  %1 \"%2\" at %3,%4 %5x%6")
                   .arg(w.id)
                   .arg(w.title)
                   .arg(w.geometry.x())
                   .arg(w.geometry.y())
                   .arg(w.geometry.width())
                   .arg(w.geometry.height());
    return out.isEmpty() ? QStringLiteral("none") : out;
}

// Drags go in small steps, as a hand moves the pointer: the window manager takes a drag over at
// its first move, so the window follows all of it but the first step.
constexpr int kDragSteps = 50;
inline bool near(QPoint actual, QPoint expected)
{
    return qAbs(actual.x() - expected.x()) <= 4 && qAbs(actual.y() - expected.y()) <= 4;
}

// The part of two grabs of the same size that is alike, from 0 to 1.
inline double likeness(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 same = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            same += p[col] == q[col];
    }
    return double(same) / (qint64(x.width()) * x.height());
}

}   // namespace desktop_host
