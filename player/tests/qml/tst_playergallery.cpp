/*
 * Loads the gallery scene once per theme, puts it into a real window and judges the grabbed
 * picture by its pixels: the background must suit the theme and an accent colour must appear
 * somewhere. The engine is declared before the scene and the scene before the window, so they are
 * destroyed in the reverse order.
 */
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Renders a gallery of the player's components on the GL display and saves it (GALLERY_OUTPUT) for a
// look at the Fluent appearance.
class TstPlayerGallery : public QObject
{
    Q_OBJECT

private slots:
    void rendersGallery_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void rendersGallery()
    {
        QFETCH(bool, dark);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(TEST_SOURCE_DIR "/data/Gallery.qml")));
        // The theme is set as an initial property, so it is in place before the scene completes.
        QScopedPointer<QObject> object(component.createWithInitialProperties({{QStringLiteral("dark"), dark}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(object.data());
        QVERIFY(item);

        QQuickWindow window;
        window.resize(int(item->width()), int(item->height()));
        // This sets only the visual parent; the scoped pointer still owns the scene.
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(600);
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());

        // The window background of the theme, and the purple accent of the filled seek bar somewhere.
        const QColor background = image.pixelColor(5, image.height() - 5);
        // Lightness runs from 0 to 255, so below 128 counts as dark; a value of 32 passes the dark
        // row and fails the light one.
        QCOMPARE(background.lightness() < 128, dark);
        bool accentFound = false;
        for (int y = 0; y < image.height() && !accentFound; y += 2) {
            for (int x = 0; x < image.width() && !accentFound; x += 2) {
                const QColor c = image.pixelColor(x, y);
                // A pixel of (120, 80, 200) counts, as 200 > 120 and 120 > 100. Greys fail the
                // first test and pure blue the second.
                accentFound = c.blue() > c.green() + 40 && c.red() > c.green() + 20;
            }
        }
        QVERIFY(accentFound);

        const QString output = qEnvironmentVariable("GALLERY_OUTPUT");
        // "out.png" becomes "out-dark.png" and "out-light.png", so the second row does not
        // overwrite the first.
        if (!output.isEmpty())
            QVERIFY(image.save(QString(output).replace(QLatin1String(".png"), dark ? QLatin1String("-dark.png") : QLatin1String("-light.png"))));
    }
};

QTEST_MAIN(TstPlayerGallery)
#include "tst_playergallery.moc"
