// The in-app player's seek bar, shown alone:
//   - the buffered segment runs from the thumb to the secondary value, and only past the thumb;
//   - a drag reports one start, the moves and one end carrying the final value; while it lasts
//     the position the caller keeps sending does not move the thumb;
//   - an arrow key reports start, change and end (one step of a twentieth of the range);
//   - a maximum of 0 draws an empty track and ignores keys;
//   - screenshots with a buffer, focused, dark and light.
#include "page_harness.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

class TestSeekBar : public QObject
{
    Q_OBJECT

    PageHarness _h;

    QQuickItem *show(double value, double secondary, double maximum)
    {
        return _h.showComponent(QStringLiteral("ZelvoSeekBar"),
                                {{QStringLiteral("value"), value},
                                 {QStringLiteral("secondaryValue"), secondary},
                                 {QStringLiteral("maximum"), maximum}});
    }
    // The window point of the track at `fraction` of its usable width (inset 10 at both ends).
    QPoint trackPoint(QQuickItem *bar, double fraction) const
    {
        const QPointF local(10 + fraction * (bar->width() - 20), bar->height() / 2);
        return bar->mapToScene(local).toPoint();
    }
    static double lastValue(const QSignalSpy &spy) { return spy.isEmpty() ? -1 : spy.last().at(0).toDouble(); }

private slots:
    void initTestCase() { QVERIFY(_h.setUp(QSize(420, 60))); }
    void init() { _h.clear(); }

