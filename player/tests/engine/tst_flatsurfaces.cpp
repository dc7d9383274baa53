// The player's windows without depth and stencil buffers (player_graphics::useFlatSurfaces, as the
// program sets them up before its first window): a window's surface has neither, and opaque layers
// laid over each other still come out in their order, on the X display's OpenGL.
#include "flatsurfaces.h"

#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <memory>

class TestFlatSurfaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        player_graphics::useFlatSurfaces();
    }

    // Three opaque rectangles, each over the one before, and a half-transparent one over all: each
    // shows where it is the topmost, with no depth buffer to order them.
    void opaqueLayersInTheirOrder()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Window {
                width: 240; height: 120; visible: true; color: "white"
                Rectangle { x: 0; y: 0; width: 160; height: 120; color: "#0000ff" }
                Rectangle { x: 40; y: 0; width: 160; height: 120; color: "#ff0000"
                    Rectangle { x: 40; y: 30; width: 40; height: 60; color: "#00ff00" } }
                Rectangle { x: 180; y: 0; width: 60; height: 120; color: "#80000000" }
            }
        )",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        const auto *context = static_cast<QOpenGLContext *>(
            window->rendererInterface()->getResource(window, QSGRendererInterface::OpenGLContextResource));
        QVERIFY2(context, "the window draws with no OpenGL context");
        QCOMPARE(context->format().depthBufferSize(), 0);
        QCOMPARE(context->format().stencilBufferSize(), 0);

        const QImage shot = window->grabWindow();
        QVERIFY(!shot.isNull());
        const auto colourAt = [&shot, window](int x, int y) {
            const qreal ratio = window->devicePixelRatio();
            return QColor(shot.pixel(qRound(x * ratio), qRound(y * ratio))).rgb() & 0xffffff;
        };
        QCOMPARE(colourAt(20, 60), QRgb(0x0000ff));    // the hindmost alone
        QCOMPARE(colourAt(60, 60), QRgb(0xff0000));    // the second over the first
        QCOMPARE(colourAt(100, 60), QRgb(0x00ff00));   // the second's child over both
        QCOMPARE(colourAt(100, 10), QRgb(0xff0000));
        // The half-transparent black over the second and over the window's white.
        QCOMPARE(colourAt(190, 60), QRgb(0x7f0000));
        QCOMPARE(colourAt(220, 60), QRgb(0x7f7f7f));
    }
};

QTEST_MAIN(TestFlatSurfaces)
#include "tst_flatsurfaces.moc"
