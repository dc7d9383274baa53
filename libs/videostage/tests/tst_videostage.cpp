// The stage's window form on a desktop as users have one (a window manager, with a compositing
// manager or without): the window libmpv draws into lies directly under the program's window, over
// the stage's area, is no window of the window manager's and takes no input, and follows whatever
// the window manager does to the program's window: a move, a resize, a raise, an iconify and
// its return. What is checked is what the X server holds, as another client reads it.

#include "desktop_session.h"
#include "windowfollower.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace zelvo::desktop;

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

// What the X server holds of a window: its place on the root window, whether it is mapped and
// whether the window manager is bypassed.
struct Held
{
    QRect rect;
    bool viewable = false;
    bool overrideRedirect = false;
};

Held held(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    Held h;
    const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    const Reply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, rootWindow(), 0, 0), nullptr), &std::free);
    const Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    if (g && t)
        h.rect = QRect(t->dst_x, t->dst_y, g->width, g->height);
    h.viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    h.overrideRedirect = a && a->override_redirect;
    return h;
}

// The child of the root window that holds `window` (the window manager's frame).
xcb_window_t frameOf(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    for (;;) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        if (!tree || tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
}

// The root window's children, bottom first.
QList<xcb_window_t> stacking()
{
    xcb_connection_t *c = connection();
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow()), nullptr), &std::free);
    QList<xcb_window_t> order;
    if (!tree)
        return order;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        order << children[i];
    return order;
}

QString describe(const Held &h)
{
    return QStringLiteral("%1,%2 %3x%4 %5").arg(h.rect.x()).arg(h.rect.y()).arg(h.rect.width()).arg(h.rect.height()).arg(h.viewable ? "viewable" : "not viewable");
}

}   // namespace

class TestVideoStage : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    std::unique_ptr<QWindow> _video;
    std::unique_ptr<QQuickView> _view;
    QQuickItem *_item = nullptr;

    xcb_window_t leader() const { return xcb_window_t(_view->winId()); }
    xcb_window_t video() const { return xcb_window_t(_video->winId()); }

    // The video window lies over the item's area of the leader, mapped, directly below the
    // leader's frame.
    bool inPlace(QString *why) const
    {
        const Held l = held(leader());
        const Held v = held(video());
        const QRect wanted = _item->mapRectToScene(_item->boundingRect()).toAlignedRect().translated(l.rect.topLeft());
        const QList<xcb_window_t> order = stacking();
        const qsizetype frameAt = order.indexOf(frameOf(leader()));
        const qsizetype videoAt = order.indexOf(video());
        *why = QStringLiteral("leader %1, video %2, wanted at %3,%4 %5x%6, stacked at %7 under the frame at %8")
                   .arg(describe(l), describe(v))
                   .arg(wanted.x())
                   .arg(wanted.y())
                   .arg(wanted.width())
                   .arg(wanted.height())
                   .arg(videoAt)
                   .arg(frameAt);
        return l.viewable && v.viewable && v.rect == wanted && videoAt >= 0 && videoAt == frameAt - 1;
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
        QVERIFY(held(video()).overrideRedirect);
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
        QVERIFY(xdotool({"windowraise", QString::number(other.winId())}));
        QTRY_VERIFY(stacking().indexOf(frameOf(xcb_window_t(other.winId()))) > stacking().indexOf(frameOf(leader())));
        QVERIFY(xdotool({"windowraise", QString::number(leader())}));
        QString why;
        QVERIFY2(waitInPlace(&why), qPrintable(why));
        QVERIFY(stacking().indexOf(video()) > stacking().indexOf(frameOf(xcb_window_t(other.winId()))));
    }

    // Iconified (minimised) the video window goes; back on the screen it comes again.
    void iconifiedWithTheWindow()
    {
        QVERIFY(xdotool({"windowminimize", QString::number(leader())}));
        QVERIFY2(QTest::qWaitFor([&] { return !held(video()).viewable; }, 15000), qPrintable(describe(held(video()))));
        QVERIFY(xdotool({"windowactivate", QString::number(leader())}));
        QString why;
        QVERIFY2(waitInPlace(&why), qPrintable(why));
    }

    // The stage's item hidden: the video window goes and the program's window is drawn as it was.
    void hiddenWithTheItem()
    {
        _item->setVisible(false);
        QVERIFY2(QTest::qWaitFor([&] { return !held(video()).viewable; }, 15000), qPrintable(describe(held(video()))));
        QCOMPARE(_view->color(), QColor(Qt::darkGreen));
        _item->setVisible(true);
        QString why;
        QVERIFY2(waitInPlace(&why), qPrintable(why));
    }
};

QTEST_MAIN(TestVideoStage)
#include "tst_videostage.moc"
