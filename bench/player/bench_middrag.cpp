// How far the picture of ZelvoPlayer's window form trails its window while the window manager moves
// and resizes it, against the window itself, sampled from outside as a screen shows it.
//
// In the window forms (`gpuNext`, `gpu`) libmpv draws into a window of its own that is kept under
// the player's window (see docs/DEVELOPING.md, "Video output forms"): the window manager moves the
// player's frame, the X server tells the player, the player moves libmpv's window. Meanwhile the
// picture is elsewhere than its window. mpv's own window is one window: its picture is its window,
// offset 0 by construction, which is the floor.
//
//   bench/player/run-on-desktop.sh composited build build/bench-bin/bench_middrag [rounds]
//
// Each round starts the player (one or more builds: BENCH_PLAYER=<path>[:<path>...], each once per
// round, the first moving round by round) on a one-colour clip from the loopback fake server, waits
// for libmpv's window, and then holds Alt while dragging the window with the first button (openbox's
// move: 180 steps of 8 px, one every 16 ms, as a hand moves), then with the third (its resize: 60
// steps of -4 px). A thread of this program on an X connection of its own reads every 2 ms where
// the player's window and libmpv's window lie on the root window; the offset of a sample is the
// larger of the distances between their left, top, right and bottom edges, both read in one grab of
// the server so that no move falls between the two readings. Printed per round and
// build: the largest offset in mid-drag (px), the time any offset lasted (ms), the longest single
// spell (ms), and the samples taken. BENCH_BUSY=<n> keeps n busy loops running meanwhile (the load
// of a machine doing other work); BENCH_VERBOSE=1 shows what the player writes. Asserts nothing.

#include "served_clip.h"

#include <xcb/xcb.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

std::optional<QString> xdotool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Where a window lies on the root window (physical pixels), its map state and whether it bypasses
// the window manager; nullopt when it is gone.
struct Placed
{
    QRect rect;
    bool viewable = false;
    bool overrideRedirect = false;
};

std::optional<Placed> placed(xcb_connection_t *c, xcb_window_t root, xcb_window_t window)
{
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto translateCookie = xcb_translate_coordinates(c, window, root, 0, 0);
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr), &std::free);
    const Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(c, translateCookie, nullptr),
                                                      &std::free);
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr), &std::free);
    if (!geometry || !at || !attributes)
        return std::nullopt;
    return Placed{QRect(at->dst_x, at->dst_y, geometry->width, geometry->height),
                  attributes->map_state == XCB_MAP_STATE_VIEWABLE, bool(attributes->override_redirect)};
}

// Reads the two windows' places every 2 ms on a connection of its own, while `sampling` holds.
class Sampler
{
public:
    struct Figures
    {
        int samples = 0;
        int largest = 0;   // px
        int spellMs = 0;   // the longest run of samples with an offset
        int totalMs = 0;   // every sample with an offset, 2 ms each
    };

