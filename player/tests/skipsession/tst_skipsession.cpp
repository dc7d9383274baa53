// The session and the skip manager together: a Jellyfin item whose media segments hold an intro
// from 0 s to 2 s, played by libmpv from the loopback fake server.

#include "mpvplayer.h"
#include "sessionfixture.h"
#include "skipintrooutromanager.h"

#include <QGuiApplication>
#include <QTest>

using namespace session;

namespace {

struct Observed
{
    QList<int> positions;                                       // every position the session reported
    QList<QPair<SkipIntroOutroStateEnum::Value, int>> states;   // each state change with the position then
};

}   // namespace

class TestSkipSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(configDir.isValid());
        // The manager's saved entries live in this run's own folder.
        qputenv("CONFIG_DIR", configDir.path().toUtf8());
        QVERIFY(SkipIntroOutroManager::instance(QCoreApplication::instance()));
    }

    // (autoSkip) playback from the start begins at the intro's end; (showSkipButton) playback starts
    // at 0 s and the skip-intro button is offered while the position is inside the intro.
    void introFromSegments_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("autoSkip") << "autoSkip";
        QTest::newRow("showSkipButton") << "showSkipButton";
    }
    void introFromSegments()
    {
        QFETCH(QString, mode);
        Fixture fx;
        QString error;
        // Real-time playback: libmpv reports only the latest position when its events pile up, so a
        // clip played as fast as possible could skip the first seconds in what the session sees.
        QVERIFY2(fx.setUp(6, {"keep-open=yes"}, &error), qPrintable(error));
        fx.server.onRegex("GET", QRegularExpression("^/Videos/[^/]+/stream\\.mkv$"),
                          FakeResponse::of(200, fx.clip).withHeader("Content-Type", "video/x-matroska"));
        fx.server.onRegex("GET", QRegularExpression("^(/emby)?/Videos/[^/]+/Subtitles/4/Stream\\.srt$"),
                          FakeResponse::text("1\n00:00:00,000 --> 00:00:05,000\nOuter\n\n"));
        fx.server.on("GET", "/MediaSegments/ep1",
                     FakeResponse::json(QJsonObject{{"Items", QJsonArray{QJsonObject{{"Type", "Intro"}, {"StartTicks", 0}, {"EndTicks", 20000000}}}}}));
        // The stream's address comes later than the segments, so the intro is known when the
        // stream is loaded.
        fx.server.onRegex("POST", QRegularExpression("^(/emby)?/Items/ep1/PlaybackInfo$"),
                          FakeResponse::json(playbackInfo("ep1")).withDelay(800));

        SkipIntroOutroManager *skip = SkipIntroOutroManager::instance();
        Observed seen;
        QJsonObject config = fx.playerConfigJson();
        config.insert("introSkipMode", mode);
        QJsonObject item = episode("ep1", 1);
        item.remove("SeriesId");
        auto player = std::make_unique<MpvPlayer>(PlayerConfig::fromJson(config),
                                                  QtPlaybackData::fromJson(fx.playbackDataJson(item, true)));
        player->setQuitHandler([] {});
        QObject::connect(player.get(), &MpvPlayer::positionChanged, player.get(),
                         [&seen, p = player.get()] { seen.positions << p->getPosition(); });
        QObject::connect(skip, &SkipIntroOutroManager::skipIntroOutroStateChanged, player.get(),
                         [&seen, skip, p = player.get()] {
                             seen.states << qMakePair(skip->getSkipIntroOutroState(), p->getPosition());
                         });

        QTRY_VERIFY2_WITH_TIMEOUT(player->getMediaSegments().has_value(), "the media segments from the server", 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(player->getPosition() >= 4, "playback to reach 4 s", 30000);
        QVERIFY(!seen.positions.isEmpty());
        // Said in every failure below: whether the manager has the intro from the segments at all.
        const auto intro = skip->getIntroRange();
        const QString known = intro ? QStringLiteral("intro %1-%2 s known to the skip manager").arg(intro->start).arg(intro->end)
                                    : QStringLiteral("no intro known to the skip manager");

        if (mode == QLatin1String("autoSkip")) {
            QVERIFY2(seen.positions.first() >= 2 && seen.positions.first() <= 3,
                     qPrintable(QStringLiteral("first position %1, %2").arg(seen.positions.first()).arg(known)));
        } else {
            QVERIFY2(seen.positions.first() < 2,
                     qPrintable(QStringLiteral("first position %1, %2").arg(seen.positions.first()).arg(known)));
            bool offered = false;
            for (const auto &[state, position] : seen.states) {
                if (state == SkipIntroOutroStateEnum::SkipIntroButton) {
                    QVERIFY2(position >= 0 && position < 2, qPrintable(QStringLiteral("button at %1").arg(position)));
                    offered = true;
                }
            }
            QVERIFY2(offered, qPrintable(QStringLiteral("%1 state changes, none to the skip-intro button, %2").arg(seen.states.size()).arg(known)));
            // Past the intro the button is gone again.
            QCOMPARE(skip->getSkipIntroOutroState(), SkipIntroOutroStateEnum::Idle);
        }
    }

private:
    QTemporaryDir configDir;
};

QTEST_MAIN(TestSkipSession)
#include "tst_skipsession.moc"
