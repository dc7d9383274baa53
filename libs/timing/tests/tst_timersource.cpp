// The timers of the manual clock (due times, order, repeats, timers started or destroyed from a
// call) and one real-time run of the system's timers.
#include <QElapsedTimer>
#include <QTest>

#include "timersource.h"

using namespace std::chrono_literals;

class TestTimerSource : public QObject
{
    Q_OBJECT

private slots:
    void singleShotFiresOnceAtItsDueTime();
    void repeatingTimerFiresEveryInterval();
    void stopAndRestart();
    void dueTimesFireInOrder();
    void callsMayStartAndDestroyTimers();
    void systemTimersFireOnTheEventLoop();
};

void TestTimerSource::singleShotFiresOnceAtItsDueTime()
{
    ManualTimerSource clock;
    QList<qint64> firedAt;
    auto timer = clock.createTimer(true, [&] { firedAt << clock.now().count(); });
    QVERIFY(!timer->isActive());
    clock.advance(1000ms);
    QVERIFY(firedAt.isEmpty());   // never started
    timer->start(300ms);
    QVERIFY(timer->isActive());
    QCOMPARE(clock.activeCount(), 1);
    clock.advance(299ms);
    QVERIFY(firedAt.isEmpty());
    clock.advance(1ms);
    QCOMPARE(firedAt, QList<qint64>{1300});
    QVERIFY(!timer->isActive());
    clock.advance(10s);
    QCOMPARE(firedAt.size(), 1);
    QCOMPARE(clock.now(), 11300ms);
}

void TestTimerSource::repeatingTimerFiresEveryInterval()
{
    ManualTimerSource clock;
    QList<qint64> firedAt;
    auto timer = clock.createTimer(false, [&] { firedAt << clock.now().count(); });
    timer->start(50ms);
    clock.advance(175ms);
    QCOMPARE(firedAt, (QList<qint64>{50, 100, 150}));
    QVERIFY(timer->isActive());
    clock.advance(25ms);
    QCOMPARE(firedAt.last(), 200);
    // Interval 0 fires once a millisecond rather than forever.
    timer->start(0ms);
    firedAt.clear();
    clock.advance(3ms);
    QCOMPARE(firedAt, (QList<qint64>{200, 201, 202, 203}));
}

void TestTimerSource::stopAndRestart()
{
    ManualTimerSource clock;
    int fired = 0;
    auto timer = clock.createTimer(true, [&] { ++fired; });
    timer->start(100ms);
    clock.advance(60ms);
    timer->start(100ms);   // restarting moves the due time
    clock.advance(60ms);
    QCOMPARE(fired, 0);
    clock.advance(40ms);
    QCOMPARE(fired, 1);
    timer->start(100ms);
    timer->stop();
    QCOMPARE(clock.activeCount(), 0);
    clock.advance(1s);
    QCOMPARE(fired, 1);
    // A destroyed timer never fires.
    timer->start(10ms);
    timer.reset();
    clock.advance(1s);
    QCOMPARE(fired, 1);
}

void TestTimerSource::dueTimesFireInOrder()
{
    ManualTimerSource clock;
    QStringList log;
    auto late = clock.createTimer(true, [&] { log << QStringLiteral("late@%1").arg(clock.now().count()); });
    auto first = clock.createTimer(true, [&] { log << QStringLiteral("first@%1").arg(clock.now().count()); });
    auto second = clock.createTimer(true, [&] { log << QStringLiteral("second@%1").arg(clock.now().count()); });
    late->start(500ms);
    second->start(200ms);
    first->start(200ms);   // equal due times: in the order started
    second->start(200ms);
    clock.advance(1s);
    QCOMPARE(log, (QStringList{"first@200", "second@200", "late@500"}));
}

void TestTimerSource::callsMayStartAndDestroyTimers()
{
    ManualTimerSource clock;
    QStringList log;
    std::unique_ptr<TimerSource::Timer> follow =
        clock.createTimer(true, [&] { log << QStringLiteral("follow@%1").arg(clock.now().count()); });
    std::unique_ptr<TimerSource::Timer> self;
    self = clock.createTimer(false, [&] {
        log << QStringLiteral("self@%1").arg(clock.now().count());
        follow->start(30ms);   // falls due inside the same step
        self.reset();          // a repeating timer destroying itself from its own call
    });
    self->start(100ms);
    clock.advance(200ms);
    QCOMPARE(log, (QStringList{"self@100", "follow@130"}));
    QCOMPARE(clock.activeCount(), 0);
}

// The one real-time check: the system's timers run on the event loop and never fire early. The
// upper bound only guards against a timer that never fires.
void TestTimerSource::systemTimersFireOnTheEventLoop()
{
    QElapsedTimer elapsed;
    qint64 firedAfter = -1;
    int repeats = 0;
    auto single = TimerSource::system().createTimer(true, [&] { firedAfter = elapsed.elapsed(); });
    auto repeating = TimerSource::system().createTimer(false, [&] { ++repeats; });
    elapsed.start();
    single->start(100ms);
    repeating->start(10ms);
    QVERIFY(single->isActive());
    QVERIFY(firedAfter < 0);   // nothing fires before the event loop runs
    QTRY_VERIFY2_WITH_TIMEOUT(firedAfter >= 0, "the 100 ms single-shot system timer to fire", 30000);
    QVERIFY2(firedAfter >= 99, qPrintable(QString::number(firedAfter)));
    QVERIFY(!single->isActive());
    QTRY_VERIFY2_WITH_TIMEOUT(repeats >= 3, "three repeats of the 10 ms system timer", 30000);
    QVERIFY(repeating->isActive());
    repeating->stop();
    const int stoppedAt = repeats;
    QTest::qWait(50);
    QCOMPARE(repeats, stoppedAt);
}

QTEST_GUILESS_MAIN(TestTimerSource)
#include "tst_timersource.moc"
