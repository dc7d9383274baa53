#pragma once

// The state behind the root screen `MyApp` (the shell's own holder, `MyHomePageState`, sits
// beside its screen in pages/home/).
//
// `AppTheme`: the eight accent colours that the setting `desktopThemeColoIndex` picks.
// `MyAppState`: themes the application and chooses its language from the settings. It rebuilds
//   (new language loaded, tray menu relabelled, theme values published) only when `language`,
//   `themeMode`, `dynamicColor` or `desktopThemeColoIndex` changed, so that changing any other
//   setting leaves the screens alone.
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
}   // namespace AppTheme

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
    // False only while the start's first screen is on its way to the screen: work for what it does
    // not show yet (the home's rows below the view) waits until it is drawn and its pictures have
    // come, so that it takes no processor time from them.
    Q_PROPERTY(bool firstScreenSettled READ firstScreenSettled NOTIFY firstScreenSettledChanged)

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
    bool firstScreenSettled() const { return _firstScreenSettled; }
    void setFirstScreenSettled(bool settled);

    // Whether going from `before` to `after` rebuilds the application.
    static bool needsRebuild(const AppConfig &before, const AppConfig &after);

    // The file of a QML type of the module ZelvoApp, found by name wherever its screen lives
    // (pages/<feature>/, pages/components/, pages/root/); empty when no such screen exists yet.
    Q_INVOKABLE QUrl componentUrl(const QString &typeName) const { return findComponent(typeName); }
    static QUrl findComponent(const QString &typeName);
    // The screen of a route's page; when the program has no file for it, a warning naming the
    // route and the type (once per route) and an empty address: the caller shows the placeholder.
    Q_INVOKABLE QUrl routePageUrl(const QString &path, const QString &pageType) const;
    static int darkModeFor(ThemeMode mode);

signals:
    void built();
    void firstScreenSettledChanged();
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
    bool _firstScreenSettled = true;
    RefreshCubit *_refresh = nullptr;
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
    // The text is already cut to what is shown; `error` picks the error look; `whole` is the
    // whole text the user may copy (empty: the text itself).
    void toast(const QString &text, bool error, const QString &whole);
};
