// The state behind the root screen and the shell: rebuilds only for the four visual settings
// (with the tray menu relabelled), the accent colours, what the pane's items, the search box and
// the add-server dialog do with the router, the back button's can-pop flag, the pane state kept
// in the preferences, and failures handed on to the information bar.
#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"
#include "common/global/window_helper.h"
#include "common/network/error_toast.h"
#include "common/router/app_shell.h"
#include "pages/home/my_home_page.h"
#include "s.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

namespace {

// Stands in for the system tray: it keeps the last menu it was handed and counts the calls, so a
// test can tell a relabelled menu from one that was left alone.
class FakeStateTray : public TrayBackend
{
public:
    bool isAvailable() const override { return false; }
    void setIcon(const QString &) override {}
    void setToolTip(const QString &) override {}
    void setMenu(const QList<TrayMenuEntry> &entries) override
    {
        menu = entries;
        ++menus;
    }
    void popUpMenu() override {}
    QList<TrayMenuEntry> menu;
    // Compared as a difference from a value read earlier in the test, since setting up the window
    // helper may already have set a menu.
    int menus = 0;
};

}   // namespace

// The tests share one settings cubit and one fake tray, made once in initTestCase, so a test that
// changes a setting has to put it back. Tests that need a router make their own, so navigation
// never carries over from one to the next.
class TestShellState : public QObject
{
    Q_OBJECT

private:
    // Holds the preferences and the settings for the whole run; the directory is deleted when the
    // test object goes.
    std::unique_ptr<QTemporaryDir> _dir;
    AppConfigCubit *_settings = nullptr;
    // Not owned here: WindowHelper takes the tray over in initTestCase, and this pointer only
    // looks into it.
    FakeStateTray *_tray = nullptr;

private slots:
    void initTestCase()
    {
        _dir = std::make_unique<QTemporaryDir>();
        // Comes before the settings are loaded, so that everything stored during the run goes to
        // the temporary directory and not to the user's own preferences.
        StorageUtil::setDirectory(_dir->path());
        AppConfigCubit::setShaderAssetsDirectory(_dir->filePath(QStringLiteral("no-shaders")));
        _settings = QCoro::waitFor(AppConfigCubit::init(_dir->path()));
        // Waits for the maintenance work to end, so it cannot run alongside the first test.
        QCoro::waitFor(qCoro(AppConfigCubit::startupMaintenance()).waitForFinished());
        auto tray = std::make_unique<FakeStateTray>();
        // Taken before the move below, which leaves the unique_ptr empty.
        _tray = tray.get();
        WindowHelper::instance()->init(nullptr, std::move(tray));
    }

    // Pending writes are finished here, while the temporary directory still exists.
    void cleanupTestCase() { QCoro::waitFor(StorageUtil::flush()); }

