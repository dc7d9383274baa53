// The window form of the video output on the X display: libmpv draws into a native window of its
// own, and WindowContainer places such a window inside a Qt Quick scene, or as a top-level window
// over it (floating), and keeps it in step.

#include "clipfactory.h"
#include "mpv.h"
#include "windowcontaineritem.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace {

using clips::describe;
using clips::near;

// The red/blue halves clip, looked for inside `area` of a screen grab of the native window `wid`.
bool showsHalves(WId wid, const QRect &area, QString *seen)
{
    const QImage img = QGuiApplication::primaryScreen()->grabWindow(wid).toImage();
    if (img.isNull())
        return false;
    const int y = area.center().y();
    const QRgb left = img.pixel(area.left() + area.width() / 4, y);
    const QRgb right = img.pixel(area.left() + area.width() * 3 / 4, y);
    *seen = QStringLiteral("left %1 right %2").arg(describe(left), describe(right));
    return near(left, 255, 0, 0) && near(right, 0, 0, 255);
}

}   // namespace

class TestWindowForm : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;
    QString _clip;

    std::unique_ptr<Mpv> makeMpv(WId wid)
    {
        auto mpv = std::make_unique<Mpv>();
        mpv->create(int64_t(wid), Mpv::Options{{"vo", "gpu"}, {"opengl-sw", "yes"}, {"ao", "null"}, {"keep-open", "yes"}, {"hwdec", "no"}, {"config-dir", _dir.filePath("mpvconfig")}, {"terminal", "no"}});
        return mpv;
    }

    std::unique_ptr<QQuickView> containerScene(QWindow *child)
    {
        auto view = std::make_unique<QQuickView>();
        view->rootContext()->setContextProperty("childWindow", child);
        QFile f(_dir.filePath("Container.qml"));
        if (!f.open(QIODevice::WriteOnly))
            return nullptr;
        f.write("import QtQuick\nimport WindowContainer\n"
                "Rectangle { width: 400; height: 300; color: \"green\"\n"
                "  WindowContainer { objectName: \"container\"; x: 40; y: 30; width: 240; height: 180;"
                " window: childWindow } }\n");
        f.close();
        view->setSource(QUrl::fromLocalFile(f.fileName()));
        if (view->status() != QQuickView::Ready)
            return nullptr;
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QDir().mkpath(_dir.filePath("mpvconfig"));
        QString error;
        _clip = clips::makeHalvesClip(QDir(_dir.path()), &error);
        QVERIFY2(!_clip.isEmpty(), qPrintable(error));
        qmlRegisterType<WindowContainerItem>("WindowContainer", 1, 0, "WindowContainer");
    }

    // libmpv draws the clip into the given native window by itself.
    void mpvDrawsIntoItsWindow()
    {
        QWindow window;
        window.resize(320, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto mpv = makeMpv(window.winId());
        QCOMPARE(mpv->getPropertyString("wid").toULongLong(), quint64(window.winId()));
        QCOMPARE(mpv->getPropertyString("force-window"), QStringLiteral("yes"));
        QSignalSpy loaded(mpv.get(), &Mpv::fileLoadedReceived);
        mpv->commandAsync({"loadfile", _clip});
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QString seen;
        QTRY_VERIFY2_WITH_TIMEOUT(showsHalves(window.winId(), QRect(0, 0, 320, 240), &seen), qPrintable(seen), 15000);
        // libmpv lets go of its handle on a thread of its own: the window it draws into must outlive that.
        mpv.reset();
        QVERIFY(Mpv::waitForShutdowns(10000));
    }

    // The contained window becomes a child of the scene's window over the item's area and
    // follows the item's geometry and visibility; when the scene goes it is handed back hidden.
    void containerKeepsTheWindowInStep()
    {
        QPointer<QWindow> child = new QWindow;
        auto view = containerScene(child);
        QVERIFY(view);
        auto *container = view->rootObject()->findChild<QQuickItem *>("container");
        QVERIFY(container);

        QCOMPARE(child->parent(), static_cast<QWindow *>(view.get()));
        QCOMPARE(child->geometry(), QRect(40, 30, 240, 180));
        QVERIFY(child->isVisible());

        container->setWidth(300);
        container->setY(10);
        QCOMPARE(child->geometry(), QRect(40, 10, 300, 180));

        container->setVisible(false);
        QVERIFY(!child->isVisible());
        container->setVisible(true);
        QVERIFY(child->isVisible());

        // Moving the item under another parent keeps it placed in window coordinates.
        auto *holder = new QQuickItem(view->rootObject());
        holder->setPosition(QPointF(5, 7));
        container->setParentItem(holder);
        QCOMPARE(child->geometry(), QRect(45, 17, 300, 180));

        view.reset();
        QVERIFY2(!child.isNull(), "the contained window outlives the scene");
        QCOMPARE(child->parent(), nullptr);
        QVERIFY(!child->isVisible());
        delete child.data();
    }

    // A floating window is no child: it lies over the item as a top-level window of its own,
    // transient for the top-level window the item's window is embedded in, at the item's place on
    // the screen; it follows that window's moves, hides with it and while it is minimised, takes no
    // keyboard focus, and is handed back hidden when the scene goes.
    void floatingWindowLiesOverTheItem()
    {
        QWindow top;
        top.setGeometry(120, 90, 500, 400);
        QPointer<QWindow> floating = new QWindow;
        auto view = std::make_unique<QQuickView>(&top);   // the scene, embedded in `top`
        view->setGeometry(30, 20, 400, 300);
        view->rootContext()->setContextProperty("childWindow", floating.data());
        QFile f(_dir.filePath("Floating.qml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("import QtQuick\nimport WindowContainer\n"
                "Rectangle { width: 400; height: 300; color: \"green\"\n"
                "  WindowContainer { objectName: \"container\"; x: 40; y: 30; width: 240; height: 180;"
                " floating: true; window: childWindow } }\n");
        f.close();
        view->setSource(QUrl::fromLocalFile(f.fileName()));
        QCOMPARE(view->status(), QQuickView::Ready);
        top.show();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        auto *container = view->rootObject()->findChild<QQuickItem *>("container");
        QVERIFY(container);

        QCOMPARE(floating->parent(), nullptr);
        QCOMPARE(floating->transientParent(), &top);
        QVERIFY(floating->flags() & Qt::WindowDoesNotAcceptFocus);
        const QPoint topPlace = top.geometry().topLeft();
        QTRY_COMPARE(floating->geometry(), QRect(topPlace + QPoint(30 + 40, 20 + 30), QSize(240, 180)));
        QVERIFY(floating->isVisible());

        top.setPosition(topPlace + QPoint(50, 25));
        QTRY_COMPARE(floating->geometry().topLeft(), top.geometry().topLeft() + QPoint(70, 50));
        container->setWidth(200);
        QCOMPARE(floating->geometry().size(), QSize(200, 180));

        top.showMinimized();
        QTRY_VERIFY(!floating->isVisible());
        top.showNormal();
        QTRY_VERIFY(floating->isVisible());
        top.hide();
        QTRY_VERIFY(!floating->isVisible());
        top.show();
        QTRY_VERIFY(floating->isVisible());
        container->setVisible(false);
        QVERIFY(!floating->isVisible());
        container->setVisible(true);
        QVERIFY(floating->isVisible());

        view.reset();
        QVERIFY2(!floating.isNull(), "the floating window outlives the scene");
        QCOMPARE(floating->transientParent(), nullptr);
        QVERIFY(!floating->isVisible());
        delete floating.data();
    }

    // Both together: the video of the window form shows at the container's place in the scene.
    void videoShowsInsideTheScene()
    {
        auto child = std::make_unique<QWindow>();
        auto view = containerScene(child.get());
        QVERIFY(view);
        QTRY_VERIFY(child->isExposed());
        auto mpv = makeMpv(child->winId());
        QSignalSpy loaded(mpv.get(), &Mpv::fileLoadedReceived);
        mpv->commandAsync({"loadfile", _clip});
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QString seen;
        QTRY_VERIFY2_WITH_TIMEOUT(showsHalves(view->winId(), QRect(40, 30, 240, 180), &seen), qPrintable(seen), 15000);
        mpv.reset();
        QVERIFY(Mpv::waitForShutdowns(10000));
    }
};

QTEST_MAIN(TestWindowForm)
#include "tst_windowform.moc"
