/*
 * Answers the channel's calls by converting between the physical pixels the messages carry and the
 * logical pixels Qt works in. The registered handler passes a call on to be picked by method name.
 * A read turns the window's outer rectangle into a map of doubles. A write checks and truncates
 * its arguments, picks a screen for the requested rectangle, fits it into that screen's work area
 * and applies it. On Windows the reading, fitting and applying are left to the Win32 helpers,
 * while argument checks and the shape of the answers stay the same.
 */
#include "window_controller_channel.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVariantMap>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>

#ifdef _WIN32
#include "window_geometry_win.h"
#endif

namespace zelvo::host {
namespace {

// Shared by reading and writing, so a rectangle that was read can be sent back under the same
// keys.
const QString kX = QStringLiteral("x");
const QString kY = QStringLiteral("y");
const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");

// The one answer for every refused write, whatever is wrong with its arguments.
MethodResult invalidArguments()
{
    return MethodResult::error(QStringLiteral("INVALID_ARGUMENTS"), QStringLiteral("Invalid arguments"));
}

// Physical pixels per logical pixel. Where Qt scales a platform that works in physical pixels
// (X11, Windows) the screen's device pixel ratio is that factor; elsewhere (Wayland, macOS, the
// offscreen platform) the platform's own coordinates are already the logical ones.
qreal ratioOf(const QScreen *screen)
{
    // Worked out on the first call and kept, so nothing may call this before the QGuiApplication
    // exists.
    static const bool scaledByQt = QGuiApplication::platformName() == QLatin1String("xcb") || QGuiApplication::platformName() == QLatin1String("windows");
    return screen && scaledByQt ? screen->devicePixelRatio() : 1.0;
}

// Scales the distance from the screen's origin, not the coordinate itself. With an origin of 1920
// and a ratio of 1.5, logical x 2020 becomes 1920 + 100 * 1.5 = 2070.
QPoint toNative(const QScreen *screen, const QPoint &logical)
{
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const qreal ratio = ratioOf(screen);
    return origin + QPoint(int(std::lround((logical.x() - origin.x()) * ratio)), int(std::lround((logical.y() - origin.y()) * ratio)));
}

// The size is scaled by itself instead of from two mapped corners, so its rounding does not depend
// on where the rectangle lies.
QRect toNative(const QScreen *screen, const QRect &logical)
{
    const qreal ratio = ratioOf(screen);
    return QRect(toNative(screen, logical.topLeft()),
                 QSize(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio))));
}

// Inverse of the point mapping: 2070 goes back to 1920 + 150 / 1.5 = 2020. Rounding makes it
// inexact at fractional ratios: at 1.5 with origin 0, native 1 gives logical 1, which maps to
// native 2.
QPoint toLogical(const QScreen *screen, const QPoint &native)
{
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const qreal ratio = ratioOf(screen);
    return origin + QPoint(int(std::lround((native.x() - origin.x()) / ratio)), int(std::lround((native.y() - origin.y()) / ratio)));
}

QSize toLogical(const QScreen *screen, const QSize &native)
{
    const qreal ratio = ratioOf(screen);
    return QSize(int(std::lround(native.width() / ratio)), int(std::lround(native.height() / ratio)));
}

// Truncation toward zero into a 32-bit integer; values beyond the range saturate (the caller
// never sends them, but a cast of an out-of-range double would be undefined).
int truncateToInt(double value)
{
    // NaN compares false with both limits below and would otherwise reach the cast.
    if (std::isnan(value))
        return 0;
    // Rounds toward zero on both sides: -810.9 becomes -810, where rounding down would give -811.
    const double t = std::trunc(value);
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

// Zero when the rectangles merely touch. The product is formed in 64 bits, as two large sides can
// exceed an int.
qint64 overlapArea(const QRect &a, const QRect &b)
{
    const QRect i = a.intersected(b);
    return i.isEmpty() ? 0 : qint64(i.width()) * i.height();
}

// Squaring keeps the order of distances without a root. For (3000, 100, 800x600) against (0, 0,
// 1920x1080), dx is 3000 - 1920 = 1080 and dy is 0, giving 1166400.
qint64 distanceSquared(const QRect &a, const QRect &b)
{
    // Gap between two rectangles along each axis (0 when they overlap on that axis), using
    // exclusive right/bottom edges.
    const qint64 ax1 = a.left(), ax2 = qint64(a.left()) + a.width();
    const qint64 bx1 = b.left(), bx2 = qint64(b.left()) + b.width();
    const qint64 ay1 = a.top(), ay2 = qint64(a.top()) + a.height();
    const qint64 by1 = b.top(), by2 = qint64(b.top()) + b.height();
    const qint64 dx = std::max<qint64>({0, bx1 - ax2, ax1 - bx2});
    const qint64 dy = std::max<qint64>({0, by1 - ay2, ay1 - by2});
    return dx * dx + dy * dy;
}

// A missing window, or a rectangle that cannot be read, is a success with an empty map rather than
// an error, so a caller must check that the keys are there.
MethodResult getWindowGeometry(QWindow *window)
{
    QRect rect;
#ifdef _WIN32
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!window || !zelvo_win::getWindowRect(reinterpret_cast<void *>(window->winId()), &left, &top, &right, &bottom))
        return MethodResult::success(QVariantMap());
    rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
#else
    if (!window)
        return MethodResult::success(QVariantMap());
    rect = toNative(window->screen(), window->frameGeometry());
    // The far edges are exclusive, while QRect::right() is one less: left 100 and width 800 give
    // 900 here, not 899. The width below is then simply the difference of the edges.
    const int left = rect.left(), top = rect.top();
    const int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
#endif
    // The numbers travel as doubles: the edges pass through single precision, as the window
    // rectangle did in the original protocol; for screen coordinates they are exact integers.
    QVariantMap map;
    // Single precision holds whole numbers exactly up to 2^24, far beyond usual screen
    // coordinates.
    map.insert(kX, double(float(left)));
    map.insert(kY, double(float(top)));
    map.insert(kWidth, double(float(right) - float(left)));
    map.insert(kHeight, double(float(bottom) - float(top)));
    return MethodResult::success(map);
}

