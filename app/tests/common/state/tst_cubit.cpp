/*
 * Checks what a state holder promises its listeners: when a new state is announced, how one-shot
 * effects keep their concrete type, and what a close still lets through. The small holders below
 * publish the emit calls as plain methods, and the tests watch the CubitBase signals they lead to.
 * The last test covers StopReports instead, a shared instance, so it needs nothing pending when it
 * begins and leaves nothing pending behind.
 */
#include "common/state/cubit.h"
#include "common/state/stop_reports.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <QSignalSpy>
#include <QTest>

namespace {

struct Counter
{
    int value = 0;
    // This comparison lets the holder recognise a repeated state and drop it; Opaque leaves it out
    // on purpose.
    bool operator==(const Counter &) const = default;
};

// A state type without value equality: every emitted state must be delivered.
struct Opaque
{
    int value = 0;
};

struct Toast : Effect
{
    explicit Toast(QString text)
        : text(std::move(text)) {}
    QString text;
};

struct Navigate : Effect
{
};

class CounterCubit : public Cubit<Counter>
{
public:
    CounterCubit()
        : Cubit<Counter>(Counter{}) {}
    // Returns whether the state was delivered; force skips the equality check but does not get
    // past a close.
    bool set(int v, bool force = false) { return emitState(Counter{v}, force); }
    void toast(const QString &t) { emitEffect<Toast>(t); }
    void navigate() { emitEffect<Navigate>(); }
    int closeHookCalls = 0;

protected:
    // Counted so that a second close() running the hook again would show.
    void onClose() override { ++closeHookCalls; }
};

class OpaqueCubit : public Cubit<Opaque>
{
public:
    OpaqueCubit()
        : Cubit<Opaque>(Opaque{}) {}
    bool set(int v) { return emitState(Opaque{v}); }
};

}   // namespace

class TestCubit : public QObject
{
    Q_OBJECT

private slots:
    void equalStatesAreSuppressedUnlessForced_data()
    {
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("different value") << 5 << false << true;
        // A fresh holder starts at value 0, so 0 is the repeated state in this row and the next.
        QTest::newRow("same value dropped") << 0 << false << false;
        QTest::newRow("same value forced") << 0 << true << true;
    }
    void equalStatesAreSuppressedUnlessForced()
    {
        QFETCH(int, next);
        QFETCH(bool, force);
        QFETCH(bool, delivered);
        CounterCubit cubit;
        QSignalSpy spy(&cubit, &CubitBase::stateChanged);
        QCOMPARE(cubit.set(next, force), delivered);
        QCOMPARE(spy.count(), delivered ? 1 : 0);
        // Holds for the dropped row too, because there the value asked for equals the one already
        // held.
        QCOMPARE(cubit.state().value, next);
    }

    void statesWithoutEqualityAreAlwaysDelivered()
    {
        OpaqueCubit cubit;
        QSignalSpy spy(&cubit, &CubitBase::stateChanged);
        cubit.set(0);
        cubit.set(0);
        QCOMPARE(spy.count(), 2);
    }

    void effectsCarryTheirKind()
    {
        CounterCubit cubit;
        QSignalSpy spy(&cubit, &CubitBase::effect);
        cubit.toast("saved");
        cubit.navigate();
        QCOMPARE(spy.count(), 2);
        auto first = spy.at(0).at(0).value<EffectPtr>();
        auto second = spy.at(1).at(0).value<EffectPtr>();
        QVERIFY(first->as<Toast>());
        QCOMPARE(first->as<Toast>()->text, QStringLiteral("saved"));
        // Asking for another kind gives null, which is how a listener tells effects apart on the
        // one signal.
        QVERIFY(!first->as<Navigate>());
        QVERIFY(second->as<Navigate>());
    }

    void effectsReachQueuedListeners()
    {
        CounterCubit cubit;
        QString got;
        QObject receiver;
        // The queued call runs after toast() has returned, so the effect must stay alive through
        // the copied pointer until the event loop turns.
        connect(
            &cubit, &CubitBase::effect, &receiver,
            [&](EffectPtr e) { if (auto t = e->as<Toast>()) got = t->text; },
            Qt::QueuedConnection);
        cubit.toast("later");
        QVERIFY(got.isEmpty());
        QTRY_COMPARE(got, QStringLiteral("later"));
    }

    void closedHolderIgnoresEverything()
    {
        CounterCubit cubit;
        cubit.set(3);
        // The spies start after set(3), so their counts hold only what happens from the close on.
        QSignalSpy states(&cubit, &CubitBase::stateChanged);
        QSignalSpy effects(&cubit, &CubitBase::effect);
        QSignalSpy closed(&cubit, &CubitBase::closed);
        cubit.close();
        cubit.close();
        QVERIFY(cubit.isClosed());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(cubit.closeHookCalls, 1);
        QCOMPARE(cubit.set(9, true), false);
        cubit.toast("late");
        QCOMPARE(cubit.state().value, 3);
        QCOMPARE(states.count(), 0);
        QCOMPARE(effects.count(), 0);
    }
    // The wait for the stop reports ends once however the reports settle: here the last one settles,
    // and a report added in that same turn settles at once (one that failed before it was sent), so
    // "all settled" comes twice before the event loop turns.
    void stopReportsWaitEndsOnceWhenTheySettleTwiceInOneTurn()
    {
        StopReports &reports = StopReports::instance();
        QCOMPARE(reports.pending(), 0);
        QPromise<void> answer;
        answer.start();
        // The future is a parameter, not a capture: the temporary lambda is gone while its
        // coroutine still waits, but parameters live in the coroutine's frame.
        reports.add([](QFuture<void> answered) -> QCoro::Task<void> { co_await answered; }(answer.future()));
        bool addedAnother = false;
        const QMetaObject::Connection another = connect(&reports, &StopReports::allSettled, &reports, [&] {
            // The report added below settles at once and brings this signal again; the flag stops
            // it from adding reports without end.
            if (std::exchange(addedAnother, true))
                return;
            reports.add([]() -> QCoro::Task<void> { co_return; }());
        });
        int endings = 0;
        auto waiting = [](StopReports &r, int &ended) -> QCoro::Task<void> {
            co_await r.settled();
            ++ended;
        }(reports, endings);
        QCOMPARE(endings, 0);
        answer.finish();
        QTRY_COMPARE(endings, 1);
        QVERIFY(addedAnother);
        // The second notice's turn, and a few more, pass without a second ending.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(endings, 1);
        QCOMPARE(reports.pending(), 0);
        // The connection hangs on the shared instance and captures locals by reference, so it must
        // go before they do.
        disconnect(another);
    }
};

QTEST_GUILESS_MAIN(TestCubit)
#include "tst_cubit.moc"
