/*
 * Feeds the playback-information screen's view from a `PlaybackInfoScreenModel` and turns the
 * view's clicks into calls on it. `createCubit` builds the model, `opened` joins its signals to
 * the holder's own notify signals, and `showState` copies each state it is called for into five
 * list models. The index-based calls and the episode strip read those lists, so an index from the
 * view means a row as last shown. Getters the view can read early check `_model`, while the load,
 * refresh and `showState` overrides need `createCubit` to have run. The dialog's filters live
 * outside the holder, in the object `OtherSourceFilters::current()` returns.
 */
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
    // An option out of range leaves the choice as it was; `QList::at` needs a valid index.
    if (option < 0 || option >= all.size())
        return chosen;
    const T value = all.at(option);
    if (chosen.contains(value))
        chosen.removeAll(value);
    else
        chosen << value;
    // Ordering by position in `all` makes the result independent of the click order: with `all` =
    // [a, b, c], choosing c and then a gives [a, c].
    std::sort(chosen.begin(), chosen.end(),
              [&all](const T &a, const T &b) { return all.indexOf(a) < all.indexOf(b); });
    return chosen;
}

// The indexes in `all` of the chosen values, ascending whatever the order of `chosen`: [c, a] out
// of [a, b, c] gives [0, 2]. A chosen value that `all` lacks is left out.
template <class T>
QList<int> positions(const QList<T> &chosen, const QList<T> &all)
{
    QList<int> result;
    for (int i = 0; i < all.size(); ++i)
        if (chosen.contains(all.at(i)))
            result << i;
    return result;
}

// These positions are also used as indexes into `optionLabels(filter)`, so each option list and
// its labels must keep the same order and length. An unknown filter has nothing chosen.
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

}   // namespace

PlaybackInfoPageHolder::PlaybackInfoPageHolder(QObject *parent)
    : PageHolder({.returnPath = QStringLiteral("/playbackInfo")}, parent),
      _seasons(new ItemListModel(this)),
      _episodes(new ItemListModel(this)),
      _additionalParts(new ItemListModel(this)),
      _similar(new ItemListModel(this)),
      _boxSets(new ItemListModel(this))
{
    // Without settings nothing is connected, and the getters that read them fall back to fixed
    // values.
    if (AppConfigCubit *settings = AppConfigCubit::instance())
        connect(settings, &CubitBase::stateChanged, this, &PlaybackInfoPageHolder::settingsChanged);
    // The chapter row follows the setting chapterType and the item; the media information the item.
    connect(this, &PlaybackInfoPageHolder::settingsChanged, this, &PlaybackInfoPageHolder::chaptersChanged);
    connect(this, &PageHolder::itemChanged, this, &PlaybackInfoPageHolder::chaptersChanged);
    connect(this, &PageHolder::itemChanged, this, &PlaybackInfoPageHolder::mediaInfoChanged);
}

bool PlaybackInfoPageHolder::open(qint64 serverId, const Item &item, std::optional<QString> mediaSourceId,
                                  std::optional<qint64> otherSourcesKey, AppRouter *router, RoutePage *page)
{
    // Both parts must be stored before the base opens, because `createCubit` reads them when there
    // is no route page.
    _mediaSourceId = std::move(mediaSourceId);
    _otherSourcesKey = otherSourcesKey;
    return open(serverId, QVariant::fromValue(item), router, page);
}

CubitBase *PlaybackInfoPageHolder::createCubit(const EmbyServer &server, const QVariant &argument)
{
    // A route page's own values replace those stored by `open`, so the stored ones count only
    // without a page.
    if (const RoutePage *page = routePage()) {
        _mediaSourceId = page->mediaSourceId();
        _otherSourcesKey = page->otherSourcesKey();
    }
    // The model is kept in `_model` and the base gets only a plain pointer to its cubit. Assigning
    // here destroys an earlier model, if there was one. `QVariant::value` gives a default `Item`
    // when the argument holds nothing convertible to one.
    _model = std::make_unique<PlaybackInfoScreenModel>(server, argument.value<Item>(), _mediaSourceId,
                                                       _otherSourcesKey, router());
    return _model->cubit();
}

