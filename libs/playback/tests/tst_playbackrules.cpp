// The playback rules both players share: which end of a file is a failure, when and from where a
// broken stream is loaded again on the manual clock, and where an episode stands in its series.
#include "episodecursor.h"
#include "retrypolicy.h"

#include <QTest>

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

Q_DECLARE_METATYPE(std::optional<qsizetype>)

class TestPlaybackRules : public QObject
{
    Q_OBJECT

private slots:
    void failure_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("error");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("failed");
        QTest::newRow("error") << int(MPV_END_FILE_REASON_ERROR) << -13 << qint64(0) << qint64(0) << true;
        QTest::newRow("redirect with an error") << int(MPV_END_FILE_REASON_REDIRECT) << -5 << qint64(0) << qint64(0) << true;
        QTest::newRow("redirect without") << int(MPV_END_FILE_REASON_REDIRECT) << 0 << qint64(0) << qint64(0) << false;
        QTest::newRow("end at 89 %") << int(MPV_END_FILE_REASON_EOF) << 0 << qint64(89'000) << qint64(100'000) << true;
        QTest::newRow("end at 90 %") << int(MPV_END_FILE_REASON_EOF) << 0 << qint64(90'000) << qint64(100'000) << false;
        QTest::newRow("end, length unknown") << int(MPV_END_FILE_REASON_EOF) << 0 << qint64(5'000) << qint64(0) << false;
        QTest::newRow("stop") << int(MPV_END_FILE_REASON_STOP) << 0 << qint64(1'000) << qint64(100'000) << false;
        QTest::newRow("quit") << int(MPV_END_FILE_REASON_QUIT) << 0 << qint64(1'000) << qint64(100'000) << false;
    }
    void failure()
    {
        QFETCH(int, reason);
        QFETCH(int, error);
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(bool, failed);
        QCOMPARE(RetryPolicy::isFailure(mpv_end_file_reason(reason), error, Ms(positionMs), Ms(durationMs)), failed);
    }

    // Reloads after the delay, from the position (from the load's start when it broke at the very
    // end), five times, then gives up; a pending reload is dropped by a new file.
    void reloads()
    {
        ManualTimerSource clock;
        RetryPolicy retries(clock);
        QList<Ms> reloads;
        const auto reload = [&reloads](Ms from) { reloads.append(from); };

        QVERIFY(retries.failed(30s, 100s, 5s, reload));
        clock.advance(RetryPolicy::kDelay - 1ms);
        QVERIFY(reloads.isEmpty());
        clock.advance(1ms);
        QCOMPARE(reloads, (QList<Ms>{30s}));
        QVERIFY(!retries.isPending());

        QVERIFY(retries.failed(100s, 100s, 5s, reload));
        clock.advance(RetryPolicy::kDelay);
        QCOMPARE(reloads.last(), Ms(5s));
        QCOMPARE(retries.retryPosition(), std::optional<Ms>(5s));

        for (int i = retries.count(); i < RetryPolicy::kMaxRetries; ++i) {
            QVERIFY(retries.failed(7s, 100s, 0s, reload));
            clock.advance(RetryPolicy::kDelay);
        }
        QCOMPARE(reloads.size(), RetryPolicy::kMaxRetries);
        QVERIFY2(!retries.failed(7s, 100s, 0s, reload), "the sixth failure gives up");
        clock.advance(RetryPolicy::kDelay);
        QCOMPARE(reloads.size(), RetryPolicy::kMaxRetries);

        retries.reset();
        QCOMPARE(retries.count(), 0);
        QVERIFY(retries.failed(1s, 100s, 0s, reload));
        retries.reset();
        clock.advance(RetryPolicy::kDelay);
        QCOMPARE(reloads.size(), RetryPolicy::kMaxRetries);
    }

    // The count clears only once playback got 10 s past the place of the last reload.
    void recovery()
    {
        ManualTimerSource clock;
        RetryPolicy retries(clock);
        QVERIFY(retries.failed(20s, 100s, 0s, [](Ms) {}));
        clock.advance(RetryPolicy::kDelay);
        retries.reached(29'999ms);
        QCOMPARE(retries.count(), 1);
        retries.reached(30s);
        QCOMPARE(retries.count(), 0);
        QCOMPARE(retries.retryPosition(), std::nullopt);
    }

    void episodes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("season");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<std::optional<qsizetype>>("current");
        QTest::addColumn<std::optional<qsizetype>>("next");
        QTest::addColumn<std::optional<qsizetype>>("previous");
        using O = std::optional<qsizetype>;
        QTest::newRow("first, by id") << "a" << qint64(1) << qint64(1) << O(0) << O(1) << O();
        QTest::newRow("middle, by id") << "b" << qint64(9) << qint64(9) << O(1) << O(2) << O(0);
        QTest::newRow("last, by id") << "c" << qint64(2) << qint64(1) << O(2) << O() << O(1);
        QTest::newRow("another version, by season and number") << "b2" << qint64(1) << qint64(2) << O(1) << O(2) << O(0);
        QTest::newRow("not in the list") << "z" << qint64(3) << qint64(1) << O() << O() << O();
    }
    void episodes()
    {
        QFETCH(QString, id);
        QFETCH(qint64, season);
        QFETCH(qint64, number);
        QFETCH(std::optional<qsizetype>, current);
        QFETCH(std::optional<qsizetype>, next);
        QFETCH(std::optional<qsizetype>, previous);
        const QList<EpisodeKey> list{{"a", 1, 1}, {"b", 1, 2}, {"c", 2, 1}};
        const EpisodeCursor cursor(list, {id, season, number});
        QCOMPARE(cursor.current(), current);
        QCOMPARE(cursor.next(), next);
        QCOMPARE(cursor.previous(), previous);
    }
};

QTEST_GUILESS_MAIN(TestPlaybackRules)
#include "tst_playbackrules.moc"
