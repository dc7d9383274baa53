// The main window's restore at start on a 1920 x 1080 offscreen screen: stored geometry goes to
// the host; without a stored place, or with a stored size below the window's minimum, the window is
// centred at its present size and then sized.
#include "common/global/main_window_restore.h"
#include "common/global/storage_util.h"
#include "common/global/window_manager.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

Q_DECLARE_METATYPE(WindowInfo)

namespace {

std::optional<double> num(double v)
{
    return v;
}
const std::optional<double> none;

}   // namespace

class TestMainWindowRestore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWindow> _window;

private slots:
    void init()
    {
        // As the host makes it: 1280 x 720 at (10, 10), not shown yet.
        _window = std::make_unique<QWindow>();
        _window->setGeometry(10, 10, 1280, 720);
        WindowManager::instance().setWindow(_window.get());
    }

    void cleanup() { _window.reset(); }

    // The theme the window's first frame is drawn in, read from the stored settings before they
    // are loaded: the stored theme, else the default (dark).
    void storedThemeMode_data()
    {
        QTest::addColumn<QString>("stored");   // the settings text; empty: none stored
        QTest::addColumn<int>("theme");
        QTest::newRow("first start") << "" << int(ThemeMode::dark);
        QTest::newRow("light") << R"({"language":"auto","themeMode":"light"})" << int(ThemeMode::light);
        QTest::newRow("system") << R"({"themeMode":"system","dynamicColor":true})" << int(ThemeMode::system);
        QTest::newRow("dark") << R"({"themeMode":"dark"})" << int(ThemeMode::dark);
        QTest::newRow("without a theme") << R"({"language":"auto"})" << int(ThemeMode::dark);
        QTest::newRow("an unknown theme") << R"({"themeMode":"purple"})" << int(ThemeMode::dark);
        QTest::newRow("not a settings record") << R"(["themeMode","light"])" << int(ThemeMode::dark);
        QTest::newRow("unreadable") << R"({"themeMode":"light")" << int(ThemeMode::dark);
    }
    void storedThemeMode()
    {
        QFETCH(QString, stored);
        QFETCH(int, theme);
        QTemporaryDir folder;
        StorageUtil::setDirectory(folder.path());
        StorageUtil::closeStore();
        if (!stored.isEmpty())
            QVERIFY(QCoro::waitFor(StorageUtil::putString(QStringLiteral("appConfig"), stored)));
        QCOMPARE(int(QCoro::waitFor(main_window_restore::readStoredThemeMode())), theme);
        QCoro::waitFor(StorageUtil::flush());
        StorageUtil::closeStore();
    }

    void placesTheWindow_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<WindowInfo>("info");
        QTest::addColumn<bool>("hostCalled");
        QTest::addColumn<QRectF>("hostRect");
        QTest::addColumn<QRect>("windowRect");

        // Centred at 1280 x 720 on 1920 x 1080 puts the top-left at (320, 180); then only the
        // size changes.
        QTest::newRow("nothing stored: centred, then 1280 x 800")
            << false << WindowInfo{} << false << QRectF() << QRect(320, 180, 1280, 800);
        QTest::newRow("stored without x: centred, then the stored size")
            << true << WindowInfo{none, num(40), num(900), num(600)} << false << QRectF() << QRect(320, 180, 900, 600);
        QTest::newRow("stored with x and y only: host places it at 1280 x 800")
            << true << WindowInfo{num(100), num(50), none, none} << true << QRectF(100, 50, 1280, 800) << QRect();
        QTest::newRow("stored in full: host places it so")
            << true << WindowInfo{num(-30.5), num(12), num(1000), num(700)} << true << QRectF(-30.5, 12, 1000, 700)
            << QRect();
    }

    void placesTheWindow()
    {
        QFETCH(bool, stored);
        QFETCH(WindowInfo, info);
        QFETCH(bool, hostCalled);
        QFETCH(QRectF, hostRect);
        QFETCH(QRect, windowRect);

        bool called = false;
        QRectF asked;
        auto read = [stored, info]() -> QCoro::Task<std::optional<WindowInfo>> {
            if (!stored)
                co_return std::nullopt;
            co_return info;
        };
        auto set = [&](double x, double y, double w, double h) -> QCoro::Task<> {
            called = true;
            asked = QRectF(x, y, w, h);
            co_return;
        };
        QCoro::waitFor(main_window_restore::restore(WindowManager::instance(), read, set));

        QCOMPARE(called, hostCalled);
        if (hostCalled)
            QCOMPARE(asked, hostRect);
        else
            QCOMPARE(_window->frameGeometry(), windowRect);
        // Shown either way.
        QVERIFY(_window->isVisible());
    }

    // What the preferences hold under "lastWindowInfo", read as a start reads it. A size below the
    // window's minimum counts as nothing stored: the window opens centred at 1280 x 800 instead of
    // as a sliver. The host's part is played by placing the window where it is asked to.
    void storedGeometry_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QRect>("windowRect");
        QTest::addColumn<bool>("hostCalled");

        const QRect centred(320, 180, 1280, 800);
        const QString record = QStringLiteral(
            R"({"x":%1,"y":%2,"width":%3,"height":%4,"isMaximized":false,"isFullscreen":false})");
        QTest::newRow("height 0") << record.arg(100).arg(50).arg(1000).arg(0) << centred << false;
        QTest::newRow("height 1") << record.arg(100).arg(50).arg(1000).arg(1) << centred << false;
        QTest::newRow("negative height") << record.arg(100).arg(50).arg(1000).arg(-300) << centred << false;
        QTest::newRow("width 0") << record.arg(100).arg(50).arg(0).arg(700) << centred << false;
        QTest::newRow("just under the minimum width") << record.arg(100).arg(50).arg(639).arg(700) << centred << false;
        QTest::newRow("just under the minimum height") << record.arg(100).arg(50).arg(1000).arg(479) << centred << false;
        QTest::newRow("height 0 without a place") << QStringLiteral(R"({"width":900,"height":0})") << centred << false;
        QTest::newRow("the minimum itself") << record.arg(100).arg(50).arg(640).arg(480) << QRect(100, 50, 640, 480)
                                            << true;
        QTest::newRow("an ordinary window") << record.arg(100).arg(50).arg(1000).arg(700)
                                            << QRect(100, 50, 1000, 700) << true;
        QTest::newRow("an ordinary size without a place") << QStringLiteral(R"({"width":900,"height":600})")
                                                          << QRect(320, 180, 900, 600) << false;
        QTest::newRow("nothing stored") << QString() << centred << false;
        QTest::newRow("not a record") << QStringLiteral("{height: 0") << centred << false;
    }

    void storedGeometry()
    {
        QFETCH(QString, stored);
        QFETCH(QRect, windowRect);
        QFETCH(bool, hostCalled);

        QTemporaryDir preferences;
        StorageUtil::closeStore();
        StorageUtil::setDirectory(preferences.path());
        if (!stored.isNull())
            QVERIFY(QCoro::waitFor(StorageUtil::putString(QStringLiteral("lastWindowInfo"), stored)));

        bool called = false;
        auto place = [&](double x, double y, double w, double h) -> QCoro::Task<> {
            called = true;
            _window->setGeometry(int(x), int(y), int(w), int(h));
            co_return;
        };
        QCoro::waitFor(main_window_restore::restore(WindowManager::instance(), main_window_restore::readLastWindowInfo,
                                                    place));
        StorageUtil::closeStore();

        QCOMPARE(called, hostCalled);
        QCOMPARE(_window->frameGeometry(), windowRect);
        QVERIFY(_window->isVisible());
        // The user cannot make it a sliver either.
        QCOMPARE(_window->minimumSize(), QSize(640, 480));
    }

    void leavesFullScreenMaximisedAndMinimisedFirst_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("full screen") << int(Qt::WindowFullScreen);
        QTest::newRow("maximised") << int(Qt::WindowMaximized);
        QTest::newRow("minimised") << int(Qt::WindowMinimized);
    }

    void leavesFullScreenMaximisedAndMinimisedFirst()
    {
        QFETCH(int, state);
        _window->setWindowStates(Qt::WindowStates(state));
        auto read = []() -> QCoro::Task<std::optional<WindowInfo>> { co_return std::nullopt; };
        auto set = [](double, double, double, double) -> QCoro::Task<> { co_return; };
        QCoro::waitFor(main_window_restore::restore(WindowManager::instance(), read, set));
        QCOMPARE(_window->windowStates(), Qt::WindowStates(Qt::WindowNoState));
        QVERIFY(_window->isVisible());
    }

    void hostRefusalFailsTheRestore()
    {
        // Without a host channel the geometry cannot be set: the restore fails (and start-up shows
        // its error screen) instead of pretending it placed the window.
        auto attempt = []() -> QCoro::Task<bool> {
            try {
                co_await main_window_restore::setWindowGeometryThroughHost(1, 2, 3, 4);
            } catch (const std::exception &) {
                co_return true;
            }
            co_return false;
        };
        QVERIFY(QCoro::waitFor(attempt()));
    }
};

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZELVO_SOURCE_DIR "/app/tests/entry/screens.json");
    QGuiApplication app(argc, argv);
    TestMainWindowRestore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window_restore.moc"
