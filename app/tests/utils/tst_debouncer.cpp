// Debouncing and the packaged-program path rule.
#include <QTest>

#include "utils/debouncer.h"
#include "utils/msix_util.h"

using namespace std::chrono_literals;

// Most debouncing slots run on a ManualTimerSource, whose time is moved by advance, so run times
// can be checked to the millisecond without waiting. The msix slots test the path rule and use no
// timer.
class TestDebouncer : public QObject
{
    Q_OBJECT

private slots:
    void burst_data();
    void burst();
    void separateCallsEachRun();
    void cancelAndDestructionDropThePendingAction();
    void systemTimersDebounce();
    void msixPath_data();
    void msixPath();
    void unpackagedProcessHasNoMsixPath();
};

// Calls separated by the given gaps on the manual clock, against a delay of 300 ms: which calls'
// actions run, and at what time (the first call is at 0).
void TestDebouncer::burst_data()
{
    // There is one gap fewer than there are calls. expectedRuns holds call numbers counted from 1,
    // and expectedTimes the millisecond at which each of those runs.
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<QList<int>>("expectedRuns");
    QTest::addColumn<QList<int>>("expectedTimes");
    QTest::newRow("one call") << QList<int>{} << QList<int>{1} << QList<int>{300};
    // The calls come at 0, 100 and 200, and each starts the delay anew, so call 3 alone runs, at
    // 200 + 300 = 500.
    QTest::newRow("calls 100 ms apart") << QList<int>{100, 100} << QList<int>{3} << QList<int>{500};
    QTest::newRow("just under the delay") << QList<int>{299, 299} << QList<int>{3} << QList<int>{898};
    // An action due at 300 runs while the clock advances to 300, before the next call is made
    // there, so no call replaces another.
    QTest::newRow("exactly the delay apart") << QList<int>{300, 300} << QList<int>{1, 2, 3}
                                             << QList<int>{300, 600, 900};
    // The calls come at 0, 100, 500 and 550. Call 2 runs at 400, within the long gap; call 4
    // replaces call 3 and runs at 550 + 300 = 850.
    QTest::newRow("a pause splits the burst") << QList<int>{100, 400, 50} << QList<int>{2, 4}
                                              << QList<int>{400, 850};
}

void TestDebouncer::burst()
{
    QFETCH(QList<int>, gaps);
    QFETCH(QList<int>, expectedRuns);
    QFETCH(QList<int>, expectedTimes);
    // Declared before the debouncer that works on it, so that it is destroyed after it.
    ManualTimerSource clock;
    Debouncer debouncer(300ms, clock);
    QCOMPARE(debouncer.delay(), 300ms);
    QList<int> ran;
    QList<int> ranAt;
    const auto call = [&](int i) {
        // The call number is captured by value because the action runs after this lambda has
        // returned; the lists and the clock live until the end of burst.
        debouncer.run([&ran, &ranAt, &clock, i] {
            ran.append(i);
            ranAt.append(int(clock.now().count()));
        });
        QVERIFY(debouncer.isPending());
    };
    call(1);
    for (int i = 0; i < gaps.size(); ++i) {
        clock.advance(std::chrono::milliseconds(gaps.at(i)));
        // Gap 0 lies before call 2, hence the offset of two.
        call(i + 2);
    }
    // Not a millisecond before the delay has passed since the last call.
    clock.advance(299ms);
    QVERIFY(debouncer.isPending());
    // By now all expected runs but the last have happened; for a single burst that is an empty
    // list.
    QCOMPARE(ran, expectedRuns.mid(0, expectedRuns.size() - 1));
    clock.advance(1ms);
    QCOMPARE(ran, expectedRuns);
    QCOMPARE(ranAt, expectedTimes);
    QVERIFY(!debouncer.isPending());
    // Nothing runs twice.
    clock.advance(10s);
    QCOMPARE(ran, expectedRuns);
}

void TestDebouncer::separateCallsEachRun()
{
    ManualTimerSource clock;
    Debouncer debouncer(20ms, clock);
    int runs = 0;
    debouncer.run([&] { ++runs; });
    clock.advance(20ms);
    QCOMPARE(runs, 1);
    // An action may debounce again from inside itself.
    debouncer.run([&] {
        ++runs;
        debouncer.run([&] { ++runs; });
    });
    clock.advance(20ms);
    QCOMPARE(runs, 2);
    // The inner call was made at 40 ms, while the outer action was running, and is due at 60.
    // Finishing the outer action must not clear the one it has just scheduled.
    QVERIFY(debouncer.isPending());
    clock.advance(20ms);
    QCOMPARE(runs, 3);
    QVERIFY(!debouncer.isPending());
}

