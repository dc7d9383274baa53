#include "pages/media_info/people_page_holder.h"

#include "common/router/app_router.h"
#include "common/state/item_cubit.h"
#include "models/local/view_filter.h"
#include "pages/media_info/people_page_rules.h"
#include "s.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPeoplePage, "zelvo.pages.people")

PeoplePageHolder::PeoplePageHolder(QObject *parent) : PeoplePageHolder(AppRouter::instance(), parent) { }

PeoplePageHolder::PeoplePageHolder(AppRouter *router, QObject *parent)
    : QObject(parent),
      _router(router),
      _movies(new ItemListModel(this)),
      _series(new ItemListModel(this)),
      _episodes(new ItemListModel(this))
{
}

PeoplePageHolder::~PeoplePageHolder()
{
    close();
}

void PeoplePageHolder::open(QObject *routePage)
{
    auto *page = qobject_cast<RoutePage *>(routePage);
    if (!page || _cubit)
        return;
    const std::optional<qint64> serverId = page->serverHolder() ? page->serverHolder()->state() : std::nullopt;
    if (!serverId)
        return;
    _page = page;
    open(*serverId, page->argument().toString());
}

void PeoplePageHolder::open(qint64 serverId, const QString &personId)
{
    if (_cubit)
        return;
    const std::optional<EmbyServer> server = embyServerByIdMaybe(serverId);
    if (!server) {
        qCWarning(lcPeoplePage) << "No server" << serverId << "for the person page";
        return;
    }
    _personId = personId;
    _serverId = serverId;
    _cubit = std::make_unique<PeopleCubit>(*server);
    connect(_cubit.get(), &CubitBase::stateChanged, this, &PeoplePageHolder::_onState);
    // Favourite and played changes of the person and the works, wherever they were made.
    connect(&ItemCubit::instance(), &CubitBase::effect, this, &PeoplePageHolder::_onItemEffect);
    if (_router) {
        _wasCurrent = _seenCurrent = _isCurrentPage();
        connect(_router, &AppRouter::changed, this, &PeoplePageHolder::_onRouterChanged);
    }
    emit openedChanged();
    QCoro::Task<void> starting = _start(personId);
    Q_UNUSED(starting);
}

QCoro::Task<void> PeoplePageHolder::_start(QString personId)
{
    QPointer<PeoplePageHolder> self(this);
    // Both are asked at once; the cache normally answers first.
    QCoro::Task<void> cached = _cubit->getDataFromCache(personId);
    QCoro::Task<void> fresh = _cubit->getData(personId);
    co_await std::move(cached);
    if (!self || !self->_cubit || self->_cubit->isClosed())
        co_return;
    self->_cacheRead = true;
    emit self->stateChanged();
    co_await std::move(fresh);
}

void PeoplePageHolder::close()
{
    if (!_cubit || _cubit->isClosed())
        return;
    disconnect(&ItemCubit::instance(), nullptr, this, nullptr);
    if (_router)
        disconnect(_router, nullptr, this, nullptr);
    _cubit->close();
}

void PeoplePageHolder::retry()
{
    if (!_cubit || _cubit->isClosed())
        return;
    QCoro::Task<void> loading = _cubit->getData(_personId);
    Q_UNUSED(loading);
}

void PeoplePageHolder::toggleFavorite()
{
    if (!_shown || !_cubit || _cubit->isClosed())
        return;
    QCoro::Task<void> switching = ItemCubit::instance().switchFavoriteStatus(_cubit->server(), *_shown);
    Q_UNUSED(switching);
}

bool PeoplePageHolder::openSection(int section)
{
    if (!_shown || !_cubit || !_router || section < MoviesSection || section > EpisodesSection)
        return false;
    const ItemType type = section == MoviesSection   ? ItemType::movie
                          : section == SeriesSection ? ItemType::series
                                                     : ItemType::episode;
    try {
        _router->pushViewFilter(QStringLiteral("/view/filter"), *_serverId,
                                ViewFilter::people(_shown->name, type, _shown->id).toVariantMap());
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcPeoplePage) << "Cannot open the person's list:" << error.what();
        return false;
    }
}

double PeoplePageHolder::coverWidth(double windowWidth, double coverScale) const
{
    return PeoplePageRules::coverWidth(windowWidth, coverScale, _shown ? _shown->primaryImageAspectRatio : std::nullopt);
}

PeoplePageHolder::Status PeoplePageHolder::status() const
{
    if (!_cubit)
        return Idle;
    const PeopleState &state = _cubit->state();
    if (std::holds_alternative<PeopleSuccessState>(state))
        return Success;
    if (std::holds_alternative<PeopleFailureState>(state))
        return Failure;
    return _cacheRead ? Loading : Idle;
}

QVariant PeoplePageHolder::person() const
{
    return _shown ? QVariant::fromValue(*_shown) : QVariant();
}

QString PeoplePageHolder::name() const
{
    return _shown ? _shown->name : QString();
}

bool PeoplePageHolder::isFavorite() const
{
    return _shown && _shown->userData && _shown->userData->isFavorite;
}

QString PeoplePageHolder::bornLine() const
{
    return _shown ? PeoplePageRules::bornLine(*_shown, S::current()) : QString();
}

double PeoplePageHolder::coverAspectRatio() const
{
    return PeoplePageRules::coverAspectRatio(_shown ? _shown->primaryImageAspectRatio : std::nullopt);
}

void PeoplePageHolder::_onState()
{
    const auto *shown = _cubit ? std::get_if<PeopleSuccessState>(&_cubit->state()) : nullptr;
    // Each part changes only when its own slice did: the person by value, each list by its rows.
    if (shown) {
        if (_shown != shown->item) {
            _shown = shown->item;
            emit personChanged();
        }
        _movies->setItems(shown->movies.value_or(QList<Item>()));
        _series->setItems(shown->series.value_or(QList<Item>()));
        _episodes->setItems(shown->episodes.value_or(QList<Item>()));
    }
    emit stateChanged();
}

void PeoplePageHolder::_onItemEffect(const EffectPtr &effect)
{
    if (!_cubit || !effect)
        return;
    if (const auto *played = effect->as<UpdateItemPlayedEffect>())
        _cubit->updateItemIfNeed(played->serverId, played->itemId, played->userData);
    else if (const auto *favorite = effect->as<UpdateItemFavoriteEffect>())
        _cubit->updateItemIfNeed(favorite->serverId, favorite->itemId, favorite->userData);
}

bool PeoplePageHolder::_isCurrentPage() const
{
    return _page && _router && _router->currentPage() == _page;
}

void PeoplePageHolder::_onRouterChanged()
{
    // Shown again (a page above it popped, or its branch chosen again): what was done meanwhile
    // on other pages may have changed the person's works.
    const bool current = _isCurrentPage();
    const bool back = current && !_wasCurrent && _seenCurrent;
    _wasCurrent = current;
    _seenCurrent = _seenCurrent || current;
    if (back)
        retry();
}
