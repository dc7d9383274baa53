/*
 * Connects the favourites cubit to the view: the page base opens the server and asks for loads,
 * the overrides pass these to the cubit, and `showState` copies its lists into one model per
 * section. Types, models and section texts are parallel sequences joined by index, so their order
 * must stay the same. The loading, empty and portrait values are computed from the cubit's state
 * when read, with `stateChanged` telling the view to read them again. Before `createCubit` has run
 * there is no cubit, and these getters then answer false.
 */
#include "pages/favorite/favorite_page_holder.h"
#include "common/state/holder_guard.h"

#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "common/state/item_list_model.h"
#include "models/local/view_filter.h"
#include "models/extension_items.h"

namespace {

constexpr int kScrollToTopMs = 300;

// `sections` reads this table once per section type, so it needs an entry for each; a shorter
// table would be read past its end.
struct SectionInfo
{
    const char *key;
    const char *titleKey;
};

// In the order of favoriteSectionTypes().
constexpr SectionInfo kSections[] = {
    {"movies", "favoriteMovies"},
    {"series", "favoriteSeries"},
    {"seasons", "favoriteSeasons"},
    {"episodes", "favoriteEpisodes"},
    {"videos", "favoriteVideos"},
    {"boxSets", "favoriteBoxSets"},
    {"peoples", "favoritePerson"},
    {"tvChannels", "favoriteTvChannel"},
};

}   // namespace

FavoritePageHolder::FavoritePageHolder(QObject *parent)
    : PageHolder({.returnPath = QStringLiteral("/favorite")}, parent)
{
    // Created once and only refilled later, so a model handed to the view stays the same object
    // across loads. The holder owns them as their parent.
    for (qsizetype i = 0; i < favoriteSectionTypes().size(); ++i)
        _models << new ItemListModel(this);
    // The cache pass has answered: the empty display may show.
    connect(this, &PageHolder::statusChanged, this, &FavoritePageHolder::stateChanged);
}

bool FavoritePageHolder::openServer(qint64 serverId)
{
    // Once open, further calls succeed without opening again, whatever id they pass.
    return isOpen() || open(serverId, QVariant(), AppRouter::instance());
}

bool FavoritePageHolder::acceptsArgument(const QVariant &argument) const
{
    // An invalid QVariant is how `openServer` says that there is no argument.
    return !argument.isValid();
}

CubitBase *FavoritePageHolder::createCubit(const EmbyServer &server, const QVariant &)
{
    return _cubit = new FavoriteCubit(server, this);
}

void FavoritePageHolder::opened()
{
    // After the base has shown the state: the flags read what it shows.
    connect(_cubit, &CubitBase::stateChanged, this, &FavoritePageHolder::stateChanged);
    followRefreshRequests();
}

QCoro::Task<void> FavoritePageHolder::loadFromCache()
{
    return _cubit->getDataFromCache();
}

QCoro::Task<void> FavoritePageHolder::loadFromNetwork()
{
    return _cubit->getData();
}

QCoro::Task<void> FavoritePageHolder::refresh()
{
    return _cubit->refreshData();
}

LoadStatus::Status FavoritePageHolder::cubitStatus() const
{
    return cacheRead() ? LoadStatus::Success : LoadStatus::Idle;
}

void FavoritePageHolder::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    _cubit->updateItemIfNeed(serverId, itemId, userData);
}

std::optional<Item> FavoritePageHolder::showState()
{
    const FavoriteState &state = _cubit->state();
    const QList<ItemType> &types = favoriteSectionTypes();
    // Every list is handed over on each call, not just the one that changed.
    for (qsizetype i = 0; i < types.size(); ++i)
        _models.at(i)->setItems(state.listOf(types.at(i)));
    return std::nullopt;
}

ItemListModel *FavoritePageHolder::sectionModel(int index) const
{
    // A section index outside the range gives null.
    return index >= 0 && index < _models.size() ? _models.at(index) : nullptr;
}

bool FavoritePageHolder::isLoading() const
{
    return _cubit && _cubit->state().isLoading;
}

bool FavoritePageHolder::showEmpty() const
{
    // Before the cache pass the lists are empty only because nothing was asked yet; without that
    // condition the empty display would flash as the page opens.
    return _cubit && cacheRead() && !_cubit->state().isLoading && _cubit->state().isEmpty();
}

QList<bool> FavoritePageHolder::portrait() const
{
    QList<bool> flags;
    // One flag per type even without a cubit, so an index valid for the sections is valid here
    // too.
    for (ItemType type : favoriteSectionTypes())
        flags << (_cubit && isVerticalImage(_cubit->state().listOf(type)));
    return flags;
}

QList<FavoriteSection> FavoritePageHolder::sections() const
{
    QList<FavoriteSection> list;
    const QList<ItemType> &types = favoriteSectionTypes();
    for (qsizetype i = 0; i < types.size(); ++i) {
        list << FavoriteSection{.key = QString::fromLatin1(kSections[i].key),
                                .itemType = ItemTypes::itemType(types.at(i)),
                                .titleKey = QString::fromLatin1(kSections[i].titleKey)};
    }
    return list;
}

bool FavoritePageHolder::openSection(int index, const QString &title)
{
    // The server id is optional and is dereferenced below, so its presence is checked here along
    // with the index range.
    if (!isOpen() || !serverId() || !router() || index < 0 || index >= favoriteSectionTypes().size())
        return false;
    const ViewFilter filter = ViewFilter::favorite(title, favoriteSectionTypes().at(index));
    // A refused route becomes a warning and a false result, so the exception does not travel on
    // into the calling QML.
    try {
        router()->pushViewFilter(QStringLiteral("/view/filter"), *serverId(), filter.toVariantMap());
    } catch (const RouteError &error) {
        qWarning("favorites: the list cannot be opened: %s", error.what());
        return false;
    }
    return true;
}

bool FavoritePageHolder::onRefresh(const std::optional<QString> &path)
{
    if (!isOpen())
        return false;
    // A refresh without a path passes this check; one meant for another page is declined, and
    // nothing scrolls or loads.
    if (path && *path != QLatin1String("/favorite"))
        return false;
    emit scrollToTopRequested(kScrollToTopMs);
    // A changed address, routing or login is used from now on.
    if (const std::optional<EmbyServer> current = embyServerByIdMaybe(*serverId()))
        _cubit->setServer(*current);
    // Not awaited: the coroutine starts at the call and goes on after its task object is dropped.
    // If a full load is already running, this joins it, and the result is still true.
    QCoro::Task<void> loading = _cubit->getData();
    Q_UNUSED(loading);
    return true;
}
