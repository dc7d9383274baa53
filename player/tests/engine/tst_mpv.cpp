// The libmpv wrapper against the real libmpv: clips made by ffmpeg, no video or audio device
// (vo=null, ao=null, untimed decoding so that a 3 s clip plays in a fraction of a second).

#include "clipfactory.h"
#include "fakehttpserver.h"
#include "mpv.h"
#include "mpvproperties.h"

#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Everything one Mpv reports, in arrival order.
struct Recorder : QObject
{
    QStringList order;   // "hook:<name>", "loaded", "end:<reason>"
    QMultiHash<QString, qint64> ints;
    QMultiHash<QString, double> doubles;
    QMultiHash<QString, QString> strings;
    QMultiHash<QString, bool> flags;
    QStringList generic;
    QList<QPair<int, int>> ends;   // reason, error
    int loaded = 0;

    explicit Recorder(Mpv *mpv)
    {
        connect(mpv, &Mpv::hookReceived, this, [this](const QString &n) { order << "hook:" + n; });
        connect(mpv, &Mpv::fileLoadedReceived, this, [this] {
            ++loaded;
            order << "loaded";
        });
        connect(mpv, &Mpv::endFileReceived, this, [this](mpv_end_file_reason r, int e) {
            ends << qMakePair(int(r), e);
            order << QStringLiteral("end:%1").arg(int(r));
        });
        connect(mpv, &Mpv::propertyChangedInt, this, [this](const QString &n, int64_t v) { ints.insert(n, v); });
        connect(mpv, &Mpv::propertyChangedDouble, this, [this](const QString &n, double v) { doubles.insert(n, v); });
        connect(mpv, &Mpv::propertyChangedString, this, [this](const QString &n, const QString &v) { strings.insert(n, v); });
        connect(mpv, &Mpv::propertyChangedBool, this, [this](const QString &n, bool v) { flags.insert(n, v); });
        connect(mpv, &Mpv::propertyChangedGeneric, this, [this](const QString &n) { generic << n; });
    }
};

// Log records that passed through the message handler while a test ran.
QMutex g_logMutex;
QStringList g_log;
QList<QtMsgType> g_logTypes;
QtMessageHandler g_previousHandler = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    {
        QMutexLocker lock(&g_logMutex);
        g_log << msg;
        g_logTypes << type;
    }
    // Keep libmpv's chatter out of the test output; forward everything else.
    if (!msg.startsWith(QLatin1String("[MPV]")) && g_previousHandler)
        g_previousHandler(type, ctx, msg);
}

}   // namespace

