// The playback session's own decisions, driven by a scripted engine instead of libmpv and by the
// manual clock instead of real time: its phase after a series of engine events, the reports the
// media server receives (start, the progress cadence, pause and unpause without repeats, stop),
// reloading a broken stream and giving up, the end of a file with and without a next episode, and
// the track choice at the loading hook. The server is the fake one on loopback.

#include "playbacksession.h"
#include "scriptedengine.h"
#include "sessionclock.h"
#include "sessionfixture.h"
#include "skipintrooutromanager.h"
#include "danmumanager.h"
#include "infobarhelper.h"
#include "languagemanager.h"
#include "repository.h"
#include "stdoutmessenger.h"

#include <QBuffer>
#include <QPointer>
#include <QScopeGuard>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <memory>

using namespace session;
using Phase = PlaybackSession::Phase;

namespace {

// One step of a script: "open", "eof", "error", "stop", "next", "dur:N", "pos:N", "pause:0|1",
// "buffer:0|1" (libmpv waits for its cache), "cache:N" (libmpv's cache holds N s), "speed:N" (it
// fills at N bytes a second), "wait:MS" (the clock moves on), "episodes" (the series' episode list
// has arrived).
void runStep(const QString &step, PlaybackSession &session, ScriptedEngine &engine, ManualClock &clock)
{
    const QString verb = step.section(QLatin1Char(':'), 0, 0);
    const int arg = step.section(QLatin1Char(':'), 1, 1).toInt();
    if (verb == QLatin1String("open")) {
        engine.openFile();
        // libmpv's events of that moment (the chosen tracks) are handled before the start report,
        // which the session queues behind them: it goes now.
        QCoreApplication::sendPostedEvents(&session, QEvent::MetaCall);
    } else if (verb == QLatin1String("eof"))
        emit engine.endFileReceived(MPV_END_FILE_REASON_EOF, 0);
    else if (verb == QLatin1String("error"))
        emit engine.endFileReceived(MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED);
    else if (verb == QLatin1String("stop"))
        session.stopPlayback();
    else if (verb == QLatin1String("next"))
        session.skipNext();
    else if (verb == QLatin1String("dur"))
        emit engine.propertyChangedInt(QStringLiteral("duration"), arg);
    else if (verb == QLatin1String("pos"))
        emit engine.propertyChangedInt(QStringLiteral("time-pos"), arg);
    else if (verb == QLatin1String("pause"))
        emit engine.propertyChangedBool(QStringLiteral("pause"), arg != 0);
    else if (verb == QLatin1String("buffer"))
        emit engine.propertyChangedBool(QStringLiteral("paused-for-cache"), arg != 0);
    else if (verb == QLatin1String("cache"))
        emit engine.propertyChangedInt(QStringLiteral("demuxer-cache-time"), arg);
    else if (verb == QLatin1String("speed"))
        emit engine.propertyChangedInt(QStringLiteral("cache-speed"), arg);
    else if (verb == QLatin1String("wait"))
        clock.advance(arg);
    else if (verb == QLatin1String("episodes"))
        QTRY_VERIFY_WITH_TIMEOUT(session.getEpisodes().size() == 2, 10000);
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

// Runs the steps in order; false once one has failed the test.
bool runSteps(const QStringList &steps, PlaybackSession &session, ScriptedEngine &engine, ManualClock &clock)
{
    for (const QString &step : steps) {
        runStep(step, session, engine, clock);
        if (QTest::currentTestFailed())
            return false;
    }
    return true;
}

// "kind:event:paused" of a report, e.g. "Progress:pause:true"; "::false" for a start report.
QString summary(const FakeRequest &r)
{
    const QJsonObject body = r.jsonObject();
    return r.path.section(QLatin1Char('/'), 4, 4) + QLatin1Char(':') + body.value(QStringLiteral("EventName")).toString()
        + QLatin1Char(':') + (body.value(QStringLiteral("IsPaused")).toBool() ? "true" : "false");
}

}   // namespace

class TestSessionRules : public QObject
{
    Q_OBJECT

private:
    Fixture fx;
    QTranslator english;
    QPointer<ScriptedEngine> engine;
    // Every command of the session's engine, kept past the engine's end.
    QList<QStringList> commandLog;

