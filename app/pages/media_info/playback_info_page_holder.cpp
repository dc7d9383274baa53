#include "playback_info_page_holder.h"
#include "common/state/holder_guard.h"

#include "common/cache/image_provider.h"
#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"
#include "common/network/emby_urls.h"
#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "pages/media_info/other_source_dialog.h"
#include "s.h"

#include <QUrl>

#include <algorithm>

namespace {

// Adds `option` when absent, removes it when present; keeps the option order of `all`.
template <class T>
QList<T> toggled(QList<T> chosen, const QList<T> &all, int option)
{
    if (option < 0 || option >= all.size())
        return chosen;
    const T value = all.at(option);
    if (chosen.contains(value))
        chosen.removeAll(value);
    else
        chosen << value;
    std::sort(chosen.begin(), chosen.end(),
              [&all](const T &a, const T &b) { return all.indexOf(a) < all.indexOf(b); });
    return chosen;
}

template <class T>
QList<int> positions(const QList<T> &chosen, const QList<T> &all)
{
    QList<int> result;
    for (int i = 0; i < all.size(); ++i)
        if (chosen.contains(all.at(i)))
            result << i;
    return result;
}

QList<int> chosenPositions(int filter)
{
    const OtherSourceFilters &f = OtherSourceFilters::current();
    switch (filter) {
    case PlaybackInfoPageHolder::ResolutionFilter:
        return positions(f.resolution, OtherSourceFilters::resolutionOptions);
    case PlaybackInfoPageHolder::VideoFilter:
        return positions(f.video, OtherSourceFilters::videoOptions);
    case PlaybackInfoPageHolder::FrameRateFilter:
        return positions(f.frameRate, OtherSourceFilters::frameRateOptions);
    case PlaybackInfoPageHolder::SubtitleFilter:
        return positions(f.subtitle, OtherSourceFilters::subtitleOptions);
    case PlaybackInfoPageHolder::AudioFilter:
        return positions(f.audio, OtherSourceFilters::audioOptions);
    default:
        return {};
    }
}

} // namespace

PlaybackInfoPageHolder::PlaybackInfoPageHolder(QObject *parent)
    : QObject(parent),
      _additionalParts(new ItemListModel(this)),
      _similar(new ItemListModel(this)),
      _boxSets(new ItemListModel(this))
{
    if (AppConfigCubit *settings = AppConfigCubit::instance())
        connect(settings, &CubitBase::stateChanged, this, &PlaybackInfoPageHolder::settingsChanged);
    // Favourite and played changes of the items shown, wherever they were made.
    connect(&ItemCubit::instance(), &CubitBase::effect, this, &PlaybackInfoPageHolder::_onItemEffect);
    // The chapter row follows the setting chapterType.
    connect(this, &PlaybackInfoPageHolder::settingsChanged, this, &PlaybackInfoPageHolder::chaptersChanged);
}

PlaybackInfoPageHolder::~PlaybackInfoPageHolder()
{
    close();
}

void PlaybackInfoPageHolder::open(QObject *routePage)
{
    const auto *page = qobject_cast<RoutePage *>(routePage);
    if (!page || _model)
        return;
    const std::optional<qint64> serverId = page->serverHolder() ? page->serverHolder()->state() : std::nullopt;
    if (!serverId || !page->argument().canConvert<Item>())
        return;
    open(*serverId, page->argument().value<Item>(), page->mediaSourceId(), page->otherSourcesKey());
}

void PlaybackInfoPageHolder::open(qint64 serverId, const Item &item, std::optional<QString> mediaSourceId,
                                  std::optional<qint64> otherSourcesKey)
{
    if (_model)
        return;
    const std::optional<EmbyServer> server = embyServerByIdMaybe(serverId);
    if (!server)
        return;
    _serverId = serverId;
    _model = std::make_unique<PlaybackInfoScreenModel>(*server, item, std::move(mediaSourceId), otherSourcesKey,
                                                       AppRouter::instance());
    PlaybackInfoScreenModel *model = _model.get();
    connect(model, &PlaybackInfoScreenModel::pageStateChanged, this, &PlaybackInfoPageHolder::_updateLists);
    connect(model, &PlaybackInfoScreenModel::pageStateChanged, this, &PlaybackInfoPageHolder::stateChanged);
    connect(model, &PlaybackInfoScreenModel::pageStateChanged, this, &PlaybackInfoPageHolder::otherSourcesChanged);
    connect(model, &PlaybackInfoScreenModel::externalLoadingChanged, this,
            &PlaybackInfoPageHolder::externalLoadingChanged);
    connect(model->selector(), &MediaSourceSelectorState::changed, this, &PlaybackInfoPageHolder::selectionChanged);
    connect(model->selector(), &MediaSourceSelectorState::changed, this, &PlaybackInfoPageHolder::otherSourcesChanged);
    emit modelChanged();
    emit stateChanged();
    QCoro::Task<void> reading = _readShowPath();
    Q_UNUSED(reading);
    QCoro::Task<void> starting = model->start();
    Q_UNUSED(starting);
}

