/*
 * Stateless arithmetic turns the view's fractional page into layout, wipe, dot and target-page
 * values, and a timer object asks for the automatic step. The functions take what they need as
 * arguments, so the view can call them in any order while it scrolls. The timer object funnels
 * window signals, expose events and visibility reports into `_refresh`, which alone starts the
 * timer, and keeps or stops it. The resulting `step()` carries no page: its receiver works out the
 * target.
 */
#include "pages/home/home_recommend.h"

#include <algorithm>
#include <cmath>

#include <QEvent>

#include "common/global/window_cover.h"
#include "common/network/emby_urls.h"
#include "models/local/image_type.h"
#include "models/local/item_type.h"

namespace home_recommend {

double headerHeight(double width, double windowHeight)
{
    // Width 1600 in a window 1000 high wants 900 and is capped at 700; in a window 500 high the
    // cap is 400, because the minimum beats the window share.
    const double wanted = std::max(kMinHeight, width * 9.0 / 16.0);
    const double cap = std::max(kMinHeight, kMaxWindowShare * windowHeight);
    return std::min(wanted, cap);
}

int itemIndex(qint64 page, int count)
{
    if (count <= 0)
        return 0;
    // `%` keeps the sign of a negative page, so the count is added before the second `%`: page -1
    // of 5 gives 4.
    return int(((page % count) + count) % count);
}

WipeBand wipeBand(int index, double p, double width)
{
    if (p > index + 1 || p < index - 1)
        return {};
    // At p = 2.25 and width 1000 the edge is at 750: page 2 shows 0 to 750 and page 3 shows 750 to
    // 1000. At a whole p the edge equals the width, which leaves the following page an empty band.
    const double whole = std::floor(p);
    const double edge = (1.0 - (p - whole)) * width;
    WipeBand band;
    if (index == qint64(whole)) {
        band.left = 0;
        band.right = edge;
    } else if (index == qint64(whole) + 1) {
        band.left = edge;
        band.right = width;
    } else {
        // Reached when p is exactly index + 1, which the range check above lets through.
        return {};
    }
    band.visible = band.right > band.left;
    return band;
}

double pictureShift(int index, double p, double width)
{
    // At p = 2.25 and width 1000, page 2's picture shifts by -100 while its text shifts by -250.
    return -(p - index) * kParallax * width;
}

double textShift(int index, double p, double width)
{
    return -(p - index) * width;
}

double textOpacity(int index, double p)
{
    return std::max(0.0, 1.0 - std::abs(p - index));
}

double fadeStop(double height)
{
    if (height <= 0)
        return 1.0;
    // A height of 400 gives 0.72; at 288 or less the result is 1.
    return std::clamp(kOpaqueFadeTop / height, 0.0, 1.0);
}

int activeDot(double p, int count)
{
    return itemIndex(qint64(std::llround(p)), count);
}

qint64 nextPage(double p)
{
    return qint64(std::llround(p)) + 1;
}

qint64 previousPage(double p)
{
    return std::max<qint64>(0, qint64(std::llround(p)) - 1);
}

qint64 dotPage(double p, int count, int dot)
{
    const qint64 current = qint64(std::trunc(p));
    if (count <= 0)
        return current;
    // Goes back to the first page of the current cycle, then on to the dot: at page 7 of 5 items,
    // dot 3 leads to 5 + 3 = 8.
    return current - (current % count) + dot;
}

qint64 realignedPage(std::optional<double> p)
{
    return p ? qint64(std::trunc(*p)) : 0;
}

double visibleFraction(double top, double height, double viewTop, double viewHeight)
{
    if (height <= 0 || viewHeight <= 0)
        return 0;
    // Negative when the two spans don't meet, which the clamp turns into 0.
    const double shown = std::min(top + height, viewTop + viewHeight) - std::max(top, viewTop);
    return std::clamp(shown / height, 0.0, 1.0);
}

int dotWindowStart(int active, int count)
{
    if (count <= kMaxVisibleDots)
        return 0;
    // The active dot stays in the middle while the row can scroll.
    return std::clamp(active - kMaxVisibleDots / 2, 0, count - kMaxVisibleDots);
}

double dotScale(int dot, int active, int count)
{
    const int start = dotWindowStart(active, count);
    const int end = std::min(count, start + kMaxVisibleDots);   // one past the last shown
    if (dot < start || dot >= end)
        return 0;
    if (dot == active)
        return 1.3;
    if (dot == start && start > 0)
        return 0.66;
    if (dot == end - 1 && end < count)
        return 0.66;
    return 1;
}

std::optional<QString> routeFor(const Item &item)
{
    const std::optional<ItemType> kind = ItemTypes::formType(item.type);
    // An empty `kind` equals neither value, so an unrecognised type ends up without a route.
    if (kind == ItemType::movie)
        return QStringLiteral("/playbackInfo");
    if (kind == ItemType::series)
        return QStringLiteral("/series");
    return std::nullopt;
}

QStringList preloadUrls(const EmbyServer &server, const QList<Item> &items, double width, double height)
{
    QStringList urls;
    const double maxWidth = std::floor(width);
    const double maxHeight = std::floor(height);
    // An item adds two, one or no addresses, so positions in the result don't match positions in
    // `items`.
    for (const Item &item : items) {
        if (const std::optional<QString> backdrop =
                EmbyUrls::getImageUrl(server, item, {ImageType::backdrop}, maxWidth, maxHeight))
            urls << *backdrop;
        if (const std::optional<QString> logo = EmbyUrls::getLogoImageUrl(server, item, width / 2, height / 4))
            urls << *logo;
    }
    return urls;
}

}   // namespace home_recommend