    // The loads the session's engine was sent, also once the session has let go of it.
    QList<QStringList> loadsLogged() const
    {
        QList<QStringList> loads;
        for (const QStringList &command : commandLog) {
            if (command.first() == QLatin1String("loadfile"))
                loads << command;
        }
        return loads;
    }

    std::unique_ptr<PlaybackSession> start(ManualClock &clock, const QString &itemId = QStringLiteral("ep1"),
                                           const QJsonObject &config = {}, const QJsonObject &itemFields = {})
    {
        QJsonObject item = episode(itemId, itemId.mid(2).toInt());
        for (auto it = itemFields.begin(); it != itemFields.end(); ++it)
            item.insert(it.key(), it.value());
        QJsonObject data = fx.playbackDataJson(item);
        data.insert("playbackInfo", playbackInfo(itemId));
        QJsonObject configJson = fx.playerConfigJson();
        for (auto it = config.begin(); it != config.end(); ++it)
            configJson.insert(it.key(), it.value());
        engine = nullptr;
        auto factory = [this](QObject *parent, const Mpv::Options &, const QList<Mpv::Observed> &) -> MpvEngine * {
            engine = new ScriptedEngine(parent);
            engine->lacking = std::exchange(engineLacks, {});
            commandLog.clear();
            engine->commandLog = &commandLog;
            return engine.data();
        };
        auto s = std::make_unique<PlaybackSession>(PlayerConfig::fromJson(configJson), QtPlaybackData::fromJson(data),
                                                   factory, &clock);
        s->setQuitHandler([] {});
        return s;
    }

    int sessions = 0;
    // What the next session's libmpv lacks.
    QSet<QString> engineLacks;

