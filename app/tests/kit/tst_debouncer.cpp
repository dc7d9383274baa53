// Debouncing and the packaged-program path rule.
#include <QtTest>

#include "utils/debouncer.h"
#include "utils/msix_util.h"

using namespace std::chrono_literals;

// Hands short actions to a Debouncer and checks which of them run and when, then feeds Windows
// paths to MsixUtil and compares the packaged form that comes back. The timing functions work with
// real delays, and a pending action gets its chance to run only while a function waits and lets
// the event loop turn. The path rule is table driven: msixPath_data lists the rows and msixPath
// runs once for each. The last function sets two environment variables that stay set for the rest
// of the process.
class TestDebouncer : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheLastOfABurstRuns();
    void separateCallsEachRun();
    void cancelAndDestructionDropThePendingAction();
    void msixPath_data();
    void msixPath();
    void unpackagedProcessHasNoMsixPath();
};

void TestDebouncer::onlyTheLastOfABurstRuns()
{
    // The calls come at about 0, 100 and 200 ms, each inside the 300 ms delay of the one before,
    // so the third alone should run, at about 500 ms.
    Debouncer debouncer(300ms);
    QList<int> ran;
    QElapsedTimer clock;
    qint64 ranAt = -1;
    qint64 lastCallAt = -1;
    clock.start();
    for (int i = 1; i <= 3; ++i) {
        if (i > 1)
            QTest::qWait(100);
        // Read just before the call, so the measured gap covers the whole delay.
        lastCallAt = clock.elapsed();
        // The index is captured by value because the loop variable is gone when the action runs.
        debouncer.run([&ran, &ranAt, &clock, i] {
            ran.append(i);
            ranAt = clock.elapsed();
        });
    }
    QVERIFY(debouncer.isPending());
    QTRY_COMPARE_WITH_TIMEOUT(ran, QList<int>{3}, 2000);
    // Not before the delay has passed since the last call (the timer is precise to a millisecond).
    QVERIFY2(ranAt - lastCallAt >= 299, qPrintable(QString::number(ranAt - lastCallAt)));
    // Waiting longer than the delay would let a leftover earlier action show up as an extra entry.
    QTest::qWait(400);
    QCOMPARE(ran, QList<int>{3});
    QVERIFY(!debouncer.isPending());
}

void TestDebouncer::separateCallsEachRun()
{
    Debouncer debouncer(20ms);
    int runs = 0;
    debouncer.run([&] { ++runs; });
    QTRY_COMPARE(runs, 1);
    // An action may debounce again from inside itself.
    debouncer.run([&] {
        ++runs;
        // Scheduled while the second action is still running; a count of 3 shows that the nested
        // call survives the end of the outer one.
        debouncer.run([&] { ++runs; });
    });
    QTRY_COMPARE(runs, 3);
}

void TestDebouncer::cancelAndDestructionDropThePendingAction()
{
    // Declared outside the block, so it outlives the debouncer and can be read afterwards.
    int runs = 0;
    {
        Debouncer debouncer(20ms);
        debouncer.run([&] { ++runs; });
        debouncer.cancel();
        QVERIFY(!debouncer.isPending());
        QTest::qWait(60);
        debouncer.run([&] { ++runs; });
    } // destroyed while pending
    QTest::qWait(60);
    QCOMPARE(runs, 0);
}

void TestDebouncer::msixPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("expected");   // empty: none

    const QString family = QStringLiteral("F_x");
    // The tail \P\mpv is kept and moves under Packages\F_x\LocalCache\Roaming in the local folder.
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
    // An empty family in a row stands for no family at all.
    const auto result = MsixUtil::msixPathFor(path, family.isEmpty() ? std::nullopt : std::optional(family),
                                              QStringLiteral(R"(C:\Users\u\AppData\Roaming)"),
                                              QStringLiteral(R"(C:\Users\u\AppData\Local)"));
    QCOMPARE(result.value_or(QString()), expected);
    // Checked apart from the text, since value_or turns no result into an empty string too.
    QCOMPARE(result.has_value(), !expected.isEmpty());
    // A missing folder variable gives none.
    QVERIFY(!MsixUtil::msixPathFor(path, family, std::nullopt, QStringLiteral(R"(C:\x)")));
}

void TestDebouncer::unpackagedProcessHasNoMsixPath()
{
    qputenv("APPDATA", R"(C:\Users\u\AppData\Roaming)");
    qputenv("LOCALAPPDATA", R"(C:\Users\u\AppData\Local)");
    QVERIFY(!MsixUtil::getPackageFamilyName());
    QVERIFY(!MsixUtil::getMsixPath(QStringLiteral(R"(C:\Users\u\AppData\Roaming\P\mpv)")));
}

QTEST_GUILESS_MAIN(TestDebouncer)
#include "tst_debouncer.moc"
