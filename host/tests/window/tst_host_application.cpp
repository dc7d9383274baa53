// HostApplication with the real libapp.so: the window gets `app`'s root screen, and a later launch
// brings the running window back (restored when minimised, kept maximised when maximised).
#include "host_application.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QQuickItem>
#include <QTest>

using namespace zelvo::host;

class TestHostApplication : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<HostApplication> _host;

    void handOver(const QStringList &arguments)
    {
        SingleInstance later;
        QCOMPARE(QCoro::waitFor(later.acquire(arguments)), SingleInstance::Role::HandedOver);
    }

private slots:
    void initTestCase()
    {
        _host = std::make_unique<HostApplication>(QStringList{}, qEnvironmentVariable("ZELVO_DATA_DIR"));
        QCoro::waitFor(_host->start());
        QVERIFY(_host->window());
    }

    void windowHoldsAppsRootScreen()
    {
        QQuickWindow *window = _host->window();
        QCOMPARE(window->title(), QString("Zelvo Kivra"));
        QTRY_VERIFY_WITH_TIMEOUT(window->contentItem()->findChild<QQuickItem *>("rootScreen"), 20000);
        QTRY_VERIFY(window->isVisible());
    }

    // The window and the application carry the drawn program icon in every size; the tray reads the
    // same picture from the data folder.
    void windowHasTheProgramIcon()
    {
        const QIcon icon = _host->window()->icon();
        QVERIFY(!icon.isNull());
        QList<QSize> sizes;
        for (int size : kProgramIconSizes)
            sizes.append(QSize(size, size));
        QCOMPARE(icon.availableSizes(), sizes);
        QCOMPARE(QGuiApplication::windowIcon().availableSizes(), sizes);
        // The picture itself: a blue tile with a white play mark at its centre, clear corners.
        const QImage image = icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(64, 64));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        const QColor centre = image.pixelColor(34, 32);
        QVERIFY2(centre.red() > 240 && centre.green() > 240 && centre.blue() > 240, qPrintable(centre.name()));
        const QColor tile = image.pixelColor(8, 32);
        QVERIFY2(tile.alpha() == 255 && tile.blue() > tile.red() + 80, qPrintable(tile.name()));

        const QIcon tray(qEnvironmentVariable("ZELVO_DATA_DIR") + "/app_icon.ico");
        QVERIFY(!tray.isNull());
        QVERIFY(tray.availableSizes().contains(QSize(256, 256)));
        QVERIFY(tray.availableSizes().contains(QSize(16, 16)));
    }

    void laterLaunchBringsTheWindowBack_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("minimised: restored") << int(Qt::WindowMinimized) << int(Qt::WindowNoState);
        QTest::newRow("maximised: stays maximised") << int(Qt::WindowMaximized) << int(Qt::WindowMaximized);
        QTest::newRow("hidden: shown normally") << -1 << int(Qt::WindowNoState);
    }

    void laterLaunchBringsTheWindowBack()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QQuickWindow *window = _host->window();
        window->showNormal();
        if (before < 0)
            window->hide();
        else
            window->setWindowStates(Qt::WindowStates(before));
        handOver({"zelvo://trakt?code=x"});
        QTRY_VERIFY(window->isVisible());
        QTRY_COMPARE(int(window->windowStates()), after);
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    TestHostApplication test;
    const int rc = QTest::qExec(&test, argc, argv);
    return rc;
}

#include "tst_host_application.moc"