    void bufferedSegmentOnlyPastTheThumb_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("secondary");
        QTest::addColumn<double>("bufferedFraction");   // of the track's usable width
        QTest::newRow("buffer ahead") << 30.0 << 60.0 << 0.30;
        QTest::newRow("buffer behind the thumb") << 60.0 << 30.0 << 0.0;
        QTest::newRow("buffer at the thumb") << 40.0 << 40.0 << 0.0;
        QTest::newRow("buffer past the end is cut") << 50.0 << 150.0 << 0.50;
    }
    void bufferedSegmentOnlyPastTheThumb()
    {
        QFETCH(double, value);
        QFETCH(double, secondary);
        QFETCH(double, bufferedFraction);
        QQuickItem *bar = show(value, secondary, 100);
        QVERIFY(bar);
        QQuickItem *buffered = _h.find(QStringLiteral("seekBuffered"));
        QQuickItem *active = _h.find(QStringLiteral("seekActive"));
        QQuickItem *track = _h.find(QStringLiteral("seekTrack"));
        QVERIFY(buffered && active && track);
        const double usable = bar->width() - 20;
        QCOMPARE(track->x(), 10.0);
        QCOMPARE(track->width(), usable);
        QCOMPARE(active->width(), value / 100 * usable);
        QCOMPARE(buffered->width(), bufferedFraction * usable);
        QCOMPARE(buffered->isVisible(), bufferedFraction > 0);
        if (bufferedFraction > 0)
            QCOMPARE(buffered->x(), 10 + value / 100 * usable);
        // No label, no overlay: the thumb is the only thing beside the track.
        QQuickItem *thumb = _h.find(QStringLiteral("seekThumb"));
        QVERIFY(thumb);
        QCOMPARE(thumb->width(), 20.0);
        QCOMPARE(thumb->x() + 10, 10 + value / 100 * usable);
    }

    void dragReportsOneStartAndOneEnd()
    {
        QQuickItem *bar = show(10, 40, 200);
        QVERIFY(bar);
        QSignalSpy starts(bar, SIGNAL(changeStart(double)));
        QSignalSpy changes(bar, SIGNAL(change(double)));
        QSignalSpy ends(bar, SIGNAL(changeEnd(double)));
        QQuickWindow *w = _h.window();
        QTest::mousePress(w, Qt::LeftButton, {}, trackPoint(bar, 0.25));
        QTRY_VERIFY(bar->property("dragging").toBool());
        for (double f : {0.3, 0.4, 0.5, 0.6})
            QTest::mouseMove(w, trackPoint(bar, f));
        // The player keeps reporting its position during the drag: the thumb stays with the pointer.
        bar->setProperty("value", 12.0);
        QVERIFY(qAbs(bar->property("shownValue").toDouble() - 120) < 2);
        QTest::mouseRelease(w, Qt::LeftButton, {}, trackPoint(bar, 0.75));
        QCOMPARE(starts.count(), 1);
        QCOMPARE(ends.count(), 1);
        QVERIFY(changes.count() >= 2);
        QVERIFY2(qAbs(lastValue(ends) - 150) < 2, qPrintable(QString::number(lastValue(ends))));
        QVERIFY(qAbs(lastValue(changes) - lastValue(ends)) < 0.001);
        QVERIFY(!bar->property("dragging").toBool());
        // After the drag the thumb follows the caller again.
        bar->setProperty("value", 160.0);
        QCOMPARE(bar->property("shownValue").toDouble(), 160.0);
    }

    void clickOnTheTrackIsAShortDrag()
    {
        QQuickItem *bar = show(0, 0, 100);
        QVERIFY(bar);
        QSignalSpy starts(bar, SIGNAL(changeStart(double)));
        QSignalSpy ends(bar, SIGNAL(changeEnd(double)));
        QTest::mouseClick(_h.window(), Qt::LeftButton, {}, trackPoint(bar, 0.5));
        QCOMPARE(starts.count(), 1);
        QCOMPARE(ends.count(), 1);
        QVERIFY2(qAbs(lastValue(ends) - 50) < 1, qPrintable(QString::number(lastValue(ends))));
    }

    void arrowKeysReportStartChangeEnd_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("expected");
        QTest::newRow("right") << int(Qt::Key_Right) << 60.0;
        QTest::newRow("up") << int(Qt::Key_Up) << 60.0;
        QTest::newRow("left") << int(Qt::Key_Left) << 40.0;
        QTest::newRow("down") << int(Qt::Key_Down) << 40.0;
    }
    void arrowKeysReportStartChangeEnd()
    {
        QFETCH(int, key);
        QFETCH(double, expected);
        QQuickItem *bar = show(50, 0, 200);
        QVERIFY(bar);
        QSignalSpy starts(bar, SIGNAL(changeStart(double)));
        QSignalSpy changes(bar, SIGNAL(change(double)));
        QSignalSpy ends(bar, SIGNAL(changeEnd(double)));
        bar->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(_h.find(QStringLiteral("seekSlider"))->hasActiveFocus());
        _h.key(key);
        QCOMPARE(starts.count(), 1);
        QCOMPARE(starts.first().at(0).toDouble(), 50.0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(ends.count(), 1);
        QCOMPARE(lastValue(changes), expected);
        QCOMPARE(lastValue(ends), expected);
    }

    void emptyRangeDrawsAnEmptyTrack()
    {
        QQuickItem *bar = show(30, 60, 0);
        QVERIFY(bar);
        QCOMPARE(_h.find(QStringLiteral("seekActive"))->isVisible(), false);
        QCOMPARE(_h.find(QStringLiteral("seekBuffered"))->isVisible(), false);
        QCOMPARE(_h.find(QStringLiteral("seekThumb"))->x(), 0.0);
        QSignalSpy changes(bar, SIGNAL(change(double)));
        QSignalSpy ends(bar, SIGNAL(changeEnd(double)));
        bar->forceActiveFocus(Qt::TabFocusReason);
        _h.key(Qt::Key_Right);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(ends.count(), 0);
    }

    void accessibleName()
    {
        QQuickItem *bar = _h.showComponent(QStringLiteral("ZelvoSeekBar"),
                                           {{QStringLiteral("maximum"), 10.0}, {QStringLiteral("text"), QStringLiteral("Position")}});
        QVERIFY(bar);
        QQuickItem *slider = _h.find(QStringLiteral("seekSlider"));
        QVERIFY(slider);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(slider);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Slider);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Position"));
    }

    void screenshotsInBothThemes()
    {
        QQuickItem *bar = show(35, 70, 100);
        QVERIFY(bar);
        bar->forceActiveFocus(Qt::TabFocusReason);
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            _h.moveMouseAway();
            QVERIFY(_h.waitForRendering());
            QVERIFY(!_h.screenshot(dark ? QStringLiteral("seekbar-dark") : QStringLiteral("seekbar-light")).isEmpty());
        }
    }
};

QTEST_MAIN(TestSeekBar)
#include "tst_seek_bar.moc"
