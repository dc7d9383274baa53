// The window helper: close to the tray or exit, the tray's clicks and menu, full screen, the main
// window's geometry stored at every move (never in full screen, never from a bad host answer), the
// player window's record, and the main window placed after the player ends.
#include "common/global/host_channels.h"
#include "common/global/storage_util.h"
#include "common/global/window_helper.h"
#include "common/state/shared_completion.h"
#include "s.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>

using namespace std::chrono_literals;

using namespace zelvo::host;

namespace {

class FakeTray : public TrayBackend
{
public:
    bool isAvailable() const override { return available; }
    void setIcon(const QString &file) override { icon = file; }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setMenu(const QList<TrayMenuEntry> &entries) override { menu = entries; }
    void popUpMenu() override { ++popUps; }

    bool available = true;   // a tray host shows the icon
    QString icon;
    QString toolTip;
    QList<TrayMenuEntry> menu;
    int popUps = 0;
};

// The host's side of "window_controller_channel", answering what the test scripts.
class FakeBridge : public HostBridge
{
public:
    int version() const override { return kBridgeVersion; }
    QStringList arguments() const override { return {}; }
    QQuickWindow *window() const override { return nullptr; }
    MethodChannelRegistry &channels() override { return registry; }
    void setLinkListener(std::function<void(const QString &)>) override {}

    MethodChannelRegistry registry;
};

QVariantMap geometry(QVariant x, QVariant y, QVariant width, QVariant height)
{
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

std::optional<QString> stored(const char *key)
{
    return QCoro::waitFor(StorageUtil::getString(QString::fromLatin1(key)));
}

WindowInfo info(double x, double y, double w, double h, bool maximized = false, bool fullscreen = false)
{
    WindowInfo i;
    i.x = x;
    i.y = y;
    i.width = w;
    i.height = h;
    i.isMaximized = maximized;
    i.isFullscreen = fullscreen;
    return i;
}

// The geometry, or none when the call failed (QCoro 0.8's waitFor does not hand on exceptions).
QCoro::Task<std::optional<QRectF>> geometryOrNone()
{
    try {
        co_return co_await WindowHelper::getWindowGeometry();
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

using OptInt = std::optional<qint64>;
using OptBool = std::optional<bool>;
using OptInfo = std::optional<WindowInfo>;

}   // namespace

Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(OptBool)
Q_DECLARE_METATYPE(OptInfo)

class TestWindowHelper : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _dir;
    FakeBridge _bridge;
    QVariant _geometryAnswer;
    QList<QVariant> _placed;
    bool _closeToTray = false;
    std::unique_ptr<QWindow> _window;
    FakeTray *_tray = nullptr;

    WindowHelper *helper() { return WindowHelper::instance(); }

private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        S::load(Locale::english());
        HostChannels::setBridge(&_bridge);
        _bridge.registry.setMethodCallHandler(QString::fromLatin1(kWindowControllerChannel), [this](const MethodCall &call) {
            if (call.method == QLatin1String("getWindowGeometry"))
                return MethodResult::success(_geometryAnswer);
            if (call.method == QLatin1String("setWindowGeometry")) {
                _placed.append(call.arguments);
                return MethodResult::success();
            }
            return MethodResult::notImplemented();
        });
    }

    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        StorageUtil::closeStore();
        StorageUtil::setDirectory(_dir->path());
        _window = std::make_unique<QWindow>();
        _window->resize(400, 300);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        auto tray = std::make_unique<FakeTray>();
        _tray = tray.get();
        helper()->setAssetsDirectory(QStringLiteral("/assets"));
        helper()->setCloseToTrayReader([this] { return _closeToTray; });
        helper()->init(_window.get(), std::move(tray));
        helper()->exitFullscreen();
        _geometryAnswer = geometry(100.0, 50.0, 800.0, 600.0);
        _placed.clear();
        _closeToTray = false;
    }

    void cleanup()
    {
        QCoro::waitFor(StorageUtil::flush());
        helper()->init(nullptr, std::make_unique<FakeTray>());
        _window.reset();
    }

    void initPutsTheTrayUpAndPreventsClosing()
    {
        QVERIFY(helper()->preventClose());
        QCOMPARE(_tray->icon, QStringLiteral("/assets/app_icon.ico"));
        QCOMPARE(_tray->toolTip, QStringLiteral("Zelvo Kivra"));
        // The icon never shows with an empty menu: the root screen's first build may have come
        // before it.
        QCOMPARE(_tray->menu, helper()->trayMenu());
        QVERIFY(helper()->canCloseToTray());
    }

