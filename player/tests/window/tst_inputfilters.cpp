// The application-wide key filter (short and long presses, its own 50 ms repeats, modal windows)
// and the mouse filter, with real key and mouse events delivered to a window.

#include "keyeventfilter.h"
#include "mouseeventfilter.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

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

} // namespace

class TestInputFilters : public QObject
{
    Q_OBJECT

private:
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
        KeyEventFilter::initialize(300);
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

    // Held for `holdMs`: a short press below 300 ms, a long press above; repeats every 50 ms from
    // 50 ms after the press, before and after the long-press start alike. The hold lengths sit in
    // the middle of a 50 ms step so that the expected count is clear.
    void pressKinds_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("isLong");
        QTest::newRow("tap shorter than one repeat") << 0 << false;
        QTest::newRow("short press of 125 ms") << 125 << false;
        QTest::newRow("short press of 225 ms") << 225 << false;
        QTest::newRow("long press of 475 ms") << 475 << true;
    }

    void pressKinds()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, isLong);
        Recorder r(KeyEventFilter::instance());
        QElapsedTimer held;
        press(Qt::Key_Right);
        held.start();
        if (holdMs > 0)
            QTest::qWait(holdMs);
        const qint64 elapsed = held.elapsed();
        release(Qt::Key_Right);

        const int k = Qt::Key_Right;
        const QStringList expected = isLong ? QStringList{ev("pressed", k), ev("longStart", k), ev("longEnd", k), ev("released", k)}
                                            : QStringList{ev("pressed", k), ev("short", k), ev("released", k)};
        QCOMPARE(r.events(), expected);
        // A timer never fires early: at most one repeat per whole 50 ms held; one may be lost to
        // a late wake-up at the very end.
        const int repeats = r.count(ev("repeat", k));
        const int steps = int(elapsed / KeyEventFilter::kRepeatIntervalMs);
        QVERIFY2(repeats <= steps && repeats >= steps - 1,
                 qPrintable(QStringLiteral("%1 repeats in %2 ms").arg(repeats).arg(elapsed)));
        if (holdMs == 0)
            QCOMPARE(repeats, 0);
        // Nothing more once the key is up.
        const int total = int(r.log.size());
        QTest::qWait(120);
        QCOMPARE(r.log.size(), total);
    }

    // The same press reaching several objects, and the system's own key repeat, change nothing.
    void duplicateAndAutoRepeatEventsAreIgnored()
    {
        Recorder r(KeyEventFilter::instance());
        press(Qt::Key_A);
        press(Qt::Key_A);                 // the same press delivered again
        press(Qt::Key_A, true);           // the system's repeat
        release(Qt::Key_A, true);
        release(Qt::Key_A);
        release(Qt::Key_A);               // a second delivery of the release
        release(Qt::Key_B);               // never pressed
        QCOMPARE(r.events(), (QStringList{ev("pressed", Qt::Key_A), ev("short", Qt::Key_A), ev("released", Qt::Key_A)}));
    }

    void keysHeldTogetherKeepTheirOwnState()
    {
        Recorder r(KeyEventFilter::instance());
        press(Qt::Key_Right);
        QTest::qWait(100);
        press(Qt::Key_Left);
        QTest::qWait(50);
        release(Qt::Key_Left);            // 50 ms: short
        QTest::qWait(250);                // Right now held about 400 ms
        release(Qt::Key_Right);
        QCOMPARE(r.eventsOf(Qt::Key_Left), (QStringList{ev("pressed", Qt::Key_Left), ev("short", Qt::Key_Left),
                                                        ev("released", Qt::Key_Left)}));
        QCOMPARE(r.eventsOf(Qt::Key_Right), (QStringList{ev("pressed", Qt::Key_Right), ev("longStart", Qt::Key_Right),
                                                         ev("longEnd", Qt::Key_Right), ev("released", Qt::Key_Right)}));
    }

    void modalWindowSilencesTheKeys()
    {
        Recorder r(KeyEventFilter::instance());
        press(Qt::Key_Space);
        QWindow dialog;
        dialog.setModality(Qt::ApplicationModal);
        dialog.setGeometry(20, 20, 100, 80);
        dialog.show();
        QTRY_VERIFY(QGuiApplication::modalWindow() != nullptr);
        const int repeatsAtModal = r.count(ev("repeat", Qt::Key_Space));
        QTest::qWait(400);                // past the long-press time: nothing while modal
        QCOMPARE(r.count(ev("repeat", Qt::Key_Space)), repeatsAtModal);
        release(Qt::Key_Space);
        // A key pressed while the dialog is open is not registered at all.
        press(Qt::Key_M);
        release(Qt::Key_M);
        const int repeatsBefore = r.count(ev("repeat", Qt::Key_Space));
        QTest::qWait(120);
        QCOMPARE(r.count(ev("repeat", Qt::Key_Space)), repeatsBefore);
        QCOMPARE(r.events(), (QStringList{ev("pressed", Qt::Key_Space), ev("released", Qt::Key_Space)}));
        dialog.close();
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
