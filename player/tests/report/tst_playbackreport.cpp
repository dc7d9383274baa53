// Reports to the media server and messages to the app, driven through a real session: libmpv
// plays a clip from the loopback fake server, and the test feeds libmpv's change signals where a
// state has to be reached on purpose.

#include "mpv.h"
#include "reportsupport.h"
#include "windowcontroller.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>

using namespace report;

namespace {

const QStringList kReportKeys{"AudioStreamIndex", "CanSeek", "IsMuted", "IsPaused", "ItemId",
                              "MaxStreamingBitrate", "MediaSourceId", "PlayMethod", "PlaySessionId",
                              "PlaybackRate", "PlaybackStartTimeTicks", "PlaylistIndex", "PlaylistLength",
                              "PositionTicks", "RepeatMode", "Shuffle", "SubtitleOffset", "SubtitleStreamIndex",
                              "VolumeLevel"};

}   // namespace

class TestPlaybackReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installQuietMessages(); }

    // The start report of the first file: the start position of the start-up data, no event, and
    // the same fixed fields as every report; later reports name their event and carry the track
    // choice as positions after the off entry.
    void reportBodies()
    {
        Fixture fx;
        int quits = 0;
        OutputCapture out;
        auto player = heldAtEnd(fx, &quits);
        QVERIFY(player);
        const QList<Report> starts = ofKind(reports(fx.server), QString());
        QCOMPARE(starts.size(), 1);
        const QJsonObject start = starts.first().body;
        QStringList keys = start.keys();
        QCOMPARE(keys, kReportKeys);                                            // no EventName at all
        QCOMPARE(start.value("PositionTicks").toInteger(), qint64(10000000));   // 1 s from the start-up data
        QCOMPARE(start.value("ItemId").toString(), QStringLiteral("ep1"));
        QCOMPARE(start.value("PlaySessionId").toString(), QStringLiteral("session-ep1"));
        QCOMPARE(start.value("MediaSourceId").toString(), QStringLiteral("src-ep1"));
        QCOMPARE(start.value("PlayMethod").toString(), QStringLiteral("DirectStream"));
        QCOMPARE(start.value("RepeatMode").toString(), QStringLiteral("RepeatNone"));
        QCOMPARE(start.value("MaxStreamingBitrate").toInteger(), qint64(140000000));
        QCOMPARE(start.value("PlaybackRate").toDouble(), 1.0);
        QCOMPARE(start.value("CanSeek").toBool(), true);
        QCOMPARE(start.value("IsMuted").toBool(), false);
        QCOMPARE(start.value("Shuffle").toBool(), false);
        QCOMPARE(start.value("PlaylistLength").toInt(), 1);

        // Audio: jpn, the second audio stream; subtitles switched off.
        QTRY_VERIFY_WITH_TIMEOUT(player->getAudioTracks().value(2).selected, 10000);
        player->setSubtitleTrack(player->getSubtitleTracks().first());
        QTRY_VERIFY_WITH_TIMEOUT(player->getSubtitleTracks().first().selected, 10000);
        fx.server.clearRequests();
        Mpv *mpv = player->getMpv();
        emit mpv->propertyChangedBool("pause", false);
        QTRY_COMPARE_WITH_TIMEOUT(reports(fx.server).size(), 1, 5000);
        const QJsonObject unpause = reports(fx.server).first().body;
        QCOMPARE(reports(fx.server).first().path, QStringLiteral("/emby/Sessions/Playing/Progress"));
        QCOMPARE(unpause.value("EventName").toString(), QStringLiteral("unpause"));
        QCOMPARE(unpause.value("AudioStreamIndex").toInt(), 1);
        QCOMPARE(unpause.value("SubtitleStreamIndex").toInt(), -1);
        QCOMPARE(unpause.value("IsPaused").toBool(), false);
        QCOMPARE(unpause.value("PositionTicks").toInteger(), qint64(player->getPosition()) * 10000000);
        QCOMPARE(unpause.value("VolumeLevel").toInt(), player->getVolume());

        // The stop report describes the file as it was, then the position goes back to 0.
        const int position = player->getPosition();
        QVERIFY(position > 0);
        player->stopPlayback();
        QCOMPARE(player->getPosition(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(reports(fx.server).size(), 2, 5000);
        const Report stop = reports(fx.server).last();
        QCOMPARE(stop.path, QStringLiteral("/emby/Sessions/Playing/Stopped"));
        QVERIFY(!stop.body.contains("EventName"));
        QCOMPARE(stop.body.value("PositionTicks").toInteger(), qint64(position) * 10000000);
        QCOMPARE(stop.body.value("ItemId").toString(), QStringLiteral("ep1"));
    }

    // Before the track lists are filled there is no selection at all.
    void streamIndexesBeforeTracks()
    {
        MpvPlayer player(std::nullopt, std::nullopt);   // no configuration: no libmpv, no tracks
        const PlaybackProgressInfo info = player.buildProgressInfo();
        QCOMPARE(info.AudioStreamIndex, -2);
        QCOMPARE(info.SubtitleStreamIndex, -2);
        QVERIFY(!info.toJson().contains("EventName"));
    }

    // Pause, unpause and progress reports after a sequence of libmpv changes and timer ends,
    // starting from an unpaused session that has reported "unpause".
    void reportSequence_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");   // kind:event:IsPaused after the first unpause
        QTest::newRow("pause and unpause")
            << QStringList{"pause=1", "pause=0"} << QStringList{"Progress:pause:true", "Progress:unpause:false"};
        QTest::newRow("buffering counts as paused; its end is reported a second later")
            << QStringList{"seeking=1", "pause=1", "pause=0", "seeking=0", "wait"}
            << QStringList{"Progress:pause:true", "Progress:timeupdate:false"};
        QTest::newRow("a pause change that keeps the reported state sends nothing")
            << QStringList{"pause=1", "paused-for-cache=1", "pause=0", "pause=1"} << QStringList{"Progress:pause:true"};
        QTest::newRow("no periodic report while paused, but the end of a seek is reported")
            << QStringList{"pause=1", "progress", "loadingTimeout"}
            << QStringList{"Progress:pause:true", "Progress:timeupdate:true"};
        QTest::newRow("periodic report while playing") << QStringList{"progress"} << QStringList{"Progress:timeupdate:false"};
        QTest::newRow("nothing but the stop report after stopping")
            << QStringList{"stop", "pause=1", "pause=0", "progress", "loadingTimeout", "stop"} << QStringList{"Stopped::false"};
    }
    void reportSequence()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        Fixture fx;
        int quits = 0;
        auto player = heldAtEnd(fx, &quits);
        QVERIFY(player);
        Mpv *mpv = player->getMpv();
        emit mpv->propertyChangedBool("pause", false);
        QTRY_COMPARE_WITH_TIMEOUT(summaries(reports(fx.server)).last(), QStringLiteral("Progress:unpause:false"), 5000);
        fx.server.clearRequests();
        for (const QString &step : steps) {
            if (step == "progress")
                QVERIFY(QMetaObject::invokeMethod(player->getSession(), "onUpdatePlaystatusProgress"));
            else if (step == "loadingTimeout")
                QVERIFY(QMetaObject::invokeMethod(player->getSession(), "onUpdatePlaystatusLoadingTimeout"));
            else if (step == "stop")
                player->stopPlayback();
            else if (step == "wait")
                fx.clock.advance(1000);
            else
                emit mpv->propertyChangedBool(step.section('=', 0, 0), step.section('=', 1) == "1");
            QTest::qWait(50);   // each report reaches the server before the next step
        }
        QTest::qWait(300);
        QCOMPARE(summaries(reports(fx.server)), expected);
    }

    // Stopping twice: one report; the second stop is complete at once.
    void secondStopSendsNothing()
    {
        Fixture fx;
        int quits = 0;
        auto player = heldAtEnd(fx, &quits, {}, [](Fixture &f) {
            f.server.on("POST", "/emby/Sessions/Playing/Stopped", FakeResponse::of(204).withDelay(300));
        });
        QVERIFY(player);
        int first = 0, second = 0;
        player->stopPlayback([&first] { ++first; });
        player->stopPlayback([&second] { ++second; });
        QCOMPARE(second, 1);
        QCOMPARE(first, 0);   // waits for the server's answer
        QTRY_COMPARE_WITH_TIMEOUT(first, 1, 5000);
        QCOMPARE(ofKind(reports(fx.server), "Stopped").size(), 1);
    }

    // Switching episodes: the old one gets its stop report, the new one is asked for with the
    // version in use (by name first, then by position) and gets a start report of its own at the
    // position libmpv reports, not the start-up position.
    void switchKeepsVersionAndReportsBoth()
    {
        Fixture fx;
        int quits = 0;
        const QString sub = QStringLiteral("/emby/Videos/x/Subtitles/4/Stream.srt");
        const auto info = [sub](const QString &id, const QStringList &names) {
            QJsonArray sources;
            for (const QString &name : names)
                sources.append(mediaSource(id + "-" + name, name, sub));
            return QJsonObject{{"PlaySessionId", "session-" + id}, {"MediaSources", sources}};
        };
        SessionOptions options;
        // The first episode plays its second version.
        options.dataExtra = QJsonObject{{"playbackInfo", info("ep1", {"720p", "1080p"})}, {"sourceId", "ep1-1080p"}};
        auto player = heldAtEnd(fx, &quits, options, [&info](Fixture &f) {
            f.server.on("GET", "/emby/Shows/series1/Episodes",
                        FakeResponse::json(QJsonObject{{"Items", QJsonArray{episode("ep1", 1), episode("ep2", 2)}}}));
            // The next episode lists the same versions the other way round.
            f.server.on("POST", "/emby/Items/ep2/PlaybackInfo", FakeResponse::json(info("ep2", {"1080p", "720p"})));
        });
        QVERIFY(player);
        QCOMPARE(player->getCurrentSource()->Id, QStringLiteral("ep1-1080p"));
        // Waits for the states, with room for a loaded machine (the episode list and the next
        // episode's information come from the server).
        QTRY_VERIFY2_WITH_TIMEOUT(player->nextEpisode().has_value(), "the next episode was not known", 30000);
        fx.server.clearRequests();

        QVERIFY(player->skipNext());
        QTRY_VERIFY2_WITH_TIMEOUT(ofKind(reports(fx.server), QString()).size() == 1,
                                  qPrintable(QStringLiteral("no start report of the next episode; reports: %1")
                                                 .arg(summaries(reports(fx.server)).join(QStringLiteral(", ")))),
                                  30000);
        QCOMPARE(player->getCurrentSource()->Id, QStringLiteral("ep2-1080p"));
        const QList<Report> all = reports(fx.server);
        const QList<Report> stops = ofKind(all, "Stopped");
        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops.first().body.value("ItemId").toString(), QStringLiteral("ep1"));
        QCOMPARE(stops.first().body.value("MediaSourceId").toString(), QStringLiteral("ep1-1080p"));
        const QJsonObject start = ofKind(all, QString()).first().body;
        QCOMPARE(start.value("ItemId").toString(), QStringLiteral("ep2"));
        QCOMPARE(start.value("MediaSourceId").toString(), QStringLiteral("ep2-1080p"));
        QCOMPARE(start.value("PlaySessionId").toString(), QStringLiteral("session-ep2"));
        QCOMPARE(start.value("PositionTicks").toInteger(), qint64(0));
        // The stop report of the old episode went out before the new one was loaded.
        QCOMPARE(summaries(all).first(), QStringLiteral("Stopped::true"));   // held paused at its end
    }

    // Closing while the server does not answer: the clean-up ends at 10 s, once; a settings
    // message still waiting for its timer is written first.
    void cleanupWithStalledServer()
    {
        Fixture fx;
        int quits = 0;
        OutputCapture out;
        auto player = heldAtEnd(fx, &quits, {}, [](Fixture &f) {
            f.server.on("POST", "/emby/Sessions/Playing/Stopped", FakeResponse::noAnswer());
        });
        QVERIFY(player);
        QSignalSpy done(player.get(), &MpvPlayer::cleanupDone);
        player->updateWindowInfo();
        player->cleanup();
        QCOMPARE(out.messages("updatePlayerConfig").size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(ofKind(reports(fx.server), "Stopped").size(), 1, 5000);
        fx.clock.advance(9999);
        QCOMPARE(done.count(), 0);
        fx.clock.advance(1);
        QCOMPARE(done.count(), 1);
        fx.clock.advance(20000);
        QTest::qWait(100);
        QCOMPARE(done.count(), 1);
        QCOMPARE(out.messages("updatePlayerConfig").size(), 1);
    }

    // The last episode ends: the window goes at once, the stop report goes out with the final
    // position and a pending settings message is written before the player quits. The window is
    // the one the session's window is embedded in, or, when the session's window is not shown
    // (the video item draws in the main window's scene), the one it belongs to.
    void lastEpisodeEndStopsBeforeQuitting_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("embedded session window") << true;
        QTest::newRow("session window not shown") << false;
    }
    void lastEpisodeEndStopsBeforeQuitting()
    {
        QFETCH(bool, embedded);
        Fixture fx;
        int quits = 0;
        OutputCapture out;
        QWindow top;
        top.setGeometry(100, 50, 640, 360);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        auto player = heldAtEnd(fx, &quits, {}, [](Fixture &f) {
            f.server.on("POST", "/emby/Sessions/Playing/Stopped", FakeResponse::of(204).withDelay(400));
        });
        QVERIFY(player);
        if (embedded)
            player->setParent(&top);
        else
            player->setTransientParent(&top);
        QVERIFY(!player->nextEpisode());
        Mpv *mpv = player->getMpv();
        const int duration = player->getDuration();
        emit mpv->propertyChangedInt("time-pos", duration);
        player->updateWindowInfo();
        emit mpv->endFileReceived(MPV_END_FILE_REASON_EOF, 0);
        QVERIFY(!top.isVisible());   // hidden at once, not after the server's answer
        QCOMPARE(quits, 0);          // not before the server has the stop report
        QCOMPARE(out.messages("updatePlayerConfig").size(), 1);
        // The settings message was built while the window still showed: it has its rectangle.
        QVERIFY(out.messages("updatePlayerConfig").first().value("data").toObject().contains("width"));
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 5000);
        const QList<Report> stops = ofKind(reports(fx.server), "Stopped");
        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops.first().body.value("PositionTicks").toInteger(), qint64(duration) * 10000000);
        QTest::qWait(300);
        QCOMPARE(quits, 1);
    }

    // "updateLastWatchedDate" follows a start report the server accepted, and only that.
    void lastWatchedDateAfterAcceptedStart_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("written");
        QTest::newRow("204 No Content") << 204 << true;
        QTest::newRow("200 OK") << 200 << true;
        QTest::newRow("500 server error") << 500 << false;
        QTest::newRow("401 unauthorised") << 401 << false;
    }
    void lastWatchedDateAfterAcceptedStart()
    {
        QFETCH(int, status);
        QFETCH(bool, written);
        Fixture fx;
        int quits = 0;
        OutputCapture out;
        SessionOptions options;
        options.embyServerId = 42;
        auto player = heldAtEnd(fx, &quits, options, [status](Fixture &f) {
            f.server.on("POST", "/emby/Sessions/Playing", FakeResponse::of(status, status >= 400 ? "no" : ""));
        });
        QVERIFY(player);
        QCOMPARE(ofKind(reports(fx.server), QString()).size(), 1);
        const QList<QByteArray> lines = out.lines();
        QCOMPARE(lines.count(QByteArray("{\"data\":42,\"type\":\"updateLastWatchedDate\"}")), written ? 1 : 0);
        QCOMPARE(out.messages("updateLastWatchedDate").size(), written ? 1 : 0);
    }

    // A burst of volume changes gives one settings message, 300 ms after the last change.
    void settingsMessageDebounced()
    {
        Fixture fx;
        int quits = 0;
        OutputCapture out;
        auto player = heldAtEnd(fx, &quits);
        QVERIFY(player);
        for (int v : {10, 20, 30}) {
            player->setVolume(v);
            fx.clock.advance(120);
        }
        player->setVolume(40);
        // libmpv's reports of the volume come back before the message is due.
        QTRY_COMPARE_WITH_TIMEOUT(player->getVolume(), 40, 5000);
        QCOMPARE(out.messages("updatePlayerConfig").size(), 0);
        fx.clock.advance(299);
        QCOMPARE(out.messages("updatePlayerConfig").size(), 0);
        fx.clock.advance(1);
        QCOMPARE(out.messages("updatePlayerConfig").size(), 1);
        fx.clock.advance(5000);
        const QList<QJsonObject> messages = out.messages("updatePlayerConfig");
        QCOMPARE(messages.size(), 1);
        const QJsonObject data = messages.first().value("data").toObject();
        QCOMPARE(data.value("lastVolume").toInt(), 40);
        QCOMPARE(data.value("lastRate").toDouble(), 1.0);
        QCOMPARE(data.value("rememberVideoAspect").toString(), QStringLiteral("fit"));
        // A session window with no window holding it has no geometry to tell.
        QVERIFY(!data.contains("x") && !data.contains("isFullscreen"));
    }

    // The Trakt message: once per item and process, when the position is strictly past the
    // threshold share of the duration.
    void traktHistory_data()
    {
        QTest::addColumn<QString>("itemId");   // a fresh item per row: the sent set lives per process
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QList<int>>("positions");   // of a 100 s duration
        QTest::addColumn<int>("sentAt");             // -1: never
        QTest::newRow("80 s is not past 80 %") << "trakt1" << true << QList<int>{79, 80} << -1;
        QTest::newRow("81 s is") << "trakt2" << true << QList<int>{80, 81} << 81;
        QTest::newRow("sent once however far it goes") << "trakt3" << true << QList<int>{85, 90, 99} << 85;
        QTest::newRow("off without Trakt sync") << "trakt4" << false << QList<int>{90, 99} << -1;
    }
    void traktHistory()
    {
        QFETCH(QString, itemId);
        QFETCH(bool, enabled);
        QFETCH(QList<int>, positions);
        QFETCH(int, sentAt);
        Fixture fx;
        int quits = 0;
        OutputCapture out;
        SessionOptions options;
        options.itemId = itemId;
        options.embyServerId = 5;
        options.configExtra = QJsonObject{{"enableTraktSync", enabled}, {"traktWatchedThreshold", 0.8}};
        // The clip stops at its first second, well before the threshold, and is held there.
        options.startUs = -1;
        options.mpvConf = QStringList{"end=1"};
        auto player = heldAtEnd(fx, &quits, options);
        QVERIFY(player);
        Mpv *mpv = player->getMpv();
        emit mpv->propertyChangedInt("time-pos", 0);
        emit mpv->propertyChangedInt("duration", 100);
        QCOMPARE(out.messages("addTraktHistory").size(), 0);
        int firstSeenAt = -1;
        for (int p : positions) {
            emit mpv->propertyChangedInt("time-pos", p);
            if (firstSeenAt < 0 && !out.messages("addTraktHistory").isEmpty())
                firstSeenAt = p;
        }
        QCOMPARE(firstSeenAt, sentAt);
        const QList<QJsonObject> sent = out.messages("addTraktHistory");
        QCOMPARE(sent.size(), sentAt < 0 ? 0 : 1);
        if (sent.isEmpty())
            return;
        QCOMPARE(sent.first().value("embyServerId").toInt(), 5);
        const QJsonObject item = sent.first().value("item").toObject();
        QCOMPARE(item.value("Id").toString(), itemId);
        QVERIFY(!item.contains("MediaSources"));
        // Coming back to the item later in the same process sends nothing more.
        emit mpv->propertyChangedInt("time-pos", 0);
        emit mpv->propertyChangedInt("time-pos", 95);
        QCOMPARE(out.messages("addTraktHistory").size(), 1);
    }

    // The window part of the settings message follows the state of the window that holds the
    // session's window (embedded in it, or belonging to it while not shown itself); in the
    // controller's pseudo full screen the message says full screen and keeps the normal rectangle.
    void windowFieldsOfSettingsMessage_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("keys");   // of "data", besides lastRate and rememberVideoAspect
        QTest::addColumn<QRect>("rect");         // (-1,-1 0x0): the window's frame geometry now
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("fullscreen");
        for (const bool embedded : {true, false}) {
            const char *form = embedded ? "embedded" : "not shown";
            // The outer rectangle, frame included.
            QTest::addRow("%s, normal", form) << embedded << "normal" << QStringList{"height", "width", "x", "y"}
                                              << QRect(-1, -1, 0, 0) << false << false;
            QTest::addRow("%s, maximised", form) << embedded << "maximized" << QStringList{"isFullscreen", "isMaximized"}
                                                 << QRect() << true << false;
            QTest::addRow("%s, full screen", form) << embedded << "fullscreen"
                                                   << QStringList{"isFullscreen", "isMaximized"} << QRect() << false
                                                   << true;
            QTest::addRow("%s, minimised", form) << embedded << "minimized" << QStringList{} << QRect() << false
                                                 << false;
            QTest::addRow("%s, pseudo full screen keeps the normal rectangle", form)
                << embedded << "pseudo" << QStringList{"height", "isFullscreen", "isMaximized", "width", "x", "y"}
                << QRect(100, 50, 800, 450) << false << true;
        }
    }
    void windowFieldsOfSettingsMessage()
    {
        QFETCH(bool, embedded);
        QFETCH(QString, state);
        QFETCH(QStringList, keys);
        QFETCH(QRect, rect);
        QFETCH(bool, maximized);
        QFETCH(bool, fullscreen);
        OutputCapture out;
        QWindow top;
        top.setGeometry(100, 50, 800, 450);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        // Without configuration there is no libmpv: the message is built from the window alone,
        // and a volume libmpv never reported is left out.
        MpvPlayer player(std::nullopt, std::nullopt, embedded ? &top : nullptr);
        if (!embedded)
            player.setTransientParent(&top);
        WindowController controller(&top);
        controller.setWindow(&top);
        if (state == "maximized")
            top.setWindowStates(Qt::WindowMaximized);
        else if (state == "fullscreen")
            top.setWindowStates(Qt::WindowFullScreen);
        else if (state == "minimized")
            top.setWindowStates(Qt::WindowMinimized);
        else if (state == "pseudo") {
            controller.enterPseudoFullscreen(1);
            QTRY_VERIFY(controller.isPseudoFullscreen());
            QVERIFY(top.geometry() != QRect(100, 50, 800, 450));
        }
        QVERIFY(QMetaObject::invokeMethod(player.getSession(), "onUpdatePlayerConfig"));
        const QList<QJsonObject> messages = out.messages("updatePlayerConfig");
        QCOMPARE(messages.size(), 1);
        QJsonObject data = messages.first().value("data").toObject();
        QCOMPARE(data.value("rememberVideoAspect").toString(), QStringLiteral("fit"));
        QVERIFY(data.contains("lastRate"));
        QVERIFY(!data.contains("lastVolume"));
        data.remove("lastRate");
        data.remove("rememberVideoAspect");
        QCOMPARE(data.keys(), keys);
        if (rect == QRect(-1, -1, 0, 0))
            rect = top.frameGeometry();
        if (rect.isValid())
            QCOMPARE(QRect(data.value("x").toInt(), data.value("y").toInt(), data.value("width").toInt(),
                           data.value("height").toInt()),
                     rect);
        if (data.contains("isMaximized")) {
            QCOMPARE(data.value("isMaximized").toBool(), maximized);
            QCOMPARE(data.value("isFullscreen").toBool(), fullscreen);
        }
    }

    // The subtitle and danmaku messages carry only their own object, built from the start-up
    // values with the current settings laid over them.
    void subtitleAndDanmakuMessages()
    {
        Fixture fx;
        int quits = 0;
        OutputCapture out;
        SessionOptions options;
        options.configExtra = QJsonObject{
            {"subtitleStyle", QJsonObject{{"subColor", 0x11223344}, {"subBorderColor", 0x55667788}, {"subFontSize", 40}}},
            {"danmuConfig", QJsonObject{{"enable", true}, {"maxScrollLines", 2}, {"danmuMatchMode", "fileNameOnly"}}}};
        auto player = heldAtEnd(fx, &quits, options);
        QVERIFY(player);
        player->setSubFontSize(66);
        QTRY_COMPARE_WITH_TIMEOUT(player->getSubFontSize(), 66, 5000);
        player->updateSubtitleStyleConfig();
        QList<QJsonObject> messages = out.messages("updatePlayerConfig");
        QCOMPARE(messages.size(), 1);
        QJsonObject data = messages.last().value("data").toObject();
        QCOMPARE(data.keys(), QStringList{"subtitleStyle"});
        const QJsonObject style = data.value("subtitleStyle").toObject();
        QCOMPARE(style.value("subFontSize").toInt(), 66);
        QCOMPARE(style.value("subColor").toInt(), 0x11223344);
        QCOMPARE(style.value("subBorderColor").toInt(), 0x55667788);

        DanmuConfig current;
        current.maxScrollLines = 7;
        current.blockedWords = QStringLiteral("spoiler");
        current.urls = {};
        player->updateDanmuConfig(current, false);
        messages = out.messages("updatePlayerConfig");
        QCOMPARE(messages.size(), 2);
        data = messages.last().value("data").toObject();
        QCOMPARE(data.keys(), QStringList{"danmuConfig"});
        const DanmuConfig sent = DanmuConfig::fromJson(data.value("danmuConfig").toObject());
        QCOMPARE(sent.maxScrollLines, 7);
        QCOMPARE(sent.blockedWords, QStringLiteral("spoiler"));
        QCOMPARE(sent.visible, false);
        QCOMPARE(sent.danmuMatchMode, player->getPlayerConfig().danmuConfig.danmuMatchMode);   // start-up value kept
        QCOMPARE(player->getPlayerConfig().danmuConfig.maxScrollLines, 2);                     // start-up config untouched
    }

    // Each message is one compact line of its own.
    void messageLines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("launch") << "launch" << QByteArray("{\"type\":\"launchSuccess\"}");
        QTest::newRow("last watched: an integer, not an object")
            << "watched" << QByteArray("{\"data\":3,\"type\":\"updateLastWatchedDate\"}");
        QTest::newRow("settings: only the fields set")
            << "settings" << QByteArray("{\"data\":{\"lastRate\":1.5},\"type\":\"updatePlayerConfig\"}");
        QTest::newRow("text stays UTF-8 on one line")
            << "trakt" << QByteArray("{\"embyServerId\":2,\"item\":{\"Name\":\"第\\n話\"},\"type\":\"addTraktHistory\"}");
    }
    void messageLines()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, line);
        OutputCapture out;
        if (kind == "launch") {
            MpvPlayer player(std::nullopt, std::nullopt);
            player.launchSuccess();
        } else if (kind == "watched") {
            StdoutMessenger::sendUpdateLastWatchedDate(3);
        } else if (kind == "settings") {
            UpdatePlayerConfig config;
            config.lastRate = 1.5;
            StdoutMessenger::sendUpdatePlayerConfig(config);
        } else {
            StdoutMessenger::sendAddTraktHistory(2, QJsonObject{{"Name", QStringLiteral("第\n話")}});
        }
        QCOMPARE(out.buffer.data(), line + '\n');
    }
};

QTEST_MAIN(TestPlaybackReport)
#include "tst_playbackreport.moc"
