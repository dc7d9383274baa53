// When the main window first shows at the start: once its first screen is in it and that screen's
// pages have read their cached data, or, when either is late, a short while after the window was
// ready to show; on a clock moved by hand.
#include "entry/first_screen_gate.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace {

// The window's show, as the start-up's restore waits for it: notes that the wait ended.
QCoro::Task<> noteShown(FirstScreenGate *gate, bool *ended)
{
    QCoro::Task<> waiting = gate->waitToShow();
    co_await waiting;
    *ended = true;
}

}   // namespace

class TestFirstScreenGate : public QObject
{
    Q_OBJECT

private slots:
    // A script of what happens, one word each: "r" the window ready to show (the wait begins),
    // "w" the pages' cache reads under way, "d" those reads ended, "p" the first screen put into
    // the window, "+N" N ms later. The window shows at `shownAt` ms
    // (-1: not within the script), opened by the cap or by the screen.
    void showsWithItsFirstScreenOrAtTheCap_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("shownAt");
        QTest::addColumn<bool>("byCap");
        // cap 1000 ms
        QTest::newRow("screen first: at once") << "+300 p +200 r +2000" << 500 << false;
        QTest::newRow("ready first: with the screen") << "r +400 p +2000" << 400 << false;
        QTest::newRow("screen just before the cap") << "r +999 p +2000" << 999 << false;
        QTest::newRow("screen late: the cap") << "r +3000" << 1000 << true;
        QTest::newRow("screen after the cap changes nothing") << "r +1500 p +2000" << 1000 << true;
        QTest::newRow("screen with its reads under way: when they end") << "r +100 w p +300 d +2000" << 400 << false;
        QTest::newRow("reads that never end: the cap") << "r w p +3000" << 1000 << true;
        QTest::newRow("reads ended before the screen") << "r w +50 d +50 p +2000" << 100 << false;
        QTest::newRow("reads ended, the screen not yet there") << "r w +50 d +2000" << 1000 << true;
        QTest::newRow("not shown before it is ready") << "+5000 p +5000" << -1 << false;
        QTest::newRow("the cap counts from the ready window") << "+5000 r +999" << -1 << false;
        QTest::newRow("the cap counts from the ready window, then runs out") << "+5000 r +1000" << 6000 << true;
    }
    void showsWithItsFirstScreenOrAtTheCap()
    {
        QFETCH(QString, script);
        QFETCH(int, shownAt);
        QFETCH(bool, byCap);

        ManualTimerSource timers;
        FirstScreenGate gate(timers, 1000ms);
        // When the gate opened (on the clock, inside the step that reached it) and when the
        // window was ready; the window shows at the later of the two once the wait has ended.
        int openedAt = -1;
        int readyAt = -1;
        connect(&gate, &FirstScreenGate::opened, this, [&] { openedAt = int(timers.now().count()); });
        bool ended = false;
        std::optional<QCoro::Task<>> waiter;
        for (const QString &word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word == QLatin1String("r")) {
                readyAt = int(timers.now().count());
                waiter.emplace(noteShown(&gate, &ended));
            }
            else if (word == QLatin1String("w"))
                gate.setReadsPending(true);
            else if (word == QLatin1String("d"))
                gate.setReadsPending(false);
            else if (word == QLatin1String("p"))
                gate.screenPlaced();
            else if (word.startsWith(QLatin1Char('+')))
                timers.advance(std::chrono::milliseconds(word.mid(1).toInt()));
            else
                QFAIL(qPrintable(QStringLiteral("unknown word %1").arg(word)));
            // The wait resumes through the event loop, as in the program.
            QCoreApplication::processEvents();
        }
        const int shown = ended ? std::max(openedAt, readyAt) : -1;
        QCOMPARE(shown, shownAt);
        if (shownAt >= 0)
            QCOMPARE(gate.openedByCap(), byCap);
        // No timer is left running once it has opened.
        if (gate.isOpen())
            QCOMPARE(timers.activeCount(), 0);
        gate.screenPlaced();   // a wait still under way ends before the gate goes
    }

    // A second wait (the window ready again) after it opened ends at once.
    void aWaitAfterItOpenedEndsAtOnce()
    {
        ManualTimerSource timers;
        FirstScreenGate gate(timers, 1000ms);
        gate.screenPlaced();
        bool ended = false;
        QCoro::Task<> waiter = noteShown(&gate, &ended);
        QCoreApplication::processEvents();
        QVERIFY(ended);
        QCOMPARE(timers.activeCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFirstScreenGate)
#include "tst_first_screen_gate.moc"