QCoro::Task<void> PlaybackInfoPageHolder::_readShowPath()
{
    const ObjectGuard self(this);
    QCoro::Task<std::optional<bool>> reading = StorageUtil::getBool(QStringLiteral("mediaSourceShowPath"), false);
    const std::optional<bool> stored = co_await std::move(reading);
    if (!self)
        co_return;
    self->_showPath = stored.value_or(false);
    emit self->mediaInfoChanged();
}

bool PlaybackInfoPageHolder::_isAdministrator() const
{
    if (!_serverId)
        return false;
    const std::optional<EmbyServer> server = embyServerByIdMaybe(*_serverId);
    if (!server)
        return false;
    const std::optional<Policy> &policy = server->authenticate().user.policy;
    return policy && policy->isAdministrator;
}

int PlaybackInfoPageHolder::currentEpisodeIndex() const
{
    return _shownItem ? PlaybackInfoSections::episodeIndex(_episodes, *_shownItem) : -1;
}

QVariant PlaybackInfoPageHolder::loadingEpisode() const
{
    const std::optional<Item> loading = _model ? _model->cubit()->getLoadingEpisode() : std::nullopt;
    return loading ? QVariant::fromValue(*loading) : QVariant();
}

QVariantList PlaybackInfoPageHolder::seasonEntries() const
{
    QVariantList result;
    if (!_shownItem || _seasons.size() < 2)
        return result;
    const int selected = PlaybackInfoSections::selectedSeason(_seasons, *_shownItem);
    for (int i = 0; i < _seasons.size(); ++i)
        result << QVariantMap{{QStringLiteral("title"), _seasons.at(i).name}, {QStringLiteral("selected"), i == selected}};
    return result;
}

QString PlaybackInfoPageHolder::seasonName() const
{
    return _shownItem ? _shownItem->seasonName.value_or(QString()) : QString();
}

bool PlaybackInfoPageHolder::showChapters() const
{
    const AppConfigCubit *settings = AppConfigCubit::instance();
    return PlaybackInfoSections::showChapters(_shownItem, settings ? settings->state().chapterType : ChapterType::alwaysShow);
}

QVariantList PlaybackInfoPageHolder::mediaInfo() const
{
    return PlaybackInfoSections::mediaInfo(_shownItem, _showPath, _isAdministrator(), S::current());
}

void PlaybackInfoPageHolder::openSeries()
{
    if (!_shownItem || !_shownItem->seriesId || !_serverId)
        return;
    if (AppRouter *router = AppRouter::instance())
        router->pushRoute(QStringLiteral("/series"), QVariantList{QVariant::fromValue(*_serverId), QVariant::fromValue(*_shownItem)});
}

void PlaybackInfoPageHolder::changeSeason(int index)
{
    if (!_model || index < 0 || index >= _seasons.size())
        return;
    QCoro::Task<void> changing = _model->cubit()->changeSeason(_seasons.at(index));
    Q_UNUSED(changing);
}

void PlaybackInfoPageHolder::changeEpisode(int index)
{
    if (_model && index >= 0 && index < _episodes.size())
        _model->changeEpisode(_episodes.at(index));
}

int PlaybackInfoPageHolder::jump(const QString &text)
{
    const std::optional<int> target = PlaybackInfoSections::jumpTarget(_episodes, text.trimmed());
    if (!target)
        return -1;
    emit scrollStrip(*target);
    changeEpisode(*target);
    return *target;
}

void PlaybackInfoPageHolder::playChapter(const QVariant &startPositionTicks)
{
    bool ok = false;
    const qint64 ticks = startPositionTicks.toLongLong(&ok);
    if (!_model || !_shownItem || !ok || ticks < 0)
        return;
    const AppConfigCubit *settings = AppConfigCubit::instance();
    const qint64 type = settings ? settings->state().playerType : 0;
    // 1 tick = 100 ns.
    QCoro::Task<void> playing = _model->play(*_shownItem, type, std::chrono::microseconds(ticks / 10));
    Q_UNUSED(playing);
}

void PlaybackInfoPageHolder::toggleShowPath()
{
    _showPath = !_showPath;
    emit mediaInfoChanged();
    QCoro::Task<bool> storing = StorageUtil::putBool(QStringLiteral("mediaSourceShowPath"), _showPath);
    Q_UNUSED(storing);
}

