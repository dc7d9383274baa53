// The shell's frameless window on a desktop as users have one (openbox through the test desktop),
// driven with the X server's pointer: the page's scroll bar, whose thumb is drawn at the window's
// right edge inside the band that resizes the window, scrolls the page when dragged and leaves the
// window's size alone; the band resizes the window where no control lies (the right edge beside the
// thumb, the bottom edge under the page). The settings page is the long page scrolled; its
// screenshots after the drag, in both themes.
#include "desktop_session.h"
#include "page_harness.h"

#include <QTest>

using namespace zelvo::desktop;

namespace {

// Drags go in small steps, as a hand moves the pointer: the window manager takes a drag over at its
// first move.
constexpr int kDragSteps = 40;

QQuickItem *scrollBarIn(QQuickItem *root)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->isVisible() && child->inherits("QQuickScrollBar"))
            return child;
        if (QQuickItem *found = scrollBarIn(child))
            return found;
    }
    return nullptr;
}

}   // namespace

class TestShellWindowEdges : public QObject
{
    Q_OBJECT

    PageHarness _h;

    QRect onScreen() const { return windowGeometry(_h.window()->winId()).value_or(QRect()); }

    // The settings page in the shell at its top, the window at its first size: its flickable and
    // its scroll bar.
    bool showSettings(QQuickItem **flick, QQuickItem **bar)
    {
        const QSize first(1000, 560);
        if (_h.window()->size() != first) {
            _h.window()->resize(first);
            if (!QTest::qWaitFor([&] { return onScreen().size() == first; }, 10000))
                return false;
        }
        if (!_h.find(QStringLiteral("settingsFlickable"))) {
            if (!_h.showComponent(QStringLiteral("MyHomePage")) || !_h.router()->pushRoute(QStringLiteral("/settings")))
                return false;
        }
        if (!QTest::qWaitFor([&] { return (*flick = _h.findVisible(QStringLiteral("settingsFlickable"))) != nullptr; }, 10000))
            return false;
        (*flick)->setProperty("contentY", 0);
        *bar = scrollBarIn(*flick);
        return *bar && QTest::qWaitFor([&] { return (*bar)->property("size").toDouble() < 1; }, 10000)
            && _h.waitForRendering();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs in the test desktop");
        QVERIFY(_h.setUp(QSize(1000, 560)));
        QVERIFY(QTest::qWaitFor([this] { return !onScreen().isEmpty(); }, 20000));
    }

    // Where a drag starts, across the band at the right edge (from the window's right edge) and down
    // the thumb or the window; the drag; whether the page scrolls, and how far each edge goes out.
    void dragsAtTheEdges_data()
    {
        QTest::addColumn<int>("fromRight");   // columns left of the window's right edge
        QTest::addColumn<QString>("down");    // "thumb": its middle; else a share of the window's height
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<int>("scrolls");   // 1 the page scrolls, 0 it stays, -1 either
        QTest::addColumn<QMargins>("change");
        // The thumb runs from 8 to 2 columns left of the edge; the band is the last 6.
        for (int column : {5, 4, 3})
            QTest::addRow("the thumb, %d from the edge", column + 1)
                << column << "thumb" << QPoint(-30, 120) << 1 << QMargins();
        QTest::newRow("the thumb, left of the band") << 7 << "thumb" << QPoint(-30, 120) << 1 << QMargins();
        QTest::newRow("the edge beside the thumb") << 0 << "thumb" << QPoint(-60, 0) << 0 << QMargins(0, 0, -60, 0);
        QTest::newRow("the edge below the thumb") << 2 << "0.8" << QPoint(-60, 0) << 0 << QMargins(0, 0, -60, 0);
        QTest::newRow("the bottom edge under the page") << 400 << "1" << QPoint(0, -60) << 0 << QMargins(0, 0, 0, -60);
    }
    void dragsAtTheEdges()
    {
        QFETCH(int, fromRight);
        QFETCH(QString, down);
        QFETCH(QPoint, by);
        QFETCH(int, scrolls);
        QFETCH(QMargins, change);
        QQuickItem *flick = nullptr;
        QQuickItem *bar = nullptr;
        QVERIFY(showSettings(&flick, &bar));
        const QRect before = onScreen();
        QVERIFY(!before.isEmpty());
        QQuickItem *thumb = bar->property("contentItem").value<QQuickItem *>();
        QVERIFY(thumb);
        const QPointF thumbMiddle = thumb->mapToScene(QPointF(thumb->width() / 2, thumb->height() / 2));
        const int y = down == QLatin1String("thumb") ? int(thumbMiddle.y())
                                                     : qMin(int(down.toDouble() * before.height()), before.height() - 2);
        const QPoint grip = before.topLeft() + QPoint(before.width() - 1 - fromRight, y);
        QVERIFY(drag(grip, grip + by, kDragSteps));

        const QRect expected = before.marginsAdded(change);
        const auto describe = [&] {
            const QRect now = onScreen();
            return QStringLiteral("after the drag from %1,%2 by %3,%4 the window is at %5,%6 %7x%8 (was %9x%10), the page at %11")
                .arg(grip.x())
                .arg(grip.y())
                .arg(by.x())
                .arg(by.y())
                .arg(now.x())
                .arg(now.y())
                .arg(now.width())
                .arg(now.height())
                .arg(before.width())
                .arg(before.height())
                .arg(flick->property("contentY").toDouble());
        };
        // The window manager takes the drag over at its first step: a few pixels of it are not followed.
        const auto near = [](const QRect &a, const QRect &b) {
            return (a.topLeft() - b.topLeft()).manhattanLength() <= 4 && (a.bottomRight() - b.bottomRight()).manhattanLength() <= 4;
        };
        const auto scrolled = [&] { return scrolls < 0 || (flick->property("contentY").toDouble() > 0) == bool(scrolls); };
        QVERIFY2(QTest::qWaitFor([&] { return scrolled() && near(onScreen(), expected); }, 10000), qPrintable(describe()));
        pause(300);   // nothing more comes after the release
        QVERIFY2(scrolled() && near(onScreen(), expected), qPrintable(describe()));
        if (change.isNull())
            QCOMPARE(onScreen().size(), before.size());
    }

    // The page scrolled by its thumb, in both themes.
    void screenshots()
    {
        QQuickItem *flick = nullptr;
        QQuickItem *bar = nullptr;
        QVERIFY(showSettings(&flick, &bar));
        QQuickItem *thumb = bar->property("contentItem").value<QQuickItem *>();
        const QRect window = onScreen();
        const QPointF middle = thumb->mapToScene(QPointF(thumb->width() / 2, thumb->height() / 2));
        const QPoint grip = window.topLeft() + QPoint(window.width() - 4, int(middle.y()));
        QVERIFY(drag(grip, grip + QPoint(0, 200), kDragSteps));
        QTRY_VERIFY(flick->property("contentY").toDouble() > 0);
        for (const bool dark : {true, false}) {
            _h.setDark(dark);
            // The pointer rests on the thumb: it shows widened, as under the hand.
            QVERIFY(movePointer(grip + QPoint(0, 200)));
            QVERIFY(_h.waitForRendering());
            pause(200);   // the X server shows the frame drawn
            saveScreenshot(grabScreen().copy(onScreen()), dark ? QStringLiteral("scrolled-by-the-thumb-dark") : QStringLiteral("scrolled-by-the-thumb-light"));
        }
    }
};

QTEST_MAIN(TestShellWindowEdges)
#include "tst_shell_window_edges.moc"
