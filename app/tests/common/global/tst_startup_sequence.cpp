// The start-up sequence: order by number, waited and not-waited steps, and the one failure report
// (message and stack trace) that leads to the error screen.
#include "common/global/stack_trace.h"
#include "common/global/startup.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;
using Mode = StartupSequence::Mode;

// Not inlined, with external linkage and exported (ENABLE_EXPORTS), so the trace can name it.
[[gnu::noinline]] void failInsideNamedFunctionForTrace()
{
    throw TracedError(QStringLiteral("disk on fire"));
}

namespace {

// Builds a step that waits for the delay and then appends its entry, so the log shows when a step
// ended rather than when it began. The log is held by pointer and must outlive the step, even one
// the sequence doesn't wait for.
StartupSequence::StepFunction recordAfter(QStringList *log, QString entry, std::chrono::milliseconds delay)
{
    // The captures live in the function object, not in the coroutine's frame, so that object must
    // stay alive until the step has resumed and ended.
    return [log, entry, delay]() -> QCoro::Task<> {
        // With a zero delay the step never suspends and appends at once.
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        log->append(entry);
    };
}

}   // namespace

// Each test builds its own sequence and log, so no steps or failures carry over from one test to
// the next.
class TestStartupSequence : public QObject
{
    Q_OBJECT

private slots:
    void stepsRunByNumberWhateverTheOrderTheyWereAdded()
    {
        StartupSequence sequence;
        QStringList log;
        // The highest number is added first, so running in the order of adding would put "root" at
        // the front. The two steps numbered 10 show that equal numbers keep the order in which
        // they were added.
        sequence.addSync(17, "root", [&] { log << "root"; });
        sequence.addSync(10, "context", [&] { log << "context"; });
        sequence.addSync(2, "windowManager", [&] { log << "windowManager"; });
        sequence.addSync(10, "context, second", [&] { log << "context, second"; });
        // The names are already sorted before run() is called.
        QCOMPARE(sequence.stepNames(), QStringList({"windowManager", "context", "context, second", "root"}));
        QSignalSpy finished(&sequence, &StartupSequence::finished);
        QCoro::waitFor(sequence.run());
        QCOMPARE(log, QStringList({"windowManager", "context", "context, second", "root"}));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!sequence.failure());
    }

    void waitedStepFinishesBeforeTheNextStarts()
    {
        StartupSequence sequence;
        QStringList log;
        // If the sequence went on during the 50 ms sleep, "next started" would be logged first.
        sequence.add(1, "slow", Mode::Waited, recordAfter(&log, "slow done", 50ms));
        sequence.addSync(2, "next", [&] { log << "next started"; });
        QCoro::waitFor(sequence.run());
        QCOMPARE(log, QStringList({"slow done", "next started"}));
    }

    void notWaitedStepRunsAlongsideTheLaterSteps()
    {
        StartupSequence sequence;
        QStringList log;
        // The 100 ms sleep outlasts the rest of the sequence, so run() returns and counts as
        // finished while this step is still asleep.
        sequence.add(5, "restore", Mode::NotWaited, recordAfter(&log, "restore done", 100ms));
        sequence.addSync(6, "next", [&] { log << "next"; });
        QCoro::waitFor(sequence.run());
        QVERIFY(sequence.isFinished());
        QCOMPARE(log, QStringList({"next"}));
        // Runs the event loop until the sleeping step resumes, which also lets it append while the
        // log still exists.
        QTRY_COMPARE(log, QStringList({"next", "restore done"}));
    }

    void failureStopsLaterStepsAndIsReportedOnce_data()
    {
        QTest::addColumn<bool>("traced");
        QTest::newRow("plain exception: trace of the step") << false;
        QTest::newRow("traced error: trace of the throw") << true;
    }

    void failureStopsLaterStepsAndIsReportedOnce()
    {
        QFETCH(bool, traced);
        StartupSequence sequence;
        QStringList log;
        sequence.addSync(2, "before", [&] { log << "before"; });
        sequence.add(11, "videoLibrary", Mode::Waited, [traced]() -> QCoro::Task<> {
            if (traced)
                failInsideNamedFunctionForTrace();
            // The co_return after this throw is never reached, but it makes the lambda a
            // coroutine. Without it the exception would leave the call itself instead of being
            // carried by the task.
            throw std::runtime_error("disk on fire");
            co_return;
        });
        sequence.addSync(17, "root", [&] { log << "root"; });
        QSignalSpy failed(&sequence, &StartupSequence::failed);
        QSignalSpy finished(&sequence, &StartupSequence::finished);

        QCoro::waitFor(sequence.run());
        QCOMPARE(log, QStringList({"before"}));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(finished.size(), 0);
        // The signal carries the failure as its first argument, so it is unpacked from the spy's
        // first record.
        const StartupFailure failure = failed.at(0).at(0).value<StartupFailure>();
        QCOMPARE(failure.step, QString("videoLibrary"));
        QCOMPARE(failure.message, QString("disk on fire"));
        // A traced error brings its own numbered frames, while a plain exception has none, so its
        // text names the step instead.
        QVERIFY(failure.stackTrace.startsWith(traced ? "#0 " : "in start-up step \"videoLibrary\""));
        if (traced)   // the trace is where the error was raised, not where it was caught
            QVERIFY2(failure.stackTrace.contains("failInsideNamedFunctionForTrace"), qPrintable(failure.stackTrace));
    }

    void notWaitedStepFailingLateStillReports()
    {
        StartupSequence sequence;
        // Fails 50 ms in, after run() has returned, so the failure can't arrive through the
        // awaited run and has to come by the signal.
        sequence.add(5, "restore", Mode::NotWaited, []() -> QCoro::Task<> {
            co_await QCoro::sleepFor(50ms);
            throw std::runtime_error("window gone");
        });
        sequence.addSync(17, "root", [] {});
        QSignalSpy failed(&sequence, &StartupSequence::failed);
        QCoro::waitFor(sequence.run());
        // Being finished doesn't rule out a later failure from a step that wasn't waited for.
        QVERIFY(sequence.isFinished());
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).value<StartupFailure>().message, QString("window gone"));
    }

    void onlyTheFirstOfSeveralFailuresIsReported()
    {
        StartupSequence sequence;
        // Has the lower number and starts first, but throws 30 ms later, when "early" has already
        // failed. The first failure is therefore the first in time, not the one with the lowest
        // number.
        sequence.add(5, "late", Mode::NotWaited, []() -> QCoro::Task<> {
            co_await QCoro::sleepFor(30ms);
            throw std::runtime_error("second");
        });
        sequence.add(6, "early", Mode::Waited, []() -> QCoro::Task<> {
            throw std::runtime_error("first");
            co_return;
        });
        QSignalSpy failed(&sequence, &StartupSequence::failed);
        QCoro::waitFor(sequence.run());
        // Waits well past the 30 ms, so a second report would have been counted by now.
        QTest::qWait(80);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(sequence.failure()->message, QString("first"));
    }
};

// The sleeps need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestStartupSequence)
#include "tst_startup_sequence.moc"