void PlaybackInfoPageHolder::close()
{
    if (_model)
        _model->stop();
}

void PlaybackInfoPageHolder::_onItemEffect(const EffectPtr &effect)
{
    if (!_model || !effect)
        return;
    if (const auto *played = effect->as<UpdateItemPlayedEffect>())
        _model->cubit()->updateItemIfNeed(played->serverId, played->itemId, played->userData);
    else if (const auto *favorite = effect->as<UpdateItemFavoriteEffect>())
        _model->cubit()->updateItemIfNeed(favorite->serverId, favorite->itemId, favorite->userData);
}

LoadStatus::Status PlaybackInfoPageHolder::status() const
{
    if (!_model)
        return LoadStatus::Idle;
    return LoadStatus::of<PlaybackInfoIdleState, PlaybackInfoLoadingState, PlaybackInfoSuccessState, PlaybackInfoFailureState>(
        _model->cubit()->state());
}

QVariantMap PlaybackInfoPageHolder::item() const
{
    if (!_model)
        return {};
    const std::optional<Item> shown = _model->cubit()->getSuccessItem();
    if (!shown)
        return {};
    const Item &item = *shown;
    const EmbyServer &server = _model->cubit()->server();
    QString episodeLine;
    if (item.type == QLatin1String("Episode")) {
        episodeLine = QStringLiteral("S%1:E%2").arg(item.parentIndexNumber.value_or(0)).arg(item.indexNumber.value_or(0));
        if (item.indexNumberEnd)
            episodeLine += QStringLiteral("-%1").arg(*item.indexNumberEnd);
        episodeLine += QStringLiteral(" - ") + item.name;
    }
    const UserData user = item.userData.value_or(UserData());
    return QVariantMap{
        {QStringLiteral("id"), item.id},
        {QStringLiteral("type"), item.type},
        {QStringLiteral("title"), item.seriesName.value_or(item.name)},
        {QStringLiteral("hasSeries"), item.seriesId.has_value()},
        {QStringLiteral("episodeLine"), episodeLine},
        {QStringLiteral("rating"),
         item.communityRating ? QString::number(*item.communityRating, 'f', 1) : QString()},
        {QStringLiteral("premiereDate"), PlaybackInfoSections::premiereDate(item)},
        {QStringLiteral("genres"), item.genres.value_or(QStringList())},
        {QStringLiteral("officialRating"), item.officialRating.value_or(QString())},
        {QStringLiteral("overview"), item.overview.value_or(QString())},
        {QStringLiteral("backdropSource"),
         imageSource(EmbyUrls::getImageUrl(server, item, {ImageType::backdrop, ImageType::thumb, ImageType::primary}))},
        {QStringLiteral("logoSource"), imageSource(EmbyUrls::getLogoImageUrl(server, item))},
        {QStringLiteral("isFavorite"), user.isFavorite},
        {QStringLiteral("played"), user.played},
        {QStringLiteral("playedFraction"), std::clamp(user.playedPercentage.value_or(0) / 100.0, 0.0, 1.0)},
        {QStringLiteral("resume"), user.playbackPositionTicks > 0},
        {QStringLiteral("isChannel"), item.type == QLatin1String("TvChannel")}};
}

QVariant PlaybackInfoPageHolder::itemValue() const
{
    return _shownItem ? QVariant::fromValue(*_shownItem) : QVariant();
}

QString PlaybackInfoPageHolder::loadingEpisodeId() const
{
    if (!_model)
        return {};
    const std::optional<Item> loading = _model->cubit()->getLoadingEpisode();
    return loading ? loading->id : QString();
}

namespace {

QVariantList variants(const QList<Item> &items)
{
    QVariantList result;
    result.reserve(items.size());
    for (const Item &item : items)
        result << QVariant::fromValue(item);
    return result;
}

} // namespace