class TestMpv : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;
    QString _clip;

    Mpv::Options baseOptions() const
    {
        return {
            {"vo", "null"},
            {"ao", "null"},
            {"untimed", "yes"},
            {"ao-null-untimed", "yes"},
            {"config-dir", _dir.filePath("mpvconfig")},
            {"terminal", "no"},
        };
    }

    std::unique_ptr<Mpv> started(const Mpv::Options &extra = {})
    {
        auto mpv = std::make_unique<Mpv>();
        Mpv::Options options = baseOptions();
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            options.insert(it.key(), it.value());
        // What a playback session follows, in each of the forms changes can arrive in.
        using F = Mpv::Format;
        mpv->setObservedProperties({{"track-list", F::None}, {"time-pos", F::Int}, {"duration", F::Int}, {"volume", F::Int}, {"sub-outline-size", F::Int}, {"secondary-sub-pos", F::Int}, {"aid", F::String}, {"time-pos/full", F::Double}, {"speed", F::Double}, {"pause", F::Flag}});
        mpv->create(options);
        return mpv;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QDir().mkpath(_dir.filePath("mpvconfig"));
        QString error;
        _clip = clips::makeAvClip(QDir(_dir.path()), &error);
        QVERIFY2(!_clip.isEmpty(), qPrintable(error));
        g_previousHandler = qInstallMessageHandler(captureHandler);
    }

    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }

    void init()
    {
        QMutexLocker lock(&g_logMutex);
        g_log.clear();
        g_logTypes.clear();
    }

    // A played file reports its observed properties with the formats the session relies on.
    void observedPropertiesArrive()
    {
        auto mpv = started();
        Recorder rec(mpv.get());
        QString tracks;
        connect(mpv.get(), &Mpv::fileLoadedReceived, &rec, [&] { tracks = mpv->getPropertyString("track-list"); });
        mpv->commandAsync({"loadfile", _clip});
        QTRY_COMPARE_WITH_TIMEOUT(rec.ends.size(), 1, 20000);
        QCOMPARE(rec.ends.first().first, int(MPV_END_FILE_REASON_EOF));
        QCOMPARE(rec.loaded, 1);

        // Whole seconds for "duration" and "time-pos", the fraction for "time-pos/full".
        QVERIFY(rec.ints.contains("duration"));
        QCOMPARE(rec.ints.value("duration"), qint64(3));
        QVERIFY(rec.ints.contains("time-pos"));
        for (qint64 v : rec.ints.values("time-pos"))
            QVERIFY2(v >= 0 && v <= 3, qPrintable(QString::number(v)));
        QVERIFY(rec.doubles.contains("time-pos/full"));
        for (double v : rec.doubles.values("time-pos/full"))
            QVERIFY2(v >= 0.0 && v <= 3.1, qPrintable(QString::number(v)));

        QVERIFY(rec.generic.contains("track-list"));
        QVERIFY(rec.strings.values("aid").contains("1"));
        QVERIFY(rec.doubles.values("speed").contains(1.0));
        QVERIFY(rec.flags.values("pause").contains(false));
        QVERIFY(rec.ints.contains("volume"));

        // The track list of the loaded file names both audio tracks and the subtitle.
        QVERIFY(tracks.contains("\"lang\":\"eng\""));
        QVERIFY(tracks.contains("\"lang\":\"jpn\""));
        QVERIFY(tracks.contains("\"lang\":\"chi\""));
    }

    // Before a file is loaded, properties without a value arrive without one.
    void unavailablePropertiesArriveAsGeneric()
    {
        auto mpv = started();
        Recorder rec(mpv.get());
        QTRY_VERIFY2_WITH_TIMEOUT(rec.generic.contains("duration"), "the duration property", 5000);
        QVERIFY(!rec.ints.contains("duration"));
        QVERIFY(rec.generic.contains("time-pos"));
    }

    void hooksRunInOrder_data()
    {
        QTest::addColumn<bool>("playable");
        QTest::addColumn<QStringList>("expectedPrefix");
        QTest::addColumn<int>("reason");
        QTest::newRow("file that plays") << true << QStringList{"hook:on_load", "hook:on_preloaded", "loaded"}
                                         << int(MPV_END_FILE_REASON_EOF);
        QTest::newRow("file that fails") << false << QStringList{"hook:on_load", "hook:on_load_fail"}
                                         << int(MPV_END_FILE_REASON_ERROR);
    }

    // Hooks reach the session in libmpv's loading order, and loading goes on after each one.
    void hooksRunInOrder()
    {
        QFETCH(bool, playable);
        QFETCH(QStringList, expectedPrefix);
        QFETCH(int, reason);
        auto mpv = started();
        Recorder rec(mpv.get());
        mpv->commandAsync({"loadfile", playable ? _clip : _dir.filePath("missing.mkv")});
        QTRY_COMPARE_WITH_TIMEOUT(rec.ends.size(), 1, 20000);
        QCOMPARE(rec.ends.first().first, reason);
        QCOMPARE(rec.order.mid(0, expectedPrefix.size()), expectedPrefix);
        if (playable) {
            QVERIFY(!rec.order.contains("hook:on_load_fail"));
            // The file is unloaded before its end is reported.
            QVERIFY(rec.order.indexOf("hook:on_unload") > rec.order.indexOf("loaded"));
        } else {
            QVERIFY(!rec.order.contains("loaded"));
        }
    }

    // The loading waits for the hook handlers: a handler of "on_load" can still change what is
    // opened.
    void hookHandlersRunBeforeLoadingGoesOn()
    {
        auto mpv = started();
        Recorder rec(mpv.get());
        Mpv *raw = mpv.get();
        connect(raw, &Mpv::hookReceived, this, [this, raw](const QString &name) {
            if (name == "on_load")
                raw->setPropertyString("stream-open-filename", _clip);
        });
        mpv->commandAsync({"loadfile", _dir.filePath("nothing-here.mkv")});
        QTRY_COMPARE_WITH_TIMEOUT(rec.ends.size(), 1, 20000);
        QCOMPARE(rec.ends.first().first, int(MPV_END_FILE_REASON_EOF));
        QCOMPARE(rec.loaded, 1);
    }

    // Extra observations arrive in text form; the log level can be lowered to silence.
    void extraObservationsAndLogLevel()
    {
        auto mpv = started();
        Recorder rec(mpv.get());
        mpv->observeProperty("loop-file");
        mpv->observeProperty("sub-outline-size");
        mpv->setPropertyString("loop-file", "inf");
        QTRY_VERIFY2_WITH_TIMEOUT(rec.strings.values("loop-file").contains("inf"), "loop-file to become inf", 5000);
        mpv->setPropertyInt("sub-outline-size", 6);
        QTRY_VERIFY2_WITH_TIMEOUT(rec.strings.values("sub-outline-size").contains("6.000000"), "sub-outline-size to become 6", 5000);

        mpv->setLogLevel("no");
        QTest::qWait(50);
        {
            QMutexLocker lock(&g_logMutex);
            g_log.clear();
            g_logTypes.clear();
        }
        mpv->commandAsync({"loadfile", _dir.filePath("nothing-here.mkv")});
        QTRY_VERIFY2_WITH_TIMEOUT(!rec.ends.isEmpty(), "the end of the file", 20000);
        QMutexLocker lock(&g_logMutex);
        QVERIFY2(g_log.filter("[MPV]").isEmpty(), qPrintable(g_log.join('\n')));
    }

    void endReasons_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("reason");
        QTest::newRow("played to the end") << "eof" << int(MPV_END_FILE_REASON_EOF);
        QTest::newRow("missing local file") << "missing" << int(MPV_END_FILE_REASON_ERROR);
        QTest::newRow("address nobody answers") << "refused" << int(MPV_END_FILE_REASON_ERROR);
        QTest::newRow("not a media file") << "garbage" << int(MPV_END_FILE_REASON_ERROR);
        QTest::newRow("stopped while playing") << "stop" << int(MPV_END_FILE_REASON_STOP);
        QTest::newRow("replaced by another load") << "replace" << int(MPV_END_FILE_REASON_STOP);
    }

    void endReasons()
    {
        QFETCH(QString, what);
        QFETCH(int, reason);
        const bool holdPlayback = what == "stop" || what == "replace";
        auto mpv = started(holdPlayback ? Mpv::Options{{"pause", "yes"}} : Mpv::Options{});
        Recorder rec(mpv.get());

        QString url = _clip;
        if (what == "missing") {
            url = _dir.filePath("nothing-here.mkv");
        } else if (what == "refused") {
            // A port that was just free: nobody listens there.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            const quint16 port = probe.serverPort();
            probe.close();
            url = QStringLiteral("http://127.0.0.1:%1/Videos/1/stream.mkv").arg(port);
        } else if (what == "garbage") {
            url = _dir.filePath("garbage.mkv");
            QFile f(url);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        mpv->commandAsync({"loadfile", url, "replace"});
        if (holdPlayback) {
            QTRY_COMPARE_WITH_TIMEOUT(rec.loaded, 1, 20000);
            if (what == "stop")
                mpv->commandAsync({"stop"});
            else
                mpv->commandAsync({"loadfile", _clip, "replace"});
        }
        QTRY_VERIFY2_WITH_TIMEOUT(!rec.ends.isEmpty(), "the end of the file", 20000);
        QCOMPARE(rec.ends.first().first, reason);
        if (reason == int(MPV_END_FILE_REASON_ERROR))
            QVERIFY(rec.ends.first().second < 0);
        else
            QCOMPARE(rec.ends.first().second, 0);
    }

    // "loadfile <url> replace 0 start=N" is the current form; it must reach the position on the
    // libmpv linked here too.
    void loadfileWithStartPosition()
    {
        auto mpv = started({{"pause", "yes"}});
        Recorder rec(mpv.get());
        mpv->commandAsync({"loadfile", _clip, "replace", "0", "start=2"});
        QTRY_COMPARE_WITH_TIMEOUT(rec.loaded, 1, 20000);
        QVERIFY(rec.ends.isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(mpv->getPropertyString("time-pos").toDouble() >= 1.9, "playback to reach 1.9 s", 10000);
        QVERIFY(mpv->getPropertyString("time-pos").toDouble() <= 3.1);
    }

    // libmpv shows the address it was given (the statistics overlay, the title of a file without
    // one): an address with a secret is given masked, and the file opens from the real one. A load
    // that a newer one replaces at once, and a later load without a secret, open their own files.
    void maskedAddressesOpenTheRealOne()
    {
        QFile clip(_clip);
        QVERIFY(clip.open(QIODevice::ReadOnly));
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.onRegex("GET", QRegularExpression("^/[ab]\\.mkv$"),
                       FakeResponse::of(200, clip.readAll()).withHeader("Content-Type", "video/x-matroska"));
        auto mpv = started({{"pause", "yes"}});
        Recorder rec(mpv.get());
        const QString a = server.url("/a.mkv?api_key=secretA").toString();
        const QString b = server.url("/b.mkv?Static=true&api_key=secretB").toString();
        mpv->commandAsync({"loadfile", a, "replace"});
        mpv->commandAsync({"loadfile", b, "replace"});
        QTRY_COMPARE_WITH_TIMEOUT(rec.loaded, 1, 20000);
        for (const char *name : {"path", "filename", "media-title"}) {
            const QString shown = mpv->getPropertyString(QString::fromLatin1(name));
            QVERIFY2(shown.contains("b.mkv") && !shown.contains("secret"), qPrintable(QLatin1String(name) + ": " + shown));
        }
        QVERIFY(mpv->getPropertyString("path").endsWith("api_key=***"));
        bool openedB = false;
        for (const FakeRequest &r : server.requests()) {
            const QString key = QUrlQuery(QString::fromUtf8(r.rawQuery)).queryItemValue("api_key");
            QCOMPARE(key, r.path == QLatin1String("/a.mkv") ? QStringLiteral("secretA") : QStringLiteral("secretB"));
            openedB = openedB || r.path == QLatin1String("/b.mkv");
        }
        QVERIFY(openedB);

        mpv->commandAsync({"loadfile", _clip, "replace"});
        QTRY_COMPARE_WITH_TIMEOUT(rec.loaded, 2, 20000);
        QCOMPARE(mpv->getPropertyString("path"), _clip);
        QCOMPARE(mpv->getPropertyString("stream-open-filename"), _clip);
    }

    // The properties older libmpv may lack: the wrapper says it has one exactly when a value
    // written to it (under either of its names) can be read back.
    void probedPropertiesAreTheWorkingOnes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("secondary subtitle delay") << "secondary-sub-delay"
                                                  << "1.5";
        QTest::newRow("secondary subtitle position") << "secondary-sub-pos"
                                                     << "40";
        QTest::newRow("secondary subtitle styles") << "secondary-sub-ass-override"
                                                   << "force";
        QTest::newRow("outline, once called border") << "sub-outline-size"
                                                     << "5";
    }
    void probedPropertiesAreTheWorkingOnes()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        const std::optional<MpvProp> property = mpvPropertyNamed(name);
        QVERIFY(property && mpvPropertyProbed(*property));
        auto mpv = started();
        mpv->setPropertyString(name, value);
        bool ok = false;
        const QString read = mpv->getPropertyString(name, &ok);
        bool number = false;
        const double written = value.toDouble(&number);
        const bool works = ok && (number ? read.toDouble() == written : read == value);
        QCOMPARE(mpv->knowsProperty(name), works);
    }

    void fixedOptionsWinOverCallerOptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("idle stays on") << "idle"
                                       << "no"
                                       << "yes";
        QTest::newRow("external downloader stays off") << "ytdl"
                                                       << "yes"
                                                       << "no";
        QTest::newRow("film grain on the CPU") << "vd-lavc-film-grain"
                                               << "gpu"
                                               << "cpu";
        QTest::newRow("caller's config folder kept") << "config-dir" << QString() << QString();
        QTest::newRow("caller's cache size kept") << "demuxer-max-bytes"
                                                  << "52428800"
                                                  << "52428800";
        // A list of decoders is understood from client API 2.1 on; older libmpv gets its safe
        // automatic choice instead of a list that would match nothing.
        QTest::newRow("decoder list") << "hwdec"
                                      << "vaapi,auto-safe"
                                      << (Mpv::clientApiVersion() >= MPV_MAKE_VERSION(2, 1) ? "vaapi,auto-safe" : "auto-safe");
        QTest::newRow("single decoder kept") << "hwdec"
                                             << "no"
                                             << "no";