void PlaybackInfoPageHolder::opened()
{
    PlaybackInfoScreenModel *model = _model.get();
    // After the base has shown the state: the page's own parts read what it shows.
    connect(model->cubit(), &CubitBase::stateChanged, this, &PlaybackInfoPageHolder::stateChanged);
    // The candidates are part of the cubit's state, so a new state has the dialog's rows and
    // loading count read again too; a change in the selector does the same below.
    connect(model->cubit(), &CubitBase::stateChanged, this, &PlaybackInfoPageHolder::otherSourcesChanged);
    connect(model, &PlaybackInfoScreenModel::externalLoadingChanged, this,
            &PlaybackInfoPageHolder::externalLoadingChanged);
    connect(model->selector(), &MediaSourceSelectorState::changed, this, &PlaybackInfoPageHolder::selectionChanged);
    connect(model->selector(), &MediaSourceSelectorState::changed, this, &PlaybackInfoPageHolder::otherSourcesChanged);
    // The connections above tell only of later changes, so the view is told once here to read what
    // the model already holds. Until now `selector()` gave null.
    emit modelChanged();
    emit stateChanged();
    // A QCoro task starts at once and runs on when its handle is dropped, so opening doesn't wait
    // for the stored flag; `_readShowPath` tells the view when it has it.
    QCoro::Task<void> reading = _readShowPath();
    Q_UNUSED(reading);
}

QCoro::Task<void> PlaybackInfoPageHolder::loadFromCache()
{
    return _model->loadFromCache();
}

QCoro::Task<void> PlaybackInfoPageHolder::loadFromNetwork()
{
    return _model->loadFromNetwork();
}

QCoro::Task<void> PlaybackInfoPageHolder::refresh()
{
    return _model->refresh();
}

LoadStatus::Status PlaybackInfoPageHolder::cubitStatus() const
{
    return LoadStatus::of<PlaybackInfoIdleState, PlaybackInfoLoadingState, PlaybackInfoSuccessState, PlaybackInfoFailureState>(
        _model->cubit()->state());
}

void PlaybackInfoPageHolder::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    _model->cubit()->updateItemIfNeed(serverId, itemId, userData);
}

QCoro::Task<void> PlaybackInfoPageHolder::_readShowPath()
{
    // The holder may be destroyed while the read is suspended. After the `co_await`, members are
    // touched only through `self`, and only once it has proved to be alive.
    const ObjectGuard self(this);
    QCoro::Task<std::optional<bool>> reading = StorageUtil::getBool(QStringLiteral("mediaSourceShowPath"), false);
    const std::optional<bool> stored = co_await std::move(reading);
    if (!self)
        co_return;
    self->_showPath = stored.value_or(false);
    emit self->mediaInfoChanged();
}

// Answers false unless the server id, the saved server and its user's policy are all there, so
// `mediaInfo` treats an unknown user as no administrator.
bool PlaybackInfoPageHolder::_isAdministrator() const
{
    if (!serverId())
        return false;
    const std::optional<EmbyServer> server = embyServerByIdMaybe(*serverId());
    if (!server)
        return false;
    const std::optional<::Policy> &policy = server->authenticate().user.policy;
    return policy && policy->isAdministrator;
}

// Gives -1 while nothing is shown; `currentEpisode` hands that index on to `itemAt` as it is.
int PlaybackInfoPageHolder::currentEpisodeIndex() const
{
    return shownItem() ? PlaybackInfoSections::episodeIndex(_episodes->items(), *shownItem()) : -1;
}

QVariant PlaybackInfoPageHolder::currentEpisode() const
{
    return _episodes->itemAt(currentEpisodeIndex());
}

QVariant PlaybackInfoPageHolder::loadingEpisode() const
{
    const std::optional<Item> loading = _model ? _model->cubit()->getLoadingEpisode() : std::nullopt;
    return loading ? QVariant::fromValue(*loading) : QVariant();
}

