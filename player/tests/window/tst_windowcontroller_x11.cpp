// The window controller on a real X11 display (Xvfb): the region clipping of pseudo full screen is
// accepted by the windowing system, and the window returns to where it was.

#include "windowcontroller.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QWindow>

class TestWindowControllerX11 : public QObject
{
    Q_OBJECT

private slots:
    void pseudoFullscreenOnX11()
    {
        QWindow w;
        w.setGeometry(120, 80, 480, 320);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        WindowController c;
        c.setWindow(&w);
        const QRect before = w.geometry();
        const QRect screen = w.screen()->geometry();

        // Masks are supported here: no warning may come from the platform.
        QTest::failOnWarning(QRegularExpression("mask"));
        c.enterPseudoFullscreen();
        QVERIFY(c.isPseudoFullscreen());
        QTRY_COMPARE(w.geometry(), QRect(screen.x(), screen.y(), screen.width() + 1, screen.height()));
        QCOMPARE(w.mask(), QRegion(0, 0, screen.width(), screen.height()));
        QVERIFY(w.flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(w.isVisible());

        c.exitPseudoFullscreen();
        QTRY_COMPARE(w.geometry().size(), before.size());
        QVERIFY(w.mask().isEmpty());
        QVERIFY(!w.flags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(c.getNormalGeometry(), before);
    }

    void nativeRectIsThePhysicalFrame()
    {
        QWindow w;
        w.setGeometry(40, 50, 300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const qreal dpr = w.devicePixelRatio();
        const QRect frame = w.frameGeometry();
        QCOMPARE(WindowController::nativeWindowRect(&w),
                 QRect(qRound(frame.x() * dpr), qRound(frame.y() * dpr), qRound(frame.width() * dpr),
                       qRound(frame.height() * dpr)));
    }
};

QTEST_MAIN(TestWindowControllerX11)
#include "tst_windowcontroller_x11.moc"
