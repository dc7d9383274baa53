#pragma once

// Route observers: a screen that wants to know when its page is covered by another one or shown
// again subscribes a `ZelvoRouteAware` for its page. The router tells each of its observers, in
// order, about every push and pop:
//   push of B over A: A's subscribers get didPushNext;
//   pop of B back to A: B's subscribers get didPop, A's didPopNext;
//   subscribing calls didPush at once (the page is on screen as it subscribes).
// The router has two: `appRouteObserver()` and `ZelvoRouteObserver::instance()`.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class RoutePage;

class ZelvoRouteAware : public QObject
{
    Q_OBJECT
    // Setting the page subscribes to ZelvoRouteObserver::instance() (QML use).
    Q_PROPERTY(RoutePage *page READ page WRITE setPage NOTIFY pageChanged)

public:
    using QObject::QObject;
    ~ZelvoRouteAware() override;

    RoutePage *page() const { return _page; }
    void setPage(RoutePage *page);

signals:
    void didPush();
    void didPushNext();
    void didPop();
    void didPopNext();
    void pageChanged();

private:
    QPointer<RoutePage> _page;
};

class RouteObserver : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void subscribe(ZelvoRouteAware *aware, RoutePage *page);
    void unsubscribe(ZelvoRouteAware *aware);
    int subscriberCount(const RoutePage *page) const;

    // From the router: `page` shown over / popped back to `previous` (either may be null).
    void didPush(RoutePage *page, RoutePage *previous);
    void didPop(RoutePage *page, RoutePage *previous);

private:
    QList<ZelvoRouteAware *> _subscribers(const RoutePage *page) const;

    QHash<const RoutePage *, QList<QPointer<ZelvoRouteAware>>> _pages;
};

// The router's second observer; no screen needs more than `appRouteObserver()` so far.
class ZelvoRouteObserver
{
public:
    static RouteObserver *instance();
};

// The router's first observer.
RouteObserver *appRouteObserver();