QList<SelectorEntry> PlaybackInfoPageHolder::seasonEntries() const
{
    QList<SelectorEntry> result;
    const QList<Item> &seasons = _seasons->items();
    // A single season leaves nothing to choose, so the menu has entries only from two seasons up.
    if (!shownItem() || seasons.size() < 2)
        return result;
    const int selected = PlaybackInfoSections::selectedSeason(seasons, *shownItem());
    // Entries follow the rows of `_seasons` one to one; `changeSeason` depends on this when it
    // takes an entry's index as a row.
    for (int i = 0; i < seasons.size(); ++i)
        result << SelectorEntry{.title = seasons.at(i).name, .selected = i == selected};
    return result;
}

QString PlaybackInfoPageHolder::seasonName() const
{
    return shownItem() ? shownItem()->seasonName.value_or(QString()) : QString();
}

// Without settings the row is judged as under `alwaysShow`.
bool PlaybackInfoPageHolder::showChapters() const
{
    const AppConfigCubit *settings = AppConfigCubit::instance();
    return PlaybackInfoSections::showChapters(shownItem(), settings ? settings->state().chapterType : ChapterType::alwaysShow);
}

QList<MediaInfoSource> PlaybackInfoPageHolder::mediaInfo() const
{
    return PlaybackInfoSections::mediaInfo(shownItem(), _showPath, _isAdministrator(), S::current());
}

void PlaybackInfoPageHolder::openSeries()
{
    // Only an item with a series id opens the page. What is pushed is the server id and the shown
    // item itself, not the series id.
    if (!shownItem() || !shownItem()->seriesId || !serverId())
        return;
    if (AppRouter *pages = router())
        pages->pushRoute(QStringLiteral("/series"), QVariantList{QVariant::fromValue(*serverId()), QVariant::fromValue(*shownItem())});
}

void PlaybackInfoPageHolder::changeSeason(int index)
{
    // An index outside the current list, such as one from a menu drawn before the list changed,
    // does nothing.
    if (!_model || index < 0 || index >= _seasons->count())
        return;
    QCoro::Task<void> changing = _model->cubit()->changeSeason(_seasons->items().at(index));
    Q_UNUSED(changing);
}

// Goes through the screen model rather than straight to the cubit as `changeSeason` does, so that
// the stream choices are carried to the new episode.
void PlaybackInfoPageHolder::changeEpisode(int index)
{
    if (_model && index >= 0 && index < _episodes->count())
        _model->changeEpisode(_episodes->items().at(index));
}

void PlaybackInfoPageHolder::changeEpisodeTo(const QVariant &episode)
{
    if (!episode.canConvert<Item>())
        return;
    // Matched by id and not by whole value, since the view's copy can differ from the row in other
    // fields, such as its user data. An episode no longer in the strip does nothing.
    const QString id = episode.value<Item>().id;
    const QList<Item> &episodes = _episodes->items();
    const auto found = std::find_if(episodes.begin(), episodes.end(), [&id](const Item &e) { return e.id == id; });
    if (found != episodes.end())
        changeEpisode(int(found - episodes.begin()));
}

int PlaybackInfoPageHolder::jump(const QString &text)
{
    // Spaces around the text are dropped before it is read. With a target, the strip is told to
    // scroll first and the episode is changed after; -1 means neither was done.
    const std::optional<int> target = PlaybackInfoSections::jumpTarget(_episodes->items(), text.trimmed());
    if (!target)
        return -1;
    emit scrollStrip(*target);
    changeEpisode(*target);
    return *target;
}

// Ticks are divided by 10 to get microseconds: 600000000 ticks become 60000000 µs, one minute in.
// A start that is no number or is negative plays nothing, and without settings the player type is
// 0.
void PlaybackInfoPageHolder::playChapter(const QVariant &startPositionTicks)
{
    bool ok = false;
    const qint64 ticks = startPositionTicks.toLongLong(&ok);
    if (!isOpen() || !shownItem() || !ok || ticks < 0)
        return;
    const AppConfigCubit *settings = AppConfigCubit::instance();
    const qint64 type = settings ? settings->state().playerType : 0;
    // 1 tick = 100 ns.
    QCoro::Task<void> playing = _model->play(*shownItem(), type, std::chrono::microseconds(ticks / 10));
    Q_UNUSED(playing);
}

