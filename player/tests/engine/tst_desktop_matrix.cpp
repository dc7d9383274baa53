// Both players on one of the desktops people run (the test's DESKTOPS: a window manager with a
// compositing manager of its own, the window manager's own compositor, or none), acted on as a
// user does and read from outside: `ZelvoPlayer` started from a start-up file (gpu-next, the
// default output), then the in-app player in the real main window (the host's start in this
// process, gpu), each playing a film of one colour that the loopback fake server streams. For
// each, in turn:
//   - the picture with the controls and the title bar drawn over it while the pointer is on it;
//     the user is told when the chosen output is not used, once;
//   - another program's window (an xterm) raised over the player is drawn over the picture;
//   - a click on the player raises and activates it, then Space reaches it (pause, play);
//   - the player's own title bar, the window manager's move and resize with its modifier, its
//     keyboard move and a corner of the window: the whole player moves and resizes, the picture
//     in place against the window in mid-drag and at rest;
//   - the compositing switched off and on the desktop's own way during playback: the picture and
//     the controls stay, told once.
// What is asserted is what the screen and the X server show, whichever form the player draws its
// picture in. Screenshots per desktop: build/screenshots/tst_desktop_matrix/<desktop>/.
//
// ZELVO_TEST_PLAYER (environment) runs another build of the player program with the same tests.

#include "colour_clip.h"
#include "desktop_session.h"
#include "fakehttpserver.h"
#include "host_application.h"
#include "player_desktop.h"
#include "quick_items.h"
#include "servedclip.h"
#include "startfile.h"

#include "common/global/app_config_cubit.h"
#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"
#include "models/local/playback_data.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace zelvo::desktop;
using namespace playerdesktop;

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where the film's picture (16:9) lies in a window at `w`: as large as fits, in the middle, with
// bars at two sides when the window has another shape.
QRect fittedPicture(const QRect &w)
{
    QSize size(640, 360);
    size.scale(w.size(), Qt::KeepAspectRatio);
    QRect r(QPoint(), size);
    r.moveCenter(w.center());
    return r;
}

// The picture in the middle of the window at `w`: the clip's colour there and a quarter to each side.
bool pictureIn(const QImage &screen, const QRect &w)
{
    for (const QPoint &p : {w.center(), w.center() - QPoint(w.width() / 4, 0), w.center() + QPoint(w.width() / 4, 0)}) {
        if (!screen.rect().contains(p) || !isClipColour(screen.pixel(p)))
            return false;
    }
    return true;
}

// Light pixels of `area`: the glyphs of the controls (the clip, the shade and the bars are dark).
int lightPixels(const QImage &screen, const QRect &area)
{
    return countIn(screen, area, [](QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180; });
}

// What the screen shows of a player's window at `w`.
struct Seen
{
    bool picture = false;
    int caption = 0;   // light pixels at its top right: the caption buttons of its title bar
    int bar = 0;       // light pixels along its bottom: the control bar's buttons and times
    bool controls() const { return picture && caption > 10 && bar > 40; }
    QString describe() const
    {
        return QStringLiteral("picture %1, caption buttons %2 px, control bar %3 px")
            .arg(picture ? "shown" : "not shown")
            .arg(caption)
            .arg(bar);
    }
};
Seen lookAt(const QImage &screen, const QRect &w)
{
    Seen s;
    s.picture = pictureIn(screen, w);
    s.caption = lightPixels(screen, QRect(w.right() - 160, w.top(), 160, 36));
    s.bar = lightPixels(screen, QRect(w.left(), w.bottom() - 70, w.width(), 70));
    return s;
}

