// The periodic progress report in real time: libmpv plays a 30 s clip from the loopback fake
// server at normal speed (null outputs), and the reports the server receives are timed.

#include "reportsupport.h"

#include <QGuiApplication>
#include <QSignalSpy>

using namespace report;

namespace {

QtMessageHandler g_previous = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    if (msg.startsWith(QLatin1String("[MPV]")) || type == QtDebugMsg)
        return;
    if (g_previous)
        g_previous(type, ctx, msg);
}

} // namespace

class TestReportCadence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { g_previous = qInstallMessageHandler(quietHandler); }

    // Start report at load, one report a second after the opening seek or buffering ends, then
    // one every 11 s while playing; a pause is reported at once, and closing sends the stop report.
    void progressEveryElevenSeconds()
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
        // Two periodic reports after the one that follows the end of loading.
        QTRY_VERIFY_WITH_TIMEOUT(ofKind(reports(fx.server), "Progress", "timeupdate").size() >= 3, 28000);
        const QList<Report> all = reports(fx.server);
        QCOMPARE(ofKind(all, QString()).size(), 1);
        const QList<Report> updates = ofKind(all, "Progress", "timeupdate");
        QVERIFY2(updates.first().atMs - startAt < 2500, "no report shortly after loading ended");
        const qint64 gap = updates.at(2).atMs - updates.at(1).atMs;
        QVERIFY2(gap >= 10500 && gap <= 11500, qPrintable(QStringLiteral("gap %1 ms").arg(gap)));
        const qint64 firstGap = updates.at(1).atMs - updates.at(0).atMs;
        QVERIFY2(firstGap >= 9000 && firstGap <= 11500, qPrintable(QStringLiteral("first gap %1 ms").arg(firstGap)));
        // The position grows with the time played.
        const qint64 ticks1 = updates.at(1).body.value("PositionTicks").toInteger();
        const qint64 ticks2 = updates.at(2).body.value("PositionTicks").toInteger();
        QVERIFY2(qAbs((ticks2 - ticks1) / 10000 - gap) <= 1500, qPrintable(QString::number(ticks2 - ticks1)));
        QCOMPARE(updates.at(2).body.value("IsPaused").toBool(), false);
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
};

QTEST_MAIN(TestReportCadence)
#include "tst_reportcadence.moc"
