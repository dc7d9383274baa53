// `app`'s entry with a libmpv that cannot be loaded: start-up ends on the error screen, which
// shows the loader's message and a stack trace in red on black. The root screen is never shown,
// not even for a frame, and the steps after libmpv's (tray icon, caches, Trakt) never run.
#include "host_application.h"
#include "window_controller_channel.h"

#include "common/cache/image_cache_manager.h"
#include "common/global/window_helper.h"
#include "common/state/trakt_cubit.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

extern "C" int zelvo_app_main(zelvo::host::HostBridge *bridge);

using namespace zelvo::host;

class TestAppEntryFailure : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;
    QString _badLibrary;
    std::unique_ptr<QQuickWindow> _window;
    std::unique_ptr<HostBridgeImpl> _bridge;
    // Whether a root screen was ever put into the window.
    bool _rootShown = false;
    QMetaObject::Connection _rootWatch;

    QQuickItem *item(const char *name) const
    {
        return _window->contentItem()->findChild<QQuickItem *>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        _badLibrary = _dir.filePath("libmpv-broken.so");
        QFile file(_badLibrary);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a shared object");
        file.close();
        qputenv("LIBMPV_LIBRARY_PATH", _badLibrary.toUtf8());

        _window = std::make_unique<QQuickWindow>();
        _window->setGeometry(kInitialX, kInitialY, kInitialWidth, kInitialHeight);
        _bridge = std::make_unique<HostBridgeImpl>(QStringList{}, _window.get());
        registerWindowControllerChannel(_bridge->channels(), _window.get());
        _rootWatch = connect(_window->contentItem(), &QQuickItem::childrenChanged, this, [this] {
            for (const QQuickItem *child : _window->contentItem()->childItems())
                _rootShown = _rootShown || child->objectName() == QLatin1String("rootScreen");
        });
        QCOMPARE(zelvo_app_main(_bridge.get()), 0);
    }

    void cleanupTestCase() { disconnect(_rootWatch); }

    void errorScreenShowsTheLoadersMessageAndAStackTrace()
    {
        QTRY_VERIFY_WITH_TIMEOUT(item("errorScreen"), 20000);
        const QString text = item("errorScreenText")->property("text").toString();
        QVERIFY2(text.contains(_badLibrary), qPrintable(text));
        QVERIFY2(text.contains("libmpv"), qPrintable(text));
        const QString trace = item("errorScreenStackTrace")->property("text").toString();
        QVERIFY2(trace.startsWith("#0 "), qPrintable(trace));
        QVERIFY(_window->isVisible());
        // Later steps did not run: no root screen, now or ever, no tray icon, no caches, no Trakt.
        QTest::qWait(200);
        QVERIFY(!item("rootScreen"));
        QVERIFY2(!_rootShown, "the root screen was shown before the error screen");
        QVERIFY(!WindowHelper::instance()->tray());
        QVERIFY(!ImageCacheManager::hasInstance());
        QVERIFY(!TraktCubit::instance());
    }

    void errorScreenIsRedOnBlack()
    {
        QTRY_VERIFY(item("errorScreen"));
        QTRY_VERIFY(QTest::qWaitForWindowExposed(_window.get()));
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        // The 24-pixel margin is plain black; the text is drawn in #E81123.
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::black));
        bool red = false;
        for (int y = 24; y < 60 && !red; ++y)
            for (int x = 24; x < 400 && !red; ++x)
                red = image.pixelColor(x, y) == QColor(0xE8, 0x11, 0x23);
        QVERIFY(red);
        QCOMPARE(item("errorScreenText")->property("color").value<QColor>(), QColor("#E81123"));
        QCOMPARE(item("errorScreenText")->x() + item("errorScreenText")->mapToScene(QPointF()).x() >= 24, true);
    }
};

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TEST_SOURCE_DIR "/screens.json");
    QGuiApplication app(argc, argv);
    TestAppEntryFailure test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_entry_failure.moc"
