#include "common/global/window_helper.h"
#include "common/state/holder_guard.h"

#include "common/global/app_config_cubit.h"
#include "common/global/host_channels.h"
#include "common/global/stack_trace.h"
#include "common/global/storage_util.h"
#include "s.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QEvent>
#include <QLoggingCategory>
#include <QVariantMap>

#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcWindowHelper, "zelvo.window", QtWarningMsg)

namespace {

QCoro::Task<std::optional<WindowInfo>> readWindowInfo(QString key)
{
    QCoro::Task<std::optional<QString>> reading = StorageUtil::getString(key);
    const std::optional<QString> text = co_await reading;
    if (!text || text->isEmpty())
        co_return std::nullopt;
    try {
        co_return WindowInfo::fromJson(json::parse(text->toUtf8()));
    } catch (const std::exception &) {
        // An unreadable record counts as none.
        co_return std::nullopt;
    }
}

QCoro::Task<bool> storeWindowInfo(QString key, WindowInfo info)
{
    const QString text = QString::fromStdString(info.toJson().dump());
    QCoro::Task<bool> writing = StorageUtil::putString(key, text);
    co_return co_await writing;
}

bool isDouble(const QVariant &value)
{
    return value.typeId() == QMetaType::Double;
}

}   // namespace

WindowHelper::WindowHelper(QObject *parent)
    : QObject(parent)
{
    _closeToTray = [] {
        AppConfigCubit *settings = AppConfigCubit::instance();
        return settings && settings->state().closeToTray;
    };
    // The tray's menu is a widget: it goes while the application object still exists.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { _tray.reset(); });
}

WindowHelper *WindowHelper::instance()
{
    static QPointer<WindowHelper> helper;
    if (!helper)
        helper = new WindowHelper(QCoreApplication::instance());
    return helper;
}

void WindowHelper::watchWindow(QWindow *window)
{
    if (window == _window)
        return;
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    _exit = Exit::None;
    _exitLimit.reset();
    if (_window)
        _window->installEventFilter(this);
}

void WindowHelper::init(QWindow *window, std::unique_ptr<TrayBackend> tray)
{
    watchWindow(window);
    if (_trayShown) {
        _trayShown = false;
        emit canCloseToTrayChanged();
    }
    _tray = tray ? std::move(tray) : makeSystemTrayBackend();
    connect(_tray.get(), &TrayBackend::iconPressed, this, &WindowHelper::onTrayIconPressed);
    connect(_tray.get(), &TrayBackend::menuItemChosen, this, &WindowHelper::onTrayMenuItemChosen);
    connect(_tray.get(), &TrayBackend::availabilityChanged, this, &WindowHelper::_followTray);
    if (!_tray->isAvailable())
        qCInfo(lcWindowHelper) << "No system tray here: the program runs without a tray icon";
    // Not waited: the tray comes up while start-up goes on.
    initTray();
}

QCoro::Task<> WindowHelper::initTray()
{
    _preventClose = true;
    if (!_tray)
        co_return;
    _tray->setIcon(_iconPath());
    _tray->setToolTip(QString::fromLatin1(trayToolTip));
    // The root screen's builds relabel the menu; the first of them may have come before the icon.
    setTrayMenu();
    _followTray();
}

void WindowHelper::_followTray()
{
    const bool shown = _tray && _tray->isAvailable();
    if (shown == _trayShown)
        return;
    qCInfo(lcWindowHelper) << (shown ? "A system tray holds the icon" : "The system tray went away");
    _trayShown = shown;
    emit canCloseToTrayChanged();
}

bool WindowHelper::canCloseToTray() const
{
    // A tray host that went away since takes the icon with it.
    return _trayShown && _tray && _tray->isAvailable();
}

bool WindowHelper::_closeHides() const
{
    return _preventClose && canCloseToTray() && _closeToTray();
}

QString WindowHelper::_iconPath() const
{
    const QString dir = _assetsDir.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"))
        : _assetsDir;
    return QDir(dir).filePath(QString::fromLatin1(trayIconFile));
}

QList<TrayMenuEntry> WindowHelper::trayMenu() const
{
    const S *s = S::maybeCurrent();
    const QString show = s ? s->showWindow() : QStringLiteral("Show Window");
    const QString exit = s ? s->exitApp() : QStringLiteral("Exit");
    return {
        {QString::fromLatin1(showWindowKey), show, false},
        {QString(), QString(), true},
        {QString::fromLatin1(exitAppKey), exit, false},
    };
}

void WindowHelper::setTrayMenu()
{
    if (_tray)
        _tray->setMenu(trayMenu());
}

bool WindowHelper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        if (_closeHides()) {
            event->ignore();
            _window->hide();
            return true;
        }
        // Prevention off, and this very close goes on and ends the program.
        _preventClose = false;
        // What is still due goes first; the window closes again once it is done.
        if (_exitCleanup && _exit != Exit::Done) {
            event->ignore();
            _startExitCleanup();
            return true;
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Every event stores anew; the last store to finish wins.
        updateLastWindowInfo();
        break;
    case QEvent::WindowStateChange:
        _setFullscreen(_window->windowStates().testFlag(Qt::WindowFullScreen));
        break;
    default:
        break;
    }
    return false;
}

