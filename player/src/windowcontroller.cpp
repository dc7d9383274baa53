/*
 * Keeps one QWindow above the others, places it on a screen, and takes it in and out of the pseudo
 * full screen. Entering saves the flags and the last windowed geometry, removes the frame and
 * covers the screen; leaving, or a failed entry, ends in restoreWindow, which puts them back. The
 * window's move, resize and visibility signals feed saveNormalGeometry, so pseudoFullscreen and
 * restoring act as guards: without them a passing size would overwrite normalGeometry. Placement
 * works in native pixels, while normalGeometry is in Qt's logical ones.
 */
#include "windowcontroller.h"

#include <QDebug>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

#include "windowsize.h"

#ifdef _WIN32
#include "windowcontroller_win.h"
#endif

namespace {

#ifdef _WIN32
void *hwndOf(QWindow *w)
{
    return reinterpret_cast<void *>(w->winId());
}

// Right and bottom are exclusive in Win32, so plain differences give the size: left 100 and right
// 500 make a width of 400.
QRect toQRect(const windowcontroller_win::Rect &r)
{
    return QRect(int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top));
}
#else
// Qt places screens and windows in device-independent pixels; the native pixels are those times
// the screen's scale.
QRect toNative(const QRect &r, qreal dpr)
{
    // A logical width of 1536 on a screen scaled by 1.25 becomes 1920. Each value is rounded on
    // its own.
    return QRect(qRound(r.x() * dpr), qRound(r.y() * dpr), qRound(r.width() * dpr), qRound(r.height() * dpr));
}

QRect fromNative(const QRect &r, qreal dpr)
{
    return QRect(qRound(r.x() / dpr), qRound(r.y() / dpr), qRound(r.width() / dpr), qRound(r.height() / dpr));
}

// The screen with the largest overlap with `nativeRect`, else the one closest to it.
QScreen *screenNearest(const QRect &nativeRect)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    QScreen *closest = nullptr;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect g = toNative(s->geometry(), s->devicePixelRatio());
        const QRect overlap = g.intersected(nativeRect);
        // One side is widened before multiplying, so that a large overlap cannot overflow int.
        const qint64 area = overlap.isValid() ? qint64(overlap.width()) * overlap.height() : 0;
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
        const qint64 dx = std::max<qint64>({0, g.left() - nativeRect.left(), nativeRect.left() - (g.left() + g.width())});
        const qint64 dy = std::max<qint64>({0, g.top() - nativeRect.top(), nativeRect.top() - (g.top() + g.height())});
        const qint64 distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            closest = s;
        }
    }
    // The closest screen counts only when none overlaps the rectangle. With no screens at all the
    // result is null, which the caller has to check.
    return best ? best : closest;
}
#endif

}   // namespace

WindowController::WindowController(QObject *parent)
    : QObject(parent) {}

QSize WindowController::minimumWindowSize() const
{
    return QSize(zelvo::window_size::minimumWidth, zelvo::window_size::minimumHeight);
}

bool WindowController::hasNativeHandle() const
{
    // winId() creates the platform window if there is none yet, so this check can have that
    // effect.
    return window && window->winId() != 0;
}

void WindowController::setWindow(QWindow *w)
{
    if (window == w)
        return;
    // Without this, signals of the previous window would go on calling the handlers here, which
    // read the new one.
    if (window)
        disconnect(window, nullptr, this, nullptr);
    window = w;
    if (w) {
        connect(w, &QWindow::xChanged, this, &WindowController::saveNormalGeometry);
        connect(w, &QWindow::yChanged, this, &WindowController::saveNormalGeometry);
        connect(w, &QWindow::widthChanged, this, &WindowController::saveNormalGeometry);
        connect(w, &QWindow::heightChanged, this, &WindowController::saveNormalGeometry);
        connect(w, &QWindow::visibilityChanged, this, &WindowController::saveNormalGeometry);
        connect(w, &QWindow::screenChanged, this, &WindowController::onScreenChanged);
        // A window that is already shown sends no signal for the geometry it has now, so it is
        // taken here.
        saveNormalGeometry();
    }
    emit windowChanged();
}

void WindowController::onScreenChanged()
{
    // The cover was sized for the previous screen, so it is made again for the new one with the
    // overscan given on entry.
    if (pseudoFullscreen)
        applyPseudoFullscreen(overscan);
    else
        saveNormalGeometry();
}

void WindowController::saveNormalGeometry()
{
    // Only a plain windowed state is recorded. While the window is maximized, minimized or hidden,
    // the last windowed geometry stays, and that is where restoreWindow goes back to.
    if (!window || pseudoFullscreen || restoring || window->visibility() != QWindow::Windowed)
        return;
    if (window->width() <= 0 || window->height() <= 0)
        return;
    normalGeometry = window->geometry();
}