void TestDebouncer::cancelAndDestructionDropThePendingAction()
{
    ManualTimerSource clock;
    int runs = 0;
    {
        Debouncer debouncer(20ms, clock);
        debouncer.run([&] { ++runs; });
        debouncer.cancel();
        QVERIFY(!debouncer.isPending());
        clock.advance(60ms);
        // Left pending on purpose, so that the end of the block destroys the debouncer with an
        // action waiting.
        debouncer.run([&] { ++runs; });
    }   // destroyed while pending
    // No timer may stay behind in the clock, or a later advance would call into a destroyed
    // debouncer.
    QCOMPARE(clock.activeCount(), 0);
    clock.advance(60ms);
    QCOMPARE(runs, 0);
}

// The one real-time run: on the system's timers only the last of a burst runs, and not before the
// delay has passed since the last call. The wait for it is generous: a loaded machine may be late.
void TestDebouncer::systemTimersDebounce()
{
    Debouncer debouncer(100ms);
    QList<int> ran;
    QElapsedTimer clock;
    qint64 ranAt = -1;
    clock.start();
    for (int i = 1; i <= 3; ++i) {
        debouncer.run([&ran, &ranAt, &clock, i] {
            ran.append(i);
            ranAt = clock.elapsed();
        });
    }
    const qint64 lastCallAt = clock.elapsed();
    QVERIFY(debouncer.isPending());
    // The wait runs the event loop, which the system's timer needs in order to fire.
    QTRY_VERIFY2_WITH_TIMEOUT(!ran.isEmpty(), "the debounced action on the system's timer", 30000);
    QCOMPARE(ran, QList<int>{3});
    // Both times are whole milliseconds, and lastCallAt is read after the call. A call at 0.9 with
    // lastCallAt read as 1 and a run at 100.95 read as 100 gives 99 for a full delay.
    QVERIFY2(ranAt - lastCallAt >= 99, qPrintable(QString::number(ranAt - lastCallAt)));
    QVERIFY(!debouncer.isPending());
    // Longer than the delay, so a timer left over from call 1 or 2 would show itself here.
    QTest::qWait(150);
    QCOMPARE(ran, QList<int>{3});
}

// A path under the roaming or local folder moves below Packages, the family name and LocalCache,
// keeping the folder's own name and the rest of the path.
void TestDebouncer::msixPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("expected");   // empty: none

    const QString family = QStringLiteral("F_x");
    QTest::newRow("roaming folder") << R"(C:\Users\u\AppData\Roaming\P\mpv)" << family
                                    << R"(C:\Users\u\AppData\Local\Packages\F_x\LocalCache\Roaming\P\mpv)";
    QTest::newRow("local folder") << R"(C:\Users\u\AppData\Local\P\mpv\Logs)" << family
                                  << R"(C:\Users\u\AppData\Local\Packages\F_x\LocalCache\Local\P\mpv\Logs)";
    QTest::newRow("outside both") << R"(D:\Media\x)" << family << QString();
    QTest::newRow("letter case counts") << R"(c:\users\u\appdata\roaming\P)" << family << QString();
    QTest::newRow("not packaged") << R"(C:\Users\u\AppData\Roaming\P\mpv)" << QString() << QString();
}

void TestDebouncer::msixPath()
{
    QFETCH(QString, path);
    QFETCH(QString, family);
    QFETCH(QString, expected);
    // The table holds plain texts, so an empty family stands for none. Both folders are passed in,
    // which keeps the result independent of the machine's environment.
    const auto result = MsixUtil::msixPathFor(path, family.isEmpty() ? std::nullopt : std::optional(family),
                                              QStringLiteral(R"(C:\Users\u\AppData\Roaming)"),
                                              QStringLiteral(R"(C:\Users\u\AppData\Local)"));
    QCOMPARE(result.value_or(QString()), expected);
    // value_or alone could not tell a missing result from an empty path.
    QCOMPARE(result.has_value(), !expected.isEmpty());
    // A missing folder variable gives none.
    QVERIFY(!MsixUtil::msixPathFor(path, family, std::nullopt, QStringLiteral(R"(C:\x)")));
}

void TestDebouncer::unpackagedProcessHasNoMsixPath()
{
    // With both folders known and the path under one of them, the missing family name is what
    // leaves getMsixPath without a result.
    qputenv("APPDATA", R"(C:\Users\u\AppData\Roaming)");
    qputenv("LOCALAPPDATA", R"(C:\Users\u\AppData\Local)");
    QVERIFY(!MsixUtil::getPackageFamilyName());
    QVERIFY(!MsixUtil::getMsixPath(QStringLiteral(R"(C:\Users\u\AppData\Roaming\P\mpv)")));
}

QTEST_GUILESS_MAIN(TestDebouncer)
#include "tst_debouncer.moc"