    // The reports about `itemId` (those of earlier sessions may still be arriving), sorted.
    QStringList reportSummaries(const QString &itemId) const
    {
        QStringList out;
        for (const FakeRequest &r : fx.server.requests()) {
            if (r.method == "POST" && r.path.startsWith(QStringLiteral("/emby/Sessions/Playing"))
                && r.jsonObject().value(QStringLiteral("ItemId")).toString() == itemId)
                out << summary(r);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private slots:
    // The secondary subtitle's timing, position and styles need a libmpv that has them: the
    // session says which the running one has (what the subtitle settings show as disabled), and
    // writes only those; the primary subtitle's are there in every libmpv.
    void secondarySubtitleSettingsNeedALibmpvThatHasThem_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("libmpv without them (0.35)") << true;
        QTest::newRow("libmpv with them") << false;
    }
    void secondarySubtitleSettingsNeedALibmpvThatHasThem()
    {
        QFETCH(bool, older);
        ManualClock clock;
        if (older)
            engineLacks = {"secondary-sub-delay", "secondary-sub-pos", "secondary-sub-ass-override"};
        auto s = start(clock);
        QVERIFY(engine);
        QCOMPARE(s->getSecondarySubDelayAvailable(), !older);
        QCOMPARE(s->getSecondarySubPosAvailable(), !older);
        QCOMPARE(s->getSecondarySubAssOverrideAvailable(), !older);
        QCOMPARE(s->getSubBorderSizeAvailable(), true);
        s->setSecondarySubDelay(1.5);
        s->setSecondarySubPos(40);
        s->setSecondarySubAssOverride(QStringLiteral("Force"));
        s->setSubPos(90);
        QCOMPARE(engine->lastWrite("secondary-sub-delay"), older ? QString() : QStringLiteral("1.5"));
        QCOMPARE(engine->lastWrite("secondary-sub-pos"), older ? QString() : QStringLiteral("40"));
        QCOMPARE(engine->lastWrite("secondary-sub-ass-override"), older ? QString() : QStringLiteral("force"));
        QCOMPARE(engine->lastWrite("sub-pos"), QStringLiteral("90"));
    }

    void initTestCase()
    {
        QVERIFY2(english.load(qEnvironmentVariable("ZELVO_PLAYER_CATALOGUE")), "the player's English catalogue");
        QCoreApplication::installTranslator(&english);
        QVERIFY(fx.dir.isValid());
        QVERIFY(fx.server.listen());
        fx.configDir = fx.dir.filePath(QStringLiteral("mpv"));
        QDir().mkpath(fx.configDir);
        fx.server.on("GET", "/emby/Shows/series1/Episodes",
                     FakeResponse::json(QJsonObject{{"Items", QJsonArray{episode("ep1", 1), episode("ep2", 2)}}}));
        fx.server.on("GET", "/emby/Users/user1/Items/series1", FakeResponse::json(QJsonObject{{"Id", "series1"}}));
        fx.server.onPrefix("POST", "/emby/Sessions/Playing", FakeResponse::of(204));
        fx.server.onRegex("POST", QRegularExpression("^/emby/Items/([^/]+)/PlaybackInfo$"), [](const FakeRequest &r) {
            return FakeResponse::json(playbackInfo(r.path.section(QLatin1Char('/'), -2, -2)));
        });
    }

    void init() { fx.server.clearRequests(); }

    void phaseAfterEvents_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<int>("loads");       // "loadfile" commands sent
        QTest::addColumn<int>("retries");     // the session's retry count at the end
        QTest::addColumn<int>("lastStart");   // the start position of the last load, in seconds

        QTest::newRow("created with its playback information") << QStringList{} << Phase::Loading << 1 << 0 << 0;
        QTest::newRow("file opened") << QStringList{"open"} << Phase::Playing << 1 << 0 << 0;
        QTest::newRow("broken stream waits before reloading")
            << QStringList{"open", "dur:100", "pos:10", "eof", "wait:999"} << Phase::Retrying << 1 << 1 << 0;
        QTest::newRow("reloads where it broke after one second")
            << QStringList{"open", "dur:100", "pos:10", "eof", "wait:1000"} << Phase::Loading << 2 << 1 << 10;
        QTest::newRow("an error end is retried too")
            << QStringList{"open", "dur:100", "pos:30", "error", "wait:1000", "open"} << Phase::Playing << 2 << 1 << 30;
        QTest::newRow("gives up after five reloads")
            << QStringList{"open", "error", "wait:1000", "open", "error", "wait:1000", "open", "error", "wait:1000",
                           "open", "error", "wait:1000", "open", "error", "wait:1000", "open", "error", "wait:1000"}
            << Phase::Failed << 6 << 6 << 0;
        QTest::newRow("playing well past the break starts the count again")
            << QStringList{"open", "dur:100", "pos:10", "error", "wait:1000", "open", "pos:20"} << Phase::Playing << 2
            << 0 << 10;
        QTest::newRow("not yet past the break keeps the count")
            << QStringList{"open", "dur:100", "pos:10", "error", "wait:1000", "open", "pos:19"} << Phase::Playing << 2
            << 1 << 10;
        QTest::newRow("a stop during the delay cancels the reload")
            << QStringList{"open", "error", "stop", "wait:5000"} << Phase::Stopped << 1 << 1 << 0;
        QTest::newRow("the natural end without a next episode ends the session")
            << QStringList{"open", "dur:20", "pos:20", "eof"} << Phase::Stopped << 1 << 0 << 0;
        QTest::newRow("an end short of nine tenths is a broken stream")
            << QStringList{"open", "dur:20", "pos:17", "eof"} << Phase::Retrying << 1 << 1 << 0;
        QTest::newRow("a stop before anything played") << QStringList{"stop"} << Phase::Stopped << 1 << 0 << 0;
    }
    void phaseAfterEvents()
    {
        QFETCH(QStringList, steps);
        QFETCH(Phase, phase);
        QFETCH(int, loads);
        QFETCH(int, retries);
        QFETCH(int, lastStart);
        ManualClock clock;
        auto s = start(clock);
        QVERIFY(engine);
        if (!runSteps(steps, *s, *engine, clock))
            return;
        QCOMPARE(s->phase(), phase);
        const QList<QStringList> loadCommands = loadsLogged();
        QCOMPARE(loadCommands.size(), loads);
        QCOMPARE(s->getRetryCount(), retries);
        QCOMPARE(loadCommands.last().last(), QStringLiteral("start=%1").arg(lastStart));
        // Only a stream the session plays keeps the display awake.
        QCOMPARE(s->isPlaybackActive(), phase == Phase::Loading || phase == Phase::Playing || phase == Phase::Retrying);
        if (phase == Phase::Failed)
            QCOMPARE(s->getErrorMessage(), QStringLiteral("Load Fail"));
    }