    Sampler(xcb_window_t leader, xcb_window_t follower)
        : _leader(leader), _follower(follower)
    {
        _c = xcb_connect(nullptr, nullptr);
        _root = xcb_setup_roots_iterator(xcb_get_setup(_c)).data->root;
        _thread = std::thread([this] { run(); });
    }
    ~Sampler()
    {
        _stop = true;
        _thread.join();
        xcb_disconnect(_c);
    }
    void start()
    {
        const std::lock_guard lock(_mutex);
        _figures = Figures();
        _spellStart.reset();
        _lastSample.reset();
        _sampling = true;
    }
    Figures stop()
    {
        _sampling = false;
        const std::lock_guard lock(_mutex);
        return _figures;
    }

private:
    void run()
    {
        QElapsedTimer clock;
        clock.start();
        while (!_stop) {
            if (_sampling) {
                // Both read in one grab of the server: no move comes between the two.
                xcb_grab_server(_c);
                const auto l = placed(_c, _root, _leader);
                const auto f = placed(_c, _root, _follower);
                xcb_ungrab_server(_c);
                xcb_flush(_c);
                const qint64 now = clock.elapsed();
                if (l && f) {
                    const int offset = std::max({std::abs(l->rect.left() - f->rect.left()),
                                                 std::abs(l->rect.top() - f->rect.top()),
                                                 std::abs(l->rect.right() - f->rect.right()),
                                                 std::abs(l->rect.bottom() - f->rect.bottom())});
                    const std::lock_guard lock(_mutex);
                    ++_figures.samples;
                    _figures.largest = std::max(_figures.largest, offset);
                    // A sample stands for the time since the one before (2 ms, more on a loaded
                    // machine).
                    const int since = _lastSample ? int(now - *_lastSample) : 2;
                    if (offset > 0) {
                        _figures.totalMs += since;
                        if (!_spellStart)
                            _spellStart = now - since;
                        _figures.spellMs = std::max(_figures.spellMs, int(now - *_spellStart));
                    } else {
                        _spellStart.reset();
                    }
                    _lastSample = now;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    xcb_window_t _leader, _follower;
    xcb_connection_t *_c = nullptr;
    xcb_window_t _root = XCB_WINDOW_NONE;
    std::thread _thread;
    std::atomic<bool> _stop = false;
    std::atomic<bool> _sampling = false;
    std::mutex _mutex;
    Figures _figures;
    std::optional<qint64> _spellStart;
    std::optional<qint64> _lastSample;
};

// The player's own window ("Zelvo Player") and libmpv's window (override-redirect), once both are
// viewable; nullopt after 30 s.
std::optional<std::pair<xcb_window_t, xcb_window_t>> playerWindows(qint64 pid)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::optional<std::pair<xcb_window_t, xcb_window_t>> found;
    QElapsedTimer clock;
    clock.start();
    while (!found && clock.elapsed() < 30000) {
        const auto ids = xdotool({"search", "--pid", QString::number(pid)});
        xcb_window_t leader = XCB_WINDOW_NONE, follower = XCB_WINDOW_NONE;
        for (const QString &id : ids.value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const xcb_window_t w = id.toUInt();
            const auto p = placed(c, root, w);
            if (!p || !p->viewable || p->rect.width() < 100)
                continue;
            if (p->overrideRedirect)
                follower = w;
            else if (xdotool({"getwindowname", id}).value_or(QString()) == QLatin1String("Zelvo Player"))
                leader = w;
        }
        if (leader != XCB_WINDOW_NONE && follower != XCB_WINDOW_NONE)
            found = std::make_pair(leader, follower);
        else
            QThread::msleep(100);
    }
    xcb_disconnect(c);
    return found;
}

// Alt held, `button` pressed at `from`, `steps` moves by `step` every 16 ms, released.
bool altDrag(QPoint from, int button, QPoint step, int steps)
{
    QStringList a{"mousemove", QString::number(from.x()), QString::number(from.y()), "keydown", "alt", "mousedown",
                  QString::number(button)};
    for (int i = 0; i < steps; ++i)
        a << "mousemove_relative"
          << "--" << QString::number(step.x()) << QString::number(step.y()) << "sleep"
          << "0.016";
    a << "sleep"
      << "0.3"
      << "mouseup" << QString::number(button) << "keyup"
      << "alt";
    return xdotool(a).has_value();
}

struct Round
{
    bool windowForm = false;
    Sampler::Figures move, resize;
};

Round runOnce(const QString &program, const QStringList &arguments)
{
    Round round;
    QProcess process;
    if (!qEnvironmentVariableIsSet("BENCH_VERBOSE")) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (const auto windows = playerWindows(process.processId())) {
        round.windowForm = true;
        QThread::msleep(1500);   // the picture on screen, the controls made
        Sampler sampler(windows->first, windows->second);
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const QRect at = placed(c, root, windows->first).value_or(Placed()).rect;
        xcb_disconnect(c);
        sampler.start();
        altDrag(at.center(), 1, QPoint(8, 0), 180);
        round.move = sampler.stop();
        c = xcb_connect(nullptr, nullptr);
        const QRect moved = placed(c, root, windows->first).value_or(Placed()).rect;
        xcb_disconnect(c);
        // openbox resizes from the nearest corner: the bottom right one, shrinking.
        sampler.start();
        altDrag(moved.center() + QPoint(moved.width() / 4, moved.height() / 4), 3, QPoint(-4, -2), 60);
        round.resize = sampler.stop();
    }
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return round;
}

QString figures(const Sampler::Figures &f)
{
    return QStringLiteral("%1 px %2 ms (spell %3 ms, %4 samples)").arg(f.largest).arg(f.totalMs).arg(f.spellMs).arg(f.samples);
}

int median(QList<int> v)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

}   // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int rounds = app.arguments().size() > 1 ? qMax(1, app.arguments().at(1).toInt()) : 5;

    QTemporaryDir dir;
    const QString clipPath = dir.filePath(QStringLiteral("clip.mkv"));
    const QByteArray clip = makeServedClip({"-f", "lavfi", "-i", "color=c=0x3366cc:size=640x360:rate=25:duration=60", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clipPath});
    if (clip.isEmpty()) {
        out() << "ffmpeg failed" << Qt::endl;
        return 1;
    }

    FakeHttpServer server;
    if (!server.listen())
        return 1;
    const QJsonObject source{{"Id", "src1"}, {"Name", "clip"}, {"Container", "mkv"}, {"Path", "/media/clip.mkv"}, {"MediaStreams", QJsonArray{QJsonObject{{"Index", 0}, {"Type", "Video"}}}}};
    serveClip(server, clip, source);

    const QString configDir = dir.filePath(QStringLiteral("mpv"));
    QDir().mkpath(configDir);
    QFile conf(configDir + QStringLiteral("/mpv.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return 1;
    conf.write("ao=null\nopengl-sw=yes\ngpu-sw=yes\n");
    conf.close();
    const QJsonObject config{{"videoOut", "gpu"}, {"hwdec", "no"}, {"danmuConfig", QJsonObject{{"enable", false}}}};
    const QJsonObject data{{"embyServerUrl", server.baseUrl().toString()},
                           {"embyUserId", "user1"},
                           {"accessToken", "tok123"},
                           {"deviceId", "dev1"},
                           {"configDir", configDir},
                           {"logDir", dir.filePath(QStringLiteral("logs"))},
                           {"item", QJsonObject{{"Id", "item1"}, {"Name", "Clip"}, {"Type", "Movie"}}}};
    const QString startFile = dir.filePath(QStringLiteral("start.json"));
    QFile start(startFile);
    if (!start.open(QIODevice::WriteOnly))
        return 1;
    start.write(QJsonDocument(QJsonObject{{"playerConfig", config}, {"playbackData", data}}).toJson());
    start.close();
    const QStringList arguments{"--playbackData", startFile, "--geometry", "800x450+100+200"};

    QStringList players = qEnvironmentVariable("BENCH_PLAYER").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (players.isEmpty())
        players << QStringLiteral(ZELVO_PLAYER_PATH);
    QList<QProcess *> busy;
    for (int i = 0; i < qEnvironmentVariableIntValue("BENCH_BUSY"); ++i) {
        auto *p = new QProcess;
        p->start(QStringLiteral("sh"), {"-c", "while :; do :; done"});
        busy << p;
    }
    out() << "load average at start: " << loadAverage() << "; busy loops: " << busy.size() << Qt::endl;
    for (int i = 0; i < players.size(); ++i)
        out() << "player " << char('A' + i) << ": " << players.at(i) << Qt::endl;
    out() << "round  per player: move (largest offset, time with an offset, longest spell), resize" << Qt::endl;
    QList<QList<int>> moveLargest(players.size()), moveTotal(players.size()), resizeLargest(players.size()),
        resizeTotal(players.size());
    for (int r = 1; r <= rounds; ++r) {
        out() << r;
        for (int turn = 0; turn < players.size(); ++turn) {
            const int k = (turn + r - 1) % players.size();
            const Round round = runOnce(players.at(k), arguments);
            if (!round.windowForm) {
                out() << "  " << char('A' + k) << " no window form (is a compositing manager running?)";
                continue;
            }
            out() << "  " << char('A' + k) << " move " << figures(round.move) << ", resize " << figures(round.resize);
            moveLargest[k] << round.move.largest;
            moveTotal[k] << round.move.totalMs;
            resizeLargest[k] << round.resize.largest;
            resizeTotal[k] << round.resize.totalMs;
        }
        out() << Qt::endl;
    }
    out() << "load average at end: " << loadAverage() << Qt::endl;
    for (int k = 0; k < players.size(); ++k) {
        out() << "player " << char('A' + k) << " medians: move " << median(moveLargest[k]) << " px, "
              << median(moveTotal[k]) << " ms with an offset; resize " << median(resizeLargest[k]) << " px, "
              << median(resizeTotal[k]) << " ms; largest move offset of all rounds "
              << (moveLargest[k].isEmpty() ? -1 : *std::max_element(moveLargest[k].begin(), moveLargest[k].end()))
              << " px" << Qt::endl;
    }
    out() << "mpv (one window): 0 px by construction" << Qt::endl;
    for (QProcess *p : busy) {
        p->kill();
        p->waitForFinished(2000);
        delete p;
    }
    return 0;
}