// The flag is flipped and the view told before the storing starts, so the list changes at once;
// the store runs on after its task is dropped.
void PlaybackInfoPageHolder::toggleShowPath()
{
    _showPath = !_showPath;
    emit mediaInfoChanged();
    QCoro::Task<bool> storing = StorageUtil::putBool(QStringLiteral("mediaSourceShowPath"), _showPath);
    Q_UNUSED(storing);
}

PlaybackInfoItemTexts PlaybackInfoPageHolder::itemTexts() const
{
    if (!_model)
        return {};
    const std::optional<Item> shown = _model->cubit()->getSuccessItem();
    if (!shown)
        return {};
    const Item &item = *shown;
    const EmbyServer &server = _model->cubit()->server();
    QString episodeLine;
    // Missing numbers count as 0, and an end number marks a file of several episodes: season 1,
    // episodes 2 to 3, named Pilot, gives "S1:E2-3 - Pilot".
    if (item.type == QLatin1String("Episode")) {
        episodeLine = QStringLiteral("S%1:E%2").arg(item.parentIndexNumber.value_or(0)).arg(item.indexNumber.value_or(0));
        if (item.indexNumberEnd)
            episodeLine += QStringLiteral("-%1").arg(*item.indexNumberEnd);
        episodeLine += QStringLiteral(" - ") + item.name;
    }
    // An item without user data reads as not favourite, not played and with nothing to resume.
    const UserData user = item.userData.value_or(UserData());
    // A series name takes the title's place, which is why an episode's own name goes into
    // `episodeLine`. The played percentage becomes a fraction held within 0 and 1: 42.5 gives
    // 0.425 and 130 gives 1.
    return {.id = item.id,
            .type = item.type,
            .title = item.seriesName.value_or(item.name),
            .hasSeries = item.seriesId.has_value(),
            .episodeLine = episodeLine,
            .rating = item.communityRating ? QString::number(*item.communityRating, 'f', 1) : QString(),
            .premiereDate = PlaybackInfoSections::premiereDate(item),
            .genres = item.genres.value_or(QStringList()),
            .officialRating = item.officialRating.value_or(QString()),
            .overview = item.overview.value_or(QString()),
            .backdropSource = imageSource(
                EmbyUrls::getImageUrl(server, item, {ImageType::backdrop, ImageType::thumb, ImageType::primary})),
            .logoSource = imageSource(EmbyUrls::getLogoImageUrl(server, item)),
            .isFavorite = user.isFavorite,
            .played = user.played,
            .playedFraction = std::clamp(user.playedPercentage.value_or(0) / 100.0, 0.0, 1.0),
            .resume = user.playbackPositionTicks > 0,
            .isChannel = item.type == QLatin1String("TvChannel")};
}

QString PlaybackInfoPageHolder::loadingEpisodeId() const
{
    if (!_model)
        return {};
    const std::optional<Item> loading = _model->cubit()->getLoadingEpisode();
    return loading ? loading->id : QString();
}

std::optional<Item> PlaybackInfoPageHolder::showState()
{
    // `shown` is null in every state but success, and each list below is then emptied, as is a
    // list the state lacks.
    const auto *shown = std::get_if<PlaybackInfoSuccessState>(&_model->cubit()->state());
    std::optional<Item> item = shown ? std::optional<Item>(shown->itemInfo) : std::nullopt;
    // Each section's model tells its views only of its own rows' changes.
    const auto listOf = [shown](std::optional<QList<Item>> PlaybackInfoSuccessState::*field) {
        return shown ? (shown->*field).value_or(QList<Item>()) : QList<Item>();
    };
    // The models must be filled before the strip's key and index are worked out below, since both
    // read `_episodes`.
    _seasons->setItems(listOf(&PlaybackInfoSuccessState::seasons));
    _episodes->setItems(listOf(&PlaybackInfoSuccessState::episodes));
    _additionalParts->setItems(listOf(&PlaybackInfoSuccessState::additionalParts));
    _similar->setItems(listOf(&PlaybackInfoSuccessState::similar));
    _boxSets->setItems(listOf(&PlaybackInfoSuccessState::boxSets));

    // The strip scrolls to the page item after a state of another kind, another item, another
    // episode count or another series.
    constexpr int successKind = 2;
    // The kind is the position in the `PlaybackInfoState` variant: idle 0, loading 1, success 2,
    // failure 3. Reordering the variant means changing `successKind` with it.
    const int kind = int(_model->cubit()->state().index());
    const PlaybackInfoSections::StripKey key =
        PlaybackInfoSections::stripKey(kind, shown != nullptr, item ? &*item : nullptr, _episodes->items());
    // The comparison needs the keys of the earlier states, so it must come before they are
    // overwritten.
    const bool scrolls = PlaybackInfoSections::stripScrolls(_stripKey, _stripSuccessKey, key, successKind);
    _stripKey = key;
    // Kept apart from `_stripKey` so that it outlasts states without an item: the next success can
    // still be compared with the last one shown.
    if (shown)
        _stripSuccessKey = key;
    if (scrolls && item) {
        // An item that is not among the episodes, a film for instance, gives a negative index and
        // no scroll.
        const int index = PlaybackInfoSections::episodeIndex(_episodes->items(), *item);
        if (index >= 0)
            emit scrollStrip(index);
    }
    return item;
}