namespace {

TimerSource *&autoPlayTimerSource()
{
    // Returned by reference so that the setter can write to it; the source is not owned and must
    // outlive its use here.
    static TimerSource *source = nullptr;
    return source;
}

}   // namespace

void HomeRecommendAutoPlay::setTimerSource(TimerSource *source)
{
    autoPlayTimerSource() = source;
}

HomeRecommendAutoPlay::HomeRecommendAutoPlay(QObject *parent)
    : QObject(parent)
{
    TimerSource &source = autoPlayTimerSource() ? *autoPlayTimerSource() : TimerSource::system();
    _timer = source.createTimer(false, [this] { emit step(); });
}

HomeRecommendAutoPlay::~HomeRecommendAutoPlay()
{
    // `_window` is a QPointer, so it is null here if the window was destroyed first.
    if (_window)
        _window->removeEventFilter(this);
}

void HomeRecommendAutoPlay::setWindow(QWindow *window)
{
    if (_window == window)
        return;
    if (_window)
        _window->removeEventFilter(this);
    for (const QMetaObject::Connection &connection : std::as_const(_windowConnections))
        disconnect(connection);
    _windowConnections.clear();
    // Must be set before `_refresh` below, which judges the new window; a null window stops the
    // timer.
    _window = window;
    if (window) {
        // Exposure has no signal of its own: its events are watched. Showing, hiding and the
        // window state are signals.
        window->installEventFilter(this);
        _windowConnections << connect(window, &QWindow::visibleChanged, this, [this] { _refresh(false); })
                           << connect(window, &QWindow::windowStateChanged, this, [this] { _refresh(false); })
                           << connect(WindowCover::of(window), &WindowCover::coveredChanged, this, [this] { _refresh(false); });
    }
    _refresh(false);
    emit windowChanged();
}

bool HomeRecommendAutoPlay::windowShows() const
{
    return _window && _window->isVisible() && _window->isExposed()
        && !(_window->windowStates() & Qt::WindowMinimized) && !WindowCover::of(_window)->isCovered();
}

bool HomeRecommendAutoPlay::eventFilter(QObject *watched, QEvent *event)
{
    // The window's exposure is updated before its expose event is delivered.
    if (watched == _window && event->type() == QEvent::Expose)
        _refresh(false);
    return QObject::eventFilter(watched, event);
}

void HomeRecommendAutoPlay::reportVisibility(double visibleFraction)
{
    _visible = visibleFraction > 0;
    _refresh(false);
}

void HomeRecommendAutoPlay::stop()
{
    // Read before stopping, so that stopping an idle timer emits nothing.
    const bool was = _timer->isActive();
    _timer->stop();
    if (was)
        emit runningChanged();
}

void HomeRecommendAutoPlay::_refresh(bool forceRestart)
{
    // Checked before `forceRestart`, so even an arrow click can't start the timer while the
    // carousel is out of sight.
    if (!_visible || !windowShows()) {
        stop();
        return;
    }
    if (!forceRestart && _timer->isActive())
        return;
    // A forced restart of a running timer counts a new period but emits no `runningChanged`.
    const bool was = _timer->isActive();
    _timer->start(std::chrono::milliseconds(home_recommend::kAutoPlayMs));   // (re)starts the whole period
    ++_periods;
    if (!was)
        emit runningChanged();
}
