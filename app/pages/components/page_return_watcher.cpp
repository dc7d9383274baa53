/*
 * Turns the router's change signal into shown and hidden edges for one page: each change
 * recomputes the present state, compares it with the stored one and emits only on a difference.
 */
#include "pages/components/page_return_watcher.h"

#include "common/router/app_router.h"

PageReturnWatcher::PageReturnWatcher(AppRouter *router, RoutePage *page, QString path, QObject *parent)
    : QObject(parent), _router(router), _page(page), _path(std::move(path))
{
    if (!_router)
        return;
    _shown = _seen = _isShown();
    connect(_router, &AppRouter::changed, this, &PageReturnWatcher::_onRouterChanged);
}

void PageReturnWatcher::stop()
{
    if (_router)
        disconnect(_router, nullptr, this, nullptr);
    _router = nullptr;
}

bool PageReturnWatcher::_isShown() const
{
    if (!_router)
        return false;
    // QPointer turns null when the page is destroyed; from then on the path decides.
    if (_page)
        return _router->currentPage() == _page;
    return _router->currentPath() == _path;
}

void PageReturnWatcher::_onRouterChanged()
{
    const bool shown = _isShown();
    const bool back = shown && !_shown && _seen;
    const bool changed = shown != _shown;
    // Both flags are stored before the emits, so a slot that changes the route again compares
    // against the new state.
    _shown = shown;
    _seen = _seen || shown;
    if (changed)
        emit shownChanged(shown, back);
    if (back)
        emit returned();
}
