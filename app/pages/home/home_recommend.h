#pragma once
// The recommendation carousel at the top of the home page, as rules the view applies: the
// header's height, which item a page shows, the wipe, parallax and fade of each page, where the
// arrows, dots and a click lead, and the automatic step every 10 seconds while the carousel can be
// seen. Pages are numbered 0, 1, 2, ... without an end; page p shows item p mod n. Positions are
// logical pixels; p is the paged view's fractional page.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "timersource.h"

#include "models/local/emby_server.h"
#include "models/remote/item_list.h"

namespace home_recommend {

inline constexpr double kMinHeight = 400;
inline constexpr double kMaxWindowShare = 0.7;
inline constexpr double kParallax = 0.4;
inline constexpr double kOpaqueFadeTop = 288;
inline constexpr int kAutoPlayMs = 10000;
inline constexpr int kAutoStepAnimationMs = 1000;
inline constexpr int kArrowAnimationMs = 500;

// H = max(400, 9/16 × width), capped at max(400, 0.7 × window height).
double headerHeight(double width, double windowHeight);

// The item index of page `page` among `count` items (0 when there are none).
int itemIndex(qint64 page, int count);

// The part of page `index` shown through the hard-edged wipe at fractional page `p`, as the
// left and right x of the visible band (equal when nothing of it shows).
struct WipeBand
{
    bool visible = false;
    double left = 0;
    double right = 0;
    bool operator==(const WipeBand &other) const = default;
};
WipeBand wipeBand(int index, double p, double width);

// Horizontal shift of page `index`'s picture (parallax) and of its text block.
double pictureShift(int index, double p, double width);
double textShift(int index, double p, double width);
// Opacity of page `index`'s text block: max(0, 1 − |p − index|).
double textOpacity(int index, double p);
// Where the picture's fade starts (share of the height): opaque down to 288 px.
double fadeStop(double height);

// The active dot: the rounded page mod n.
int activeDot(double p, int count);
// The arrows' targets: rounded page + 1; rounded page − 1, never below 0.
qint64 nextPage(double p);
qint64 previousPage(double p);
// Dot `dot` within the current cycle of n pages.
qint64 dotPage(double p, int count, int dot);
// After a resize: the page truncated to a whole number (0 when there is none).
qint64 realignedPage(std::optional<double> p);

// The share of the carousel inside the viewport: the item spans [top, top + height), the viewport
// [viewTop, viewTop + viewHeight), both in one coordinate system; 0 for an empty item.
double visibleFraction(double top, double height, double viewTop, double viewHeight);

// The dot indicator shows at most 5 dots at a time and scrolls along with the active dot: the
// first dot shown, and each dot's scale (1.3 active, 0.66 for an outer shown dot with more dots
// beyond it, 1 otherwise; 0 for a dot not shown).
inline constexpr int kMaxVisibleDots = 5;
int dotWindowStart(int active, int count);
double dotScale(int dot, int active, int count);

// A click on a page: "/playbackInfo" for a movie, "/series" for a series, none for other kinds.
std::optional<QString> routeFor(const Item &item);

// The pictures to load ahead for the carousel of `width` × `height`: each item's backdrop and,
// for items with a logo, the logo at half the width and a quarter of the height.
QStringList preloadUrls(const EmbyServer &server, const QList<Item> &items, double width, double height);

}   // namespace home_recommend

// The 10-second automatic step. It runs while the carousel can be seen: some of it inside the
// page's viewport (every visibility report sets that flag from the share shown) and its window
// shown, exposed, and neither minimised nor wholly covered by other windows. A report or the
// window coming back keeps a running period (a new one when none ran); an arrow click restarts
// it. The timer comes from a TimerSource: the system's, or the one tests set before the carousel
// is made.
class HomeRecommendAutoPlay : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    // The window the carousel is drawn in (none: the step never runs).
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit HomeRecommendAutoPlay(QObject *parent = nullptr);
    ~HomeRecommendAutoPlay() override;

    // The share of the carousel on screen (0 while its branch is hidden).
    Q_INVOKABLE void reportVisibility(double visibleFraction);
    // After an arrow: the next automatic step comes a whole period later.
    Q_INVOKABLE void restart() { _refresh(true); }
    // After a dot: keeps a running period.
    Q_INVOKABLE void refresh() { _refresh(false); }
    Q_INVOKABLE void stop();

    QWindow *window() const { return _window; }
    void setWindow(QWindow *window);

    bool isRunning() const { return _timer->isActive(); }
    // Whether the window shows the carousel at all: visible, exposed, not minimised, not covered.
    bool windowShows() const;
    // How many periods have been started (tests tell a restart from a kept period).
    int periodsStarted() const { return _periods; }

    // Where the timers of carousels made from now on come from; null gives back the system's.
    // Tests only.
    static void setTimerSource(TimerSource *source);

signals:
    // Move to the next page (rounded current page + 1) with a 1 s animation.
    void step();
    void runningChanged();
    void windowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _refresh(bool forceRestart);

    std::unique_ptr<TimerSource::Timer> _timer;
    QPointer<QWindow> _window;
    QList<QMetaObject::Connection> _windowConnections;
    bool _visible = true;
    int _periods = 0;
};

// The rules for QML.
class HomeRecommendRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;
    Q_INVOKABLE double headerHeight(double width, double windowHeight) const
    {
        return home_recommend::headerHeight(width, windowHeight);
    }
    Q_INVOKABLE int itemIndex(qint64 page, int count) const { return home_recommend::itemIndex(page, count); }
    Q_INVOKABLE double pictureShift(int index, double p, double width) const
    {
        return home_recommend::pictureShift(index, p, width);
    }
    Q_INVOKABLE double textShift(int index, double p, double width) const
    {
        return home_recommend::textShift(index, p, width);
    }
    Q_INVOKABLE double textOpacity(int index, double p) const { return home_recommend::textOpacity(index, p); }
    Q_INVOKABLE double fadeStop(double height) const { return home_recommend::fadeStop(height); }
    // [left, right] of the visible band; equal values when the page is hidden.
    Q_INVOKABLE QList<double> wipeBand(int index, double p, double width) const
    {
        const home_recommend::WipeBand band = home_recommend::wipeBand(index, p, width);
        return {band.left, band.right};
    }
    Q_INVOKABLE int activeDot(double p, int count) const { return home_recommend::activeDot(p, count); }
    Q_INVOKABLE qint64 nextPage(double p) const { return home_recommend::nextPage(p); }
    Q_INVOKABLE qint64 previousPage(double p) const { return home_recommend::previousPage(p); }
    Q_INVOKABLE qint64 dotPage(double p, int count, int dot) const { return home_recommend::dotPage(p, count, dot); }
    Q_INVOKABLE qint64 realignedPage(double p) const { return home_recommend::realignedPage(p); }
    Q_INVOKABLE double visibleFraction(double top, double height, double viewTop, double viewHeight) const
    {
        return home_recommend::visibleFraction(top, height, viewTop, viewHeight);
    }
    Q_INVOKABLE int dotWindowStart(int active, int count) const { return home_recommend::dotWindowStart(active, count); }
    Q_INVOKABLE double dotScale(int dot, int active, int count) const
    {
        return home_recommend::dotScale(dot, active, count);
    }
};