    void accentColours_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("yellow") << qint64(0) << QColor("#FFEB3B");
        QTest::newRow("purple, the default") << qint64(4) << QColor("#744DA9");
        QTest::newRow("green") << qint64(7) << QColor("#107C10");
        // -1 and 8 lie just outside the valid indexes 0 to 7; both must come out as index 4, the
        // same colour as the default row.
        QTest::newRow("below the range: default") << qint64(-1) << QColor("#744DA9");
        QTest::newRow("above the range: default") << qint64(8) << QColor("#744DA9");
    }

    void accentColours()
    {
        QFETCH(qint64, stored);
        QFETCH(QColor, colour);
        // With eight colours, index 7 is the last valid one, which is what makes 8 the first value
        // above the range.
        QCOMPARE(AppTheme::colors().size(), 8);
        QCOMPARE(AppTheme::colors().at(AppTheme::accentIndex(stored)), colour);
    }

    void rebuildsOnlyForTheVisualSettings()
    {
        // Set before the state and its spy exist, so this update is not counted and the later
        // switch to hant is a real change.
        QCoro::waitFor(_settings->update({.language = AppLanguage::en}));
        MyAppState state(_settings);
        QSignalSpy built(&state, &MyAppState::built);
        const int menus = _tray->menus;
        QCOMPARE(state.darkMode(), 1);   // dark by default
        QCOMPARE(state.localeName(), QStringLiteral("en"));

        // Not visual: nothing is rebuilt, the tray menu stays.
        QCoro::waitFor(_settings->update({.playerType = 1}));
        QCoro::waitFor(_settings->update({.closeToTray = true}));
        QCOMPARE(built.count(), 0);
        QCOMPARE(_tray->menus, menus);

        // The language: rebuilt in that language, tray menu relabelled.
        QCoro::waitFor(_settings->update({.language = AppLanguage::hant}));
        QCOMPARE(built.count(), 1);
        QCOMPARE(state.localeName(), QStringLiteral("zh_Hant"));
        QCOMPARE(_tray->menus, menus + 1);
        QCOMPARE(_tray->menu.at(0).label, S::current().showWindow());
        // The comparison above would also pass if both sides had stayed English; this one proves
        // that the text changed.
        QVERIFY(_tray->menu.at(0).label != QStringLiteral("Show Window"));

        QCoro::waitFor(_settings->update({.themeMode = ThemeMode::light}));
        QCOMPARE(built.count(), 2);
        QCOMPARE(state.darkMode(), 0);
        QCoro::waitFor(_settings->update({.desktopThemeColoIndex = 5}));
        QCOMPARE(built.count(), 3);
        QCOMPARE(state.accentColor(), QColor("#0078D4"));

        // Puts the language, theme and accent back for the tests that follow.
        QCoro::waitFor(_settings->update({.language = AppLanguage::en, .themeMode = ThemeMode::dark, .desktopThemeColoIndex = 4}));
    }

    void pressingTheShownItemReloadsIt()
    {
        AppRouter router;
        MyHomePageState state(&router);
        RefreshCubit refreshCubit;
        state.setRefreshCubit(&refreshCubit);
        QList<std::optional<QString>> reloads;
        // Keeps only the refresh effects, each with the path it names; effects of another type are
        // ignored.
        connect(&refreshCubit, &CubitBase::effect, this, [&reloads](EffectPtr effect) {
            if (const auto *refresh = effect->as<RefreshEffect>())
                reloads.append(refresh->path);
        });
        QSignalSpy refresh(&state, &MyHomePageState::refreshRequested);
        QSignalSpy released(&state, &MyHomePageState::searchFocusReleased);
        // A new router starts on branch 0, so item 0 is the page already shown and the press
        // reloads it.
        state.pressFixedItem(0);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(refresh.at(0).at(0).toString(), QStringLiteral("/"));
        // The page reloads through the refresh holder, which names the page's path.
        QCOMPARE(reloads, (QList<std::optional<QString>>{QStringLiteral("/")}));
        QCOMPARE(released.count(), 1);

        // Item 2 is not the shown one, so the press switches the branch and both reload counts
        // stay at 1.
        state.pressFixedItem(2);
        QCOMPARE(router.currentBranch(), 2);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(reloads.size(), 1);
    }

    void settingsAndSearchAreNotPushedTwice()
    {
        AppRouter router;
        MyHomePageState state(&router);
        state.pressSettings();
        state.pressSettings();
        QCOMPARE(router.currentPath(), QStringLiteral("/settings"));
        // A second push would have made this 2.
        QCOMPARE(router.branchStack(3)->rowCount(), 1);

        // The search box gaining the focus opens the search page once.
        state.searchFocusChanged(true);
        state.searchFocusChanged(false);
        state.searchFocusChanged(true);
        QCOMPARE(router.currentPath(), QStringLiteral("/search"));
        // The settings page plus one search page; had the second focus gain pushed again, there
        // would be 3.
        QCOMPARE(router.branchStack(3)->rowCount(), 2);
        QVERIFY(state.searchShouldHaveFocus());
    }

    void backButtonFollowsTheRouterAfterTheFrame()
    {
        AppRouter router;
        MyHomePageState state(&router);
        QVERIFY(!state.canPop());
        router.push(QStringLiteral("/search"));
        // The path changes at once but the flag follows later, so it is polled rather than
        // compared directly.
        QTRY_VERIFY(state.canPop());
        state.pressBack();
        QCOMPARE(router.currentPath(), QStringLiteral("/"));
        QTRY_VERIFY(!state.canPop());
        // Pressed with nothing to pop: nothing happens.
        state.pressBack();
        QCOMPARE(router.currentPath(), QStringLiteral("/"));
    }

    void serverDialogResult_data()
    {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<std::optional<qint64>>("shellServer");
        QTest::addColumn<int>("branch");

        QTest::newRow("saved server becomes current on home") << QVariant(qint64(9)) << std::optional<qint64>(9) << 0;
        QTest::newRow("dismissed: nothing changes") << QVariant() << std::optional<qint64>(3) << 1;
        // A valid variant holding null, unlike the invalid one in the row above; both have to
        // count as no server.
        QTest::newRow("closed with null: nothing changes") << QVariant::fromValue(nullptr) << std::optional<qint64>(3) << 1;
    }

    void serverDialogResult()
    {
        QFETCH(QVariant, result);
        QFETCH(std::optional<qint64>, shellServer);
        QFETCH(int, branch);

        const std::optional<qint64> lastUsed = _settings->state().lastUsedLibraryId;
        AppRouter router;
        // Server 3 and branch 1 differ from the 9 and 0 of the saved row, so a change and the lack
        // of one can be told apart.
        router.initShellServer(3, {3});
        router.goBranch(1);
        MyHomePageState state(&router);
        state.serverDialogClosed(result);
        QCOMPARE(router.shellServer()->state(), shellServer);
        QCOMPARE(router.currentBranch(), branch);
        // The stored last-used server is left as it was.
        QCOMPARE(_settings->state().lastUsedLibraryId, lastUsed);
    }

    void paneStateIsKeptInThePreferences()
    {
        const QString key = QString::fromLatin1(MyHomePageState::compactOverlayOpenKey);
        // Without a stored value, load() has to fall back to the default.
        QCoro::waitFor(StorageUtil::remove(key));
        {
            // This state is gone before the second one is made, so the second can know the toggle
            // only from storage. The router belongs to the test object and outlives the state
            // using it.
            MyHomePageState state(new AppRouter(this));
            QCoro::waitFor(state.load());
            QVERIFY(state.compactOverlayOpen());   // open by default
            state.paneToggled(false);
            QCoro::waitFor(StorageUtil::flush());
        }
        // An explicit false, which differs from the empty optional of a missing key.
        QCOMPARE(QCoro::waitFor(StorageUtil::getBool(key)), std::optional<bool>(false));
        MyHomePageState state(new AppRouter(this));
        QCoro::waitFor(state.load());
        QVERIFY(!state.compactOverlayOpen());
    }

    void failuresReachTheInformationBarCut()
    {
        QSignalSpy toasts(ToastBar::instance(), &ToastBar::toast);
        // One character over the limit: the result keeps 1000 and adds three dots, 1003 in all.
        ToastUtil::showToast(QString(1001, QLatin1Char('x')), ToastSeverity::error);
        ToastUtil::showToast(QStringLiteral("saved"));
        QCOMPARE(toasts.count(), 2);
        QCOMPARE(toasts.at(0).at(0).toString(), QString(1000, QLatin1Char('x')) + QStringLiteral("..."));
        // The second argument marks an error: true for the error severity, false for the toast
        // shown without one.
        QCOMPARE(toasts.at(0).at(1).toBool(), true);
        QCOMPARE(toasts.at(1).at(1).toBool(), false);
    }
};

QTEST_MAIN(TestShellState)
#include "tst_shell_state.moc"
