#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// Renders the shell pieces of the module on the GL display in both themes and saves the pictures
// (GALLERY_OUTPUT) for a look at the Fluent appearance.
class TstFluentGallery : public QObject
{
    Q_OBJECT

private slots:
    void rendersShell_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void rendersShell()
    {
        QFETCH(bool, dark);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(TEST_SOURCE_DIR "/gallery/ShellGallery.qml")));
        QScopedPointer<QObject> object(component.createWithInitialProperties({{QStringLiteral("dark"), dark}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(object.data());
        QQuickWindow window;
        window.resize(int(item->width()), int(item->height()));
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QMetaObject::invokeMethod(item, "openDialog"));
        QTest::qWait(500);
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        // The pane's background is the theme's, dark or light, dimmed under the open dialog.
        QCOMPARE(image.pixelColor(20, image.height() - 80).lightness() < 100, dark);
        const QString output = qEnvironmentVariable("GALLERY_OUTPUT");
        if (!output.isEmpty())
            QVERIFY(image.save(QString(output).replace(QLatin1String(".png"), dark ? QLatin1String("-dark.png") : QLatin1String("-light.png"))));
    }
};

QTEST_MAIN(TstFluentGallery)
#include "tst_fluentgallery.moc"
