/*
 * Reads and changes the state, size and position of one main window, through a single instance
 * shared by the whole program. `setWindow` has to come first: without a window the state queries
 * answer false and the changes do nothing, and only `ensureInitialized` reports the lack as an
 * error. Sizes passed in include the window frame, while QWindow sizes its client area, so they go
 * through `innerSize` first. Placement works on the screen under the pointer, which need not be
 * the one the window is on.
 */
#include "common/global/window_manager.h"

#include "common/global/stack_trace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <optional>

WindowManager &WindowManager::instance()
{
    static WindowManager manager;
    return manager;
}

void WindowManager::setWindow(QWindow *window)
{
    _window = window;
}

QCoro::Task<> WindowManager::ensureInitialized()
{
    // Thrown inside a coroutine, so the error reaches the caller when the task is awaited.
    if (!_window)
        throw TracedError(QStringLiteral("The main window is not available"));
    co_return;
}

QCoro::Task<> WindowManager::waitUntilReadyToShow(WindowOptions options, std::function<QCoro::Task<>()> whenReady)
{
    // Either option removes the whole frame. The flag is set before `whenReady` runs, so a
    // callback that shows or measures the window finds it frameless.
    if (_window && (options.titleBarHidden || options.windowButtonsHidden))
        _window->setFlag(Qt::FramelessWindowHint, true);
    if (whenReady)
        co_await whenReady();
}

bool WindowManager::isFullScreen() const
{
    return _window && (_window->windowStates() & Qt::WindowFullScreen);
}

void WindowManager::setFullScreen(bool fullScreen)
{
    if (!_window)
        return;
    // Only the full-screen bit changes, so a maximized window is still marked maximized after
    // leaving full screen.
    Qt::WindowStates states = _window->windowStates();
    _window->setWindowStates(fullScreen ? (states | Qt::WindowFullScreen) : (states & ~Qt::WindowFullScreen));
}

bool WindowManager::isMaximized() const
{
    return _window && (_window->windowStates() & Qt::WindowMaximized);
}

void WindowManager::unmaximize()
{
    if (_window)
        _window->setWindowStates(_window->windowStates() & ~Qt::WindowMaximized);
}

bool WindowManager::isMinimized() const
{
    return _window && (_window->windowStates() & Qt::WindowMinimized);
}

void WindowManager::restore()
{
    if (_window)
        _window->setWindowStates(_window->windowStates() & ~Qt::WindowMinimized);
}

namespace {

// The work area of the screen under the pointer (the primary screen's when none is under it).
std::optional<QRect> workAreaUnderPointer()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt;
}

// The client size of a window whose size with its frame is `outer`.
QSize innerSize(const QSizeF &outer, const QMargins &frame)
{
    // With an outer width of 800 and side frames of 8 each, the client width is 784. The lower
    // bound of 1 keeps a size smaller than the frame from going to zero or negative.
    return QSize(qMax(1, int(std::lround(outer.width())) - frame.left() - frame.right()),
                 qMax(1, int(std::lround(outer.height())) - frame.top() - frame.bottom()));
}

}   // namespace

void WindowManager::centerOnScreenUnderPointer()
{
    if (!_window)
        return;
    const std::optional<QRect> work = workAreaUnderPointer();
    if (!work)
        return;
    const QRect area = *work;
    const QSize outer = _window->frameGeometry().size();
    _window->setFramePosition(QPoint(area.x() + (area.width() - outer.width()) / 2,
                                     area.y() + (area.height() - outer.height()) / 2));
}

void WindowManager::setSize(const QSizeF &size)
{
    if (!_window)
        return;
    _window->resize(innerSize(size, _window->frameMargins()));
}

void WindowManager::fitIntoWorkAreaUnderPointer()
{
    if (!_window)
        return;
    const std::optional<QRect> work = workAreaUnderPointer();
    if (!work)
        return;
    const QRect area = *work;
    const QRect outer = _window->frameGeometry();
    const QMargins frame = _window->frameMargins();
    // Never below the window's smallest size: on a screen smaller still, its top-left corner shows.
    const QSize smallest = _window->minimumSize().grownBy(frame);
    // The work area caps the size first and the minimum wins afterwards, so the result can still
    // exceed the area.
    const int width = qMax(qMin(outer.width(), area.width()), smallest.width());
    const int height = qMax(qMin(outer.height(), area.height()), smallest.height());
    if (width != outer.width() || height != outer.height())
        _window->resize(innerSize(QSizeF(width, height), frame));
    // With an area from 0 to 1280, a window 800 wide at x 1000 moves to 480. The outer `qMax`
    // comes last so that an oversized window keeps its left edge visible.
    const int x = qMax(area.left(), qMin(outer.x(), area.left() + area.width() - width));
    const int y = qMax(area.top(), qMin(outer.y(), area.top() + area.height() - height));
    if (x != outer.x() || y != outer.y())
        _window->setFramePosition(QPoint(x, y));
}

void WindowManager::setMinimumSize(const QSizeF &size)
{
    if (!_window)
        return;
    _window->setMinimumSize(innerSize(size, _window->frameMargins()));
}

void WindowManager::show()
{
    if (_window)
        _window->show();
}

void WindowManager::focus()
{
    if (!_window)
        return;
    _window->raise();
    _window->requestActivate();
}
