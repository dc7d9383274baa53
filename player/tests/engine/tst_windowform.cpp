// The window form of the video output on the X display: libmpv draws into a native window of its
// own, and goes on playing when the playback changes to the render API's output (the stage's video
// item). (Where that window lies under the program's window: libs/videostage/tests.)

#include "clipfactory.h"
#include "fakehttpserver.h"
#include "mpv.h"
#include "mpvvideoitem.h"
#include "videoitemscene.h"
#include "windowfollower.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QWindow>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

using clips::describe;
using clips::near;

// The red/blue halves clip, looked for inside `area` of a screen grab of the native window `wid`.
bool showsHalves(WId wid, const QRect &area, QString *seen)
{
    const QImage img = QGuiApplication::primaryScreen()->grabWindow(wid).toImage();
    if (img.isNull())
        return false;
    const int y = area.center().y();
    const QRgb left = img.pixel(area.left() + area.width() / 4, y);
    const QRgb right = img.pixel(area.left() + area.width() * 3 / 4, y);
    *seen = QStringLiteral("left %1 right %2").arg(describe(left), describe(right));
    return near(left, 255, 0, 0) && near(right, 0, 0, 255);
}

// Holds libmpv's demuxer threads back (named "demux", "mpv/demux" in Debian's build) as a loaded
// machine does to a thread that is woken while others keep every core busy: each is moved onto one
// core, where it runs only when nothing else wants that core (SCHED_IDLE), and a busy thread of
// the test's takes that core until release().
class DemuxerHeldBack
{
public:
    DemuxerHeldBack()
    {
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
            return;
        int cpu = 0;
        while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &allowed))
            ++cpu;
        CPU_ZERO(&_core);
        CPU_SET(cpu, &_core);
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
            if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().trimmed().endsWith("demux"))
                continue;
            const pid_t id = tid.toInt();
            cpu_set_t before;
            const sched_param idle{0};
            if (sched_getaffinity(id, sizeof(before), &before) == 0 && sched_setaffinity(id, sizeof(_core), &_core) == 0
                && sched_setscheduler(id, SCHED_IDLE, &idle) == 0)
                _held.push_back({id, before});
        }
        if (_held.empty())
            return;
        _busy = std::thread([this] {
            sched_setaffinity(0, sizeof(_core), &_core);
            while (!_released.load(std::memory_order_relaxed)) {
            }
        });
    }
    ~DemuxerHeldBack() { release(); }
    DemuxerHeldBack(const DemuxerHeldBack &) = delete;
    DemuxerHeldBack &operator=(const DemuxerHeldBack &) = delete;

    // Whether a demuxer thread was found and is held back.
    bool holding() const { return !_held.empty() && !_released; }

    void release()
    {
        _released = true;
        if (_busy.joinable())
            _busy.join();
        const sched_param normal{0};
        for (const Held &h : std::exchange(_held, {})) {
            sched_setscheduler(h.id, SCHED_OTHER, &normal);
            sched_setaffinity(h.id, sizeof(h.affinity), &h.affinity);
        }
    }

private:
    struct Held
    {
        pid_t id;
        cpu_set_t affinity;
    };
    cpu_set_t _core;
    std::vector<Held> _held;
    std::atomic<bool> _released{false};
    std::thread _busy;
};

// The served film's one colour.
constexpr int kFilmRed = 0x1E, kFilmGreen = 0x50, kFilmBlue = 0xB4;

// How often the output is changed, each time on a new playback: a round whose libmpv core was
// slower than the test's pause shows nothing (see playsOnInTheVideoItemAfterTheOutputChanged).
constexpr int kOutputChangeRounds = 3;

}   // namespace

