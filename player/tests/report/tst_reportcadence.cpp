// The periodic progress report: libmpv plays a 30 s clip from the loopback fake server at normal
// speed (null outputs). Once in real time with Qt's timers, once on a manual clock for the cadence.

#include "reportsupport.h"

#include <QGuiApplication>
#include <QSignalSpy>

using namespace report;

namespace {

}   // namespace

class TestReportCadence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installQuietMessages(); }

    // In real time, with Qt's timers: the start report at load, one report a second after the
    // opening seek or buffering ends, then the first periodic one 11 s later with the position
    // grown by the time played; a pause is reported at once, and closing sends the stop report.
    void progressInRealTime()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(30, {}, &error), qPrintable(error));
        serveItems(fx);
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        MpvPlayer player(PlayerConfig::fromJson(fx.playerConfigJson()), QtPlaybackData::fromJson(data));
        player.setQuitHandler([] {});

        QTRY_COMPARE_WITH_TIMEOUT(ofKind(reports(fx.server), QString()).size(), 1, 10000);
        const qint64 startAt = reports(fx.server).first().atMs;
        // The report that follows the end of loading, and the first periodic one.
        QTRY_VERIFY_WITH_TIMEOUT(ofKind(reports(fx.server), "Progress", "timeupdate").size() >= 2, 20000);
        const QList<Report> all = reports(fx.server);
        QCOMPARE(ofKind(all, QString()).size(), 1);
        const QList<Report> updates = ofKind(all, "Progress", "timeupdate");
        QVERIFY2(updates.first().atMs - startAt < 2500, "no report shortly after loading ended");
        const qint64 gap = updates.at(1).atMs - updates.at(0).atMs;
        QVERIFY2(gap >= 9000 && gap <= 11500, qPrintable(QStringLiteral("gap %1 ms").arg(gap)));
        // The position grows with the time played.
        const qint64 ticks0 = updates.at(0).body.value("PositionTicks").toInteger();
        const qint64 ticks1 = updates.at(1).body.value("PositionTicks").toInteger();
        QVERIFY2(qAbs((ticks1 - ticks0) / 10000 - gap) <= 1500, qPrintable(QString::number(ticks1 - ticks0)));
        QCOMPARE(updates.at(1).body.value("IsPaused").toBool(), false);
        QCOMPARE(ofKind(all, "Progress", "pause").size(), 0);

        player.pause();
        QTRY_COMPARE_WITH_TIMEOUT(ofKind(reports(fx.server), "Progress", "pause").size(), 1, 5000);
        QCOMPARE(ofKind(reports(fx.server), "Progress", "pause").first().body.value("IsPaused").toBool(), true);

        QSignalSpy done(&player, &MpvPlayer::cleanupDone);
        const int position = player.getPosition();
        player.cleanup();
        QVERIFY(done.wait(5000));
        const QList<Report> stops = ofKind(reports(fx.server), "Stopped");
        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops.first().body.value("PositionTicks").toInteger(), qint64(position) * 10000000);
        QVERIFY(!stops.first().body.contains("EventName"));
    }

    // The cadence on the session's clock: a report exactly every 11 s while playing (the timer
    // starts again from the last change of the playing state), none while paused.
    void progressEveryElevenSeconds()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(30, {}, &error), qPrintable(error));
        serveItems(fx);
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        MpvPlayer player(PlayerConfig::fromJson(fx.playerConfigJson()), QtPlaybackData::fromJson(data), nullptr, &fx.clock);
        player.setQuitHandler([] {});
        QTRY_COMPARE_WITH_TIMEOUT(ofKind(reports(fx.server), QString()).size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player.getDuration() > 0 && player.getPosition() >= 1 && !player.getLoading(), 10000);
        // The report due after the opening.
        fx.clock.advance(1000);
        QTRY_COMPARE_WITH_TIMEOUT(ofKind(reports(fx.server), "Progress", "timeupdate").size(), 1, 5000);
        const auto updates = [&fx] { return int(ofKind(reports(fx.server), "Progress", "timeupdate").size()); };
        // A pause and its end start the timer again from now.
        player.pause();
        QTRY_COMPARE_WITH_TIMEOUT(ofKind(reports(fx.server), "Progress", "pause").size(), 1, 5000);
        player.unpause();
        QTRY_COMPARE_WITH_TIMEOUT(ofKind(reports(fx.server), "Progress", "unpause").size(), 1, 5000);
        QTest::qWait(200);
        QCOMPARE(updates(), 1);

        fx.clock.advance(10999);
        QTest::qWait(200);
        QCOMPARE(updates(), 1);
        fx.clock.advance(1);
        QTRY_COMPARE_WITH_TIMEOUT(updates(), 2, 5000);
        fx.clock.advance(22000);
        QTRY_COMPARE_WITH_TIMEOUT(updates(), 4, 5000);
        QTest::qWait(200);
        QCOMPARE(updates(), 4);
        const QList<Report> all = ofKind(reports(fx.server), "Progress", "timeupdate");
        QCOMPARE(all.last().body.value("IsPaused").toBool(), false);
        QVERIFY(all.last().body.value("PositionTicks").toInteger() >= all.first().body.value("PositionTicks").toInteger());

        // Paused: the pause report at once, then nothing on the timer.
        player.pause();
        QTRY_COMPARE_WITH_TIMEOUT(ofKind(reports(fx.server), "Progress", "pause").size(), 2, 5000);
        fx.clock.advance(33000);
        QTest::qWait(200);
        QCOMPARE(updates(), 4);
    }
};

QTEST_MAIN(TestReportCadence)
#include "tst_reportcadence.moc"