// How far the picture on the screen lies from where it belongs in the window at `w`: its left and
// right ends on the row through the window's middle, its top on a column a third into it (clear of
// the caption buttons and the control bar); the largest distance in pixels, -1 when none is seen.
int pictureOffset(const QImage &screen, const QRect &w, QString *detail = nullptr)
{
    const QRect wanted = fittedPicture(w);
    const int y = w.center().y();
    int left = -1, right = -1;
    for (int x = w.left() - 150; x <= w.right() + 150; ++x) {
        if (screen.rect().contains(x, y) && isClipColour(screen.pixel(x, y))) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    const int x = w.left() + w.width() / 3;
    int top = -1;
    for (int row = w.top() - 150; row <= y && top < 0; ++row) {
        if (screen.rect().contains(x, row) && isClipColour(screen.pixel(x, row)))
            top = row;
    }
    if (detail)
        *detail = QStringLiteral("the picture's left, right, top at %1, %2, %3 for the window at %4 (wanted %5, %6, %7)")
                      .arg(left)
                      .arg(right)
                      .arg(top)
                      .arg(rectText(w))
                      .arg(wanted.left())
                      .arg(wanted.right())
                      .arg(wanted.top());
    if (left < 0 || top < 0)
        return -1;
    return std::max({qAbs(left - wanted.left()), qAbs(right - wanted.right()), qAbs(top - wanted.top())});
}

// A notice that the player does not draw with the output chosen (at its start: no compositing
// manager, or one that cannot blend the layers; or since the compositing stopped): each ends
// saying the video is drawn with "libmpv".
bool isFormNotice(const QString &text)
{
    return text.contains(QStringLiteral("drawn with \"libmpv\""));
}

constexpr int kClipSeconds = 90;
// Where each player's window starts (the smallest size is 640x480).
const QRect kStart(300, 150, 960, 540);

// One of the two players as the tests act on it.
class Program
{
public:
    virtual ~Program() = default;
    virtual QString name() const = 0;
    virtual void stop() = 0;
    // Its window (the client window the window manager manages).
    virtual quint64 window() const = 0;
    virtual bool paused() const = 0;
    // The notices about its form told so far: -1 when they cannot be counted (then `shownNotices`).
    virtual int notices() const = 0;
    // The notices about its form shown now (its information bar on the accessibility bus).
    virtual int shownNotices() const = 0;
    // Whether libmpv draws into a window of its own (its "window form"), as X shows it: an
    // override-redirect window of the program's lying under its window.
    virtual bool ownPictureWindow() const = 0;
    // Its windows as X has them, for a failure message.
    virtual QString describe() const = 0;

    QRect area() const { return windowGeometry(window()).value_or(QRect()); }

    // Starts it playing (once) and waits for its picture; false with `why` when it shows none (and
    // so at once every time after).
    bool ensure(QString *why)
    {
        if (!_failed.isEmpty()) {
            *why = _failed;
            return false;
        }
        const bool starting = !running();
        if ((starting && !start(why)) || !pictureComes(starting, why)) {
            _failed = *why;
            return false;
        }
        return true;
    }

protected:
    virtual bool running() const = 0;
    // Starts it playing; false with `why` when it cannot.
    virtual bool start(QString *why) = 0;

private:
    // Waits until the screen shows the picture in its window: a while at its start on a loaded
    // machine, less for a picture that was there. Else a screenshot and `why`.
    bool pictureComes(bool starting, QString *why)
    {
        QImage shot;
        const bool seen = QTest::qWaitFor(
            [&] {
                if (!window())
                    return false;
                shot = grabScreen();
                return pictureIn(shot, area());
            },
            starting ? 60000 : 15000);
        if (!seen) {
            saveScreenshot(shot, desktopName() + QLatin1Char('/') + name() + QStringLiteral("-no-picture"));
            *why = QStringLiteral("no picture in the %1 window: %2").arg(name(), describe());
        }
        return seen;
    }

    QString _failed;
};

// `ZelvoPlayer`, started as `app` starts it.
class PlayerProgram : public Program
{
public:
    PlayerProgram(const QString &dir, FakeHttpServer &server)
        : _dir(dir), _server(server) {}
    ~PlayerProgram() override { stop(); }

    QString name() const override { return QStringLiteral("player"); }

    void stop() override
    {
        playerdesktop::stop(_process);
        _window = 0;
    }

    quint64 window() const override
    {
        // Found once: listing the process's windows asks xdotool, which takes a while.
        if (!_window || !windowGeometry(_window)) {
            const std::optional<TopLevel> w = mainWindow();
            _window = w ? w->id : 0;
        }
        return _window;
    }

    bool paused() const override { return reportsWith(_server, QStringLiteral("pause")) > reportsWith(_server, QStringLiteral("unpause")); }
    int notices() const override { return -1; }
    int shownNotices() const override
    {
        const std::optional<AccessibleNode> tree = accessibleTree(_process.processId());
        if (!tree)
            return 0;
        return int(tree->findAll([](const AccessibleNode &n) {
                           return n.showing() && (isFormNotice(n.name) || isFormNotice(n.text.value_or(QString())));
                       })
                       .size());
    }
    bool ownPictureWindow() const override
    {
        XServer x;
        return std::ranges::any_of(windowsOf(_process.processId()), [&](const TopLevel &w) {
            return x.overrideRedirect(w.id) && w.geometry.width() >= 100 && x.viewable(w.id);
        });
    }
    QString describe() const override
    {
        QStringList parts;
        XServer x;
        for (const TopLevel &w : windowsOf(_process.processId()))
            parts << QStringLiteral("%1 \"%2\" %3%4")
                         .arg(w.id, 0, 16)
                         .arg(w.title, rectText(w.geometry))
                         .arg(x.overrideRedirect(w.id) ? " override-redirect" : "");
        return parts.isEmpty() ? QStringLiteral("no windows") : parts.join(QStringLiteral("; "));
    }

protected:
    bool running() const override { return _process.state() != QProcess::NotRunning; }
    bool start(QString *why) override
    {
        if (_started) {
            *why = QStringLiteral("the player ended (%1, exit code %2)")
                       .arg(_process.exitStatus() == QProcess::CrashExit ? "crashed" : "exited")
                       .arg(_process.exitCode());
            return false;
        }
        _started = true;
        const QJsonObject config{{"videoOut", "gpuNext"}, {"hwdec", "no"}, {"enableMpvLog", false}, {"danmuConfig", QJsonObject{{"enable", false}}}};
        const QString startFile = startfile::write(QDir(_dir).filePath(QStringLiteral("start.json")), _server.baseUrl(), config,
                                                   QDir(_dir).filePath(QStringLiteral("mpv")), QDir(_dir).filePath(QStringLiteral("logs")));
        const QString other = qEnvironmentVariable("ZELVO_TEST_PLAYER");
        startPlayer(_process, other.isEmpty() ? QStringLiteral(ZELVO_PLAYER_PATH) : other, _dir, startFile,
                    QStringLiteral("%1x%2+%3+%4").arg(kStart.width()).arg(kStart.height()).arg(kStart.x()).arg(kStart.y()));
        if (!_process.waitForStarted(20000)) {
            *why = QStringLiteral("the player did not start");
            return false;
        }
        return true;
    }

private:
    std::optional<TopLevel> mainWindow() const
    {
        XServer x;
        for (const TopLevel &w : windowsOf(_process.processId())) {
            if (w.title.contains(QStringLiteral("Zelvo Player")) && !x.overrideRedirect(w.id) && !x.transientFor(w.id)
                && w.geometry.width() >= 100)
                return w;
        }
        return std::nullopt;
    }

    QString _dir;
    FakeHttpServer &_server;
    QProcess _process;
    bool _started = false;
    mutable quint64 _window = 0;
};

// The in-app player: the host's start in this process (its main window made as the host makes it,
// `app` loaded from the build), a server stored and the film opened in the player page.
class InAppProgram : public Program
{
public:
    explicit InAppProgram(FakeHttpServer &server)
        : _server(server) {}
    ~InAppProgram() override { stop(); }

    QString name() const override { return QStringLiteral("in-app"); }

    void stop() override
    {
        if (!_host)
            return;
        if (_model)
            QMetaObject::invokeMethod(_model, "exit");
        static_cast<void>(QTest::qWaitFor([] { return !AppRouter::instance()->isFullWindow(); }, 10000));
        // The program's end as the host has it: `app` lets its tray icon go when the event loop
        // ends, then the window goes.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        _host->shutdown();
        _host.reset();
    }

    quint64 window() const override { return _host && _host->window() ? _host->window()->winId() : 0; }
    bool paused() const override { return _model && _model->property("paused").toBool(); }
    int notices() const override { return _notices; }
    int shownNotices() const override { return -1; }
    bool ownPictureWindow() const override
    {
        const QWindow *video = _model ? _model->property("videoWindow").value<QWindow *>() : nullptr;
        return video && windowState(video->winId()).value_or(WindowState{}).viewable;
    }
    QString describe() const override
    {
        const QWindow *video = _model ? _model->property("videoWindow").value<QWindow *>() : nullptr;
        return QStringLiteral("main window at %1 (%4, played to %5 s), libmpv's window %2, %3 toast(s) about the form")
            .arg(rectText(area()),
                 video ? QStringLiteral("at %1 (%2)")
                             .arg(rectText(windowGeometry(video->winId()).value_or(QRect())),
                                  windowState(video->winId()).value_or(WindowState{}).viewable ? "viewable" : "not viewable")
                       : QStringLiteral("none"))
            .arg(_notices)
            .arg(_host && _host->window() && _host->window()->isExposed() ? "exposed" : "not exposed")
            .arg(_model ? _model->property("pos").toDouble() : -1.0, 0, 'f', 1);
    }

protected:
    bool running() const override { return _host != nullptr; }
    bool start(QString *why) override
    {
        QObject::connect(&ToastUtil::instance(), &ToastUtil::toastRequested, &_toasts, [this](const QString &text) {
            if (isFormNotice(text))
                ++_notices;
        });
        _host = std::make_unique<zelvo::host::HostApplication>(QStringList(), QStringLiteral(ZELVO_BINARY_DIR "/bin/data"));
        QCoro::waitFor(_host->start());
        if (!_host->window()
            || !QTest::qWaitFor([&] { return apptest::findItem(_host->window()->contentItem(), QStringLiteral("rootScreen")) != nullptr; }, 60000)) {
            *why = QStringLiteral("the main window did not show its root screen");
            return false;
        }
        // No audio device here; Mesa's software OpenGL, which libmpv's own outputs refuse unless
        // told; the last picture stays at the end.
        QDir().mkpath(AppConfigCubit::configDir());
        QFile conf(AppConfigCubit::configDir() + QStringLiteral("/mpv.conf"));
        if (!conf.open(QIODevice::WriteOnly) || conf.write("ao=null\ngpu-sw=yes\nkeep-open=yes\n") <= 0) {
            *why = QStringLiteral("mpv.conf could not be written");
            return false;
        }
        conf.close();
        if (!QCoro::waitFor(AppConfigCubit::instance()->update({.videoOut = VideoOut::gpu}))) {
            *why = QStringLiteral("the video output could not be set");
            return false;
        }
        EmbyServer::Fields fields;
        fields.serverName = QStringLiteral("Living room");
        fields.serverUrl = _server.baseUrl().toString();
        fields.username = QStringLiteral("carol");
        fields.authenticateJson = QStringLiteral(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-test"})");
        qint64 serverId = 0;
        try {
            QCoro::Task<qint64> saving = Repository::saveServer(EmbyServer(fields));
            serverId = QCoro::waitFor(std::move(saving));
            QCoro::Task<void> listing = EmbyServerCubit::instance().getServerList();
            QCoro::waitFor(std::move(listing));
        } catch (const std::exception &e) {
            *why = QStringLiteral("the server could not be stored: ") + QString::fromLocal8Bit(e.what());
            return false;
        }

        // The window where each player starts, as a user left it.
        _host->window()->setGeometry(kStart);
        PlaybackData data;
        data.item = apptest::clipItem();
        AppRouter::instance()->pushPlaybackData(QStringLiteral("/player"), serverId, data);
        const bool playing = QTest::qWaitFor(
            [&] {
                QQuickItem *screen = apptest::findItem(_host->window()->contentItem(), QStringLiteral("playerScreen"));
                _model = screen ? screen->findChild<QObject *>(QStringLiteral("playerScreenModel")) : nullptr;
                return _model && _model->property("pos").toDouble() > 0.3;
            },
            90000);
        if (!playing) {
            *why = QStringLiteral("the film did not play in the in-app player");
            return false;
        }
        if (!QTest::qWaitFor([&] { return area() == kStart; }, 10000)) {
            *why = QStringLiteral("the main window is at %1, not at %2").arg(rectText(area()), rectText(kStart));
            return false;
        }
        return true;
    }

private:
    FakeHttpServer &_server;
    std::unique_ptr<zelvo::host::HostApplication> _host;
    QPointer<QObject> _model;
    QObject _toasts;   // the receiver of the toasts counted
    int _notices = 0;
};

// How much of a drag by `wanted` (one axis) a window followed, from 0 to 1; above 1 when it went
// further.
double followed(int got, int wanted)
{
    return wanted == 0 ? (got == 0 ? 1 : 2) : double(got) / wanted;
}

// Whether a window moved from `before` to `now` by a drag of `by`, its size kept. The window
// manager's own move takes the pointer from the press: most of the drag, never more. A move the
// program hands to the window manager (its title bar) starts where the pointer is once the program
// has seen it move, which on a loaded machine is a good part of the way: only the direction then.
bool movedBy(const QRect &before, const QRect &now, QPoint by, bool byTheProgram = false)
{
    const double least = byTheProgram ? 0.01 : 0.75;
    const double x = followed(now.x() - before.x(), by.x()), y = followed(now.y() - before.y(), by.y());
    return x >= least && x <= 1 && y >= least && y <= 1 && now.size() == before.size();
}

// Whether a window went from `before` to `now` by a drag of its corner or edge `edge` by `by`
// that the program hands to the window manager: resized in the drag's direction, never beyond it,
// the opposite edges kept (resizedByEdgeDrag, which wants most of it, where the machine keeps up).
bool resizedTowards(const QRect &before, const QRect &now, QPoint edge, QPoint by)
{
    const auto along = [](int got, int wanted) {
        const double part = followed(got, wanted);
        return wanted == 0 ? got == 0 : part > 0 && part <= 1;
    };
    return along(now.width() - before.width(), edge.x() * by.x()) && along(now.height() - before.height(), edge.y() * by.y())
        && (edge.x() < 0 ? along(now.left() - before.left(), by.x()) : now.left() == before.left()) && now.top() == before.top();
}

enum Scenario {
    PictureAndControls,
    WindowOverThePlayer,
    ClickThenSpace,
    TitleBarDrag,
    ModifierMove,
    KeyboardMove,
    ModifierResize,
    CornerResize,
    CompositingOffAndOn,
};

}   // namespace

