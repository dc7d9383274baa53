#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Renders the shell pieces and the form controls of the module on the GL display in both themes and
// saves the pictures (GALLERY_OUTPUT, "-controls" added for the controls) for a look at the Fluent
// appearance.
class TstFluentGallery : public QObject
{
    Q_OBJECT

private slots:
    void rendersShell_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QPoint>("backgroundAt");   // a point of the theme's background, dimmed or not
        QTest::addColumn<QString>("suffix");
        QTest::newRow("shell light") << "ShellGallery" << false << QPoint(20, 540) << "";
        QTest::newRow("shell dark") << "ShellGallery" << true << QPoint(20, 540) << "";
        QTest::newRow("controls light") << "ControlsGallery" << false << QPoint(980, 600) << "-controls";
        QTest::newRow("controls dark") << "ControlsGallery" << true << QPoint(980, 600) << "-controls";
    }
    void rendersShell()
    {
        QFETCH(QString, page);
        QFETCH(bool, dark);
        QFETCH(QPoint, backgroundAt);
        QFETCH(QString, suffix);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(TEST_SOURCE_DIR "/gallery/") + page + QStringLiteral(".qml")));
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
        QCOMPARE(image.pixelColor(backgroundAt).lightness() < 100, dark);
        const QString output = qEnvironmentVariable("GALLERY_OUTPUT");
        if (!output.isEmpty())
            QVERIFY(image.save(QString(output).replace(QLatin1String(".png"), suffix + (dark ? QLatin1String("-dark.png") : QLatin1String("-light.png")))));
    }
};

QTEST_MAIN(TstFluentGallery)
#include "tst_fluentgallery.moc"