void WindowController::setTopmost(bool value)
{
    if (value == topmost)
        return;
    topmost = value;
    if (!window) {
        qWarning() << "WindowController: No window set";
    } else if (!hasNativeHandle()) {
        qWarning() << "Failed to get Windows HWND";
    } else {
#ifdef _WIN32
        windowcontroller_win::setTopmost(hwndOf(window), value);
#else
        window->setFlag(Qt::WindowStaysOnTopHint, value);
#endif
    }
    emit topmostChanged();
}

void WindowController::toggleTopmost()
{
    setTopmost(!topmost);
}

void WindowController::setWindowGeometry(int x, int y, int width, int height)
{
    if (!window) {
        qWarning() << "setWindowGeometry: window is null";
        return;
    }
    if (!hasNativeHandle()) {
        qWarning() << "setWindowGeometry: Failed to get window handle";
        return;
    }
    QRect work;
#ifdef _WIN32
    windowcontroller_win::Rect area;
    if (!windowcontroller_win::workAreaNearest({x, y, long(x) + width, long(y) + height}, &area)) {
        qWarning() << "setWindowGeometry: Failed to get target monitor";
        return;
    }
    work = toQRect(area);
    const qreal dpr = window->devicePixelRatio();
#else
    QScreen *screen = screenNearest(QRect(x, y, width, height));
    if (!screen) {
        qWarning() << "setWindowGeometry: Failed to get target monitor";
        return;
    }
    const qreal dpr = screen->devicePixelRatio();
    work = toNative(screen->availableGeometry(), dpr);
#endif
    // The work area's right and bottom edges, exclusive as Win32 gives them.
    const int workRight = work.x() + work.width();
    const int workBottom = work.y() + work.height();
    // At least the window's minimum (a stored height of 0 would give a sliver), at most the work
    // area, which wins on a screen smaller than the minimum.
    const int minimumWidth = int(std::ceil(window->minimumWidth() * dpr));
    // The minimum is in logical pixels and is rounded up, so the native size never falls below it:
    // 401 at a scale of 1.25 is 501.25 and gives 502.
    const int minimumHeight = int(std::ceil(window->minimumHeight() * dpr));
    const int w = std::min(std::max(width, minimumWidth), work.width());
    const int h = std::min(std::max(height, minimumHeight), work.height());
    // Since w is at most the work area's width, workRight - w never lies left of the area. With an
    // area from 0 to 1920, x 1800 and width 400 give 1520.
    const int nx = std::min(std::max(x, work.x()), workRight - w);
    const int ny = std::min(std::max(y, work.y()), workBottom - h);
#ifdef _WIN32
    windowcontroller_win::moveAndResize(hwndOf(window), nx, ny, w, h);
#else
    // The native rectangle is the outer one: the frame, where there is one, stays inside it too.
    const QRect logical = fromNative(QRect(nx, ny, w, h), dpr);
    const QMargins frame = window->frameMargins();
    window->setFramePosition(logical.topLeft());
    // resize() takes the size without the frame, so the margins come off first; the floor of 1
    // keeps a thick frame from leaving an empty window.
    window->resize(std::max(1, logical.width() - frame.left() - frame.right()),
                   std::max(1, logical.height() - frame.top() - frame.bottom()));
    window->raise();
#endif
    saveNormalGeometry();
}

void WindowController::enterPseudoFullscreen(int overscanValue)
{
    if (!window || pseudoFullscreen)
        return;
    enterSteps(overscanValue);
}

void WindowController::exitPseudoFullscreen()
{
    if (!window || !pseudoFullscreen)
        return;
    exitSteps();
}

void WindowController::togglePseudoFullscreen(int overscanValue)
{
    if (!window)
        return;
    if (pseudoFullscreen)
        exitSteps();
    else
        enterSteps(overscanValue);
}

void WindowController::enterSteps(int overscanValue)
{
    // Has to run before pseudoFullscreen is set, which turns saving off. For a maximized window it
    // records nothing and the earlier windowed geometry stays.
    saveNormalGeometry();
    overscan = std::max(overscanValue, 0);
    wasMaximized = window->visibility() == QWindow::Maximized;
    savedFlags = window->flags();
    // Set before the flags and the size change, because the signals these cause would otherwise
    // store the covering geometry as the normal one.
    pseudoFullscreen = true;
    emit pseudoFullscreenChanged();
    window->setFlags(savedFlags | Qt::Window | Qt::FramelessWindowHint);
    // The maximized state is left before the covering geometry is set; wasMaximized remembers to
    // bring it back.
    if (wasMaximized)
        window->showNormal();
    if (applyPseudoFullscreen(overscan))
        return;
    // Covering failed, so the entry is undone. Listeners have then seen the property go on and off
    // again.
    pseudoFullscreen = false;
    emit pseudoFullscreenChanged();
    restoreWindow();
}

