#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTest>

#include "roundedtexture.h"
#include "tintedimage.h"

// The rounded picture, the fade and the tinted picture of the module, drawn without shader effects:
// grabbed from a real window on the GL display, and (FLU_SOFTWARE set) from the software renderer,
// which shows the plain picture instead of the rounded or faded one.
class TstShaderFree : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    QString _halves;   // 100 × 100: the top half red, the bottom half green
    QString _mark;     // 64 × 64: transparent with an opaque black square 16..48
    QString _wide;     // 200 × 100: yellow bands at both ends (x < 50, x >= 150), between them the halves

    static bool software() { return qEnvironmentVariableIsSet("FLU_SOFTWARE"); }

    static bool near(const QColor &a, const QColor &b, int tolerance = 24)
    {
        return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
            && qAbs(a.blue() - b.blue()) <= tolerance;
    }

    // Shows `body` (items placed in a 120 × 120 blue window) and returns the window once shown.
    QQuickWindow *show(QQmlEngine &engine, const QString &body, QScopedPointer<QObject> &root)
    {
        QQmlComponent component(&engine);
        const QString qml = QStringLiteral("import QtQuick\nimport Zelvo.Fluent\n"
                                           "Window { width: 120; height: 120; color: \"blue\"; visible: true\n")
            + body + QStringLiteral("\n}\n");
        component.setData(qml.toUtf8(), QUrl::fromLocalFile(_dir.filePath(QStringLiteral("main.qml"))));
        root.reset(component.create());
        if (!root)
            qWarning() << component.errorString();
        auto *window = qobject_cast<QQuickWindow *>(root.data());
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    static FluRoundedTexture *findRounded(QQuickItem *item)
    {
        if (auto *hit = qobject_cast<FluRoundedTexture *>(item))
            return hit;
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children) {
            if (FluRoundedTexture *hit = findRounded(child))
                return hit;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        if (software())
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QVERIFY(_dir.isValid());
        QImage halves(100, 100, QImage::Format_ARGB32);
        halves.fill(Qt::red);
        QPainter(&halves).fillRect(0, 50, 100, 50, Qt::green);
        _halves = _dir.filePath(QStringLiteral("halves.png"));
        QVERIFY(halves.save(_halves));
        QImage mark(64, 64, QImage::Format_ARGB32);
        mark.fill(Qt::transparent);
        QPainter(&mark).fillRect(16, 16, 32, 32, Qt::black);
        _mark = _dir.filePath(QStringLiteral("mark.png"));
        QVERIFY(mark.save(_mark));
        QImage wide(200, 100, QImage::Format_ARGB32);
        wide.fill(Qt::yellow);
        QPainter painter(&wide);
        painter.fillRect(50, 0, 100, 50, Qt::red);
        painter.fillRect(50, 50, 100, 50, Qt::green);
        painter.end();
        _wide = _dir.filePath(QStringLiteral("wide.png"));
        QVERIFY(wide.save(_wide));
    }

    void roundedOutline_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<int>("triangles");
        QTest::newRow("square corners") << QSizeF(40, 20) << 0.0 << 2;
        QTest::newRow("radius 8") << QSizeF(40, 20) << 8.0 << 4 * 5;
        QTest::newRow("radius past half the height") << QSizeF(40, 20) << 30.0 << 4 * 5;
    }
    void roundedOutline()
    {
        QFETCH(QSizeF, size);
        QFETCH(qreal, radius);
        QFETCH(int, triangles);
        const QList<QPointF> points = fluRoundedRectTriangles(size, radius, 4);
        QCOMPARE(points.size(), triangles * 3);
        // Every point stays inside the rectangle, and none of them is the corner when rounded.
        const QRectF bounds(QPointF(0, 0), size);
        for (const QPointF &p : points) {
            QVERIFY2(p.x() >= -1e-6 && p.y() >= -1e-6 && p.x() <= size.width() + 1e-6 && p.y() <= size.height() + 1e-6,
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
            if (radius > 0)
                QVERIFY(QLineF(p, bounds.topLeft()).length() > 1);
        }
    }

    void roundedPicture_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("beside a hidden image")
            << QStringLiteral("Image { id: picture; visible: false; width: 100; height: 100; source: \"file:%1\" }\n"
                              "FluRoundedTexture { objectName: \"shown\"; x: 10; y: 10; width: 100; height: 100;"
                              " radius: 20; source: picture }");
        QTest::newRow("as the effect of a layer")
            << QStringLiteral("Image { objectName: \"shown\"; x: 10; y: 10; width: 100; height: 100; source: \"file:%1\";"
                              " fillMode: Image.PreserveAspectCrop; sourceSize.width: 100;"
                              " layer.enabled: true; layer.effect: FluRoundedTexture { radius: 20 } }");
    }
    void roundedPicture()
    {
        QFETCH(QString, body);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QScopedPointer<QObject> root;
        QQuickWindow *window = show(engine, body.arg(_halves), root);
        QVERIFY(window);
        // Upright: red at the top, green at the bottom, the middle of each edge drawn.
        QTRY_VERIFY2(near(window->grabWindow().pixelColor(60, 30), Qt::red), qPrintable(window->grabWindow().pixelColor(60, 30).name()));
        const QImage image = window->grabWindow();
        QVERIFY(near(image.pixelColor(60, 90), Qt::green));
        QVERIFY(near(image.pixelColor(60, 11), Qt::red));
        QVERIFY(near(image.pixelColor(11, 60), Qt::green) || near(image.pixelColor(11, 60), Qt::red));
        // The corners: the window's background where rounded, the picture in the software renderer.
        const QColor corner = image.pixelColor(11, 11);
        const QColor bottomCorner = image.pixelColor(108, 108);
        if (software()) {
            QVERIFY(near(corner, Qt::red));
            QVERIFY(near(bottomCorner, Qt::green));
        } else {
            QVERIFY2(near(corner, Qt::blue), qPrintable(corner.name()));
            QVERIFY2(near(bottomCorner, Qt::blue), qPrintable(bottomCorner.name()));
        }
        // Outside the item nothing is drawn.
        QVERIFY(near(image.pixelColor(5, 60), Qt::blue));

        // Square corners once the radius is gone; the nodes are rebuilt in place.
        FluRoundedTexture *rounded = findRounded(window->contentItem());
        QVERIFY(rounded);
        rounded->setRadius(0);
        QTRY_VERIFY(near(window->grabWindow().pixelColor(11, 11), Qt::red));
        rounded->setRadius(20);
        QTRY_VERIFY(near(window->grabWindow().pixelColor(11, 11), software() ? Qt::red : Qt::blue));
    }

    // Beside a hidden Image it places the picture as the Image would: cropped (by its alignment) or
    // fitted, the rounded corners those of the item; and it follows the Image to its next picture.
    void placedPicture_data()
    {
        QTest::addColumn<QString>("placing");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        // The item is 100 × 100 at (10, 10) in a blue window; the picture is 200 × 100.
        QTest::newRow("crop, centred: the halves fill it") << QStringLiteral("fillMode: Image.PreserveAspectCrop")
                                                           << QPoint(14, 60) << QColor(Qt::green);
        QTest::newRow("crop, centred: top") << QStringLiteral("fillMode: Image.PreserveAspectCrop")
                                            << QPoint(60, 30) << QColor(Qt::red);
        QTest::newRow("crop, centred: corner rounded") << QStringLiteral("fillMode: Image.PreserveAspectCrop")
                                                       << QPoint(11, 11) << QColor(Qt::blue);
        QTest::newRow("crop, left: the left band") << QStringLiteral("fillMode: Image.PreserveAspectCrop; horizontalAlignment: Image.AlignLeft")
                                                   << QPoint(30, 60) << QColor(Qt::yellow);
        QTest::newRow("crop, right: the right band") << QStringLiteral("fillMode: Image.PreserveAspectCrop; horizontalAlignment: Image.AlignRight")
                                                     << QPoint(90, 60) << QColor(Qt::yellow);
        QTest::newRow("fit: nothing above the picture") << QStringLiteral("fillMode: Image.PreserveAspectFit")
                                                        << QPoint(60, 20) << QColor(Qt::blue);
        QTest::newRow("fit: the band at its side") << QStringLiteral("fillMode: Image.PreserveAspectFit")
                                                   << QPoint(14, 60) << QColor(Qt::yellow);
        QTest::newRow("fit: its top half") << QStringLiteral("fillMode: Image.PreserveAspectFit")
                                           << QPoint(60, 45) << QColor(Qt::red);
        QTest::newRow("fit, top: up at the top") << QStringLiteral("fillMode: Image.PreserveAspectFit; verticalAlignment: Image.AlignTop")
                                                 << QPoint(60, 20) << QColor(Qt::red);
        QTest::newRow("stretch: the whole picture") << QStringLiteral("fillMode: Image.Stretch")
                                                    << QPoint(14, 60) << QColor(Qt::yellow);
    }
    void placedPicture()
    {
        QFETCH(QString, placing);
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QScopedPointer<QObject> root;
        QQuickWindow *window = show(engine, QStringLiteral("Image { id: picture; objectName: \"picture\"; visible: false; width: 100; height: 100; source: \"file:%1\" }\n"
                                                           "FluRoundedTexture { x: 10; y: 10; width: 100; height: 100; radius: 20; source: picture; %2 }")
                                                .arg(_wide, placing),
                                    root);
        QVERIFY(window);
        // The middle of the picture is red or yellow in every placing: it has been drawn.
        QTRY_VERIFY(!near(window->grabWindow().pixelColor(60, 40), Qt::blue) || !near(window->grabWindow().pixelColor(60, 60), Qt::blue));
        if (software() && at == QPoint(11, 11))
            colour = Qt::red;   // square corners there: the picture's top
        const QColor seen = window->grabWindow().pixelColor(at);
        QVERIFY2(near(seen, colour), qPrintable(QStringLiteral("%1 at %2,%3").arg(seen.name()).arg(at.x()).arg(at.y())));

        // The hidden Image's next picture is drawn in its place.
        root->findChild<QObject *>(QStringLiteral("picture"))->setProperty("source", QUrl::fromLocalFile(_halves));
        QTRY_VERIFY2(near(window->grabWindow().pixelColor(60, 90), Qt::green) || placing.contains(QLatin1String("Fit")),
                     qPrintable(window->grabWindow().pixelColor(60, 90).name()));
        QTRY_VERIFY2(!near(window->grabWindow().pixelColor(14, 60), Qt::yellow),
                     qPrintable(window->grabWindow().pixelColor(14, 60).name()));
    }

    void fade()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QScopedPointer<QObject> root;
        QQuickWindow *window = show(engine, QStringLiteral("Rectangle { x: 10; y: 10; width: 100; height: 100; color: \"red\";"
                                                           " layer.enabled: true; layer.effect: FluRoundedTexture { fadeStart: 0.5 } }"),
                                    root);
        QVERIFY(window);
        QTRY_VERIFY(near(window->grabWindow().pixelColor(60, 20), Qt::red));
        const QImage image = window->grabWindow();
        QVERIFY(near(image.pixelColor(60, 55), Qt::red));   // still opaque down to the fade's start
        const QColor middle = image.pixelColor(60, 85);     // half way down the fade
        const QColor bottom = image.pixelColor(60, 109);
        if (software()) {
            QVERIFY(near(middle, Qt::red));
            QVERIFY(near(bottom, Qt::red));
        } else {
            QVERIFY2(middle.red() > 80 && middle.blue() > 80, qPrintable(middle.name()));
            QVERIFY2(near(bottom, Qt::blue, 40), qPrintable(bottom.name()));
        }
    }

    void tint()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QScopedPointer<QObject> root;
        QQuickWindow *window = show(engine, QStringLiteral("FluTintedImage { objectName: \"tinted\"; x: 10; y: 10; width: 64; height: 64; color: \"#00ff00\";"
                                                           " source: \"file:%1\" }\n"
                                                           "FluTintedImage { objectName: \"missing\"; source: \"file:%2\" }")
                                                .arg(_mark, _dir.filePath(QStringLiteral("none.png"))),
                                    root);
        QVERIFY(window);
        auto *tinted = window->findChild<FluTintedImage *>(QStringLiteral("tinted"));
        auto *missing = window->findChild<FluTintedImage *>(QStringLiteral("missing"));
        QVERIFY(tinted && missing);
        QTRY_COMPARE(tinted->status(), FluTintedImage::Ready);
        QCOMPARE(tinted->implicitWidth(), 64.0);
        QTRY_COMPARE(missing->status(), FluTintedImage::Error);
        QTRY_VERIFY(near(window->grabWindow().pixelColor(42, 42), QColor(0, 255, 0)));
        // The transparent part of the picture stays transparent.
        QVERIFY(near(window->grabWindow().pixelColor(14, 14), Qt::blue));
        // A new colour repaints.
        tinted->setColor(Qt::red);
        QTRY_VERIFY(near(window->grabWindow().pixelColor(42, 42), Qt::red));
    }

    // A tinted picture not shown (an empty or error view made hidden with its page) is not read
    // until it is shown, whether it or an item above it is hidden; shown, it is read and drawn.
    void hiddenPictureIsReadOnceShown_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("itself hidden") << QStringLiteral(
            "FluTintedImage { objectName: \"holder\"; visible: false; x: 10; y: 10; width: 64; height: 64;"
            " color: \"#00ff00\"; source: \"file:%1\" }");
        QTest::newRow("inside a hidden item") << QStringLiteral(
            "Item { objectName: \"holder\"; visible: false; x: 10; y: 10; width: 64; height: 64\n"
            "FluTintedImage { anchors.fill: parent; color: \"#00ff00\"; source: \"file:%1\" } }");
    }

    void hiddenPictureIsReadOnceShown()
    {
        QFETCH(QString, body);
        // One worker: the reads run in the order they were started, the hidden picture's first.
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QScopedPointer<QObject> root;
        QQuickWindow *window = show(engine, body.arg(_mark) + QStringLiteral(
            "\nFluTintedImage { objectName: \"shown\"; x: 100; y: 10; width: 64; height: 64; color: \"#00ff00\";"
            " source: \"file:%1\" }").arg(_mark), root);
        QVERIFY(window);
        auto *holder = window->findChild<QQuickItem *>(QStringLiteral("holder"));
        auto *shown = window->findChild<FluTintedImage *>(QStringLiteral("shown"));
        QVERIFY(holder && shown);
        auto *hidden = qobject_cast<FluTintedImage *>(holder);
        if (!hidden)
            hidden = holder->findChild<FluTintedImage *>();
        QVERIFY(hidden);
        QTRY_COMPARE(shown->status(), FluTintedImage::Ready);
        QCOMPARE(hidden->status(), FluTintedImage::Loading);
        QCOMPARE(hidden->implicitWidth(), 0.0);
        holder->setVisible(true);
        QTRY_COMPARE(hidden->status(), FluTintedImage::Ready);
        QCOMPARE(hidden->implicitWidth(), 64.0);
        QTRY_VERIFY(near(window->grabWindow().pixelColor(42, 42), QColor(0, 255, 0)));
    }

    // The picture is read, scaled and tinted off the GUI thread for the colour and size the item
    // had when its component completed; a colour or size set after that (before the read ends) is
    // still the one drawn.
    void tintFollowsChangesMadeWhileLoading_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QColor>("insideColour");
        QTest::addColumn<QPoint>("outside");
        // The mark's opaque square is the middle half of the picture; the window is blue.
        QTest::newRow("colour") << QStringLiteral("color = \"red\"") << QPoint(42, 42) << QColor(Qt::red) << QPoint(14, 14);
        QTest::newRow("size") << QStringLiteral("width = 32; height = 32") << QPoint(26, 26) << QColor(0, 255, 0)
                              << QPoint(44, 44);
    }

    void tintFollowsChangesMadeWhileLoading()
    {
        QFETCH(QString, change);
        QFETCH(QPoint, inside);
        QFETCH(QColor, insideColour);
        QFETCH(QPoint, outside);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QScopedPointer<QObject> root;
        QQuickWindow *window = show(engine, QStringLiteral("FluTintedImage { objectName: \"tinted\"; x: 10; y: 10; width: 64; height: 64; color: \"#00ff00\";"
                                                           " source: \"file:%1\"; Component.onCompleted: { %2 } }")
                                                .arg(_mark, change),
                                    root);
        QVERIFY(window);
        auto *tinted = window->findChild<FluTintedImage *>(QStringLiteral("tinted"));
        QVERIFY(tinted);
        QTRY_COMPARE(tinted->status(), FluTintedImage::Ready);
        QTRY_VERIFY2(near(window->grabWindow().pixelColor(inside), insideColour),
                     qPrintable(window->grabWindow().pixelColor(inside).name()));
        QVERIFY2(near(window->grabWindow().pixelColor(outside), Qt::blue),
                 qPrintable(window->grabWindow().pixelColor(outside).name()));
    }
};

QTEST_MAIN(TstShaderFree)
#include "tst_shaderfree.moc"