class TestWindowForm : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;
    QString _clip;
    // The film of one colour with sound, streamed as a media server streams it.
    FakeHttpServer _server;
    QUrl _scene;

    std::unique_ptr<Mpv> makeMpv(WId wid)
    {
        auto mpv = std::make_unique<Mpv>();
        mpv->create(int64_t(wid), Mpv::Options{{"vo", "gpu"}, {"opengl-sw", "yes"}, {"ao", "null"}, {"keep-open", "yes"}, {"hwdec", "no"}, {"config-dir", _dir.filePath("mpvconfig")}, {"terminal", "no"}});
        return mpv;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QDir().mkpath(_dir.filePath("mpvconfig"));
        QString error;
        _clip = clips::makeHalvesClip(QDir(_dir.path()), &error);
        QVERIFY2(!_clip.isEmpty(), qPrintable(error));

        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        const QString film = clips::makeColourClipWithSound(QDir(_dir.path()), QStringLiteral("0x1E50B4"), 30, &error);
        QVERIFY2(!film.isEmpty(), qPrintable(error));
        QFile filmFile(film);
        QVERIFY(filmFile.open(QIODevice::ReadOnly));
        QVERIFY(_server.listen());
        _server.on("GET", "/film.mkv", FakeResponse::of(200, filmFile.readAll()).withHeader("Content-Type", "video/x-matroska"));
        _scene = writeVideoItemScene(QDir(_dir.path()));
        QVERIFY2(!_scene.isEmpty(), "the scene could not be written");
    }

    void cleanup() { MpvVideoItem::setMpvSource(nullptr); }

    // libmpv draws the clip into the given native window by itself.
    void mpvDrawsIntoItsWindow()
    {
        QWindow window;
        window.resize(320, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto mpv = makeMpv(window.winId());
        QCOMPARE(mpv->getPropertyString("wid").toULongLong(), quint64(window.winId()));
        QCOMPARE(mpv->getPropertyString("force-window"), QStringLiteral("yes"));
        QSignalSpy loaded(mpv.get(), &Mpv::fileLoadedReceived);
        mpv->commandAsync({"loadfile", _clip});
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QString seen;
        QTRY_VERIFY2_WITH_TIMEOUT(showsHalves(window.winId(), QRect(0, 0, 320, 240), &seen), qPrintable(seen), 15000);
        // libmpv lets go of its handle on a thread of its own: the window it draws into must outlive that.
        mpv.reset();
        QVERIFY(Mpv::waitForShutdowns(10000));
    }

    // libmpv plays into a window kept under another one (the stage's window form): the window is
    // no window of a window manager's and is shown by the follower, not by Qt.
    void mpvPlaysIntoAFollower()
    {
        QWindow leader;
        leader.setGeometry(100, 80, 320, 240);
        leader.show();
        QVERIFY(QTest::qWaitForWindowExposed(&leader));
        QWindow video;
        windowsystem::prepareFollower(&video);
        windowsystem::WindowFollower follower;
        follower.follow(&leader, &video);
        follower.setArea(QRect(0, 0, 320, 240));
        auto mpv = makeMpv(video.winId());
        QSignalSpy loaded(mpv.get(), &Mpv::fileLoadedReceived);
        mpv->commandAsync({"loadfile", _clip});
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(mpv->getPropertyString("time-pos").toDouble() > 0.5, 15000);
        QCOMPARE(mpv->getPropertyString("current-vo"), QStringLiteral("gpu"));
        mpv.reset();
        QVERIFY(Mpv::waitForShutdowns(10000));
    }

    // The compositing manager stopped during playback, once libmpv had read the whole film (as it
    // soon has a short film, or the end of a long one): the video output changes to the render
    // API's, which the stage's video item draws, and the playback goes on there from where it was.
    // The change makes libmpv seek its demuxer back to refresh the video track; libmpv 0.35 loses
    // a decoder's request for data that comes before that seek has run, and with it the playback
    // for good (the item black, the position standing still). The request comes first where the
    // demuxer's thread waits for a core, as on a loaded machine: here it is held back so.
    void playsOnInTheVideoItemAfterTheOutputChanged()
    {
        for (int round = 1; round <= kOutputChangeRounds; ++round) {
            const QString where = QStringLiteral("round %1: ").arg(round);
            QWindow surface;
            surface.resize(320, 180);
            surface.show();
            QVERIFY(QTest::qWaitForWindowExposed(&surface));
            std::unique_ptr<Mpv> mpv;
            std::unique_ptr<QQuickView> view;
            // Also when a wait runs out: libmpv's own output draws into the surface, it goes first.
            const auto release = qScopeGuard([&] {
                if (mpv)
                    disconnect(mpv.get(), nullptr, this, nullptr);
                MpvVideoItem::setMpvSource(nullptr);
                mpv.reset();
                view.reset();
                Mpv::waitForShutdowns(10000);
            });
            mpv = makeMpv(surface.winId());
            // Only what libmpv reports by itself: a question to libmpv's core would wake it, and
            // its decoders with it, which hides the lost request.
            double position = -1;
            bool readToTheEnd = false;
            QString output;
            connect(mpv.get(), &Mpv::propertyChangedDouble, this, [&position](const QString &name, double v) {
                if (name == QLatin1String("time-pos"))
                    position = v;
            });
            connect(mpv.get(), &Mpv::propertyChangedBool, this, [&readToTheEnd](const QString &name, bool v) {
                if (name == QLatin1String("demuxer-cache-idle"))
                    readToTheEnd = v;
            });
            connect(mpv.get(), &Mpv::propertyChangedString, this, [&output](const QString &name, const QString &v) {
                if (name == QLatin1String("current-vo"))
                    output = v;
            });
            mpv->observeProperty("time-pos", Mpv::Format::Double);
            mpv->observeProperty("demuxer-cache-idle", Mpv::Format::Flag);
            mpv->observeProperty("current-vo", Mpv::Format::String);
            mpv->commandAsync({"loadfile", _server.url("/film.mkv").toString()});
            QTRY_VERIFY2_WITH_TIMEOUT(position >= 1.0 && readToTheEnd,
                                      qPrintable(where + QStringLiteral("the film at %1 s, read to its end: %2").arg(position).arg(readToTheEnd)), 30000);

            // The render output only once the item has its render context, as the stage does it.
            MpvVideoItem::setMpvSource([m = mpv.get()] { return m; });
            view = showVideoItem();
            QVERIFY2(view, qPrintable(where + "the video item made no render context"));

            // The change made while the demuxer's thread waits for a core: libmpv's core has made
            // it and its decoders have asked for data before that thread runs again. (Where the
            // core itself is slower than the pause, the request may come late: then this round
            // shows nothing, it does not fail.)
            const double from = position;
            DemuxerHeldBack heldBack;
            QVERIFY2(heldBack.holding(), qPrintable(where + "no demuxer thread of libmpv's found"));
            mpv->setPropertyAsync("vo", "libmpv");
            QTRY_VERIFY2_WITH_TIMEOUT(output == QLatin1String("libmpv"), qPrintable(where + "libmpv's output is " + output), 10000);
            QTest::qWait(300);
            heldBack.release();

            QTRY_VERIFY2_WITH_TIMEOUT(position >= from + 1.0,
                                      qPrintable(where + QStringLiteral("the playback stands at %1 s since the output changed at %2 s").arg(position).arg(from)),
                                      20000);
            QString seen;
            QTRY_VERIFY2_WITH_TIMEOUT(showsFilm(view.get(), &seen), qPrintable(where + "the item shows " + seen), 10000);
        }
    }

private:
    // A scene whose video item has made its render context, shown; null when it does not come.
    std::unique_ptr<QQuickView> showVideoItem()
    {
        auto view = std::make_unique<QQuickView>();
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(_scene);
        auto *item = view->rootObject() ? view->rootObject()->findChild<MpvVideoItem *>("video") : nullptr;
        if (!item)
            return nullptr;
        QSignalSpy made(item, &MpvVideoItem::renderContextReady);
        view->resize(320, 240);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()) || !QTest::qWaitFor([&] { return made.count() > 0; }, 10000))
            return nullptr;
        return view;
    }

    static bool showsFilm(QQuickView *view, QString *seen)
    {
        const QImage img = view->grabWindow();
        if (img.isNull())
            return false;
        const QRgb middle = img.pixel(img.width() / 2, img.height() / 2);
        *seen = describe(middle);
        return near(middle, kFilmRed, kFilmGreen, kFilmBlue);
    }
};

QTEST_MAIN(TestWindowForm)
#include "tst_windowform.moc"
