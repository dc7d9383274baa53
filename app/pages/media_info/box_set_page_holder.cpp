#include "pages/media_info/box_set_page_holder.h"

#include "common/router/app_router.h"
#include "common/state/item_cubit.h"
#include "pages/media_info/people_page_rules.h"
#include "utils/extension_items.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBoxSetPage, "zelvo.pages.boxset")

BoxSetPageHolder::BoxSetPageHolder(QObject *parent) : BoxSetPageHolder(AppRouter::instance(), parent) { }

BoxSetPageHolder::BoxSetPageHolder(AppRouter *router, QObject *parent)
    : QObject(parent), _router(router), _members(new ItemListModel(this))
{
}

BoxSetPageHolder::~BoxSetPageHolder()
{
    close();
}

void BoxSetPageHolder::open(QObject *routePage)
{
    auto *page = qobject_cast<RoutePage *>(routePage);
    if (!page || _cubit)
        return;
    const std::optional<qint64> serverId = page->serverHolder() ? page->serverHolder()->state() : std::nullopt;
    if (!serverId || !page->argument().canConvert<Item>())
        return;
    _page = page;
    open(*serverId, page->argument().value<Item>());
}

void BoxSetPageHolder::open(qint64 serverId, const Item &collection)
{
    if (_cubit)
        return;
    const std::optional<EmbyServer> server = embyServerByIdMaybe(serverId);
    if (!server) {
        qCWarning(lcBoxSetPage) << "No server" << serverId << "for the collection page";
        return;
    }
    _id = collection.id;
    _serverId = serverId;
    _cubit = std::make_unique<BoxSetCubit>(*server);
    connect(_cubit.get(), &CubitBase::stateChanged, this, &BoxSetPageHolder::_onState);
    // Favourite and played changes of the collection and its members, wherever they were made.
    connect(&ItemCubit::instance(), &CubitBase::effect, this, &BoxSetPageHolder::_onItemEffect);
    if (_router) {
        _wasCurrent = _seenCurrent = _isCurrentPage();
        connect(_router, &AppRouter::changed, this, &BoxSetPageHolder::_onRouterChanged);
    }
    emit openedChanged();
    QCoro::Task<void> starting = _start(_id);
    Q_UNUSED(starting);
}

QCoro::Task<void> BoxSetPageHolder::_start(QString id)
{
    QPointer<BoxSetPageHolder> self(this);
    // The cache first, whatever it finds; then the network.
    QCoro::Task<void> cached = _cubit->getDataFromCache(id);
    co_await std::move(cached);
    if (!self || !self->_cubit || self->_cubit->isClosed())
        co_return;
    QCoro::Task<void> fresh = self->_cubit->getData(id);
    co_await std::move(fresh);
}

void BoxSetPageHolder::close()
{
    if (!_cubit || _cubit->isClosed())
        return;
    disconnect(&ItemCubit::instance(), nullptr, this, nullptr);
    if (_router)
        disconnect(_router, nullptr, this, nullptr);
    _cubit->close();
}

void BoxSetPageHolder::retry()
{
    if (!_cubit || _cubit->isClosed())
        return;
    QCoro::Task<void> loading = _cubit->getData(_id);
    Q_UNUSED(loading);
}

void BoxSetPageHolder::toggleFavorite()
{
    if (!_shown || !_cubit || _cubit->isClosed())
        return;
    QCoro::Task<void> switching = ItemCubit::instance().switchFavoriteStatus(_cubit->server(), *_shown);
    Q_UNUSED(switching);
}

double BoxSetPageHolder::coverWidth(double windowWidth, double coverScale) const
{
    return PeoplePageRules::coverWidth(windowWidth, coverScale, _shown ? _shown->primaryImageAspectRatio : std::nullopt);
}

BoxSetPageHolder::Status BoxSetPageHolder::status() const
{
    return _cubit ? Status(_cubit->state().index()) : Idle;
}

QVariant BoxSetPageHolder::collection() const
{
    return _shown ? QVariant::fromValue(*_shown) : QVariant();
}

QString BoxSetPageHolder::name() const
{
    return _shown ? _shown->name : QString();
}

bool BoxSetPageHolder::isFavorite() const
{
    return _shown && _shown->userData && _shown->userData->isFavorite;
}

double BoxSetPageHolder::coverAspectRatio() const
{
    return PeoplePageRules::coverAspectRatio(_shown ? _shown->primaryImageAspectRatio : std::nullopt);
}

void BoxSetPageHolder::_onState()
{
    if (const auto *shown = _cubit ? std::get_if<BoxSetSuccessState>(&_cubit->state()) : nullptr) {
        if (_shown != shown->item) {
            _shown = shown->item;
            emit collectionChanged();
        }
        const bool vertical = isVerticalImage(shown->items);
        if (vertical != _verticalMembers) {
            _verticalMembers = vertical;
            emit membersShapeChanged();
        }
        _members->setItems(shown->items);
    }
    emit stateChanged();
}

void BoxSetPageHolder::_onItemEffect(const EffectPtr &effect)
{
    if (!_cubit || !effect)
        return;
    if (const auto *played = effect->as<UpdateItemPlayedEffect>())
        _cubit->updateItemIfNeed(played->serverId, played->itemId, played->userData);
    else if (const auto *favorite = effect->as<UpdateItemFavoriteEffect>())
        _cubit->updateItemIfNeed(favorite->serverId, favorite->itemId, favorite->userData);
}

bool BoxSetPageHolder::_isCurrentPage() const
{
    return _page && _router && _router->currentPage() == _page;
}

void BoxSetPageHolder::_onRouterChanged()
{
    // Shown again (a member's page popped, or its branch chosen again): reloaded quietly, since
    // a member may have changed meanwhile.
    const bool current = _isCurrentPage();
    const bool back = current && !_wasCurrent && _seenCurrent;
    _wasCurrent = current;
    _seenCurrent = _seenCurrent || current;
    if (back && !_cubit->isClosed()) {
        QCoro::Task<void> refreshing = _cubit->refreshData(_id);
        Q_UNUSED(refreshing);
    }
}
