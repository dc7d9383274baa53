// The application-wide key filter (short and long presses, its own 50 ms repeats, modal windows),
// the rule by which a window manager's close reaches a window behind a modal one, and the mouse
// filter, with real key and mouse events delivered to a window. The key filter runs on
// a manual clock, so the 300 ms and 50 ms rules are checked to the millisecond; one run on the
// system's timers checks that the real timers drive it.

#include "blockedclosefilter.h"
#include "keyeventfilter.h"
#include "mouseeventfilter.h"
#include "timersource.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Every signal of the filter, in arrival order, as "name:key".
class Recorder : public QObject
{
public:
    explicit Recorder(KeyEventFilter *f)
    {
        const auto add = [this](const char *name) { return [this, name](int key) { log << QStringLiteral("%1:%2").arg(QLatin1String(name)).arg(key); }; };
        connect(f, &KeyEventFilter::keyPressed, this, add("pressed"));
        connect(f, &KeyEventFilter::shortPress, this, add("short"));
        connect(f, &KeyEventFilter::longPressStarted, this, add("longStart"));
        connect(f, &KeyEventFilter::longPressFinished, this, add("longEnd"));
        connect(f, &KeyEventFilter::keyRepeating, this, add("repeat"));
        connect(f, &KeyEventFilter::keyReleased, this, add("released"));
    }
    int count(const QString &entry) const { return int(log.count(entry)); }
    // The log of one key without the repeats.
    QStringList eventsOf(int key) const
    {
        QStringList out;
        for (const QString &e : events()) {
            if (e.endsWith(QLatin1Char(':') + QString::number(key)))
                out << e;
        }
        return out;
    }
    // The log without the repeats.
    QStringList events() const
    {
        QStringList out;
        for (const QString &e : log) {
            if (!e.startsWith(QLatin1String("repeat:")))
                out << e;
        }
        return out;
    }
    QStringList log;
};

QString ev(const char *name, int key)
{
    return QStringLiteral("%1:%2").arg(QLatin1String(name)).arg(key);
}

}   // namespace

class TestInputFilters : public QObject
{
    Q_OBJECT

private:
    ManualTimerSource clock;   // outlives the filter: members go after cleanupTestCase
    std::unique_ptr<QWindow> window;

