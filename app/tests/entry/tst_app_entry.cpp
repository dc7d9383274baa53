// `app`'s entry called as the host calls it (real bridge, real window controller channel, real
// libapp.so) on a 1920 x 1080 offscreen screen, on a first start with nothing stored.
#include "host_application.h"
#include "window_controller_channel.h"

#include "common/global/deep_links.h"
#include "common/global/video_library.h"
#include "common/global/window_helper.h"
#include "common/router/app_shell.h"
#include "entry/app_entry_ui.h"
#include "entry/picture_requests.h"
#include "fakehttpserver.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>

#include <optional>

extern "C" int zelvo_app_main(zelvo::host::HostBridge *bridge);

using namespace zelvo::host;

class TestAppEntry : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQuickWindow> _window;
    std::unique_ptr<HostBridgeImpl> _bridge;
    // Subscribed before the entry runs: the stream hands links kept so far to its first subscriber
    // only, and the start-up's own subscriber (the Trakt holder) would otherwise be first.
    QObject _subscriber;
    QList<QUrl> _seen;
    // What was there when the root screen was put into the window.
    std::optional<bool> _libmpvAtRoot, _trayAtRoot, _settledAtRoot;
    QMetaObject::Connection _rootWatch;
    // The window's colour and its picture when it was first shown.
    std::optional<QColor> _colorAtShow;
    QImage _firstPicture;
    // A picture the first screen asks for, which the server answers only when the test says so.
    FakeHttpServer _pictures;
    std::unique_ptr<QQuickItem> _heldPicture;
    // Whether libmpv had loaded, and how many pictures were in flight, when the wait for them ended.
    std::optional<bool> _libmpvAtSettle;
    int _inFlightAtSettle = -1;

    QQuickItem *screen(const char *name) const
    {
        return _window->contentItem()->findChild<QQuickItem *>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        _window = std::make_unique<QQuickWindow>();
        _window->setTitle("Zelvo Kivra");
        _window->setGeometry(kInitialX, kInitialY, kInitialWidth, kInitialHeight);
        _bridge = std::make_unique<HostBridgeImpl>(QStringList{"--verbose", "zelvo://trakt?code=first"}, _window.get());
        registerWindowControllerChannel(_bridge->channels(), _window.get());
        DeepLinks::instance()->subscribe(&_subscriber, [this](const QUrl &url) { _seen.append(url); });
        connect(_window.get(), &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible || _colorAtShow)
                return;
            _colorAtShow = _window->color();
            _firstPicture = _window->grabWindow();
        });
        _rootWatch = connect(_window->contentItem(), &QQuickItem::childrenChanged, this, [this] {
            for (const QQuickItem *child : _window->contentItem()->childItems()) {
                if (child->objectName() == "rootScreen") {
                    disconnect(_rootWatch);
                    _libmpvAtRoot = VideoLibrary::isLoaded();
                    _trayAtRoot = WindowHelper::instance()->tray() != nullptr;
                    _settledAtRoot = MyAppState::instance()->firstScreenSettled();
                }
            }
        });
        QVERIFY(_pictures.listen());
        _pictures.on("GET", QStringLiteral("/held.png"), FakeResponse::notFound().withHold(QStringLiteral("picture")));
        QCOMPARE(zelvo_app_main(_bridge.get()), 0);
        // Before the first frame: a picture through the program's provider, as a screen asks for one.
        auto *engine = qApp->findChild<QQmlEngine *>();
        QVERIFY(engine);
        QQmlComponent component(engine);
        component.setData(QByteArrayLiteral("import QtQuick\nImage { width: 40; height: 40; asynchronous: true }"), QUrl());
        _heldPicture.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(_heldPicture, qPrintable(component.errorString()));
        _heldPicture->setProperty("source", QStringLiteral("image://zelvo/")
                                                + QString::fromLatin1(QUrl::toPercentEncoding(_pictures.url(QStringLiteral("/held.png")).toString())));
        _heldPicture->setParentItem(_window->contentItem());
        auto *settle = qApp->findChild<PictureRequestsSettle *>();
        QVERIFY(settle);
        connect(settle, &PictureRequestsSettle::settled, this, [this, settle] {
            _libmpvAtSettle = VideoLibrary::isLoaded();
            _inFlightAtSettle = settle->inFlight();
        });
    }

    void cleanupTestCase()
    {
        _pictures.release(QStringLiteral("picture"));
        _heldPicture.reset();
        // The screens and their engine go before the application object, as at the program's quit:
        // the engine's picture reader thread cannot end while the application is being destroyed.
        delete qApp->findChild<AppUi *>();
    }

    void firstStartShowsTheRootScreenCentredAt1280x800()
    {
        QTRY_VERIFY_WITH_TIMEOUT(screen("rootScreen"), 20000);
        QVERIFY(!screen("errorScreen"));
        QTRY_VERIFY(_window->isVisible());
        // Centred at the host's 1280 x 720 on 1920 x 1080, then sized to 1280 x 800.
        QTRY_COMPARE(_window->frameGeometry(), QRect(320, 180, 1280, 800));
        // The root screen fills the window, alone: what the frames before it drew outside the window
        // to have the renderer's shaders ready is gone.
        QTRY_COMPARE(screen("rootScreen")->size(), QSizeF(_window->size()));
        for (const QQuickItem *child : _window->contentItem()->childItems())
            QVERIFY(child->objectName() != "rendererWarmUp");
    }

    // The window is drawn in the theme's background from its first frame on (dark, the default
    // theme, on a first start), never in the window's default white.
    void firstFrameIsInTheThemesBackground()
    {
        QTRY_VERIFY_WITH_TIMEOUT(_colorAtShow.has_value(), 20000);
        const QColor dark(0x20, 0x20, 0x20);
        QCOMPARE(*_colorAtShow, dark);
        QVERIFY(!_firstPicture.isNull());
        QCOMPARE(_firstPicture.pixelColor(2, 2), dark);
        QCOMPARE(_firstPicture.pixelColor(_firstPicture.width() - 3, _firstPicture.height() - 3), dark);
        const QString dir = qEnvironmentVariable("ZELVO_SCREENSHOT_DIR");
        if (!dir.isEmpty() && QDir().mkpath(dir))
            _firstPicture.save(dir + QStringLiteral("/host-first-frame.png"));
    }

    // libmpv's load holds the dynamic loader, which the pictures' reader, decoding and drawing need:
    // it waits for the pictures the first screen asked for, and a server that never answers one
    // holds it (and the tray icon after it) only a few seconds.
    void libmpvWaitsForTheFirstPicturesAtMostAFewSeconds()
    {
        QTRY_VERIFY2_WITH_TIMEOUT(_libmpvAtSettle.has_value(), "the wait for the first pictures never ended", 20000);
        QCOMPARE(*_libmpvAtSettle, false);
        QCOMPARE(_inFlightAtSettle, 1);   // the held picture: the wait ended at its cap
        QCOMPARE(_pictures.requests().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(VideoLibrary::isLoaded(), 20000);
        QTRY_VERIFY(WindowHelper::instance()->tray());
        QCOMPARE(_heldPicture->property("status").toInt(), 2);   // still loading
        // Answered at last: the picture ends (in an error: the server has none).
        _pictures.release(QStringLiteral("picture"));
        QTRY_COMPARE_WITH_TIMEOUT(_heldPicture->property("status").toInt(), 3, 20000);
    }

    // libmpv is loaded after the root screen (its load would hold up the first frame), and the tray
    // icon comes only once it has loaded.
    void libmpvAndTheTrayComeAfterTheRootScreen()
    {
        QTRY_VERIFY_WITH_TIMEOUT(_libmpvAtRoot.has_value(), 20000);
        QCOMPARE(*_libmpvAtRoot, false);
        QCOMPARE(*_trayAtRoot, false);
        QTRY_VERIFY_WITH_TIMEOUT(VideoLibrary::isLoaded(), 20000);
        QTRY_VERIFY(WindowHelper::instance()->tray());
        QVERIFY(!screen("errorScreen"));
    }

    // What the root screen's first frame does not show (the home's rows below the view) is built
    // once that frame has been drawn.
    void workBelowTheViewWaitsForTheFirstScreen()
    {
        QTRY_VERIFY_WITH_TIMEOUT(_settledAtRoot.has_value(), 20000);
        QCOMPARE(*_settledAtRoot, false);
        QTRY_VERIFY_WITH_TIMEOUT(MyAppState::instance()->firstScreenSettled(), 20000);
    }

    void linksFromTheCommandLineAndFromLaterLaunchesReachTheStream()
    {
        const QList<QUrl> &seen = _seen;
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(QUrlQuery(seen.at(0)).queryItemValue("code"), QString("first"));

        _bridge->deliverLink("zelvo://trakt?code=x");
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.at(1).host(), QString("trakt"));
        QCOMPARE(QUrlQuery(seen.at(1)).queryItemValue("code"), QString("x"));
    }

    void theWindowChannelAnswersTheMainWindow()
    {
        const MethodResult result = _bridge->channels().invokeMethod(kWindowControllerChannel, "getWindowGeometry");
        QVERIFY(result.isSuccess());
        const QVariantMap map = result.value().toMap();
        QCOMPARE(map.value("width").toDouble(), 1280.0);
        QCOMPARE(map.value("height").toDouble(), 800.0);
    }
};

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TEST_SOURCE_DIR "/screens.json");
    QGuiApplication app(argc, argv);
    TestAppEntry test;
    const int rc = QTest::qExec(&test, argc, argv);
    return rc;
}

#include "tst_app_entry.moc"