class TestDesktopMatrix : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    FakeHttpServer _server;
    std::unique_ptr<PlayerProgram> _player;
    std::unique_ptr<InAppProgram> _inApp;
    Program *_current = nullptr;
    QProcess _xterm;
    // Whether the program now playing told of its form when its controls first showed.
    std::optional<bool> _toldAtStart;

    Program *program(const QString &which)
    {
        Program *wanted = which == QLatin1String("player") ? static_cast<Program *>(_player.get()) : _inApp.get();
        if (_current && _current != wanted) {
            _current->stop();
            _toldAtStart.reset();
        }
        _current = wanted;
        return wanted;
    }

    QString shotName(const Program *p, const QString &what) const
    {
        return desktopName() + QLatin1Char('/') + p->name() + QLatin1Char('-') + what;
    }

    // Waits until the screen shows the picture in the program's window with its controls over it (the
    // pointer moving a little over the picture, as a hand on the mouse does); saved as `what`.
    bool controlsShown(Program *p, const QString &what, Seen *seen, QImage *shot, int timeoutMs = 20000)
    {
        const QRect w = p->area();
        const bool shown = waitForScreen([&](const QImage &s) { return (*seen = lookAt(s, w)).controls(); }, shot, timeoutMs,
                                         w.center() + QPoint(0, 60));
        saveScreenshot(shot->copy(w.adjusted(-20, -20, 20, 20)), shotName(p, shown ? what : what + QStringLiteral("-not-shown")));
        return shown;
    }

    // The form's notices of the program now: counted, or shown on the bus.
    static int noticesNow(const Program *p) { return p->notices() >= 0 ? p->notices() : p->shownNotices(); }

    // Starts the xterm over the left part of the player's window at `w`; its window, or nullopt.
    std::optional<TopLevel> startXterm(const QRect &w)
    {
        _xterm.start(QStringLiteral("xterm"), {"-fa", "Monospace", "-fs", "10", "-bg", "#F0F0F0", "-fg", "#202020", "-title", "Other program", "-geometry", QStringLiteral("60x16+%1+%2").arg(w.left() - 200).arg(w.top() + 100)});
        if (!_xterm.waitForStarted(10000))
            return std::nullopt;
        return waitForWindow(_xterm.processId(), QString(), 20000);
    }
    // The xterm started over the left part of the player's window at `w`, raised and active as a
    // user makes it: a click on its part beside the player. Its window, or nullopt with `why`.
    std::optional<TopLevel> raisedXterm(const QRect &w, QString *why)
    {
        const std::optional<TopLevel> xterm = startXterm(w);
        if (!xterm) {
            *why = QStringLiteral("the xterm shows no window");
            return std::nullopt;
        }
        XServer x;
        if (!click(QPoint(w.left() - 100, w.top() + 200))
            || !QTest::qWaitFor([&] { return x.activeWindow() == xterm->id; }, 10000)) {
            *why = QStringLiteral("the xterm did not become active");
            return std::nullopt;
        }
        return xterm;
    }
    void stopXterm()
    {
        if (_xterm.state() != QProcess::NotRunning) {
            _xterm.kill();
            _xterm.waitForFinished(5000);
        }
    }

    // A drag of the window manager's read in its middle and at rest: the window's place and the
    // picture's against it. `drag` makes the gesture, calling its argument in the middle.
    void readDrag(Program *p, const QString &what, const std::function<bool(const std::function<void()> &)> &drag,
                  const std::function<bool(const QRect &before, const QRect &now)> &done, bool changesInMiddle = true)
    {
        const QRect before = p->area();
        QRect mid;
        int firstOffset = -2, offset = -2;
        QString midDetail;
        QImage midShot;
        QVERIFY(drag([&] {
            mid = p->area();
            midShot = grabScreen();
            firstOffset = pictureOffset(midShot, mid, &midDetail);
            offset = firstOffset;
            // Held still: the picture in place within a moment.
            if (offset < 0 || offset > 2)
                static_cast<void>(QTest::qWaitFor(
                    [&] {
                        mid = p->area();
                        midShot = grabScreen();
                        offset = pictureOffset(midShot, mid, &midDetail);
                        return offset >= 0 && offset <= 2;
                    },
                    2000));
        }));
        saveScreenshot(midShot.copy(mid.united(before).adjusted(-40, -40, 40, 40)), shotName(p, what + QStringLiteral("-middle")));
        qInfo("%s, %s: in mid-drag, held still, the picture %d px off at first (%s)", qPrintable(p->name()), qPrintable(what),
              firstOffset, qPrintable(midDetail));
        QVERIFY2(mid != before || !changesInMiddle,
                 qPrintable(QStringLiteral("in mid-drag the window stayed at %1: %2").arg(rectText(before), p->describe())));
        QVERIFY2(offset >= 0 && offset <= 2, qPrintable(QStringLiteral("in mid-drag: ") + midDetail + QStringLiteral("; ") + p->describe()));

        QVERIFY2(QTest::qWaitFor([&] { return done(before, p->area()); }, 10000),
                 qPrintable(QStringLiteral("from %1 the window went to %2").arg(rectText(before), rectText(p->area()))));
        QImage shot;
        QString detail;
        const bool inPlace = waitForScreen(
            [&](const QImage &s) {
                const int at = pictureOffset(s, p->area(), &detail);
                return at >= 0 && at <= 2;
            },
            &shot, 15000);
        if (!inPlace)
            saveScreenshot(shot.copy(p->area().adjusted(-20, -20, 20, 20)), shotName(p, what + QStringLiteral("-rest")));
        QVERIFY2(inPlace, qPrintable(QStringLiteral("at rest: ") + detail + QStringLiteral("; ") + p->describe()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs only in the test desktop (ZELVO_DESKTOP)");
        QVERIFY(_dir.isValid());
        qInfo("desktop %s", qPrintable(desktopName()));
        // The film for both: `item1` for the player program, `i1` for the in-app player.
        const QString failed = servedclip::serve(_dir.path(), _server, clipColourName(), kClipSeconds,
                                                 "ao=null\ngpu-sw=yes\nkeep-open=yes\n", QJsonObject{});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QFile clipFile(QDir(_dir.path()).filePath(QStringLiteral("colour.mkv")));
        QVERIFY(clipFile.open(QIODevice::ReadOnly));
        const QByteArray clip = clipFile.readAll();
        _server.setDefaultResponse(FakeResponse::notFound());
        for (const char *method : {"GET", "POST"})
            _server.on(method, "/emby/Items/i1/PlaybackInfo", FakeResponse::json(apptest::clipPlaybackInfo()));
        for (const char *path : {"/emby/Videos/i1/stream.mkv", "/Videos/i1/stream.mkv"})
            _server.on("GET", path, FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska"));
        _server.onPrefix("POST", "/collect", FakeResponse::of(204));
        _player = std::make_unique<PlayerProgram>(_dir.path(), _server);
        _inApp = std::make_unique<InAppProgram>(_server);
    }

    void cleanupTestCase()
    {
        stopXterm();
        _player.reset();
        _inApp.reset();
    }

    void cleanup()
    {
        stopXterm();
        // A row that failed with the compositing off leaves it as the desktop started.
        if (composited() && !compositing())
            startCompositor();
        if (!composited() && compositing())
            stopCompositor();
    }

    void onThisDesktop_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("scenario");
        for (const char *which : {"player", "in-app"}) {
            const auto row = [&](const char *what, Scenario scenario) {
                QTest::addRow("%s: %s", which, what) << QString::fromLatin1(which) << int(scenario);
            };
            row("picture and controls", PictureAndControls);
            row("a window over the player", WindowOverThePlayer);
            row("click, then Space", ClickThenSpace);
            row("title bar drag", TitleBarDrag);
            row("modifier drag", ModifierMove);
            row("keyboard move", KeyboardMove);
            row("modifier resize", ModifierResize);
            row("corner drag", CornerResize);
            // Last: a picture lost here would leave nothing for the others to read.
            row("compositing off and on", CompositingOffAndOn);
        }
    }

    void onThisDesktop()
    {
        QFETCH(QString, which);
        QFETCH(int, scenario);
        Program *p = program(which);
        QString why;
        QVERIFY2(p->ensure(&why), qPrintable(why));
        switch (Scenario(scenario)) {
        case PictureAndControls:
            pictureAndControls(p);
            break;
        case WindowOverThePlayer:
            windowOverThePlayer(p);
            break;
        case ClickThenSpace:
            clickThenSpace(p);
            break;
        case CompositingOffAndOn:
            compositingOffAndOn(p);
            break;
        case TitleBarDrag:
            titleBarDrag(p);
            break;
        case ModifierMove:
            modifierMove(p);
            break;
        case KeyboardMove:
            keyboardMove(p);
            break;
        case ModifierResize:
            modifierResize(p);
            break;
        case CornerResize:
            cornerResize(p);
            break;
        }
    }

private:
    // The picture, then the controls and the title bar over it while the pointer is on it; the user
    // is told once when the player does not draw with the output chosen.
    void pictureAndControls(Program *p)
    {
        Seen seen;
        QImage shot;
        const bool shown = controlsShown(p, QStringLiteral("controls"), &seen, &shot);
        QVERIFY2(shown, qPrintable(QStringLiteral("the controls are not drawn over the picture: %1; %2").arg(seen.describe(), p->describe())));
        // Told as the controls first show (the player's information bar), or as playback starts
        // (the in-app player's toast): when the chosen output is not drawn into a window of
        // libmpv's own, and then once.
        const bool own = p->ownPictureWindow();
        int told = noticesNow(p);
        if (!own)
            static_cast<void>(QTest::qWaitFor([&] { return (told = noticesNow(p)) > 0; }, 10000));
        _toldAtStart = told > 0;
        QVERIFY2(told == (own ? 0 : 1),
                 qPrintable(QStringLiteral("%1 notice(s) of the form; the picture %2 in a window of libmpv's: %3")
                                .arg(told)
                                .arg(own ? "is" : "is not")
                                .arg(p->describe())));
    }

    // An xterm raised over the left part of the player and active: where they overlap, the screen
    // shows the xterm, not the picture.
    void windowOverThePlayer(Program *p)
    {
        const QRect w = p->area();
        QString why;
        const std::optional<TopLevel> xterm = raisedXterm(w, &why);
        QVERIFY2(xterm, qPrintable(why));
        const QPoint overlap(w.left() + 120, w.top() + 220);
        QImage shot;
        const bool over = waitForScreen([&](const QImage &s) { return qGray(s.pixel(overlap)) > 200; }, &shot, 10000);
        saveScreenshot(shot.copy(w.united(xterm->geometry).adjusted(-20, -20, 20, 20)), shotName(p, QStringLiteral("xterm-over")));
        QVERIFY2(over, qPrintable(QStringLiteral("where the xterm lies over the player the screen shows %1 (the picture is %2)").arg(clips::describe(shot.pixel(overlap)), clips::describe(kClipColour))));
        // The rest of the player still shows its picture.
        QVERIFY2(isClipColour(shot.pixel(QPoint(w.right() - 150, w.center().y()))), "beside the xterm the picture is gone");
    }

    // With the xterm over it and active, a click on the player's picture raises and activates it
    // (and pauses); Space then reaches it (and plays on).
    void clickThenSpace(Program *p)
    {
        const QRect w = p->area();
        QString why;
        const std::optional<TopLevel> xterm = raisedXterm(w, &why);
        QVERIFY2(xterm, qPrintable(why));
        XServer x;
        pause(400);   // a double click's time: the clicks stay apart
        const bool wasPaused = p->paused();

        QVERIFY(click(QPoint(w.right() - 150, w.center().y())));
        const QPoint overlap(w.left() + 120, w.top() + 220);
        const auto raised = [&] {
            const QList<quint64> order = x.stacking();
            return x.activeWindow() == p->window() && order.indexOf(x.frameOf(p->window())) > order.indexOf(x.frameOf(xterm->id));
        };
        QVERIFY2(QTest::qWaitFor(raised, 10000),
                 qPrintable(QStringLiteral("after the click: active %1, the player's window %2; %3")
                                .arg(x.activeWindow(), 0, 16)
                                .arg(p->window(), 0, 16)
                                .arg(p->describe())));
        QImage shot;
        const bool drawn = waitForScreen([&](const QImage &s) { return isClipColour(s.pixel(overlap)); }, &shot, 10000);
        if (!drawn)
            saveScreenshot(shot.copy(w.united(xterm->geometry).adjusted(-20, -20, 20, 20)), shotName(p, QStringLiteral("raised")));
        QVERIFY2(drawn, qPrintable(QStringLiteral("raised, the player's picture is not drawn over the xterm: %1").arg(clips::describe(shot.pixel(overlap)))));
        QVERIFY2(QTest::qWaitFor([&] { return p->paused() != wasPaused; }, 15000), "the click on the picture did not pause");

        QVERIFY(key(QStringLiteral("space")));
        QVERIFY2(QTest::qWaitFor([&] { return p->paused() == wasPaused; }, 15000), "Space after the click did not reach the player");
        stopXterm();
    }

    // The compositing switched off the desktop's own way during playback, then on again: the
    // picture and the controls stay, and the user is told once that the output chosen is not
    // drawn. A desktop without compositing has it switched on, then off.
    void compositingOffAndOn(Program *p)
    {
        if (windowManager().name == QLatin1String("mutter"))
            QSKIP("Mutter composites always");
        const bool wasOn = compositing();
        // The in-app player's toasts are counted; the player's information bar is read as it shows.
        const bool counted = p->notices() >= 0;
        const int before = counted ? p->notices() : 0;
        const bool toldAtStart = _toldAtStart.value_or(false);
        for (const bool on : {!wasOn, wasOn}) {
            const QString what = QStringLiteral("compositing-%1").arg(on ? "on" : "off");
            QVERIFY2(on ? startCompositor() : stopCompositor(),
                     qPrintable(QStringLiteral("the compositing did not go %1 (%2)").arg(on ? "on" : "off", compositorSwitch())));
            Seen seen;
            QImage shot;
            // First a short time for a change of form; then the picture for good.
            QVERIFY2(controlsShown(p, what, &seen, &shot, 30000),
                     qPrintable(QStringLiteral("%1 (%2): %3; libmpv's own window %4, %5 notice(s) of the form; %6")
                                    .arg(what, compositorSwitch(), seen.describe())
                                    .arg(p->ownPictureWindow() ? "shown" : "not shown")
                                    .arg(noticesNow(p))
                                    .arg(p->describe())));
            if (!on && !toldAtStart) {
                // Drawn in libmpv's own window until now: told of the change, once.
                int told = 0;
                static_cast<void>(QTest::qWaitFor([&] { return (told = noticesNow(p)) > before; }, 15000));
                QVERIFY2(told == before + 1, qPrintable(QStringLiteral("%1 notice(s) after the compositing went off (%2), %3 before").arg(told).arg(compositorSwitch()).arg(before)));
            }
        }
        // Nothing more told when the compositing came back (or went, when told at the start).
        pause(500);
        if (counted)
            QCOMPARE(p->notices(), before + (toldAtStart ? 0 : 1));
        else
            QVERIFY2(p->shownNotices() <= 1, "the player shows more than one notice of its form");
    }

    // The top strip (the player's title bar) dragged: the window moves with its picture.
    void titleBarDrag(Program *p)
    {
        const QRect w = p->area();
        const QPoint grip(w.left() + w.width() / 3, w.top() + 14);
        // The strip shows with the controls once the pointer is over it.
        Seen seen;
        QImage shot;
        movePointer(grip + QPoint(0, 40));
        QVERIFY2(waitForScreen([&](const QImage &s) { return (seen = lookAt(s, w)).controls(); }, &shot, 15000, grip),
                 qPrintable(QStringLiteral("the title bar did not show: ") + seen.describe()));
        const QPoint by(-120, 70);
        readDrag(
            p, QStringLiteral("title-drag"), [&](const std::function<void()> &midway) { return holdDrag(QString(), 1, grip, grip + by, midway); },
            [&](const QRect &before, const QRect &now) { return movedBy(before, now, by, true); });
    }

    // The window manager's move anywhere in the window: its modifier held and a drag on the picture.
    void modifierMove(Program *p)
    {
        const QRect w = p->area();
        const QPoint from = w.center() + QPoint(-100, 0);
        const QPoint by(200, 100);
        readDrag(
            p, QStringLiteral("move-drag"), [&](const std::function<void()> &midway) { return holdMoveDrag(from, from + by, midway); },
            [&](const QRect &before, const QRect &now) { return movedBy(before, now, by); });
    }

    // The window manager's keyboard move of the active window.
    void keyboardMove(Program *p)
    {
        if (windowManager().keyboardMove.isEmpty())
            QSKIP("this window manager binds no keyboard move");
        const QRect w = p->area();
        // The keyboard to the player: a click on its top strip.
        QVERIFY(click(QPoint(w.left() + w.width() / 3, w.top() + 14)));
        XServer x;
        QVERIFY2(QTest::qWaitFor([&] { return x.activeWindow() == p->window(); }, 10000), "the player is not active");
        readDrag(
            p, QStringLiteral("keyboard-move"),
            [&](const std::function<void()> &midway) {
                if (!startKeyboardMove(8))
                    return false;
                midway();
                return key(QStringLiteral("Return"));
            },
            [&](const QRect &before, const QRect &now) {
                return now.x() > before.x() && now.y() > before.y() && now.size() == before.size();
            });
    }

    // The window manager's resize anywhere in the window: its modifier held and its resize button
    // dragged from inside the bottom-right quarter outwards.
    void modifierResize(Program *p)
    {
        const QRect w = p->area();
        const QPoint from = w.bottomRight() - QPoint(60, 60);
        const QPoint by(120, 60);
        readDrag(
            p, QStringLiteral("resize-drag"), [&](const std::function<void()> &midway) { return holdResizeDrag(from, from + by, midway); },
            [&](const QRect &before, const QRect &now) {
                return now.topLeft() == before.topLeft() && now.width() > before.width() + by.x() / 2 && now.height() > before.height() + by.y() / 2
                    && now.width() <= before.width() + by.x() && now.height() <= before.height() + by.y();
            },
            windowManager().liveResize);
        if (QTest::currentTestFailed())
            return;
        // At the new size the controls are drawn at the window's new edges.
        Seen seen;
        QImage shot;
        QVERIFY2(controlsShown(p, QStringLiteral("resized"), &seen, &shot), qPrintable(QStringLiteral("after the resize: ") + seen.describe()));
    }

    // A drag on the window's bottom-right corner (the program hands it to the window manager).
    void cornerResize(Program *p)
    {
        const QRect w = p->area();
        const QPoint edge(1, 1);
        const QPoint by(-70, -50);
        const QPoint from = edgePressPoint(w, edge);
        readDrag(
            p, QStringLiteral("corner-drag"), [&](const std::function<void()> &midway) { return holdDrag(QString(), 1, from, from + by, midway); },
            [&](const QRect &before, const QRect &now) { return resizedTowards(before, now, edge, by); },
            windowManager().liveResize);
    }
};

int main(int argc, char *argv[])
{
    // As the host program: a widgets application (the tray's menu of `app`).
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("com.ferrow"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    TestDesktopMatrix test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop_matrix.moc"