QString PlaybackInfoPageHolder::duration() const
{
    const MediaSourceSelectorState *chosen = selector();
    if (!chosen || chosen->sourceRunTimeTicks() <= 0)
        return {};
    // There are 10000000 ticks in a second. 57070000000 ticks are 5707 seconds, passed on as 95
    // minutes and 7 seconds; minutes run past 59, as there is no hours part.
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

void PlaybackInfoPageHolder::play(int playerType)
{
    if (!_model)
        return;
    const std::optional<Item> shown = _model->cubit()->getSuccessItem();
    if (!shown)
        return;
    qint64 type = playerType;
    // Any negative value takes the setting, not only the default -1; without settings the type is
    // 0.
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
    // Sent even without a model, so the dialog always reads its rows and loading count again when
    // it is asked for.
    emit otherSourcesChanged();
}

void PlaybackInfoPageHolder::chooseOtherSource(int row)
{
    if (_model)
        _model->chooseOtherSource(row);
}

QList<OtherSourceEntry> PlaybackInfoPageHolder::otherSourceRows() const
{
    return _model ? _model->otherSourceRows() : QList<OtherSourceEntry>();
}

QStringList PlaybackInfoPageHolder::optionLabels(int filter)
{
    const S &s = S::current();
    QStringList labels;
    // The labels written out here must be kept in step by hand with `resolutionOptions`,
    // `videoOptions` and `frameRateOptions`, because options and labels are matched by position.
    // The two language filters build theirs from the option lists.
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

QList<FilterOption> PlaybackInfoPageHolder::filterOptions(int filter) const
{
    const QStringList labels = optionLabels(filter);
    const QList<int> chosen = chosenPositions(filter);
    QList<FilterOption> result;
    for (int i = 0; i < labels.size(); ++i)
        result << FilterOption{.label = labels.at(i), .checked = chosen.contains(i)};
    return result;
}

bool PlaybackInfoPageHolder::filterActive(int filter) const
{
    const qsizetype chosen = chosenPositions(filter).size();
    // The frame-rate filter has one option, which filters when chosen: its button says so.
    if (filter == FrameRateFilter)
        return chosen > 0;
    // Choosing every option counts as no filter, just as choosing none does: of the three video
    // options, one or two make the button active, while none or all three show "Any". By this rule
    // a filter with a single option could never be active, hence the case above.
    return chosen > 0 && chosen < optionLabels(filter).size();
}

QString PlaybackInfoPageHolder::filterLabel(int filter) const
{
    if (!filterActive(filter))
        return S::current().any();
    const QStringList labels = optionLabels(filter);
    QStringList chosen;
    // Positions come in ascending order, so the text follows the option order and not the clicks,
    // as in "4K / 1080P".
    for (int i : chosenPositions(filter))
        chosen << labels.at(i);
    return chosen.join(QStringLiteral(" / "));
}

void PlaybackInfoPageHolder::toggleFilterOption(int filter, int option)
{
    // `f` is a reference, so the assignments below change the current filters themselves; a copy
    // would lose the click.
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
    // The filters send no signal of their own here, so this one has the view read the filtered
    // rows again. An unknown filter has returned before it.
    emit otherSourcesChanged();
}
