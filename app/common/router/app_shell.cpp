/*
 * Turns stored settings into the accent, dark mode and language the screens read, finds a screen's
 * QML file by type name, and relays toast requests as a signal. A settings change passes from
 * `_onSettingsChanged` to `needsRebuild`, which compares it with `_last`, and only a relevant one
 * goes on to `_build`, which publishes the new values with `built`. Both `instance()` holders are
 * children of the application object.
 */
#include "common/router/app_shell.h"

#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"
#include "common/global/window_helper.h"
#include "common/network/error_toast.h"
#include "common/state/item_cubit.h"
#include "l10n/message_lookup.h"
#include "s.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTimer>

// ---- AppTheme

const QList<QColor> &AppTheme::colors()
{
    static const QList<QColor> list = {
        QColor(0xFF, 0xEB, 0x3B),   // yellow
        QColor(0xF7, 0x63, 0x0C),   // orange
        QColor(0xE8, 0x11, 0x23),   // red
        QColor(0xB4, 0x00, 0x9E),   // magenta
        QColor(0x74, 0x4D, 0xA9),   // purple
        QColor(0x00, 0x78, 0xD4),   // blue
        QColor(0x00, 0xB2, 0x94),   // teal
        QColor(0x10, 0x7C, 0x10),   // green
    };
    return list;
}

int AppTheme::accentIndex(qint64 desktopThemeColoIndex)
{
    // Checked at 64 bits, before the narrowing to int: 4294967296 would narrow to 0 and pass. So 7
    // stays 7, 8 and -1 give 4, and `accentColor()` can index the list with any result.
    if (desktopThemeColoIndex < 0 || desktopThemeColoIndex >= colors().size())
        return defaultAccentIndex;
    return int(desktopThemeColoIndex);
}

// ---- MyAppState

MyAppState::MyAppState(AppConfigCubit *settings, QObject *parent)
    : QObject(parent), _settings(settings ? settings : AppConfigCubit::instance())
{
    _refresh = new RefreshCubit(this);
    const AppConfig config = _settings ? _settings->state() : AppConfig();
    if (_settings)
        connect(_settings, &CubitBase::stateChanged, this, &MyAppState::_onSettingsChanged);
    // This first build emits `built` before a caller can connect to it, so its results are read
    // through the getters, with `buildCount` at 1.
    _build(config);
}

MyAppState *MyAppState::instance()
{
    static QPointer<MyAppState> state;
    // The QPointer clears when the application deletes its child, so no dangling holder is
    // returned.
    if (!state)
        state = new MyAppState(nullptr, QCoreApplication::instance());
    return state;
}

void MyAppState::setFirstScreenSettled(bool settled)
{
    if (_firstScreenSettled == settled)
        return;
    _firstScreenSettled = settled;
    emit firstScreenSettledChanged();
}

bool MyAppState::needsRebuild(const AppConfig &before, const AppConfig &after)
{
    return before.language != after.language || before.themeMode != after.themeMode
        || before.dynamicColor != after.dynamicColor
        || before.desktopThemeColoIndex != after.desktopThemeColoIndex;
}

int MyAppState::darkModeFor(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return 0;
    case ThemeMode::dark:
        return 1;
    case ThemeMode::system:
        return 2;
    }
    // Reached only by a value outside the enumerators, such as one cast from a number; it counts
    // as dark.
    return 1;
}

void MyAppState::_onSettingsChanged()
{
    if (!_settings)
        return;
    const AppConfig config = _settings->state();
    if (needsRebuild(_last, config))
        _build(config);
    else
        _last = config;
}

void MyAppState::_build(const AppConfig &config)
{
    _last = config;
    _darkMode = darkModeFor(config.themeMode);
    _accentIndex = AppTheme::accentIndex(config.desktopThemeColoIndex);
    // A language without an entry in `names` is loaded as "auto".
    const QString language = enumMeta(config.language).names.value(int(config.language), QStringLiteral("auto"));
    S::loadForLanguageSetting(language);
    // Read after the load, because "auto" names no locale by itself.
    _localeName = l10n::defaultLocale().value_or(QStringLiteral("en"));
    // Before the content: the tray menu speaks the language just loaded.
    WindowHelper::instance()->setTrayMenu();
    ++_buildCount;
    emit built();
}

QUrl MyAppState::findComponent(const QString &typeName)
{
    // The resources are walked once, on the first call; of two files with the same base name, the
    // one visited later wins.
    static const QHash<QString, QString> files = [] {
        QHash<QString, QString> found;
        QDirIterator it(QStringLiteral(":/qt/qml/ZelvoApp"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            found.insert(QFileInfo(path).completeBaseName(), path);
        }
        return found;
    }();
    const QString path = files.value(typeName);
    // `:/qt/qml/ZelvoApp/pages/A.qml` becomes `qrc:/qt/qml/ZelvoApp/pages/A.qml`.
    return path.isEmpty() ? QUrl() : QUrl(QStringLiteral("qrc") + path);
}

QUrl MyAppState::routePageUrl(const QString &path, const QString &pageType) const
{
    const QUrl url = findComponent(pageType);
    if (url.isEmpty()) {
        static QSet<QString> told;
        // Keyed by path alone, so the same path with another type stays silent.
        if (!told.contains(path)) {
            told.insert(path);
            qWarning("The route %s has no screen file for its type %s: showing the placeholder",
                     qPrintable(path), qPrintable(pageType));
        }
    }
    return url;
}

// ---- ToastBar

ToastBar::ToastBar(QObject *parent)
    : QObject(parent)
{
    // Toasts requested before this object exists are not kept, and a second ToastBar would repeat
    // each one.
    connect(&ToastUtil::instance(), &ToastUtil::toastRequested, this,
            [this](const QString &text, ToastSeverity severity, const QString &whole) {
                emit toast(text, severity == ToastSeverity::error, whole);
            });
}

ToastBar *ToastBar::instance()
{
    static QPointer<ToastBar> bar;
    if (!bar)
        bar = new ToastBar(QCoreApplication::instance());
    return bar;
}
