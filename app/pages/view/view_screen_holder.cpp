/*
 * Turns a routed page into the lists its screen shows. The server comes from the page's server id
 * and the library or filter from the page's argument; both go to setUp, which takes effect once
 * and ends by emitting ready. The library holder keeps its tabs and their lists in two parallel
 * lists, and tab() fills a slot on first request. The filtered holder has a single list, made and
 * started during setUp.
 */
#include "pages/view/view_screen_holder.h"

#include <QLoggingCategory>

#include "common/state/emby_server_cubit.h"
#include "pages/view/view_queries.h"

using view_queries::ListKind;

namespace {

// An empty result means the tab has no list, which tab() passes on as null.
std::optional<ListKind> listKindOf(ViewTab tab)
{
    switch (tab) {
    case ViewTab::all:
        return ListKind::all;
    case ViewTab::resume:
        return ListKind::resume;
    case ViewTab::genre:
        return ListKind::genre;
    case ViewTab::tag:
        return ListKind::tag;
    case ViewTab::favorite:
        return ListKind::favorite;
    case ViewTab::boxSet:
        return ListKind::boxSet;
    case ViewTab::folder:
        return ListKind::folder;
    case ViewTab::studio:
        return std::nullopt;   // no library screen lists studios
    }
    return std::nullopt;
}

// The server record a routed page belongs to: the record stored under the page's server id.
std::optional<EmbyServer> serverOfPage(RoutePage *page)
{
    if (!page || !page->serverHolder())
        return std::nullopt;
    return embyServerByIdMaybe(page->serverHolder()->state());
}

}   // namespace

// ---- ViewScreenHolder

ViewScreenHolder::ViewScreenHolder(QObject *parent)
    : QObject(parent) {}

ViewScreenHolder::~ViewScreenHolder()
{
    // A draw still under way plays nothing once the screen is gone.
    if (_cubit)
        _cubit->close();
}

void ViewScreenHolder::setRoutePage(RoutePage *page)
{
    // A null page is ignored without using up the one setup, so a real page can still follow.
    if (_set || !page)
        return;
    _routePage = page;
    const std::optional<EmbyServer> server = serverOfPage(page);
    // An argument of another type gives a default Item here, not an error.
    const Item library = page->argument().value<Item>();
    if (!server)
        qWarning("The library screen has no stored server for its page; its lists stay empty");
    setUp(server.value_or(EmbyServer()), library);
}

void ViewScreenHolder::setUp(EmbyServer server, Item library)
{
    if (_set)
        return;
    _set = true;
    _server = std::move(server);
    _library = std::move(library);
    _tabs = view_queries::libraryTabs(_library.collectionType.value_or(QString()));
    // One null slot per tab: tab() checks the index against _tabs alone before it reads _lists.
    _lists.resize(_tabs.size());
    _cubit = new ViewCubit(_server, _library.collectionType.value_or(QString()), this);
    connect(_cubit, &CubitBase::stateChanged, this, &ViewScreenHolder::loadingChanged);
    // Comes last because the title, tab and shuffle properties are read again on this signal.
    emit ready();
}

QStringList ViewScreenHolder::tabLabels() const
{
    QStringList labels;
    for (ViewTab tab : _tabs)
        labels << getLabel(tab);
    return labels;
}

QStringList ViewScreenHolder::tabNames() const
{
    QStringList names;
    for (ViewTab tab : _tabs)
        names << enumName(tab);
    return names;
}

bool ViewScreenHolder::canShuffle() const
{
    return view_queries::hasFilterAndShuffle(_library.collectionType.value_or(QString()));
}

ViewListHolder *ViewScreenHolder::tab(int index)
{
    if (index < 0 || index >= _tabs.size())
        return nullptr;
    // A QPointer turns null when its list is deleted, so such a tab would get a new list.
    if (_lists[index])
        return _lists[index];
    const std::optional<ListKind> kind = listKindOf(_tabs[index]);
    if (!kind)
        return nullptr;
    auto *list = new ViewListHolder(
        _server, ViewListHolder::libraryTab(*kind, _library.id, _library.collectionType.value_or(QString())), this);
    _lists[index] = list;
    list->startLater();
    return list;
}

void ViewScreenHolder::shuffle()
{
    // A request made while a draw is loading is dropped, not queued.
    if (!_cubit || _cubit->state().isLoading || !canShuffle())
        return;
    _cubit->shuffleLater(_library.id);
}

// ---- ViewFilterScreenHolder

ViewFilterScreenHolder::ViewFilterScreenHolder(QObject *parent)
    : QObject(parent) {}

void ViewFilterScreenHolder::setRoutePage(RoutePage *page)
{
    if (_filter || !page)
        return;
    _routePage = page;
    std::optional<ViewFilter> filter;
    try {
        filter = ViewFilter::fromVariant(page->argument());
    } catch (const std::exception &error) {
        // _filter is still empty here and ready is not emitted, so list stays null and a later
        // page with a readable filter is still accepted.
        qWarning("The filtered list screen cannot read its filter: %s", error.what());
        return;
    }
    const std::optional<EmbyServer> server = serverOfPage(page);
    if (!server)
        qWarning("The filtered list screen has no stored server for its page; its list stays empty");
    setUp(server.value_or(EmbyServer()), *filter);
}

void ViewFilterScreenHolder::setUp(EmbyServer server, ViewFilter filter)
{
    if (_list)
        return;
    _filter = filter;
    _list = new ViewListHolder(std::move(server), ViewListHolder::filtered(filter), this);
    _list->startLater();
    emit ready();
}