    void reports_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");   // summaries, in any order

        const QString start = QStringLiteral("::false");
        const QString tick = QStringLiteral("Progress:timeupdate:false");
        // libmpv's cache is ready, the file opens, its length is known a second later.
        const QStringList opened{"buffer:0", "open", "wait:1000", "dur:20"};

        QTest::newRow("start when the file opens") << QStringList{"buffer:0", "open"} << QStringList{start};
        QTest::newRow("progress every 11 s while playing")
            << opened + QStringList{"wait:22000"} << QStringList{start, tick, tick};
        QTest::newRow("no progress while paused")
            << opened + QStringList{"pause:1", "wait:22000"} << QStringList{start, "Progress:pause:true"};
        QTest::newRow("pause and unpause")
            << opened + QStringList{"pause:1", "pause:0"}
            << QStringList{start, "Progress:pause:true", "Progress:unpause:false"};
        QTest::newRow("resuming while the cache still waits stays paused")
            << opened + QStringList{"buffer:1", "pause:1", "pause:0"} << QStringList{start, "Progress:pause:true"};
        QTest::newRow("the cache ready again reports progress after a second")
            << opened + QStringList{"buffer:1", "wait:5000", "buffer:0", "wait:1000"} << QStringList{start, tick};
        QTest::newRow("no pause report before the length is known")
            << QStringList{"buffer:0", "open", "pause:1"} << QStringList{start};
        QTest::newRow("stop") << opened + QStringList{"stop"} << QStringList{start, "Stopped::false"};
        QTest::newRow("stopping twice reports once")
            << opened + QStringList{"stop", "stop"} << QStringList{start, "Stopped::false"};
        QTest::newRow("no progress after the stop")
            << opened + QStringList{"stop", "wait:30000"} << QStringList{start, "Stopped::false"};
        QTest::newRow("nothing before the file opened") << QStringList{"stop", "wait:30000"} << QStringList{};
    }
    void reports()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        std::sort(expected.begin(), expected.end());
        ManualClock clock;
        // An item of its own, so that late reports of earlier sessions do not count.
        const QString itemId = QStringLiteral("ep%1").arg(100 + ++sessions);
        auto s = start(clock, itemId);
        QVERIFY(engine);
        if (!runSteps(steps, *s, *engine, clock))
            return;
        QTRY_COMPARE_WITH_TIMEOUT(reportSummaries(itemId), expected, 10000);
        // Nothing else is still on its way.
        QTest::qWait(200);
        QCOMPARE(reportSummaries(itemId), expected);
    }

    void endOfFile_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("next");   // the episode played next; empty: the session ends

        QTest::newRow("first episode goes on to the second") << "ep1"
                                                             << "ep2";
        QTest::newRow("last episode ends the session") << "ep2"
                                                       << "";
    }
    void endOfFile()
    {
        QFETCH(QString, itemId);
        QFETCH(QString, next);
        ManualClock clock;
        auto s = start(clock, itemId);
        QVERIFY(engine);
        int quits = 0;
        s->setQuitHandler([&quits] { ++quits; });
        QSignalSpy hidden(s.get(), &PlaybackSession::hideRequested);
        for (const QString &step : QStringList{"episodes", "buffer:0", "open", "dur:20", "pos:20", "eof"}) {
            runStep(step, *s, *engine, clock);
            if (QTest::currentTestFailed())
                return;
        }
        // The stopped file is reported in either case.
        QTRY_VERIFY_WITH_TIMEOUT(reportSummaries(itemId).contains(QStringLiteral("Stopped::false")), 10000);
        if (!next.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(engine->commandsNamed(QStringLiteral("loadfile")).size(), 2, 10000);
            QVERIFY(engine->commandsNamed(QStringLiteral("loadfile")).last().at(1).contains("/Videos/" + next + "/"));
            QCOMPARE(s->getItem().Id, next);
            QCOMPARE(s->phase(), Phase::Loading);
            QCOMPARE(hidden.count(), 0);
            QCOMPARE(quits, 0);
        } else {
            // The window goes at once; the program quits once the stop report is answered.
            QCOMPARE(hidden.count(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 10000);
            QCOMPARE(loadsLogged().size(), 1);
            QCOMPARE(s->phase(), Phase::Stopped);
        }
    }

    void endOfSessionWithoutAnswer()
    {
        // The stop report is never answered: the session still quits, after the clean-up cap of 10 s.
        fx.server.onPrefix("POST", "/emby/Sessions/Playing/Stopped", FakeResponse::noAnswer());
        ManualClock clock;
        auto s = start(clock, QStringLiteral("ep2"));
        QVERIFY(engine);
        int quits = 0;
        s->setQuitHandler([&quits] { ++quits; });
        for (const QString &step : QStringList{"episodes", "buffer:0", "open", "dur:20", "pos:20", "eof"})
            runStep(step, *s, *engine, clock);
        QTRY_VERIFY_WITH_TIMEOUT(reportSummaries(QStringLiteral("ep2")).contains(QStringLiteral("Stopped::false")), 10000);
        clock.advance(9999);
        QCOMPARE(quits, 0);
        clock.advance(1);
        QCOMPARE(quits, 1);
        fx.server.onPrefix("POST", "/emby/Sessions/Playing", FakeResponse::of(204));
    }

    void skipRequests_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("introStart");   // seconds; the intro ends at 90 s
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("firstStart");    // where the first load starts, in seconds
        QTest::addColumn<QString>("seek");      // the position written, empty: none
        QTest::addColumn<QString>("playing");   // the item playing at the end

        QTest::newRow("skipping the intro seeks to its end")
            << "showSkipButton" << 30 << "skipIntro" << 0 << "90"
            << "ep1";
        QTest::newRow("an intro skipped on its own from 0 s starts playback at its end")
            << "autoSkip" << 0 << "" << 90 << ""
            << "ep1";
        QTest::newRow("an intro from 0 s with a skip button starts at 0 s")
            << "showSkipButton" << 0 << "" << 0 << ""
            << "ep1";
        QTest::newRow("skipping the credits moves to the next episode")
            << "showSkipButton" << 30 << "skipOutro" << 0 << ""
            << "ep2";
    }
    void skipRequests()
    {
        QFETCH(QString, mode);
        QFETCH(int, introStart);
        QFETCH(QString, action);
        QFETCH(int, firstStart);
        QFETCH(QString, seek);
        QFETCH(QString, playing);
        constexpr qint64 kTick = 10000000;
        const QJsonArray chapters{
            QJsonObject{{"StartPositionTicks", introStart * kTick}, {"MarkerType", "IntroStart"}},
            QJsonObject{{"StartPositionTicks", 90 * kTick}, {"MarkerType", "IntroEnd"}},
            QJsonObject{{"StartPositionTicks", 1300 * kTick}, {"MarkerType", "CreditsStart"}}};
        ManualClock clock;
        auto s = start(clock, QStringLiteral("ep1"), QJsonObject{{"introSkipMode", mode}},
                       QJsonObject{{"Chapters", chapters}, {"RunTimeTicks", 1440 * kTick}});
        QVERIFY(engine);
        for (const QString &step : QStringList{"episodes", "buffer:0", "open", "dur:1440"}) {
            runStep(step, *s, *engine, clock);
            if (QTest::currentTestFailed())
                return;
        }
        SkipIntroOutroManager *skip = SkipIntroOutroManager::instance();
        QVERIFY(skip);
        QCOMPARE(skip->sessionOwner(), static_cast<QObject *>(s.get()));
        if (action == QLatin1String("skipIntro"))
            skip->skipIntro();
        else if (action == QLatin1String("skipOutro"))
            skip->skipOutro();
        QCOMPARE(engine->commandsNamed(QStringLiteral("loadfile")).first().last(),
                 QStringLiteral("start=%1").arg(firstStart));
        QCOMPARE(engine->lastWrite(QStringLiteral("time-pos")), seek);
        QTRY_COMPARE_WITH_TIMEOUT(s->getItem().Id, playing, 10000);
        // A session that has gone leaves no context behind: nothing asks it any more.
        s.reset();
        QVERIFY(!skip->sessionOwner());
    }

    // While the session waits and nothing comes for the receive time-out (15 s), the user is told
    // so, once; whatever comes (the cache filling) starts the wait again, and the end of the wait
    // ends it.
    void nothingComingIsTold_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("told");
        QTest::newRow("the stream does not open: not yet") << QStringList{"wait:14999"} << 0;
        QTest::newRow("the stream does not open") << QStringList{"wait:15000"} << 1;
        QTest::newRow("the stream stops while playing")
            << QStringList{"buffer:0", "open", "buffer:1", "wait:15000"} << 1;
        QTest::newRow("told once, however long it stays silent")
            << QStringList{"buffer:0", "open", "buffer:1", "wait:60000"} << 1;
        QTest::newRow("the cache filling slowly is something")
            << QStringList{"buffer:0", "open", "buffer:1", "wait:10000", "speed:2000", "wait:10000", "cache:3", "wait:14999"}
            << 0;
        QTest::newRow("after the last data, nothing") << QStringList{"buffer:0", "open", "buffer:1", "wait:10000",
                                                                     "speed:2000", "wait:10000", "speed:0", "wait:5000"}
                                                      << 1;
        QTest::newRow("the wait ends in time") << QStringList{"buffer:0", "open", "buffer:1", "wait:14000", "buffer:0", "wait:60000"}
                                               << 0;
    }
    void nothingComingIsTold()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, told);
        ManualClock clock;
        QSignalSpy notices(InfoBarHelper::instance(), &InfoBarHelper::showWarningMessage);
        auto s = start(clock);
        QVERIFY(engine);
        if (!runSteps(steps, *s, *engine, clock))
            return;
        QCOMPARE(notices.count(), told);
        for (const QList<QVariant> &notice : std::as_const(notices))
            QCOMPARE(notice.first().toString(), QStringLiteral("Still waiting for the server: nothing has come for 15 s"));
    }

    // The server takes the request for the playback information and sends nothing: the user is
    // told after 15 s, while the request still waits for its answer.
    void silentPlaybackInformationIsTold()
    {
        fx.server.onRegex("POST", QRegularExpression("^/emby/Items/ep7/PlaybackInfo$"),
                          FakeResponse::json(playbackInfo(QStringLiteral("ep7"))).withHold(QStringLiteral("info")));
        ManualClock clock;
        QSignalSpy notices(InfoBarHelper::instance(), &InfoBarHelper::showWarningMessage);
        QJsonObject data = fx.playbackDataJson(episode(QStringLiteral("ep7"), 7));
        auto s = std::make_unique<PlaybackSession>(
            PlayerConfig::fromJson(fx.playerConfigJson()), QtPlaybackData::fromJson(data),
            [](QObject *parent, const Mpv::Options &, const QList<Mpv::Observed> &) -> MpvEngine * {
                return new ScriptedEngine(parent);
            },
            &clock);
        s->setQuitHandler([] {});
        QTRY_VERIFY2_WITH_TIMEOUT(fx.server.heldCount(QStringLiteral("info")) == 1, "the request did not arrive", 10000);
        QCOMPARE(s->phase(), Phase::Resolving);
        clock.advance(14999);
        QCOMPARE(notices.count(), 0);
        clock.advance(1);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(), QStringLiteral("Still waiting for the server: nothing has come for 15 s"));
        fx.server.release(QStringLiteral("info"));
        QTRY_COMPARE_WITH_TIMEOUT(s->phase(), Phase::Loading, 10000);
    }

    // The server sends the playback information a byte at a time. Something keeps coming, so the
    // user is never told that nothing has; the call's time-out (a minute) ends it, and the error
    // says that the answer was still coming, too slowly, in the language of the start-up file.
    void tricklingPlaybackInformation_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en") << "en"
                            << "The answer was still coming after 60 s: the server sends too slowly, and the request was "
                               "given up";
        QTest::newRow("hans") << "hans" << QString::fromUtf8("60 秒后回答仍未传完：服务器发送太慢，已放弃该请求");
        QTest::newRow("hant") << "hant" << QString::fromUtf8("60 秒後回答仍未傳完：伺服器傳送太慢，已放棄該請求");
    }
    void tricklingPlaybackInformation()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        fx.server.onRegex("POST", QRegularExpression("^/emby/Items/ep7/PlaybackInfo$"),
                          FakeResponse::json(QByteArray(100000, ' ')).withStream(1, 20));
        ManualClock clock;
        using zelvo::player::kReceiveTimeout;
        zelvo::player::HttpClient *client = zelvo::player::Repository::instance()->embyClient();
        client->setAnswerLimits(kReceiveTimeout, httprules::kMaxBufferedAnswerBytes, &clock.source());
        const auto restore = qScopeGuard([client] {
            client->setAnswerLimits(kReceiveTimeout, httprules::kMaxBufferedAnswerBytes, nullptr);
            LanguageManager::applySetting(QStringLiteral("en"));
        });
        QSignalSpy notices(InfoBarHelper::instance(), &InfoBarHelper::showWarningMessage);
        QJsonObject config = fx.playerConfigJson();
        config.insert(QStringLiteral("language"), language);
        QJsonObject data = fx.playbackDataJson(episode(QStringLiteral("ep7"), 7));
        auto s = std::make_unique<PlaybackSession>(
            PlayerConfig::fromJson(config), QtPlaybackData::fromJson(data),
            [](QObject *parent, const Mpv::Options &, const QList<Mpv::Observed> &) -> MpvEngine * {
                return new ScriptedEngine(parent);
            },
            &clock);
        s->setQuitHandler([] {});
        QTRY_VERIFY2_WITH_TIMEOUT(!fx.server.requestsTo(QStringLiteral("/emby/Items/ep7/PlaybackInfo")).isEmpty(),
                                  "the request did not arrive", 10000);
        // Five seconds at a time, each after more of the answer has reached the client: bytes the
        // server has written may still wait in the socket on a loaded machine, and a clock moved
        // on before the client read them would pass a silence the user never met.
        QSignalSpy received(client, &zelvo::player::HttpClient::dataReceived);
        for (int moved = 0; moved < 60000; moved += 5000) {
            const qsizetype before = received.count();
            QTRY_VERIFY2_WITH_TIMEOUT(received.count() > before, "no more of the answer reached the client", 10000);
            clock.advance(5000);
            QVERIFY2(notices.isEmpty(), qPrintable(QStringLiteral("told at %1 ms: %2").arg(moved + 5000).arg(notices.value(0).value(0).toString())));
        }
        QTRY_COMPARE_WITH_TIMEOUT(s->getErrorMessage(), expected, 10000);
        QVERIFY(notices.isEmpty());
    }

    void danmakuFollowsTheSession()
    {
        ManualClock clock;
        auto s = start(clock);
        QVERIFY(engine);
        DanmuManager *danmu = DanmuManager::instance();
        QVERIFY(danmu);
        QSignalSpy paused(danmu, &DanmuManager::pause);
        QSignalSpy resumed(danmu, &DanmuManager::resume);
        for (const QString &step : QStringList{"buffer:0", "open", "pause:1", "pause:1", "pause:0"})
            runStep(step, *s, *engine, clock);
        QCOMPARE(paused.count(), 1);
        QCOMPARE(resumed.count(), 1);

        // A change on the danmaku layer asks the session, which sends the settings to the app.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        StdoutMessenger::setDevice(&out);
        danmu->updateVisible(false);
        StdoutMessenger::setDevice(nullptr);
        const QList<QByteArray> lines = out.data().split('\n');
        int settings = 0;
        for (const QByteArray &line : lines) {
            const QJsonObject message = QJsonDocument::fromJson(line).object();
            if (message.value("type").toString() != QLatin1String("updatePlayerConfig"))
                continue;
            ++settings;
            QCOMPARE(message.value("data").toObject().value("danmuConfig").toObject().value("visible").toBool(true),
                     false);
        }
        QCOMPARE(settings, 1);
    }

    // A key passed to libmpv goes up under the name it went down with, though Shift was let go of
    // in between (the modifiers are the application's, set through the platform here).
    void keyUpNamesTheKeyDown()
    {
        ManualClock clock;
        auto s = start(clock);
        QVERIFY(engine);
        QWindow window;
        window.setGeometry(0, 0, 100, 80);
        window.show();
        QTest::keyPress(&window, Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::keyboardModifiers(), Qt::ShiftModifier);
        s->onKeyPressed(Qt::Key_Exclam);
        QTest::keyRelease(&window, Qt::Key_Shift, Qt::NoModifier);
        s->onKeyReleased(Qt::Key_Exclam);
        QCOMPARE(engine->commandsNamed(QStringLiteral("keydown")), (QList<QStringList>{{"keydown", "Shift+!"}}));
        QCOMPARE(engine->commandsNamed(QStringLiteral("keyup")), (QList<QStringList>{{"keyup", "Shift+!"}}));
        // A key-up without a key-down sent names the key as it is now.
        s->onKeyReleased(Qt::Key_Q);
        QCOMPARE(engine->commandsNamed(QStringLiteral("keyup")).last(), (QStringList{"keyup", "q"}));
    }

    void trackChoiceAtTheHook_data()
    {
        QTest::addColumn<QString>("audioLanguage");
        QTest::addColumn<QString>("aid");
        // When the opened file's track list arrives: before the hook (libmpv's usual order), only
        // after it, or after the empty list of the file taken down.
        QTest::addColumn<QString>("listArrives");

        QTest::newRow("the preferred language, though not the default") << "jpn"
                                                                        << "2"
                                                                        << "before the hook";
        QTest::newRow("the server's default without a preference") << "def"
                                                                   << "1"
                                                                   << "before the hook";
        QTest::newRow("the list after the hook: chosen when it arrives") << "jpn"
                                                                         << "2"
                                                                         << "after the hook";
        QTest::newRow("an empty list before the hook chooses nothing") << "jpn"
                                                                       << "2"
                                                                       << "after an empty list";
    }
    void trackChoiceAtTheHook()
    {
        QFETCH(QString, audioLanguage);
        QFETCH(QString, aid);
        QFETCH(QString, listArrives);
        ManualClock clock;
        auto s = start(clock, QStringLiteral("ep1"), QJsonObject{{"audioLanguage", audioLanguage}});
        QVERIFY(engine);
        // What libmpv lists once the file is open: video, two audio tracks, the inner subtitle.
        const QString opened = QStringLiteral(R"([
            {"id":1,"type":"video","src-id":0,"ff-index":0,"selected":true},
            {"id":1,"type":"audio","src-id":1,"ff-index":1,"lang":"eng","default":true,"selected":true},
            {"id":2,"type":"audio","src-id":2,"ff-index":2,"lang":"jpn"},
            {"id":1,"type":"sub","src-id":3,"ff-index":3,"lang":"chi"}])");
        emit engine->hookReceived(QStringLiteral("on_load"));
        if (listArrives == QLatin1String("before the hook")) {
            engine->reportTracks(opened);
            emit engine->hookReceived(QStringLiteral("on_preloaded"));
        } else {
            if (listArrives == QLatin1String("after an empty list"))
                engine->reportTracks(QStringLiteral("[]"));
            emit engine->hookReceived(QStringLiteral("on_preloaded"));
            // Nothing is chosen from a list that does not hold the opened file's tracks.
            QCOMPARE(engine->lastWrite(QStringLiteral("aid")), QString());
            QVERIFY(engine->commandsNamed(QStringLiteral("sub-add")).isEmpty());
            engine->reportTracks(opened);
        }
        QCOMPARE(engine->lastWrite(QStringLiteral("aid")), aid);
        // The session's lists come from the reported one: "off" and two audio tracks; "off", the
        // inner subtitle and the server's external one.
        QCOMPARE(s->getAudioTracks().size(), 3);
        QCOMPARE(s->getSubtitleTracks().size(), 3);
        // The server's external subtitle is added for libmpv to fetch, once.
        const QList<QStringList> adds = engine->commandsNamed(QStringLiteral("sub-add"));
        QCOMPARE(adds.size(), 1);
        QVERIFY(adds.first().at(1).contains(QStringLiteral("/Subtitles/4/Stream.srt")));
        // Later changes of the list (libmpv marking what it selected) choose nothing again.
        const qsizetype writes = engine->writes.size();
        engine->reportTracks(opened);
        QCOMPARE(engine->writes.size(), writes);
        QCOMPARE(engine->commandsNamed(QStringLiteral("sub-add")).size(), 1);
    }
};

QTEST_MAIN(TestSessionRules)
#include "tst_sessionrules.moc"