void PlaybackInfoPageHolder::_updateLists()
{
    const auto *shown = _model ? std::get_if<PlaybackInfoSuccessState>(&_model->cubit()->state()) : nullptr;
    const auto take = [shown](std::optional<QList<Item>> PlaybackInfoSuccessState::*field, QList<Item> &kept) {
        QList<Item> now = shown ? (shown->*field).value_or(QList<Item>()) : QList<Item>();
        if (now == kept)
            return false;
        kept = std::move(now);
        return true;
    };
    std::optional<Item> item = shown ? std::optional<Item>(shown->itemInfo) : std::nullopt;
    const bool itemChanged = item != _shownItem;
    if (itemChanged)
        _shownItem = std::move(item);
    if (take(&PlaybackInfoSuccessState::seasons, _seasons))
        emit seasonsChanged();
    if (take(&PlaybackInfoSuccessState::episodes, _episodes))
        emit episodesChanged();
    // Each section's model tells its views only of its own rows' changes.
    const auto listOf = [shown](std::optional<QList<Item>> PlaybackInfoSuccessState::*field) {
        return shown ? (shown->*field).value_or(QList<Item>()) : QList<Item>();
    };
    _additionalParts->setItems(listOf(&PlaybackInfoSuccessState::additionalParts));
    _similar->setItems(listOf(&PlaybackInfoSuccessState::similar));
    _boxSets->setItems(listOf(&PlaybackInfoSuccessState::boxSets));
    if (itemChanged) {
        emit itemValueChanged();
        emit chaptersChanged();
        emit mediaInfoChanged();
    }

    // The strip scrolls to the page item after a state of another kind, another item, another
    // episode count or another series.
    constexpr int successKind = 2;
    const int kind = _model ? int(_model->cubit()->state().index()) : -1;
    const PlaybackInfoSections::StripKey key =
        PlaybackInfoSections::stripKey(kind, shown != nullptr, _shownItem ? &*_shownItem : nullptr, _episodes);
    const bool scrolls = PlaybackInfoSections::stripScrolls(_stripKey, _stripSuccessKey, key, successKind);
    _stripKey = key;
    if (shown)
        _stripSuccessKey = key;
    if (scrolls) {
        const int index = currentEpisodeIndex();
        if (index >= 0)
            emit scrollStrip(index);
    }
}

QVariantList PlaybackInfoPageHolder::seasons() const
{
    return variants(_seasons);
}

QVariantList PlaybackInfoPageHolder::episodes() const
{
    return variants(_episodes);
}

QString PlaybackInfoPageHolder::duration() const
{
    const MediaSourceSelectorState *chosen = selector();
    if (!chosen || chosen->sourceRunTimeTicks() <= 0)
        return {};
    const qint64 seconds = chosen->sourceRunTimeTicks() / 10000000;
    return S::current().itemDuration(int(seconds / 60), int(seconds % 60));
}

bool PlaybackInfoPageHolder::enableExternalMpv() const
{
    const AppConfigCubit *settings = AppConfigCubit::instance();
    return settings && settings->state().enableExternalMpv;
}

bool PlaybackInfoPageHolder::enableSecondarySubtitle() const
{
    const AppConfigCubit *settings = AppConfigCubit::instance();
    return settings && settings->state().enableSecondarySubtitle;
}

void PlaybackInfoPageHolder::retry()
{
    if (_model)
        _model->retry();
}

void PlaybackInfoPageHolder::play(int playerType)
{
    if (!_model)
        return;
    const std::optional<Item> shown = _model->cubit()->getSuccessItem();
    if (!shown)
        return;
    qint64 type = playerType;
    if (type < 0) {
        const AppConfigCubit *settings = AppConfigCubit::instance();
        type = settings ? settings->state().playerType : 0;
    }
    QCoro::Task<void> playing = _model->play(*shown, type);
    Q_UNUSED(playing);
}

void PlaybackInfoPageHolder::showOtherSources()
{
    if (_model)
        _model->showOtherSources();
    emit otherSourcesChanged();
}

void PlaybackInfoPageHolder::chooseOtherSource(int row)
{
    if (_model)
        _model->chooseOtherSource(row);
}

void PlaybackInfoPageHolder::toggleFavorite()
{
    if (!_model)
        return;
    if (const std::optional<Item> shown = _model->cubit()->getSuccessItem()) {
        QCoro::Task<void> switching = ItemCubit::instance().switchFavoriteStatus(_model->cubit()->server(), *shown);
        Q_UNUSED(switching);
    }
}

void PlaybackInfoPageHolder::togglePlayed()
{
    if (!_model)
        return;
    if (const std::optional<Item> shown = _model->cubit()->getSuccessItem()) {
        QCoro::Task<void> switching = ItemCubit::instance().switchPlayedStatus(_model->cubit()->server(), *shown);
        Q_UNUSED(switching);
    }
}

