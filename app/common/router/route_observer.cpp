/*
 * Keeps, for each page, the list of objects that want to hear about its pushes and pops, and emits
 * their signals when `didPush` or `didPop` is called. An object joins through `setPage` or
 * `subscribe` and leaves through `unsubscribe` or its destructor.
 */
#include "common/router/route_observer.h"

#include "common/router/app_router.h"

#include <QCoreApplication>

ZelvoRouteAware::~ZelvoRouteAware()
{
    ZelvoRouteObserver::instance()->unsubscribe(this);
}

void ZelvoRouteAware::setPage(RoutePage *page)
{
    if (page == _page)
        return;
    // Leaving the old page first keeps this object in one list of this observer. `_page` is set
    // before `subscribe`, which emits `didPush` at once, so a handler already reads the new page.
    ZelvoRouteObserver::instance()->unsubscribe(this);
    _page = page;
    emit pageChanged();
    if (page)
        ZelvoRouteObserver::instance()->subscribe(this, page);
}

void RouteObserver::subscribe(ZelvoRouteAware *aware, RoutePage *page)
{
    if (!aware || !page)
        return;
    QList<QPointer<ZelvoRouteAware>> &list = _pages[page];
    if (list.contains(aware))
        return;
    if (list.isEmpty()) {
        // Forget the page when it goes, so a later page at the same address starts clean.
        connect(page, &QObject::destroyed, this, [this, page] { _pages.remove(page); });
    }
    list.append(aware);
    emit aware->didPush();
}

void RouteObserver::unsubscribe(ZelvoRouteAware *aware)
{
    // Searches every list, as the page is not given. Emptied lists keep their key until the page
    // is destroyed.
    for (auto it = _pages.begin(); it != _pages.end(); ++it)
        it->removeAll(aware);
}

int RouteObserver::subscriberCount(const RoutePage *page) const
{
    return int(_subscribers(page).size());
}

QList<ZelvoRouteAware *> RouteObserver::_subscribers(const RoutePage *page) const
{
    // A separate list, so a handler may subscribe or unsubscribe while the caller loops. A null
    // page is never a key and gives an empty list.
    QList<ZelvoRouteAware *> result;
    for (const QPointer<ZelvoRouteAware> &aware : _pages.value(page)) {
        if (aware)
            result.append(aware);
    }
    return result;
}

void RouteObserver::didPush(RoutePage *, RoutePage *previous)
{
    for (ZelvoRouteAware *aware : _subscribers(previous))
        emit aware->didPushNext();
}

void RouteObserver::didPop(RoutePage *page, RoutePage *previous)
{
    for (ZelvoRouteAware *aware : _subscribers(page))
        emit aware->didPop();
    for (ZelvoRouteAware *aware : _subscribers(previous))
        emit aware->didPopNext();
}

RouteObserver *ZelvoRouteObserver::instance()
{
    static QPointer<RouteObserver> observer;
    if (!observer)
        observer = new RouteObserver(QCoreApplication::instance());
    return observer;
}

RouteObserver *appRouteObserver()
{
    static QPointer<RouteObserver> observer;
    if (!observer)
        observer = new RouteObserver(QCoreApplication::instance());
    return observer;
}