// All four values are checked before the window is touched, so a refused call leaves no partial
// change.
MethodResult setWindowGeometry(QWindow *window, const QVariant &arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        return invalidArguments();
    const QVariantMap map = arguments.toMap();
    double values[4] = {};
    const QString *keys[4] = {&kX, &kY, &kWidth, &kHeight};
    for (int i = 0; i < 4; ++i) {
        const auto it = map.constFind(*keys[i]);
        // The stored type must be exactly double. An integer 100 or a single-precision 600 is
        // refused although QVariant could convert it.
        if (it == map.constEnd() || it->typeId() != QMetaType::Double)
            return invalidArguments();
        values[i] = it->toDouble();
    }
    const QRect requested(truncateToInt(values[0]), truncateToInt(values[1]), truncateToInt(values[2]),
                          truncateToInt(values[3]));
    // Comes after the checks, so bad arguments are an error even when the window is gone.
    if (!window)
        return MethodResult::success();
#ifdef _WIN32
    zelvo_win::setWindowGeometry(reinterpret_cast<void *>(window->winId()), requested.x(), requested.y(),
                                 requested.width(), requested.height());
#else
    // Chosen by the requested place, not the window's current screen, so a write can move the
    // window to another screen.
    QScreen *screen = screenNearestTo(requested);
    const QRect fitted = fitIntoWorkArea(requested, screenNativeWorkArea(screen));
    // Move first, keeping the size; then size it, keeping the place; then bring it to the top
    // and activate it, as a plain move-and-size of a top-level window does.
    window->setFramePosition(toLogical(screen, fitted.topLeft()));
    // resize() sets the area inside the frame, but the request is for the outer size. An outer
    // 800x600 with margins of 8 left, right and bottom and 30 on top leaves 784x562. The lower
    // bound of 1 covers requests smaller than the frame itself.
    const QMargins frame = window->frameMargins();
    const QSize outer = toLogical(screen, fitted.size());
    window->resize(std::max(1, outer.width() - frame.left() - frame.right()),
                   std::max(1, outer.height() - frame.top() - frame.bottom()));
    window->raise();
    window->requestActivate();
#endif
    return MethodResult::success();
}

}   // namespace

// The size is cut first because the rightmost allowed x depends on it: in a work area 1920 wide
// starting at 0, x 1500 with width 800 becomes 1920 - 800 = 1120. As w is at most the work area's
// width, that limit never lies left of the work area. The sums are in 64 bits because truncated
// arguments can be as large as an int.
QRect fitIntoWorkArea(const QRect &requested, const QRect &workArea)
{
    // Edges as the exclusive right/bottom of a window rectangle.
    const qint64 workLeft = workArea.left(), workTop = workArea.top();
    const qint64 workRight = workLeft + workArea.width(), workBottom = workTop + workArea.height();
    const qint64 w = std::min<qint64>(requested.width(), workRight - workLeft);
    const qint64 h = std::min<qint64>(requested.height(), workBottom - workTop);
    const qint64 x = std::min<qint64>(std::max<qint64>(requested.x(), workLeft), workRight - w);
    const qint64 y = std::min<qint64>(std::max<qint64>(requested.y(), workTop), workBottom - h);
    return QRect(int(x), int(y), int(w), int(h));
}

QRect screenNativeGeometry(const QScreen *screen)
{
    return screen ? toNative(screen, screen->geometry()) : QRect();
}

// The work area is scaled around the screen's origin, so a panel's offset grows too: 30 logical
// pixels at the top become 60 at ratio 2.
QRect screenNativeWorkArea(const QScreen *screen)
{
    return screen ? toNative(screen, screen->availableGeometry()) : QRect();
}

// Measures against the full screen, not its work area, so a rectangle lying under a panel still
// belongs to that screen. On a tie the screen listed first wins, as both comparisons are strict.
QScreen *screenNearestTo(const QRect &nativeRect)
{
    const auto screens = QGuiApplication::screens();
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *s : screens) {
        const qint64 area = overlapArea(nativeRect, screenNativeGeometry(s));
        if (area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    if (best)
        return best;
    // Reached only when no screen shares any area with the rectangle.
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (QScreen *s : screens) {
        const qint64 d = distanceSquared(nativeRect, screenNativeGeometry(s));
        if (d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

// Names are compared exactly, including case.
MethodResult handleWindowControllerCall(QWindow *window, const MethodCall &call)
{
    if (call.method == QLatin1String("getWindowGeometry"))
        return getWindowGeometry(window);
    if (call.method == QLatin1String("setWindowGeometry"))
        return setWindowGeometry(window, call.arguments);
    return MethodResult::notImplemented();
}

void registerWindowControllerChannel(MethodChannelRegistry &messenger, QWindow *window)
{
    // Copied into the handler, which outlives this function; it is looked up again at each call
    // and gives null after the window's destruction.
    QPointer<QWindow> guarded(window);
    messenger.setMethodCallHandler(QString::fromLatin1(kWindowControllerChannel),
                                   [guarded](const MethodCall &call) {
                                       return handleWindowControllerCall(guarded.data(), call);
                                   });
}

}   // namespace zelvo::host