    void press(int key, bool autoRepeat = false)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(window.get(), &e);
    }
    void release(int key, bool autoRepeat = false)
    {
        QKeyEvent e(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(window.get(), &e);
    }

private slots:
    void initTestCase()
    {
        QTest::ignoreMessage(QtWarningMsg, "KeyEventFilter not initialized! Call initialize() first.");
        QVERIFY(!KeyEventFilter::instance());
        KeyEventFilter::initialize(300, &clock);
        KeyEventFilter::initialize(900);   // a second call keeps the first filter
        QVERIFY(KeyEventFilter::instance());
        QCOMPARE(KeyEventFilter::instance()->longPressDurationMs(), 300);
        window = std::make_unique<QWindow>();
        window->setGeometry(0, 0, 320, 240);
        window->show();
    }

    void cleanupTestCase()
    {
        window.reset();
        KeyEventFilter::cleanup();
        QTest::ignoreMessage(QtWarningMsg, "KeyEventFilter not initialized! Call initialize() first.");
        QVERIFY(!KeyEventFilter::instance());
    }

    // Held for `holdMs`: a short press below 300 ms, a long press from 300 ms on; repeats every
    // 50 ms from 50 ms after the press, before and after the long-press start alike.
    void pressKinds_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("isLong");
        QTest::newRow("tap shorter than one repeat") << 0 << false;
        QTest::newRow("short press of 125 ms") << 125 << false;
        QTest::newRow("short press of 225 ms") << 225 << false;
        QTest::newRow("short press of 299 ms") << 299 << false;
        QTest::newRow("long press from 300 ms") << 300 << true;
        QTest::newRow("long press of 475 ms") << 475 << true;
    }

    void pressKinds()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, isLong);
        Recorder r(KeyEventFilter::instance());
        press(Qt::Key_Right);
        clock.advance(std::chrono::milliseconds(holdMs));
        release(Qt::Key_Right);

        const int k = Qt::Key_Right;
        const QStringList expected = isLong ? QStringList{ev("pressed", k), ev("longStart", k), ev("longEnd", k), ev("released", k)}
                                            : QStringList{ev("pressed", k), ev("short", k), ev("released", k)};
        QCOMPARE(r.events(), expected);
        // One repeat per whole 50 ms held.
        QCOMPARE(r.count(ev("repeat", k)), holdMs / KeyEventFilter::kRepeatIntervalMs);
        // The long press starts at 300 ms: after the repeats of 50 .. 250 ms, with the one of 300 ms
        // on either side.
        if (isLong) {
            const int repeatsBefore = int(r.log.indexOf(ev("longStart", k))) - 1;
            QVERIFY2(repeatsBefore == 5 || repeatsBefore == 6, qPrintable(r.log.join(u' ')));
        }
        // Nothing more once the key is up.
        const int total = int(r.log.size());
        QCOMPARE(clock.activeCount(), 0);
        clock.advance(1s);
        QCOMPARE(r.log.size(), total);
    }

    // The same press reaching several objects, and the system's own key repeat, change nothing.
    void duplicateAndAutoRepeatEventsAreIgnored()
    {
        Recorder r(KeyEventFilter::instance());
        press(Qt::Key_A);
        press(Qt::Key_A);         // the same press delivered again
        press(Qt::Key_A, true);   // the system's repeat
        release(Qt::Key_A, true);
        release(Qt::Key_A);
        release(Qt::Key_A);   // a second delivery of the release
        release(Qt::Key_B);   // never pressed
        QCOMPARE(r.events(), (QStringList{ev("pressed", Qt::Key_A), ev("short", Qt::Key_A), ev("released", Qt::Key_A)}));
    }

    // What the keyboard sends for a shifted key (X11 key codes as scan codes): the key-down carries
    // the shifted key code; when Shift is let go first, the key-up carries the plain one. Each press
    // must still be one press of the shifted key, and the next press must count again.
    void shiftLetGoFirst_data()
    {
        QTest::addColumn<int>("shifted");   // the key code with Shift held
        QTest::addColumn<int>("plain");     // the key code of the same key without it
        QTest::addColumn<int>("scanCode");
        QTest::addColumn<bool>("shiftFirst");
        QTest::newRow("> with Shift let go first") << int(Qt::Key_Greater) << int(Qt::Key_Period) << 60 << true;
        QTest::newRow("< with Shift let go first") << int(Qt::Key_Less) << int(Qt::Key_Comma) << 59 << true;
        QTest::newRow("! with Shift let go first") << int(Qt::Key_Exclam) << int(Qt::Key_1) << 10 << true;
        QTest::newRow("> with the key let go first") << int(Qt::Key_Greater) << int(Qt::Key_Period) << 60 << false;
    }
    void shiftLetGoFirst()
    {
        QFETCH(int, shifted);
        QFETCH(int, plain);
        QFETCH(int, scanCode);
        QFETCH(bool, shiftFirst);
        constexpr quint32 kShiftScanCode = 50;
        const auto send = [this](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode) {
            QKeyEvent e(type, key, modifiers, scanCode, 0, 0);
            QCoreApplication::sendEvent(window.get(), &e);
        };
        Recorder r(KeyEventFilter::instance());
        for (int round = 0; round < 2; ++round) {
            send(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, kShiftScanCode);
            send(QEvent::KeyPress, shifted, Qt::ShiftModifier, scanCode);
            clock.advance(120ms);
            if (shiftFirst) {
                send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, kShiftScanCode);
                send(QEvent::KeyRelease, plain, Qt::NoModifier, scanCode);
            } else {
                send(QEvent::KeyRelease, shifted, Qt::ShiftModifier, scanCode);
                send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, kShiftScanCode);
            }
        }
        const QStringList onePress{ev("pressed", shifted), ev("short", shifted), ev("released", shifted)};
        QCOMPARE(r.eventsOf(shifted), onePress + onePress);
        QCOMPARE(r.eventsOf(plain), QStringList());
        // Nothing is left held: no repeats, no long press.
        QCOMPARE(r.count(ev("repeat", shifted)), 4);
        QCOMPARE(clock.activeCount(), 0);
    }

    void keysHeldTogetherKeepTheirOwnState()
    {
        Recorder r(KeyEventFilter::instance());
        press(Qt::Key_Right);
        clock.advance(100ms);
        press(Qt::Key_Left);
        clock.advance(250ms);    // Right long-pressed at 300 ms, Left held 250 ms
        release(Qt::Key_Left);   // short
        clock.advance(50ms);     // Right held 400 ms
        release(Qt::Key_Right);
        QCOMPARE(r.eventsOf(Qt::Key_Left), (QStringList{ev("pressed", Qt::Key_Left), ev("short", Qt::Key_Left), ev("released", Qt::Key_Left)}));
        QCOMPARE(r.eventsOf(Qt::Key_Right), (QStringList{ev("pressed", Qt::Key_Right), ev("longStart", Qt::Key_Right), ev("longEnd", Qt::Key_Right), ev("released", Qt::Key_Right)}));
        QCOMPARE(r.count(ev("repeat", Qt::Key_Left)), 5);
        QCOMPARE(r.count(ev("repeat", Qt::Key_Right)), 8);
    }

    void modalWindowSilencesTheKeys()
    {
        Recorder r(KeyEventFilter::instance());
        press(Qt::Key_Space);
        clock.advance(100ms);
        QCOMPARE(r.count(ev("repeat", Qt::Key_Space)), 2);
        QWindow dialog;
        dialog.setModality(Qt::ApplicationModal);
        dialog.setGeometry(20, 20, 100, 80);
        dialog.show();
        QTRY_VERIFY2_WITH_TIMEOUT(QGuiApplication::modalWindow() != nullptr, "the dialog to become modal", 30000);
        clock.advance(400ms);   // past the long-press time: nothing while modal
        QCOMPARE(r.count(ev("repeat", Qt::Key_Space)), 2);
        release(Qt::Key_Space);
        // A key pressed while the dialog is open is not registered at all.
        press(Qt::Key_M);
        clock.advance(400ms);
        release(Qt::Key_M);
        clock.advance(120ms);
        QCOMPARE(r.count(ev("repeat", Qt::Key_Space)), 2);
        QCOMPARE(r.count(ev("repeat", Qt::Key_M)), 0);
        QCOMPARE(r.events(), (QStringList{ev("pressed", Qt::Key_Space), ev("released", Qt::Key_Space)}));
        dialog.close();
    }

    // A window manager's close is handed to a window exactly when Qt itself drops it: when a modal
    // window blocks that window (Qt tells a window so with a WindowBlocked event).
    void closeBehindAModalWindow_data()
    {
        QTest::addColumn<int>("modality");
        QTest::addColumn<bool>("dialogAboveMain");   // the dialog's transient parent is the main window
        QTest::addColumn<bool>("mainBlocked");
        QTest::addColumn<bool>("otherBlocked");   // another top-level window
        QTest::newRow("no modal window") << int(Qt::NonModal) << true << false << false;
        QTest::newRow("application-modal") << int(Qt::ApplicationModal) << true << true << true;
        QTest::newRow("application-modal, alone") << int(Qt::ApplicationModal) << false << true << true;
        QTest::newRow("window-modal above the main window") << int(Qt::WindowModal) << true << true << false;
    }
    void closeBehindAModalWindow()
    {
        QFETCH(int, modality);
        QFETCH(bool, dialogAboveMain);
        QFETCH(bool, mainBlocked);
        QFETCH(bool, otherBlocked);
        QWindow main;
        QWindow other;
        main.setGeometry(10, 10, 200, 150);
        other.setGeometry(240, 10, 200, 150);
        main.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // What Qt decides, as it tells the windows.
        struct BlockedWatch : QObject
        {
            QSet<QObject *> blocked;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::WindowBlocked)
                    blocked.insert(watched);
                else if (event->type() == QEvent::WindowUnblocked)
                    blocked.remove(watched);
                return false;
            }
        } watch;
        main.installEventFilter(&watch);
        other.installEventFilter(&watch);
        QWindow dialog;
        QWindow dialogChild;   // a window the dialog opens over itself
        dialog.setModality(Qt::WindowModality(modality));
        if (dialogAboveMain)
            dialog.setTransientParent(&main);
        dialog.setGeometry(40, 40, 100, 80);
        dialog.show();
        dialogChild.setTransientParent(&dialog);
        dialogChild.setGeometry(60, 60, 60, 40);
        dialogChild.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(watch.blocked.contains(&main), mainBlocked);
        QCOMPARE(watch.blocked.contains(&other), otherBlocked);
        QCOMPARE(BlockedCloseFilter::isBlocked(&main), mainBlocked);
        QCOMPARE(BlockedCloseFilter::isBlocked(&other), otherBlocked);
        QVERIFY(!BlockedCloseFilter::isBlocked(&dialog));
        QVERIFY(!BlockedCloseFilter::isBlocked(&dialogChild));
        dialogChild.close();
        dialog.close();
        QVERIFY(!BlockedCloseFilter::isBlocked(&main));
    }

    // The one run on the system's timers: a key held until its long press starts repeats on the
    // way and starts the long press, neither before its time. The waits are generous and
    // nothing is bounded from above but the wait itself: a loaded machine may be late.
    void systemTimersDriveTheFilter()
    {
        KeyEventFilter::cleanup();
        KeyEventFilter::initialize(300);
        Recorder r(KeyEventFilter::instance());
        const int k = Qt::Key_Up;
        qint64 longStartAfter = -1;
        int repeatsAtLongStart = -1;
        QElapsedTimer held;
        held.start();   // before the press: the filter's timers start no earlier than this
        connect(KeyEventFilter::instance(), &KeyEventFilter::longPressStarted, &r, [&](int key) {
            if (key == k && longStartAfter < 0) {
                longStartAfter = held.elapsed();
                repeatsAtLongStart = r.count(ev("repeat", k));
            }
        });
        press(k);
        QTRY_VERIFY2_WITH_TIMEOUT(longStartAfter >= 0, "the long press on the system's 300 ms timer", 30000);
        QVERIFY2(longStartAfter >= 299, qPrintable(QString::number(longStartAfter)));
        // Repeats never come early: at most one per whole 50 ms held.
        QVERIFY2(repeatsAtLongStart <= int(longStartAfter / KeyEventFilter::kRepeatIntervalMs),
                 qPrintable(QStringLiteral("%1 repeats in %2 ms").arg(repeatsAtLongStart).arg(longStartAfter)));
        const int repeatsBefore = r.count(ev("repeat", k));
        QTRY_VERIFY2_WITH_TIMEOUT(r.count(ev("repeat", k)) > repeatsBefore, "a repeat on the system's 50 ms timer",
                                  30000);
        release(k);
        QCOMPARE(r.events(), (QStringList{ev("pressed", k), ev("longStart", k), ev("longEnd", k), ev("released", k)}));
        const int total = int(r.log.size());
        QTest::qWait(120);
        QCOMPARE(r.log.size(), total);
        // Back on the manual clock for what follows.
        KeyEventFilter::cleanup();
        KeyEventFilter::initialize(300, &clock);
    }

    void mouseFilterFollowsEnterLeaveAndMoves()
    {
        MouseEventFilter f;
        QStringList order;
        connect(&f, &MouseEventFilter::containsMouseChanged, this, [&] { order << "contains"; });
        connect(&f, &MouseEventFilter::mouseEntered, this, [&] { order << "entered"; });
        connect(&f, &MouseEventFilter::mouseExited, this, [&] { order << "exited"; });
        QSignalSpy moved(&f, &MouseEventFilter::mousePositionChanged);

        QEnterEvent enter(QPointF(5, 6), QPointF(5, 6), QPointF(5, 6));
        QCoreApplication::sendEvent(window.get(), &enter);
        QVERIFY(f.containsMouse());
        QCoreApplication::sendEvent(window.get(), &enter);   // signalled again, unchanged value
        QCOMPARE(order, (QStringList{"contains", "entered", "contains", "entered"}));

        QMouseEvent move(QEvent::MouseMove, QPointF(12, 34), QPointF(12, 34), QPointF(112, 134), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &move);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(f.mousePosition(), QPointF(12, 34));

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window.get(), &leave);
        QVERIFY(!f.containsMouse());
        QCOMPARE(order.mid(4), (QStringList{"contains", "exited"}));
    }

    void mouseFilterStopsWatchingWhenDestroyed()
    {
        auto f = std::make_unique<MouseEventFilter>();
        QSignalSpy spy(f.get(), &MouseEventFilter::containsMouseChanged);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window.get(), &leave);
        QCOMPARE(spy.count(), 1);
        f.reset();
        QCoreApplication::sendEvent(window.get(), &leave);   // must not reach a deleted filter
    }
};

QTEST_MAIN(TestInputFilters)
#include "tst_inputfilters.moc"