    void trayMenuFollowsTheLanguage()
    {
        helper()->setTrayMenu();
        QCOMPARE(_tray->menu.size(), 3);
        QCOMPARE(_tray->menu.at(0), (TrayMenuEntry{"show_window", "Show Window", false}));
        QVERIFY(_tray->menu.at(1).separator);
        QCOMPARE(_tray->menu.at(2), (TrayMenuEntry{"exit_app", "Exit", false}));
        S::load(Locale::simplifiedChinese());
        helper()->setTrayMenu();
        QCOMPARE(_tray->menu.at(0).label, S::current().showWindow());
        QVERIFY(_tray->menu.at(0).label != QStringLiteral("Show Window"));
        S::load(Locale::english());
    }

    void closeEndsTheProgramUnlessItGoesToTheTray()
    {
        // closeToTray off: close prevention goes off and the window really closes.
        QVERIFY(_window->close());
        QVERIFY(!_window->isVisible());
        QVERIFY(!helper()->preventClose());
    }

    void closeToTrayHidesAndTheTrayBringsItBack()
    {
        _closeToTray = true;
        _window->close();
        QVERIFY(!_window->isVisible());
        // Still prevented: the window only hid, the program runs on.
        QVERIFY(helper()->preventClose());
        _tray->iconPressed(Qt::LeftButton);
        QVERIFY(_window->isVisible());

        _window->close();
        QVERIFY(!_window->isVisible());
        _tray->menuItemChosen(QStringLiteral("show_window"));
        QVERIFY(_window->isVisible());

        // A right click opens the menu; an unknown key does nothing.
        _tray->iconPressed(Qt::RightButton);
        QCOMPARE(_tray->popUps, 1);
        _tray->menuItemChosen(QStringLiteral("unknown"));
        QVERIFY(_window->isVisible());
    }

    // Closing to the tray needs the icon in a tray: without one the window would be hidden out of
    // the user's reach, so a close ends the program whatever the setting says.
    void closeEndsTheProgramWithoutATray_data()
    {
        QTest::addColumn<bool>("hostAtStart");
        QTest::newRow("no tray host") << false;
        QTest::newRow("the tray host went away") << true;
    }

    void closeEndsTheProgramWithoutATray()
    {
        QFETCH(bool, hostAtStart);
        _closeToTray = true;
        auto tray = std::make_unique<FakeTray>();
        tray->available = hostAtStart;
        FakeTray *fake = tray.get();
        helper()->init(_window.get(), std::move(tray));
        QCOMPARE(helper()->canCloseToTray(), hostAtStart);
        fake->available = false;
        QVERIFY(!helper()->canCloseToTray());
        QVERIFY(_window->close());
        QVERIFY(!_window->isVisible());
        QVERIFY(!helper()->preventClose());
    }

    // A tray host that starts after the program (a panel started later) makes closing to the tray
    // possible from then on, and the settings hear of it; one that ends takes it away again.
    void closeToTrayFollowsATrayHostThatComesLater()
    {
        _closeToTray = true;
        auto tray = std::make_unique<FakeTray>();
        tray->available = false;
        FakeTray *fake = tray.get();
        helper()->init(_window.get(), std::move(tray));
        QVERIFY(!helper()->canCloseToTray());
        QSignalSpy offered(helper(), &WindowHelper::canCloseToTrayChanged);

        fake->available = true;
        emit fake->availabilityChanged();
        QCOMPARE(offered.size(), 1);
        QVERIFY(helper()->canCloseToTray());
        QVERIFY(!_window->close());
        QVERIFY(!_window->isVisible());
        helper()->showWindow();

        fake->available = false;
        emit fake->availabilityChanged();
        QCOMPARE(offered.size(), 2);
        QVERIFY(!helper()->canCloseToTray());
        QVERIFY(_window->close());
        QVERIFY(!helper()->preventClose());
    }

    void exitFromTheTrayEndsEvenWithCloseToTray()
    {
        _closeToTray = true;
        _tray->menuItemChosen(QStringLiteral("exit_app"));
        QVERIFY(!helper()->preventClose());
        QVERIFY(!_window->isVisible());
    }

