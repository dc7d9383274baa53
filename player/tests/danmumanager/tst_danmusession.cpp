// The playback session feeding the danmaku manager: the settings at start, the playing source's
// tracks, the clock, pause and resume, and the reset when the session stops. libmpv plays a clip
// from the loopback media server, which also answers for the danmaku plug-in and the service.
#include "../session/sessionfixture.h"
#include "danmufixture.h"
#include "mpvplayer.h"

#include <QSignalSpy>
#include <QTest>

using namespace session;

class TestDanmuSession : public QObject
{
    Q_OBJECT
private slots:
    void sessionDrivesTheManager();
};

void TestDanmuSession::sessionDrivesTheManager()
{
    DanmuCredentials::setOverride(DanmuCredentials{danmutest::AppId, danmutest::AppSecret});
    Fixture fx;
    QString error;
    QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
    fx.server.onRegex("GET", QRegularExpression("^/Videos/[^/]+/stream\\.mkv$"),
                      FakeResponse::of(200, fx.clip).withHeader("Content-Type", "video/x-matroska"));
    fx.server.on("GET", "/emby/Shows/series1/Episodes", FakeResponse::json(QJsonObject{{"Items", QJsonArray{}}}));
    fx.server.on("GET", "/emby/Users/user1/Items/series1", FakeResponse::json(QJsonObject{{"Id", "series1"}}));
    fx.server.on("GET", "/emby/api/danmu/ep1", danmutest::embyAnswer({{"bili", 2}}));
    fx.server.on("POST", "/dm/api/v2/match",
                 danmutest::signedService(danmutest::matchAnswer(true, 8, 801, "Series", "Episode 1")));
    fx.server.on("GET", "/dm/api/v2/comment/801", danmutest::signedService(danmutest::commentAnswer(6)));

    DanmuManager *manager = DanmuManager::instance(QCoreApplication::instance());
    QSignalSpy times(manager, &DanmuManager::updateTime);
    QSignalSpy pauses(manager, &DanmuManager::pause);
    QSignalSpy resumes(manager, &DanmuManager::resume);
    QSignalSpy loads(manager, &DanmuManager::load);

    QJsonObject config = fx.playerConfigJson();
    config.insert("danmuConfig", QJsonObject{{"enable", true}, {"maxScrollLines", 9}, {"urls", QJsonArray{QJsonObject{{"name", "fake"}, {"url", fx.serverUrl() + "/dm/"}}}}});
    QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
    data.insert("playbackInfo", playbackInfo("ep1"));
    auto player = std::make_unique<MpvPlayer>(PlayerConfig::fromJson(config), QtPlaybackData::fromJson(data));
    player->setQuitHandler([] {});
    QCOMPARE(manager->maxScrollLines(), 9);

    // The playing source's tracks: the plug-in's and the service's, the service's chosen.
    QTRY_VERIFY_WITH_TIMEOUT(loads.count() == 1, 15000);
    QList<DanmuTrack> tracks = manager->danmuTracks();
    QCOMPARE(tracks.size(), 3);
    for (const DanmuTrack &t : tracks)
        QCOMPARE(t.state, DanmuTrackStateEnum::Success);
    QVERIFY(loads.first().at(0).toString().startsWith("local:"));
    QCOMPARE(fx.server.requestsTo("/emby/api/danmu/ep1").size(), 1);

    // The clock follows the position in milliseconds; pause and resume reach the page.
    QTRY_VERIFY_WITH_TIMEOUT(!times.isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->getDuration() > 0, 10000);
    for (const QList<QVariant> &t : std::as_const(times))
        QVERIFY(t.at(0).toInt() >= 0 && t.at(0).toInt() <= 3500);
    player->togglePause();
    QTRY_VERIFY_WITH_TIMEOUT(pauses.count() + resumes.count() >= 1, 5000);

    // Stopping leaves the Off track alone and clears the page.
    QSignalSpy done(player.get(), &MpvPlayer::cleanupDone);
    player->cleanup();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 11000);
    tracks = manager->danmuTracks();
    QCOMPARE(tracks.size(), 1);
    QCOMPARE(tracks.first().type, DanmuTrack::Off);
    QVERIFY(tracks.first().selected);
    QCOMPARE(loads.last().at(0).toString(), QString());
    DanmuCredentials::setOverride(std::nullopt);
}

QTEST_MAIN(TestDanmuSession)
#include "tst_danmusession.moc"