#ifdef Q_OS_WIN
        QTest::newRow("audio output is WASAPI") << "ao"
                                                << "null"
                                                << "wasapi";
#else
        QTest::newRow("caller's audio output kept") << "ao"
                                                    << "null"
                                                    << "null";
#endif
    }

    void fixedOptionsWinOverCallerOptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, given);
        QFETCH(QString, expected);
        if (given.isNull()) {
            given = _dir.filePath("mpvconfig");
            expected = given;
        }
        auto mpv = started({{name, given}});
        bool ok = false;
        QCOMPARE(mpv->getPropertyString(name, &ok), expected);
        QVERIFY(ok);
    }

    // The render-API form takes frames as soon as they are due: no timing offset, unless the
    // caller asks for one.
    void renderFormHasNoTimingOffset()
    {
        auto mpv = started();
        QCOMPARE(mpv->getPropertyString("video-timing-offset").toDouble(), 0.0);
        auto tuned = started({{"video-timing-offset", "0.25"}});
        QCOMPARE(tuned->getPropertyString("video-timing-offset").toDouble(), 0.25);
    }

    // Names of current libmpv work on the libmpv linked here: the outline size is set, read and
    // reported under one name whatever libmpv calls it.
    void renamedPropertiesKeepTheirName()
    {
        auto mpv = started({{"sub-outline-size", "2"}});
        Recorder rec(mpv.get());
        QCOMPARE(mpv->getPropertyString("sub-outline-size"), QStringLiteral("2.000000"));
        mpv->setPropertyInt("sub-outline-size", 5);
        QCOMPARE(mpv->getPropertyString("sub-outline-size"), QStringLiteral("5.000000"));
        QTRY_VERIFY2_WITH_TIMEOUT(rec.ints.values("sub-outline-size").contains(5), "sub-outline-size to become 5", 5000);
        // The older spelling keeps working where libmpv knows the newer one.
        mpv->setPropertyInt("sub-border-size", 4);
        QCOMPARE(mpv->getPropertyString("sub-border-size"), QStringLiteral("4.000000"));
        mpv->commandAsync({"set", "sub-outline-size", "3"});
        QTRY_COMPARE_WITH_TIMEOUT(mpv->getPropertyString("sub-outline-size"), QStringLiteral("3.000000"), 5000);
    }

    void propertyAccessWithoutValue()
    {
        Mpv idle;
        bool ok = true;
        QVERIFY(idle.getPropertyString("pause", &ok).isEmpty());
        QVERIFY2(ok, "without a handle ok stays untouched");
        idle.setPropertyInt("volume", 10);   // nothing happens, nothing crashes
        idle.commandAsync({"loadfile", _clip});

        auto mpv = started();
        QVERIFY(mpv->getPropertyString("no-such-property", &ok).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(mpv->getPropertyString("pause", &ok), QStringLiteral("no"));
        QVERIFY(ok);
        mpv->setPropertyDouble("speed", 1.5);
        QCOMPARE(mpv->getPropertyString("speed").toDouble(), 1.5);
        mpv->setPropertyString("pause", "yes");
        QCOMPARE(mpv->getPropertyString("pause"), QStringLiteral("yes"));
    }

    // Destroying the wrapper in the middle of playback: libmpv's threads are still busy, yet no
    // callback may reach the freed object and nothing is reported afterwards.
    void destructionStopsEverything()
    {
        int afterDestruction = 0;
        for (int round = 0; round < 5; ++round) {
            auto *mpv = started().release();
            bool gone = false;
            QObject sink;
            auto count = [&] {
                if (gone)
                    ++afterDestruction;
            };
            connect(mpv, &Mpv::propertyChangedDouble, &sink, count);
            connect(mpv, &Mpv::hookReceived, &sink, count);
            connect(mpv, &Mpv::endFileReceived, &sink, count);
            mpv->commandAsync({"loadfile", _clip});
            QTest::qWait(round * 15);
            gone = true;
            delete mpv;
            QTest::qWait(100);
        }
        QCOMPARE(afterDestruction, 0);
    }

    // A handler that deletes the wrapper on the end of the file (as a session does) ends the
    // event pump cleanly.
    void deletedFromItsOwnHandler()
    {
        QPointer<Mpv> mpv = started().release();
        connect(mpv, &Mpv::endFileReceived, mpv, [&mpv] { delete mpv.data(); });
        mpv->commandAsync({"loadfile", _clip});
        QTRY_VERIFY2_WITH_TIMEOUT(mpv.isNull(), "the core to be destroyed", 20000);
        QTest::qWait(100);
    }

    // The video renderer may hold the last reference to the core once its `Mpv` has gone: the
    // reference is handed to a background thread, since destroying the core waits for libmpv, and
    // the core still ends.
    void lastReferenceLetGoInTheBackground()
    {
        auto mpv = started();
        mpv->commandAsync({"loadfile", _clip});
        std::shared_ptr<mpv_handle> kept = mpv->sharedHandle();
        const std::weak_ptr<mpv_handle> watch = kept;
        mpv.reset();
        // The core lives as long as a reference does.
        QVERIFY(!watch.expired());
        Mpv::releaseInBackground(std::move(kept));
        QVERIFY(!kept);
        QTRY_VERIFY_WITH_TIMEOUT(watch.expired() && Mpv::pendingShutdowns() == 0, 20000);
    }

    // The wait for the background shutdowns, the program's own at exit among them, ends only once
    // their threads have let go of everything they held and made the calls waiting for them: what
    // such a thread still did after the wait at exit raced the destruction of the program's globals
    // (an abort at exit, now and then).
    void aWaitEndsOnceTheShutdownThreadsHaveLetGo()
    {
        // A value whose copies are counted while they live; letting go of one off this thread takes
        // a while, as freeing a session's last objects may.
        struct Held
        {
            std::thread::id waiter;
            std::atomic<int> *alive;
            Held(std::thread::id w, std::atomic<int> *a)
                : waiter(w), alive(a) { ++*alive; }
            Held(const Held &other)
                : waiter(other.waiter), alive(other.alive) { ++*alive; }
            ~Held()
            {
                if (std::this_thread::get_id() != waiter)
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                --*alive;
            }
        };
        QVERIFY2(Mpv::waitForShutdowns(20000), "earlier shutdowns did not end");
        // A shutdown under way until the gate opens: its core is a stand-in, let go of by waiting.
        QSemaphore gate;
        Mpv::releaseInBackground(
            std::shared_ptr<mpv_handle>(reinterpret_cast<mpv_handle *>(&gate), [&gate](mpv_handle *) { gate.acquire(); }));
        QCOMPARE(Mpv::pendingShutdowns(), 1);
        std::atomic<int> alive = 0;
        bool called = false;
        QObject context;
        Mpv::whenShutdownsEnd(&context, [held = Held(std::this_thread::get_id(), &alive), &called] { called = true; });
        gate.release();
        QVERIFY2(Mpv::waitForShutdowns(10000), "the shutdown did not end");
        // The call is queued for this thread by now, and the shutdown's thread holds nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY2(called, "the call waiting for the shutdowns was not made before the wait ended");
        QVERIFY2(alive.load() == 0, qPrintable(QStringLiteral("%1 copies of what the call holds still live after the wait").arg(alive.load())));
    }

    // libmpv's debug lines carry the stream address and the proxy setting: neither the program's
    // log nor the log file may show their secrets, while the lines themselves are kept.
    void logNeverCarriesSecrets()
    {
        const QString logFile = _dir.filePath("Logs/test.log");
        auto mpv = started({{"log-file", logFile}, {"http-proxy", "http://bob:hunter2@127.0.0.1:9"}, {"http-header-fields", "Authorization: Emby Token=\"tokHeader\""}});
        Recorder rec(mpv.get());
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        mpv->commandAsync({"loadfile",
                           QStringLiteral("http://127.0.0.1:%1/emby/Videos/1/stream.mkv?api_key=tokQuery&X-Emby-Token=tokQuery2").arg(port)});
        QTRY_VERIFY2_WITH_TIMEOUT(!rec.ends.isEmpty(), "the end of the file", 20000);
        mpv.reset();

        QString all;
        {
            QMutexLocker lock(&g_logMutex);
            all = g_log.join('\n');
        }
        QFile f(logFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString file = QString::fromUtf8(f.readAll());
        for (const QString &text : {all, file}) {
            QVERIFY(text.contains("[MPV]") || text.contains("[cplayer]"));
            QVERIFY2(text.contains("stream.mkv"), "the address itself is still logged");
            for (const char *secret : {"tokQuery", "tokQuery2", "hunter2", "tokHeader"})
                QVERIFY2(!text.contains(QLatin1String(secret)), secret);
        }
        QVERIFY(file.contains("[cplayer]"));
    }

    // libmpv's levels map onto the program's levels: errors stay visible, chatter stays debug.
    void logLevels()
    {
        auto mpv = started();
        Recorder rec(mpv.get());
        mpv->commandAsync({"loadfile", _dir.filePath("nothing-here.mkv")});
        QTRY_VERIFY2_WITH_TIMEOUT(!rec.ends.isEmpty(), "the end of the file", 20000);
        bool errorAsCritical = false;
        bool chatterAsDebug = false;
        {
            QMutexLocker lock(&g_logMutex);
            for (int i = 0; i < g_log.size(); ++i) {
                if (!g_log[i].startsWith("[MPV] "))
                    continue;
                if (g_logTypes[i] == QtCriticalMsg && g_log[i].contains("nothing-here.mkv"))
                    errorAsCritical = true;
                if (g_logTypes[i] == QtDebugMsg)
                    chatterAsDebug = true;
                QVERIFY2(g_log[i] == g_log[i].trimmed(), "surrounding white space is removed");
            }
        }
        QVERIFY(errorAsCritical);
        QVERIFY(chatterAsDebug);
    }
};

QTEST_GUILESS_MAIN(TestMpv)
#include "tst_mpv.moc"
