#pragma once

// The state behind the root screen `MyApp` and the main window shell `MyHomePage`.
//
// `AppTheme`: the eight accent colours that the setting `desktopThemeColoIndex` picks.
// `MyAppState`: themes the application and chooses its language from the settings. It rebuilds
//   (new language loaded, tray menu relabelled, theme values published) only when `language`,
//   `themeMode`, `dynamicColor` or `desktopThemeColoIndex` changed, so that changing any other
//   setting leaves the screens alone.
// `MyHomePageState`: the search box's text, the can-pop flag of the back button, whether the
//   navigation pane is open, and what the pane's items, the search box and the add-server dialog
//   do with the router.
// `ToastBar`: the failures the HTTP stack reports, handed to the window's information bar.

#include "common/router/app_router.h"
#include "common/state/item_cubit.h"
#include "models/local/app_config.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

class AppConfigCubit;


namespace AppTheme {
// Yellow, orange, red, magenta, purple, blue, teal, green (the normal shades).
const QList<QColor> &colors();
// The index of the accent for a stored setting; a value outside 0 to 7 (only a hand-edited file
// holds one) takes the default purple.
int accentIndex(qint64 desktopThemeColoIndex);
inline constexpr int defaultAccentIndex = 4;
} // namespace AppTheme

class MyAppState : public QObject
{
    Q_OBJECT
    // FluThemeType values: 0 light, 1 dark, 2 following the system.
    Q_PROPERTY(int darkMode READ darkMode NOTIFY built)
    Q_PROPERTY(int accentIndex READ accentIndex NOTIFY built)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY built)
    // The loaded language: "en", "zh_Hans" or "zh_Hant".
    Q_PROPERTY(QString localeName READ localeName NOTIFY built)
    Q_PROPERTY(int buildCount READ buildCount NOTIFY built)
    // The refresh holder every screen shares (its effects name the page to reload).
    Q_PROPERTY(RefreshCubit *refreshCubit READ refreshCubit CONSTANT)

public:
    // Follows `settings` (the global holder when null); builds once at once.
    explicit MyAppState(AppConfigCubit *settings = nullptr, QObject *parent = nullptr);

    static MyAppState *instance();

    int darkMode() const { return _darkMode; }
    int accentIndex() const { return _accentIndex; }
    QColor accentColor() const { return AppTheme::colors().at(_accentIndex); }
    QString localeName() const { return _localeName; }
    int buildCount() const { return _buildCount; }
    // The refresh holder the root screen provides to every screen.
    RefreshCubit *refreshCubit() const { return _refresh; }

    // Whether going from `before` to `after` rebuilds the application.
    static bool needsRebuild(const AppConfig &before, const AppConfig &after);

    // The file of a QML type of the module ZelvoApp, found by name wherever its screen lives
    // (pages/<feature>/, common/components/, qml/); empty when no such screen exists yet.
    Q_INVOKABLE QUrl componentUrl(const QString &typeName) const;
    static int darkModeFor(ThemeMode mode);

signals:
    void built();
    // The Trakt authorisation was refused: the root screen shows a dialog with these texts.
    void traktAuthExpired(const QString &title, const QString &content, const QString &confirm);

private:
    void _build(const AppConfig &config);
    void _onSettingsChanged();

    QPointer<AppConfigCubit> _settings;
    AppConfig _last;
    int _darkMode = 1;
    int _accentIndex = AppTheme::defaultAccentIndex;
    QString _localeName;
    int _buildCount = 0;
    RefreshCubit *_refresh = nullptr;
};

class MyHomePageState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY canPopChanged)
    Q_PROPERTY(bool compactOverlayOpen READ compactOverlayOpen NOTIFY compactOverlayOpenChanged)

public:
    static constexpr const char *compactOverlayOpenKey = "compactOverlayOpen";

    explicit MyHomePageState(AppRouter *router = nullptr, QObject *parent = nullptr);
    ~MyHomePageState() override;

    QString searchText() const { return _searchText; }
    void setSearchText(const QString &text);
    bool canPop() const { return _canPop; }
    bool compactOverlayOpen() const { return _compactOverlayOpen; }
    AppRouter *router() const { return _router; }

    // The stored pane state (default open); the pane takes it once read.
    QCoro::Task<> load();
    // The shell is on screen: the stored pane state, the shell's first current server, and the
    // page reloads going to the root screen's refresh holder.
    Q_INVOKABLE void start();
    // Where a fixed item's reload goes (an effect carrying the page's path).
    void setRefreshCubit(RefreshCubit *refresh) { _refresh = refresh; }

    // The path a fixed pane item leads to (branches 0 to 2).
    static QString branchPath(int branch);

    // A fixed item pressed: the page already shown reloads (refreshRequested), otherwise the
    // shell switches to the item's branch.
    Q_INVOKABLE void pressFixedItem(int branch);
    Q_INVOKABLE void pressSettings();
    Q_INVOKABLE void pressBack();
    // The search box gained or lost the focus: gaining it opens the search page unless shown.
    Q_INVOKABLE void searchFocusChanged(bool focused);
    // Whether the search box should take the focus after a build (the search page is shown).
    Q_INVOKABLE bool searchShouldHaveFocus() const;
    // The add-server dialog closed with a server id, or with nothing when dismissed.
    Q_INVOKABLE void serverDialogClosed(const QVariant &serverId);
    // The pane opened or closed: remembered in the preferences.
    Q_INVOKABLE void paneToggled(bool open);

signals:
    void searchTextChanged();
    void canPopChanged();
    void compactOverlayOpenChanged();
    // The page at `path` is asked to reload (also sent to the refresh holder).
    void refreshRequested(const QString &path);
    // The search box gives up the focus (a pane item was pressed).
    void searchFocusReleased();

private:
    void _onRouterChanged();

    QPointer<AppRouter> _router;
    QString _searchText;
    bool _canPop = false;
    bool _compactOverlayOpen = true;
    bool _refreshPending = false;
    QPointer<RefreshCubit> _refresh;
};

class ToastBar : public QObject
{
    Q_OBJECT
public:
    explicit ToastBar(QObject *parent = nullptr);
    static ToastBar *instance();

    // How long a toast stays, in milliseconds.
    static constexpr int durationMs = 3000;

signals:
    // The text is already cut to what is shown; `error` picks the error look.
    void toast(const QString &text, bool error);
};