void WindowHelper::_startExitCleanup()
{
    if (_exit != Exit::None)
        return;
    _exit = Exit::CleaningUp;
    // The user sees the program go at once, and a start made meanwhile is a new instance: the
    // host stops handing later launches to this one.
    _window->hide();
    HostChannels::invokeMethod(QString::fromLatin1(zelvo::host::kInstanceChannel), QStringLiteral("release"));
    _exitLimit = _timers->createTimer(true, [this] {
        qCWarning(lcWindowHelper) << "The clean-up at exit did not end within" << exitCleanupLimit.count()
                                  << "ms: the program ends without it";
        _finishExit();
    });
    _exitLimit->start(exitCleanupLimit);
    auto running = _runExitCleanup();
    Q_UNUSED(running);
}

QCoro::Task<> WindowHelper::_runExitCleanup()
{
    const ObjectGuard self(this);
    try {
        auto cleaning = _exitCleanup();
        co_await std::move(cleaning);
    } catch (const std::exception &e) {
        qCWarning(lcWindowHelper) << "The clean-up at exit failed:" << e.what();
    } catch (...) {
        qCWarning(lcWindowHelper) << "The clean-up at exit failed";
    }
    if (self)
        self->_finishExit();
}

void WindowHelper::_finishExit()
{
    if (_exit != Exit::CleaningUp)
        return;
    _exit = Exit::Done;
    _exitLimit->stop();
    // Queued: the clean-up may have ended inside the very close request that started it, and Qt
    // drops a close asked for while the window handles another.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (_window)
                _window->close();
            // The window was hidden: closing it no longer counts as closing the last window.
            if (QGuiApplication::quitOnLastWindowClosed())
                QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

void WindowHelper::onWindowClose()
{
    if (!_preventClose || !_window)
        return;
    if (!_closeHides()) {
        _preventClose = false;
        // Queued: a close asked for while the window handles another is dropped by Qt.
        QMetaObject::invokeMethod(_window, &QWindow::close, Qt::QueuedConnection);
    } else {
        _window->hide();
    }
}

void WindowHelper::onTrayIconPressed(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        showWindow();
    else if (button == Qt::RightButton && _tray)
        _tray->popUpMenu();
}

void WindowHelper::onTrayMenuItemChosen(const QString &key)
{
    if (key == QLatin1String(showWindowKey))
        showWindow();
    else if (key == QLatin1String(exitAppKey))
        exitApp();
}

void WindowHelper::showWindow()
{
    if (!_window)
        return;
    if (_window->windowStates().testFlag(Qt::WindowMinimized))
        _window->setWindowStates(_window->windowStates() & ~Qt::WindowMinimized);
    _window->show();
    _window->raise();
    _window->requestActivate();
}

void WindowHelper::exitApp()
{
    _preventClose = false;
    if (_window)
        _window->close();
    // The application ends when its last shown window closes; the close of a window hidden in the
    // tray ends nothing, so the program is ended here either way, unless the exit clean-up runs
    // first (it ends the program when it is done).
    if (!isExiting() && QGuiApplication::quitOnLastWindowClosed())
        QCoreApplication::quit();
}

void WindowHelper::_setFullscreen(bool value)
{
    if (_isFullscreen == value)
        return;
    _isFullscreen = value;
    emit isFullscreenChanged();
}

void WindowHelper::toggleFullscreen()
{
    if (_isFullscreen)
        exitFullscreen();
    else
        enterFullscreen();
}

void WindowHelper::enterFullscreen()
{
    if (_window)
        _window->setWindowStates(_window->windowStates() | Qt::WindowFullScreen);
    _setFullscreen(true);
}

void WindowHelper::exitFullscreen()
{
    if (_window)
        _window->setWindowStates(_window->windowStates() & ~Qt::WindowFullScreen);
    _setFullscreen(false);
}

QCoro::Task<std::optional<WindowInfo>> WindowHelper::getLastWindowInfo()
{
    return readWindowInfo(QString::fromLatin1(lastWindowInfoKey));
}

QCoro::Task<std::optional<WindowInfo>> WindowHelper::getPlayerWindowInfo()
{
    return readWindowInfo(QString::fromLatin1(playerWindowInfoKey));
}

QCoro::Task<QRectF> WindowHelper::getWindowGeometry()
{
    const auto result = HostChannels::invokeMethod(QString::fromLatin1(kWindowControllerChannel),
                                                   QStringLiteral("getWindowGeometry"));
    if (!result.isSuccess() || result.value().typeId() != QMetaType::QVariantMap)
        throw TracedError(QStringLiteral("getWindowGeometry: the host answered no geometry"));
    const QVariantMap map = result.value().toMap();
    const QVariant x = map.value(QStringLiteral("x")), y = map.value(QStringLiteral("y"));
    const QVariant width = map.value(QStringLiteral("width")), height = map.value(QStringLiteral("height"));
    if (!isDouble(x) || !isDouble(y) || !isDouble(width) || !isDouble(height))
        throw TracedError(QStringLiteral("getWindowGeometry: the answer is not a map of doubles"));
    // Left, top, right, bottom kept as the host gave them (an infinite edge stays infinite).
    QRectF rect;
    rect.setCoords(x.toDouble(), y.toDouble(), x.toDouble() + width.toDouble(), y.toDouble() + height.toDouble());
    co_return rect;
}

QCoro::Task<> WindowHelper::setWindowGeometry(double x, double y, double width, double height,
                                              bool requireImplemented)
{
    QVariantMap geometry;
    geometry.insert(QStringLiteral("x"), x);
    geometry.insert(QStringLiteral("y"), y);
    geometry.insert(QStringLiteral("width"), width);
    geometry.insert(QStringLiteral("height"), height);
    const auto result = HostChannels::invokeMethod(QString::fromLatin1(kWindowControllerChannel),
                                                   QStringLiteral("setWindowGeometry"), geometry);
    if (result.isError())
        throw TracedError(result.errorCode() + QStringLiteral(": ") + result.errorMessage());
    if (requireImplemented && result.isNotImplemented())
        throw TracedError(QStringLiteral("The host does not place the window (setWindowGeometry not implemented)"));
    co_return;
}

QCoro::Task<> WindowHelper::updateLastWindowInfo()
{
    // Started without waiting from the window's events: a failure ends this store only.
    try {
        co_await _updateLastWindowInfo();
    } catch (const std::exception &error) {
        qCDebug(lcWindowHelper) << "Window geometry not stored:" << error.what();
    }
}

QCoro::Task<> WindowHelper::_updateLastWindowInfo()
{
    const ObjectGuard self(this);
    QCoro::Task<QRectF> reading = getWindowGeometry();
    const QRectF rect = co_await reading;
    if (!self)
        co_return;
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (rect.left() == inf || rect.top() == inf || rect.right() == inf || rect.bottom() == inf)
        co_return;
    // Full screen covers the screen: what is worth restoring is the window before it.
    if (_isFullscreen || (_window && _window->windowStates().testFlag(Qt::WindowFullScreen)))
        co_return;
    WindowInfo info;
    info.x = rect.left();
    info.y = rect.top();
    info.width = rect.right() - rect.left();
    info.height = rect.bottom() - rect.top();
    QCoro::Task<bool> storing = storeWindowInfo(QString::fromLatin1(lastWindowInfoKey), info);
    co_await storing;
    if (self)
        emit lastWindowInfoStored();
}

QCoro::Task<> WindowHelper::updateWindowInfo(WindowInfo info)
{
    if (!info.x || !info.y || !info.width || !info.height || info.isMaximized || info.isFullscreen)
        co_return;
    if ((_window && _window->windowStates().testFlag(Qt::WindowMaximized)) || _isFullscreen)
        co_return;
    const ObjectGuard self(this);
    QCoro::Task<> placing = setWindowGeometry(*info.x, *info.y, *info.width, *info.height);
    co_await placing;
    if (self)
        updateLastWindowInfo();
}

std::optional<WindowInfo> WindowHelper::nextPlayerWindowInfo(const std::optional<WindowInfo> &stored,
                                                             std::optional<qint64> x, std::optional<qint64> y,
                                                             std::optional<qint64> width,
                                                             std::optional<qint64> height,
                                                             std::optional<bool> isMaximized,
                                                             std::optional<bool> isFullscreen)
{
    const bool flagged = isMaximized.value_or(false) || isFullscreen.value_or(false);
    if (flagged && stored) {
        // The rectangle stays the last normal one; a flag given as none keeps its stored value.
        return stored->copyWith(isMaximized, isFullscreen);
    }
    if (x) {
        WindowInfo info;
        info.x = double(*x);
        if (y)
            info.y = double(*y);
        if (width)
            info.width = double(*width);
        if (height)
            info.height = double(*height);
        return info;
    }
    return std::nullopt;
}

QCoro::Task<> WindowHelper::updatePlayerWindowInfo(std::optional<qint64> x, std::optional<qint64> y,
                                                   std::optional<qint64> width, std::optional<qint64> height,
                                                   std::optional<bool> isMaximized,
                                                   std::optional<bool> isFullscreen)
{
    QCoro::Task<std::optional<WindowInfo>> reading = getPlayerWindowInfo();
    const std::optional<WindowInfo> stored = co_await reading;
    const std::optional<WindowInfo> next =
        nextPlayerWindowInfo(stored, x, y, width, height, isMaximized, isFullscreen);
    if (!next)
        co_return;
    QCoro::Task<bool> storing = storeWindowInfo(QString::fromLatin1(playerWindowInfoKey), *next);
    co_await storing;
}
