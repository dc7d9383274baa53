// The session's timers: the manual clock that tests drive, and Qt's timers behind the same face.

#include "sessionclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

class TestSessionClock : public QObject
{
    Q_OBJECT

private slots:
    // Timers fire in the order of their due times, a repeating one as often as it falls due,
    // and a stopped or restarted one counts from its last start.
    void manualClockFiresInOrder()
    {
        ManualClock clock;
        QObject owner;
        QStringList fired;
        SessionTimer *every11 = clock.createTimer(&owner, false);
        SessionTimer *once1 = clock.createTimer(&owner, true);
        SessionTimer *once10 = clock.createTimer(&owner, true);
        connect(every11, &SessionTimer::timeout, this, [&] { fired << QStringLiteral("11@%1").arg(clock.now()); });
        connect(once1, &SessionTimer::timeout, this, [&] { fired << QStringLiteral("1@%1").arg(clock.now()); });
        connect(once10, &SessionTimer::timeout, this, [&] { fired << QStringLiteral("10@%1").arg(clock.now()); });
        QVERIFY(!every11->isActive());
        every11->start(11000);
        once10->start(10000);
        once1->start(1000);
        QCOMPARE(clock.activeTimers(), 3);

        clock.advance(999);
        QVERIFY(fired.isEmpty());
        clock.advance(1);
        QCOMPARE(fired, QStringList{"1@1000"});
        QVERIFY(!once1->isActive());
        once1->start(500);   // started again from now
        clock.advance(22000 - 1000);
        QCOMPARE(fired, (QStringList{"1@1000", "1@1500", "10@10000", "11@11000", "11@22000"}));
        QVERIFY(every11->isActive());
        QCOMPARE(clock.now(), qint64(22000));

        every11->start(11000);   // restarting moves the next timeout
        clock.advance(5000);
        every11->start(11000);
        clock.advance(10999);
        QCOMPARE(fired.size(), 5);
        clock.advance(1);
        QCOMPARE(fired.last(), QStringLiteral("11@38000"));
        every11->stop();
        clock.advance(60000);
        QCOMPARE(fired.size(), 6);
        QCOMPARE(clock.activeTimers(), 0);
    }

    // A timer started or stopped by another timer's handler within one advance.
    void handlersChangeTimersDuringAdvance()
    {
        ManualClock clock;
        QObject owner;
        SessionTimer *first = clock.createTimer(&owner, true);
        SessionTimer *second = clock.createTimer(&owner, true);
        SessionTimer *third = clock.createTimer(&owner, true);
        QStringList fired;
        connect(first, &SessionTimer::timeout, this, [&] {
            fired << "first";
            second->start(100);   // due at 200, within this advance
            third->stop();
        });
        connect(second, &SessionTimer::timeout, this, [&] { fired << QStringLiteral("second@%1").arg(clock.now()); });
        connect(third, &SessionTimer::timeout, this, [&] { fired << "third"; });
        first->start(100);
        third->start(150);
        clock.advance(1000);
        QCOMPARE(fired, (QStringList{"first", "second@200"}));
    }

    // A one-off action runs once, and not at all when its context is gone; a deleted timer is
    // simply dropped.
    void singleShotFollowsItsContext()
    {
        ManualClock clock;
        int runs = 0;
        auto *context = new QObject;
        clock.singleShot(1000, context, [&runs] { ++runs; });
        clock.advance(1000);
        QCOMPARE(runs, 1);
        clock.advance(5000);
        QCOMPARE(runs, 1);
        clock.singleShot(1000, context, [&runs] { ++runs; });
        delete context;
        clock.advance(5000);
        QCOMPARE(runs, 1);
        QCOMPARE(clock.activeTimers(), 0);
    }

    // Qt's timers behind the same face: one real single-shot timeout and a one-off action.
    void systemClockUsesRealTime()
    {
        QObject owner;
        SessionTimer *timer = SessionClock::system()->createTimer(&owner, true);
        QSignalSpy spy(timer, &SessionTimer::timeout);
        QElapsedTimer elapsed;
        elapsed.start();
        timer->start(200);
        QVERIFY(timer->isActive());
        QVERIFY(spy.wait(5000));
        QVERIFY(elapsed.elapsed() >= 190);
        QVERIFY(!timer->isActive());
        bool ran = false;
        SessionClock::system()->singleShot(10, &owner, [&ran] { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionClock)
#include "tst_sessionclock.moc"