    // With something due before the program ends (the stop report of in-app playback), a close
    // that ends the program hides the window at once and closes it once the clean-up is done, or
    // after 10 s when it does not end; a close to the tray runs none.
    void closeWaitsForTheExitCleanup_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("cleanupEnds");
        QTest::newRow("close, the clean-up ends") << "close" << true;
        QTest::newRow("close, the clean-up never ends") << "close" << false;
        QTest::newRow("Exit from the tray while hidden to it") << "trayExit" << true;
    }
    void closeWaitsForTheExitCleanup()
    {
        QFETCH(QString, how);
        QFETCH(bool, cleanupEnds);
        ManualTimerSource clock;
        SharedCompletion done;
        int cleanups = 0;
        helper()->setTimerSource(clock);
        helper()->setExitCleanup([&cleanups, &done]() -> QCoro::Task<> {
            ++cleanups;
            co_await qCoro(&done, &SharedCompletion::finished);
        });
        const auto restore = qScopeGuard([this, &done] {
            if (!done.isFinished())
                done.finish();
            helper()->setExitCleanup({});
            helper()->setTimerSource(TimerSource::system());
        });

        if (how == "trayExit") {
            _closeToTray = true;
            _window->close();   // to the tray: nothing is due yet
            QCOMPARE(cleanups, 0);
            QVERIFY(_window->handle());
            _tray->menuItemChosen(QStringLiteral("exit_app"));
        } else {
            _window->close();
        }
        QCOMPARE(cleanups, 1);
        QVERIFY(helper()->isExiting());
        QVERIFY(!_window->isVisible());   // the user sees the program go at once
        QVERIFY(_window->handle());       // but it has not closed yet
        _window->close();                 // a second request starts nothing more
        QCOMPARE(cleanups, 1);

        clock.advance(std::chrono::milliseconds(WindowHelper::exitCleanupLimit) - 1ms);
        QCoreApplication::processEvents();
        QVERIFY2(_window->handle(), "closed before the clean-up ended");
        if (cleanupEnds)
            done.finish();
        else
            clock.advance(1ms);
        QTRY_VERIFY2(!_window->handle(), "the window did not close after the clean-up");
        QVERIFY(!helper()->isExiting());
        QCOMPARE(cleanups, 1);
    }

    void fullscreenIsObservable()
    {
        QSignalSpy changed(helper(), &WindowHelper::isFullscreenChanged);
        helper()->toggleFullscreen();
        QVERIFY(helper()->isFullscreen());
        QVERIFY(_window->windowStates().testFlag(Qt::WindowFullScreen));
        helper()->toggleFullscreen();
        QVERIFY(!helper()->isFullscreen());
        QCOMPARE(changed.count(), 2);
    }

    void movingStoresTheHostRectangle()
    {
        QSignalSpy storedSpy(helper(), &WindowHelper::lastWindowInfoStored);
        QMoveEvent move(QPoint(10, 10), QPoint(0, 0));
        QCoreApplication::sendEvent(_window.get(), &move);
        QTRY_COMPARE(storedSpy.count(), 1);
        const std::optional<WindowInfo> last = QCoro::waitFor(WindowHelper::getLastWindowInfo());
        QVERIFY(last);
        QCOMPARE(*last, info(100, 50, 800, 600));

        // The next move stores anew.
        _geometryAnswer = geometry(-20.0, 0.0, 1024.0, 700.0);
        QResizeEvent resize(QSize(1, 1), QSize(2, 2));
        QCoreApplication::sendEvent(_window.get(), &resize);
        QTRY_COMPARE(storedSpy.count(), 2);
        QCOMPARE(*QCoro::waitFor(WindowHelper::getLastWindowInfo()), info(-20, 0, 1024, 700));
    }

    void nothingIsStoredInFullScreenOrFromABadAnswer_data()
    {
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<QVariant>("answer");

        QTest::newRow("full screen") << true << QVariant(geometry(0.0, 0.0, 1920.0, 1080.0));
        QTest::newRow("integers instead of doubles") << false << QVariant(geometry(1, 2, 3, 4));
        QTest::newRow("key missing") << false << QVariant(QVariantMap{{"x", 1.0}, {"y", 2.0}, {"width", 3.0}});
        QTest::newRow("empty map (rectangle unreadable)") << false << QVariant(QVariantMap());
        QTest::newRow("not a map") << false << QVariant(QStringLiteral("100,50,800,600"));
        QTest::newRow("infinite edge") << false
                                       << QVariant(geometry(std::numeric_limits<double>::infinity(), 0.0, 10.0, 10.0));
    }

    void nothingIsStoredInFullScreenOrFromABadAnswer()
    {
        QFETCH(bool, fullscreen);
        QFETCH(QVariant, answer);
        const QString before = QString::fromStdString(info(1, 2, 3, 4).toJson().dump());
        QCoro::waitFor(StorageUtil::putString(QStringLiteral("lastWindowInfo"), before));
        if (fullscreen)
            helper()->enterFullscreen();
        _geometryAnswer = answer;
        QMoveEvent move(QPoint(10, 10), QPoint(0, 0));
        QCoreApplication::sendEvent(_window.get(), &move);
        QTest::qWait(20);
        QCoro::waitFor(StorageUtil::flush());
        QCOMPARE(stored("lastWindowInfo"), std::optional<QString>(before));
        helper()->exitFullscreen();
    }

    void getWindowGeometryRefusesWhatIsNotAMapOfDoubles()
    {
        _geometryAnswer = geometry(1, 2.0, 3.0, 4.0);
        QCOMPARE(QCoro::waitFor(geometryOrNone()), std::optional<QRectF>());
        _geometryAnswer = geometry(1.0, 2.0, 3.0, 4.0);
        QCOMPARE(QCoro::waitFor(geometryOrNone()), std::optional<QRectF>(QRectF(1, 2, 3, 4)));
    }

    void unreadableStoredGeometryIsNone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("not JSON") << "{x: 1";
        QTest::newRow("wrong form") << R"({"x":"left"})";
    }

    void unreadableStoredGeometryIsNone()
    {
        QFETCH(QString, text);
        QCoro::waitFor(StorageUtil::putString(QStringLiteral("playerWindowInfo"), text));
        QCOMPARE(QCoro::waitFor(WindowHelper::getPlayerWindowInfo()), std::optional<WindowInfo>());
    }

    void playerWindowRecord_data()
    {
        QTest::addColumn<OptInfo>("storedInfo");
        QTest::addColumn<OptInt>("x");
        QTest::addColumn<OptBool>("maximized");
        QTest::addColumn<OptBool>("fullscreen");
        QTest::addColumn<OptInfo>("expected");

        const OptInfo normal = info(10, 20, 640, 360);
        QTest::newRow("maximised after a normal one: normal rectangle kept, flag set")
            << normal << OptInt(0) << OptBool(true) << OptBool(false) << OptInfo(info(10, 20, 640, 360, true, false));
        QTest::newRow("maximised with nothing stored: the maximised rectangle, flags false")
            << OptInfo() << OptInt(0) << OptBool(true) << OptBool() << OptInfo(info(0, 0, 1920, 1040));
        QTest::newRow("full screen, maximised flag given as none keeps the stored one")
            << OptInfo(info(10, 20, 640, 360, true)) << OptInt(0) << OptBool() << OptBool(true)
            << OptInfo(info(10, 20, 640, 360, true, true));
        QTest::newRow("normal window after a maximised one")
            << OptInfo(info(10, 20, 640, 360, true)) << OptInt(0) << OptBool(false) << OptBool(false)
            << OptInfo(info(0, 0, 1920, 1040));
        QTest::newRow("no geometry and no flags: nothing") << normal << OptInt() << OptBool() << OptBool() << OptInfo();
    }

    void playerWindowRecord()
    {
        QFETCH(OptInfo, storedInfo);
        QFETCH(OptInt, x);
        QFETCH(OptBool, maximized);
        QFETCH(OptBool, fullscreen);
        QFETCH(OptInfo, expected);

        const OptInt y = x ? OptInt(0) : OptInt(), w = x ? OptInt(1920) : OptInt(), h = x ? OptInt(1040) : OptInt();
        QCOMPARE(WindowHelper::nextPlayerWindowInfo(storedInfo, x, y, w, h, maximized, fullscreen), expected);

        // Through the preferences: what is stored afterwards.
        if (storedInfo)
            QCoro::waitFor(StorageUtil::putString(QStringLiteral("playerWindowInfo"),
                                                  QString::fromStdString(storedInfo->toJson().dump())));
        QCoro::waitFor(helper()->updatePlayerWindowInfo(x, y, w, h, maximized, fullscreen));
        QCOMPARE(QCoro::waitFor(WindowHelper::getPlayerWindowInfo()), expected ? expected : storedInfo);
    }

    void mainWindowTakesThePlayersGeometryOnlyWhenNormal_data()
    {
        QTest::addColumn<WindowInfo>("record");
        QTest::addColumn<bool>("windowMaximized");
        QTest::addColumn<bool>("placed");

        QTest::newRow("normal record, normal window") << info(30, 40, 900, 500) << false << true;
        QTest::newRow("main window maximised: kept as it is") << info(30, 40, 900, 500) << true << false;
        QTest::newRow("maximised record") << info(30, 40, 900, 500, true) << false << false;
        QTest::newRow("full-screen record") << info(30, 40, 900, 500, false, true) << false << false;
        WindowInfo partial;
        partial.x = 1;
        QTest::newRow("record without a size") << partial << false << false;
    }

    void mainWindowTakesThePlayersGeometryOnlyWhenNormal()
    {
        QFETCH(WindowInfo, record);
        QFETCH(bool, windowMaximized);
        QFETCH(bool, placed);

        if (windowMaximized)
            _window->setWindowStates(Qt::WindowMaximized);
        QCoro::waitFor(helper()->updateWindowInfo(record));
        QCOMPARE(_placed.size(), placed ? 1 : 0);
        if (placed) {
            QCOMPARE(_placed.at(0).toMap(), geometry(30.0, 40.0, 900.0, 500.0));
            // And the new place is stored as the main window's.
            QTRY_VERIFY(stored("lastWindowInfo").has_value());
        }
    }
};

QTEST_MAIN(TestWindowHelper)
#include "tst_window_helper.moc"