void WindowController::exitSteps()
{
    // Switched off before the window moves: a screen change on the way back would otherwise make
    // onScreenChanged cover that screen again.
    pseudoFullscreen = false;
    emit pseudoFullscreenChanged();
    clearWindowRegion();
    restoreWindow();
}

void WindowController::restoreWindow()
{
    if (!window)
        return;
    // Moving back may first move the window to another screen, which reports the change before
    // the new geometry is in place; the geometry to return to must not be taken from that moment.
    const QRect target = normalGeometry;
    restoring = true;
    if (target.isValid())
        window->setGeometry(target);
    window->setFlags(savedFlags);
    restoring = false;
    // Bringing the old flags back can shift or resize the window, so its geometry is compared once
    // more. restoring is off by now, so the final geometry is recorded again.
    if (target.isValid() && window->geometry() != target)
        window->setGeometry(target);
    // Comes after the normal geometry is in place, so that leaving the maximized state later leads
    // back to it.
    if (wasMaximized)
        window->showMaximized();
}

// Leaves pseudoFullscreen and the stored overscan alone; enterSteps sets both before calling it.
// On a 1920x1080 screen an overscan of 1 makes the window 1921x1080, and the region cuts what is
// seen back to 1920x1080. When it returns false, enterSteps rolls back, while onScreenChanged
// ignores the result.
bool WindowController::applyPseudoFullscreen(int overscanValue)
{
    if (!window) {
        qWarning() << "applyPseudoFullscreen: window is null";
        return false;
    }
    if (!hasNativeHandle()) {
        qWarning() << "applyPseudoFullscreen: Failed to get window handle";
        return false;
    }
    const int extra = std::max(overscanValue, 0);
#ifdef _WIN32
    windowcontroller_win::Rect monitor;
    if (!windowcontroller_win::monitorRectOf(hwndOf(window), &monitor)) {
        qWarning() << "applyPseudoFullscreen: Failed to get monitor rect";
        return false;
    }
    // A region kept from an earlier screen would clip the window to that screen's size.
    clearWindowRegion();
    switch (windowcontroller_win::coverMonitor(hwndOf(window), monitor, extra)) {
    case windowcontroller_win::PseudoFullscreenResult::Ok:
        return true;
    case windowcontroller_win::PseudoFullscreenResult::SetWindowPosFailed:
        qWarning() << "applyPseudoFullscreen: SetWindowPos failed";
        return false;
    case windowcontroller_win::PseudoFullscreenResult::CreateRgnFailed:
        qWarning() << "applyPseudoFullscreen: CreateRectRgn failed";
        return false;
    // What coverMonitor can still return here is SetWindowRgnFailed.
    default:
        qWarning() << "applyPseudoFullscreen: SetWindowRgn failed";
        return false;
    }
#else
    QScreen *screen = window->screen();
    if (!screen) {
        qWarning() << "applyPseudoFullscreen: Failed to get monitor rect";
        return false;
    }
    // The whole screen, not its work area.
    const QRect m = screen->geometry();
    clearWindowRegion();
    window->setGeometry(m.x(), m.y(), m.width() + extra, m.height());
    if (!window->isVisible())
        window->show();
    // The region cuts the visible part back to exactly the screen.
    window->setMask(QRegion(0, 0, m.width(), m.height()));
    return true;
#endif
}

void WindowController::clearWindowRegion()
{
    if (!window) {
        qWarning() << "clearWindowRegion: window is null";
        return;
    }
    if (!hasNativeHandle()) {
        qWarning() << "clearWindowRegion: Failed to get window handle";
        return;
    }
#ifdef _WIN32
    windowcontroller_win::clearRegion(hwndOf(window));
#else
    window->setMask(QRegion());
#endif
}

QRect WindowController::nativeWindowRect(QWindow *w)
{
    if (!w || w->winId() == 0)
        return {};
#ifdef _WIN32
    windowcontroller_win::Rect r;
    if (!windowcontroller_win::windowRect(hwndOf(w), &r))
        return {};
    return toQRect(r);
#else
    // frameGeometry() includes the window frame, to match the outer rectangle that GetWindowRect
    // gives on Windows.
    return toNative(w->frameGeometry(), w->devicePixelRatio());
#endif
}
