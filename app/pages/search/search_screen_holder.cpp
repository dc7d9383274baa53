#include "pages/search/search_screen_holder.h"

#include "common/global/app_config_cubit.h"
#include "common/network/repository.h"
#include "common/state/emby_server_cubit.h"
#include "utils/extension_items.h"

namespace {

// The toggles in their order, with the type each one adds and its label key.
struct TypeToggle
{
    ItemType type;
    const char *labelKey;
};
constexpr TypeToggle kToggles[SearchScreenHolder::typeCount] = {
    {ItemType::movie, "movies"},   {ItemType::series, "series"},    {ItemType::episode, "episodes"},
    {ItemType::video, "video"},    {ItemType::tvChannel, "channel"}, {ItemType::boxSet, "boxSets"},
    {ItemType::person, "castAndCrew"},
};

bool includeMediaSources()
{
    AppConfigCubit *settings = AppConfigCubit::instance();
    return settings ? settings->state().searchIncludeMediaSources : true;
}

} // namespace

SearchScreenHolder::SearchScreenHolder(QObject *parent) : QObject(parent)
{
    _debounce.setSingleShot(true);
    connect(&_debounce, &QTimer::timeout, this, &SearchScreenHolder::_debounced);
}

SearchScreenHolder::~SearchScreenHolder()
{
    // Answers still under way change nothing once the page is gone.
    ++_generation;
    if (_list)
        _list->close();
}

void SearchScreenHolder::setRoutePage(RoutePage *page)
{
    if (_set || !page)
        return;
    _routePage = page;
    // The page's own server when it has one, else the shell's current server (the route has no
    // arguments, so normally the latter).
    std::optional<EmbyServer> server;
    if (page->serverHolder())
        server = embyServerByIdMaybe(page->serverHolder()->state());
    if (!server && AppRouter::instance() && AppRouter::instance()->shellServer())
        server = embyServerByIdMaybe(AppRouter::instance()->shellServer()->state());
    if (!server)
        qWarning("The search page has no stored current server; it finds nothing");
    setServer(server.value_or(EmbyServer()));
}

void SearchScreenHolder::setServer(EmbyServer server)
{
    if (_set && _list)
        return;
    _set = true;
    _server = std::move(server);
    QPointer<SearchScreenHolder> self(this);
    PagedItemListCubit::Loader loader = [self](int start, CacheMode) -> QCoro::Task<ItemList> {
        // The search as it is when the request is made; a later one makes this answer stale.
        const EmbyServer searched = self ? self->_server : EmbyServer();
        const QString keyword = self ? self->_keyword : QString();
        const QList<bool> filter = self ? self->_searchedFilter : QList<bool>();
        return Repository::search(searched, includeItemTypes(filter), includeMediaSources(), searchTerm(keyword),
                                  {SortBy::sortName}, start);
    };
    // The list follows favourite and played changes of its server's items.
    _list = new PagedItemListCubit(loader, _server.id().value_or(0));
    // Search failures show on the page (first page) or pass silently (further pages): no toast.
    _list->setErrorReporter([](std::exception_ptr) { });
    _controller = new PagedListController(_list, this);
    connect(_list, &CubitBase::stateChanged, this, &SearchScreenHolder::layoutChanged);
    emit ready();
    // A text handed over before the server was known.
    if (!_keyword.isEmpty())
        search(_keyword);
}

QVariantList SearchScreenHolder::filterList() const
{
    QVariantList flags;
    for (bool on : _filter)
        flags << on;
    return flags;
}

QStringList SearchScreenHolder::filterLabelKeys() const
{
    QStringList keys;
    for (const TypeToggle &toggle : kToggles)
        keys << QString::fromLatin1(toggle.labelKey);
    return keys;
}

bool SearchScreenHolder::isPortrait() const
{
    return _list ? isVerticalImage(_list->state().items()) : true;
}

QList<ItemType> SearchScreenHolder::includeItemTypes(const QList<bool> &filter)
{
    QList<ItemType> types;
    for (int i = 0; i < typeCount && i < filter.size(); ++i) {
        if (filter[i])
            types << kToggles[i].type;
    }
    return types;
}

QString SearchScreenHolder::searchTerm(const QString &keyword)
{
    return keyword.size() == 1 ? keyword + QLatin1Char('.') : keyword;
}

void SearchScreenHolder::textChanged(const QString &text, int delayMs)
{
    _pendingText = text;
    _debounce.start(text.isEmpty() ? 0 : delayMs);
}

void SearchScreenHolder::_debounced()
{
    if (_pendingText == _lastText)
        return;
    _lastText = _pendingText;
    search(_pendingText);
}

void SearchScreenHolder::search(const QString &keyword)
{
    const quint64 generation = ++_generation;
    _keyword = keyword;
    if (keyword.isEmpty()) {
        // Cleared: nothing shown; answers still under way are dropped (the number moved on).
        _searchedFilter.clear();
        _setStatus(QStringLiteral("none"));
        return;
    }
    _searchedFilter = _filter;
    if (_set && !_server.id()) {
        // No stored server to ask (none current, or it was deleted): nothing is requested.
        _setStatus(QStringLiteral("none"));
        return;
    }
    _setStatus(QStringLiteral("loading"));
    if (_list)
        _run(generation);
}

QCoro::Task<void> SearchScreenHolder::_run(quint64 generation)
{
    QPointer<SearchScreenHolder> self(this);
    QPointer<PagedItemListCubit> list(_list);
    auto reload = _list->refresh();
    co_await std::move(reload);
    if (!self || !list || list->isClosed() || generation != self->_generation)
        co_return;   // a newer search (or the page's end) took over
    self->_setStatus(list->state().isFailure() ? QStringLiteral("failure") : QStringLiteral("success"));
}

void SearchScreenHolder::setFilterFlag(int index, bool on)
{
    if (index < 0 || index >= typeCount || _filter[index] == on)
        return;
    QList<bool> next = _filter;
    next[index] = on;
    if (!next.contains(true))
        return;   // the last type on stays on
    _filter = next;
    emit filterChanged();
    search(_keyword);
}

void SearchScreenHolder::_setStatus(const QString &status)
{
    if (_status == status && status != QLatin1String("loading"))
        return;
    _status = status;
    emit statusChanged();
}