QVariantList PlaybackInfoPageHolder::otherSourceRows() const
{
    QVariantList result;
    if (!_model)
        return result;
    const AppConfigCubit *settings = AppConfigCubit::instance();
    const bool hideLastWatched = settings && settings->state().hideLastWatchedDate;
    const QVariantList plain = _model->otherSourceRows();
    const QList<OtherSourceRow> rows = _model->otherSourceRowList();
    for (int i = 0; i < rows.size() && i < plain.size(); ++i) {
        const OtherSourceRow &row = rows.at(i);
        const EmbyServer &server = row.candidate.server;
        const QVariantMap base = plain.at(i).toMap();
        QStringList tags{base.value(QStringLiteral("bitrate")).toString(), base.value(QStringLiteral("size")).toString()};
        tags << base.value(QStringLiteral("tags")).toStringList();
        if (row.highestBitrate)
            tags << S::current().highestBitrate();
        if (row.preferredVersion)
            tags << S::current().preferredVersion();
        tags.removeAll(QString());
        const QVariant episodes = base.value(QStringLiteral("episodeCount"));
        const std::optional<QString> &avatarTag = server.avatarTag();
        result << QVariantMap{
            {QStringLiteral("serverName"), base.value(QStringLiteral("serverName"))},
            {QStringLiteral("serverRemark"), server.remark()},
            {QStringLiteral("lastWatched"),
             hideLastWatched ? QString() : server.getLastWatchedDateString(S::current()).value_or(QString())},
            {QStringLiteral("iconSource"), imageSource(server.iconUrl())},
            {QStringLiteral("avatarSource"),
             avatarTag && !avatarTag->isEmpty() ? imageSource(EmbyUrls::getAvatarUrl(server, avatarTag)) : QString()},
            {QStringLiteral("isJellyfin"), server.isJellyfin()},
            {QStringLiteral("sourceName"), base.value(QStringLiteral("sourceName"))},
            {QStringLiteral("tags"), tags},
            {QStringLiteral("episodeCount"),
             episodes.isNull() ? QString() : S::current().otherSourceEpisodeCount(episodes.toInt())},
            {QStringLiteral("current"), row.current}};
    }
    return result;
}

QStringList PlaybackInfoPageHolder::optionLabels(int filter)
{
    const S &s = S::current();
    QStringList labels;
    switch (filter) {
    case ResolutionFilter:
        return {QStringLiteral("8K"), QStringLiteral("4K"), QStringLiteral("1080P"), s.other()};
    case VideoFilter:
        return {QStringLiteral("Dolby Vision"), QStringLiteral("HDR"), QStringLiteral("SDR")};
    case FrameRateFilter:
        return {s.highFrameRate()};
    case SubtitleFilter:
        for (StreamLanguage language : OtherSourceFilters::subtitleOptions)
            labels << getDisplayName(language, s);
        return labels;
    case AudioFilter:
        for (StreamLanguage language : OtherSourceFilters::audioOptions)
            labels << getDisplayName(language, s);
        return labels;
    default:
        return {};
    }
}

QVariantList PlaybackInfoPageHolder::filterOptions(int filter) const
{
    const QStringList labels = optionLabels(filter);
    const QList<int> chosen = chosenPositions(filter);
    QVariantList result;
    for (int i = 0; i < labels.size(); ++i)
        result << QVariantMap{{QStringLiteral("label"), labels.at(i)}, {QStringLiteral("checked"), chosen.contains(i)}};
    return result;
}

bool PlaybackInfoPageHolder::filterActive(int filter) const
{
    const qsizetype chosen = chosenPositions(filter).size();
    // The frame-rate filter has one option, which filters when chosen: its button says so.
    if (filter == FrameRateFilter)
        return chosen > 0;
    return chosen > 0 && chosen < optionLabels(filter).size();
}

QString PlaybackInfoPageHolder::filterLabel(int filter) const
{
    if (!filterActive(filter))
        return S::current().any();
    const QStringList labels = optionLabels(filter);
    QStringList chosen;
    for (int i : chosenPositions(filter))
        chosen << labels.at(i);
    return chosen.join(QStringLiteral(" / "));
}

void PlaybackInfoPageHolder::toggleFilterOption(int filter, int option)
{
    OtherSourceFilters &f = OtherSourceFilters::current();
    switch (filter) {
    case ResolutionFilter:
        f.resolution = toggled(f.resolution, OtherSourceFilters::resolutionOptions, option);
        break;
    case VideoFilter:
        f.video = toggled(f.video, OtherSourceFilters::videoOptions, option);
        break;
    case FrameRateFilter:
        f.frameRate = toggled(f.frameRate, OtherSourceFilters::frameRateOptions, option);
        break;
    case SubtitleFilter:
        f.subtitle = toggled(f.subtitle, OtherSourceFilters::subtitleOptions, option);
        break;
    case AudioFilter:
        f.audio = toggled(f.audio, OtherSourceFilters::audioOptions, option);
        break;
    default:
        return;
    }
    emit otherSourcesChanged();
}
