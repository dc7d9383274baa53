// The stage's window form on a desktop as users have one (a window manager, with a compositing
// manager or without): the window libmpv draws into lies directly under the program's window, over
// the stage's area, is no window of the window manager's and takes no input, and follows whatever
// the window manager does to the program's window: a move, a resize, a raise, an iconify and
// its return. What is checked is what the X server holds, as another client reads it.

#include "desktop_session.h"
#include "windowfollower.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace zelvo::desktop;

namespace {

// Where a window lies and whether it is viewable, for messages.
QString describe(quint64 window)
{
    const QRect r = windowGeometry(window).value_or(QRect());
    return QStringLiteral("%1,%2 %3x%4 %5")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(windowState(window).value_or(WindowState{}).viewable ? "viewable" : "not viewable");
}

bool viewable(quint64 window)
{
    return windowState(window).value_or(WindowState{}).viewable;
}

}   // namespace

class TestVideoStage : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    std::unique_ptr<QWindow> _video;
    std::unique_ptr<QQuickView> _view;
    QQuickItem *_item = nullptr;

    quint64 leader() const { return _view->winId(); }
    quint64 video() const { return _video->winId(); }

    // The video window lies over the item's area of the leader, mapped, directly below the
    // leader's frame.
    bool inPlace(QString *why) const
    {
        const QRect leaderRect = windowGeometry(leader()).value_or(QRect());
        const QRect wanted = _item->mapRectToScene(_item->boundingRect()).toAlignedRect().translated(leaderRect.topLeft());
        return followsWindow(leader(), video(), why, 0, wanted);
    }

    bool waitInPlace(QString *why) const
    {
        return QTest::qWaitFor([&] { return inPlace(why); }, 15000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs only in the test desktop (ZELVO_DESKTOP)");
        QVERIFY(_dir.isValid());
        _video = std::make_unique<QWindow>();
        windowsystem::prepareFollower(_video.get());
        _view = std::make_unique<QQuickView>();
        _view->setColor(Qt::darkGreen);
        _view->setFlags(Qt::Window | Qt::FramelessWindowHint);
        _view->rootContext()->setContextProperty(QStringLiteral("videoSurface"), _video.get());
        QFile f(_dir.filePath("Stage.qml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("import QtQuick\nimport Zelvo.VideoStage\n"
                "Item { width: 480; height: 320\n"
                "  VideoWindow { objectName: \"video\"; x: 40; y: 30; width: 240; height: 180; window: videoSurface } }\n");
        f.close();
        _view->setSource(QUrl::fromLocalFile(f.fileName()));
        QCOMPARE(_view->status(), QQuickView::Ready);
        _view->setResizeMode(QQuickView::SizeRootObjectToView);
        _view->setGeometry(200, 150, 480, 320);
        _view->show();
        QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
        _item = _view->rootObject()->findChild<QQuickItem *>(QStringLiteral("video"));
        QVERIFY(_item);
    }

    void cleanupTestCase()
    {
        _view.reset();
        _video.reset();
    }

    // Shown: no window of the window manager's, never the keyboard's, under the program's window,
    // which is drawn transparent for it.
    void liesUnderTheWindow()
    {
        QString why;
        QVERIFY2(waitInPlace(&why), qPrintable(why));
        QVERIFY(windowState(video()).value_or(WindowState{}).overrideRedirect);
        QVERIFY(_video->flags() & Qt::WindowDoesNotAcceptFocus);
        QCOMPARE(_view->color().alpha(), 0);
    }

    // Each thing the window manager does to the program's window, the video window follows.
    void followsTheWindowManager_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("move") << QStringList{"windowmove", "%1", "420", "260"};
        QTest::newRow("resize") << QStringList{"windowsize", "%1", "600", "400"};
        QTest::newRow("move back") << QStringList{"windowmove", "%1", "150", "120"};
    }
    void followsTheWindowManager()
    {
        QFETCH(QStringList, command);
        _item->setSize(QSizeF(240, 180));
        command.replaceInStrings(QStringLiteral("%1"), QString::number(leader()));
        QVERIFY(xdotool(command));
        QString why;
        QVERIFY2(waitInPlace(&why), qPrintable(why));
    }

    // The window manager moves the program's window while the program's GUI thread is busy (a
    // frame being drawn, a loaded machine): the video window follows meanwhile, as the server says,
    // without waiting for that thread. Read by another client while this thread still has not
    // returned to its event loop.
    void followsWhileTheProgramIsBusy()
    {
        QString why;
        QVERIFY2(waitInPlace(&why), qPrintable(why));
        const QPoint itemAt = _item->mapToScene(QPointF(0, 0)).toPoint();
        // Blocks this thread until xdotool has ended (no event loop meanwhile).
        QProcess move;
        move.start(QStringLiteral("xdotool"), {"windowmove", "--sync", QString::number(leader()), "333", "222"});
        QVERIFY(move.waitForFinished(30000));
        QCOMPARE(move.exitCode(), 0);
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const auto onRoot = [&](xcb_window_t w) {
            const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> r(
                xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr), &std::free);
            return r ? QPoint(r->dst_x, r->dst_y) : QPoint(-1, -1);
        };
        QDeadlineTimer deadline(10000);
        QPoint leaderAt, videoAt;
        do {
            leaderAt = onRoot(xcb_window_t(leader()));
            videoAt = onRoot(xcb_window_t(video()));
            if (leaderAt == QPoint(333, 222) && videoAt == leaderAt + itemAt)
                break;
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        QVERIFY2(leaderAt == QPoint(333, 222) && videoAt == leaderAt + itemAt,
                 qPrintable(QStringLiteral("the window at %1,%2, the video window at %3,%4, its place %5,%6")
                                .arg(leaderAt.x())
                                .arg(leaderAt.y())
                                .arg(videoAt.x())
                                .arg(videoAt.y())
                                .arg(leaderAt.x() + itemAt.x())
                                .arg(leaderAt.y() + itemAt.y())));
        QVERIFY2(waitInPlace(&why), qPrintable(why));
    }

    // The frame moved many times in a row, as fast as another client can ask (a window manager's
    // drag on a loaded machine): the video window ends where the last move put the frame, however
    // the moves fell between the follower's reads of the server's events.
    void followsTheLastOfABurstOfMoves()
    {
        QString why;
        QVERIFY2(waitInPlace(&why), qPrintable(why));
        const QPoint itemAt = _item->mapToScene(QPointF(0, 0)).toPoint();
        const xcb_window_t frame = xcb_window_t(frameOf(leader()));
        const QPoint leaderInFrame = windowGeometry(leader()).value_or(QRect()).topLeft()
            - windowGeometry(frame).value_or(QRect()).topLeft();
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
        for (int burst = 0; burst < 30; ++burst) {
            QPoint last;
            for (int step = 0; step < 150; ++step) {
                last = QPoint(100 + (burst * 37 + step * 3) % 400, 80 + (burst * 11 + step) % 300);
                const uint32_t at[] = {uint32_t(last.x()), uint32_t(last.y())};
                xcb_configure_window(c, frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
                if (step % 10 == 0)
                    xcb_flush(c);
            }
            // A round trip: every move has been carried out.
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            const QPoint wanted = last + leaderInFrame + itemAt;
            QDeadlineTimer deadline(5000);
            QRect video;
            do {
                video = windowGeometry(this->video()).value_or(QRect());
                if (video.topLeft() == wanted)
                    break;
                QThread::msleep(5);
            } while (!deadline.hasExpired());
            QVERIFY2(video.topLeft() == wanted,
                     qPrintable(QStringLiteral("burst %1: the video window at %2,%3 5 s after the frame's last move, "
                                               "wanted at %4,%5")
                                    .arg(burst)
                                    .arg(video.x())
                                    .arg(video.y())
                                    .arg(wanted.x())
                                    .arg(wanted.y())));
        }
        // The window manager's own place for the frame again.
        QVERIFY(xdotool({"windowmove", QString::number(leader()), "200", "150"}));
        QVERIFY2(waitInPlace(&why), qPrintable(why));
    }

    // The item's own size and place in the window.
    void followsTheItem()
    {
        _item->setPosition(QPointF(10, 12));
        _item->setSize(QSizeF(300, 200));
        QString why;
        QVERIFY2(waitInPlace(&why), qPrintable(why));
    }

    // Another window raised over the program's, then the program's raised again: the video window
    // comes up with it, directly below it.
    void raisedWithTheWindow()
    {
        QQuickView other;
        other.setColor(Qt::darkRed);
        other.setGeometry(_view->geometry().adjusted(50, 50, 50, 50));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        const auto above = [](quint64 upper, quint64 lower) {
            const QList<quint64> order = stackingOrder();
            return order.indexOf(upper) > order.indexOf(lower);
        };
        QVERIFY(xdotool({"windowraise", QString::number(other.winId())}));
        QVERIFY2(QTest::qWaitFor([&] { return above(frameOf(other.winId()), frameOf(leader())); }, 15000),
                 "the other window did not come above the program's");
        QVERIFY(xdotool({"windowraise", QString::number(leader())}));
        // The video window stays directly below the leader's frame while the raise is on its way:
        // in place is not enough, the leader must be above the other window first.
        QVERIFY2(QTest::qWaitFor([&] { return above(frameOf(leader()), frameOf(other.winId())); }, 15000),
                 "the program's window did not come above the other");
        QString why;
        QVERIFY2(waitInPlace(&why), qPrintable(why));
        QVERIFY2(QTest::qWaitFor([&] { return above(video(), frameOf(other.winId())); }, 15000),
                 "the video window stayed below the other window");
    }

    // Iconified (minimised) the video window goes; back on the screen it comes again.
    void iconifiedWithTheWindow()
    {
        QVERIFY(xdotool({"windowminimize", QString::number(leader())}));
        QVERIFY2(QTest::qWaitFor([&] { return !viewable(video()); }, 15000), qPrintable(describe(video())));
        QVERIFY(xdotool({"windowactivate", QString::number(leader())}));
        QString why;
        QVERIFY2(waitInPlace(&why), qPrintable(why));
    }

    // The stage's item hidden: the video window goes and the program's window is drawn as it was.
    void hiddenWithTheItem()
    {
        _item->setVisible(false);
        QVERIFY2(QTest::qWaitFor([&] { return !viewable(video()); }, 15000), qPrintable(describe(video())));
        QCOMPARE(_view->color(), QColor(Qt::darkGreen));
        _item->setVisible(true);
        QString why;
        QVERIFY2(waitInPlace(&why), qPrintable(why));
    }
};

QTEST_MAIN(TestVideoStage)
#include "tst_videostage.moc"
