// A coroutine's wait for a signal with a time limit: it ends once, with what came first, also when
// the signal and the limit fall due in the same turn of the event loop (the thread held past the
// limit, as on a loaded machine), and whatever of the two comes after it touches nothing of the
// awaiting coroutine.
#include "timedwait.h"

#include <QCoro/QCoroTask>

#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

class Sender : public QObject
{
    Q_OBJECT
signals:
    void ping(int value);
};

class TestTimedWait : public QObject
{
    Q_OBJECT

    // Starts the wait on `sender` and notes its end (and how many ends there were) in `ends` and
    // `result`, as a caller's coroutine would go on after it.
    static void start(Sender *sender, std::chrono::milliseconds limit, int *ends, std::optional<bool> *result,
                      std::function<bool()> already = {})
    {
        QCoro::connect(zelvo::untilSignalOrTime(sender, &Sender::ping, limit, std::move(already)), sender,
                       [ends, result](bool signalled) {
                           ++*ends;
                           *result = signalled;
                       });
    }

private slots:
    void endsWithWhatCameFirst_data()
    {
        QTest::addColumn<int>("signalAfterMs");   // -1: never
        QTest::addColumn<bool>("expected");
        QTest::newRow("the signal before the limit") << 20 << true;
        QTest::newRow("the limit before the signal") << 400 << false;
        QTest::newRow("no signal") << -1 << false;
    }
    void endsWithWhatCameFirst()
    {
        QFETCH(int, signalAfterMs);
        QFETCH(bool, expected);
        Sender sender;
        int ends = 0;
        std::optional<bool> result;
        start(&sender, 150ms, &ends, &result);
        if (signalAfterMs >= 0)
            QTimer::singleShot(signalAfterMs, &sender, [&] { emit sender.ping(1); });
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 5000);
        QCOMPARE(result, std::optional<bool>(expected));
        QTest::qWait(400);
        QCOMPARE(ends, 1);
    }

    // The thread is held past the limit; then the signal is emitted before the limit's timer,
    // which fell due meanwhile, is handled. QCoro's own timed wait resumed the coroutine a second
    // time from its queued call here, after the limit had ended the wait and its frame was gone.
    void theSignalAndTheLimitInOneTurnEndItOnce()
    {
        for (int round = 0; round < 20; ++round) {
            auto sender = std::make_unique<Sender>();
            int ends = 0;
            std::optional<bool> result;
            start(sender.get(), 30ms, &ends, &result);
            QMetaObject::invokeMethod(
                sender.get(),
                [s = sender.get()] {
                    QThread::msleep(80);
                    QMetaObject::invokeMethod(
                        s, [s] { emit s->ping(2); }, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
            QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 5000);
            QVERIFY(result.has_value());
            // The leftovers of both are handled, and the sender goes.
            QTest::qWait(60);
            sender.reset();
            QTest::qWait(20);
            QCOMPARE(ends, 1);
        }
    }

    void aSenderGoneEndsItWithout()
    {
        auto sender = std::make_unique<Sender>();
        int ends = 0;
        std::optional<bool> result;
        QObject keeper;
        QCoro::connect(zelvo::untilSignalOrTime(sender.get(), &Sender::ping, 10s), &keeper, [&](bool signalled) {
            ++ends;
            result = signalled;
        });
        sender.reset();
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 5000);
        QCOMPARE(result, std::optional<bool>(false));
    }

    void whatHappenedBeforeEndsItAtOnce()
    {
        Sender sender;
        int ends = 0;
        std::optional<bool> result;
        start(&sender, 10s, &ends, &result, [] { return true; });
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 5000);
        QCOMPARE(result, std::optional<bool>(true));
    }
};

QTEST_GUILESS_MAIN(TestTimedWait)
#include "tst_timedwait.moc"
