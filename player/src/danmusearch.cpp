// DanmuManager: the manual search of the danmaku service. A search asks every configured address in
// turn and shows hits as they arrive; a hit's episode list comes from the address that found it;
// a chosen episode is loaded as the Dandan track and selected.
#include "danmumanager.h"

#include "infobarhelper.h"
#include "repository.h"

// Fills in the keyword on first read, which is why the state is mutable. No signal is needed, as
// the caller gets the filled state from this same call. The name then stays until the state is
// replaced.
DanmuAnimeSearchState DanmuManager::danmuAnimeSearchState() const
{
    // A fresh dialog offers the playing item's series (or its own) name.
    if (_danmuAnimeSearchState.type == DanmuAnimeSearchState::Idle && _danmuAnimeSearchState.keyword.isEmpty()
        && _item) {
        // With series "A" and item name "Part 1" the keyword is "A"; with a missing or empty
        // series name it is "Part 1".
        _danmuAnimeSearchState.keyword =
            _item->SeriesName && !_item->SeriesName->isEmpty() ? *_item->SeriesName : _item->Name;
    }
    return _danmuAnimeSearchState;
}

void DanmuManager::searchDanmuAnime(const QString &keyword)
{
    if (keyword.trimmed().isEmpty()) {
        // A blank search also withdraws one under way, so its late result cannot replace this.
        _searchGuard.renew();
        // Back to Idle with no keyword, so the next read offers the playing item's name again.
        _danmuAnimeSearchState = DanmuAnimeSearchState{};
        emit danmuAnimeSearchStateChanged();
        return;
    }
    const Flag flag = _searchGuard.renew();
    runSearch(flag, keyword);
}

// The arguments are taken by value because the coroutine outlives the call that started it; a
// reference to the caller's keyword could dangle after the first co_await.
QCoro::Task<void> DanmuManager::runSearch(Flag flag, QString keyword)
{
    if (!live(flag))
        co_return;
    _danmuAnimeSearchState = DanmuAnimeSearchState{keyword, DanmuAnimeSearchState::Loading, {}};
    emit danmuAnimeSearchStateChanged();

    // Only the query is changed; the state keeps the keyword as typed. " a " is sent as "a*",
    // while "ab" is sent as it is.
    QString query = keyword.trimmed();
    if (query.size() == 1)
        query += QLatin1Char('*');
    // A copy, so settings replaced during a co_await cannot disturb the loop. Without settings the
    // loop is skipped and the search ends as Success with no hits.
    const QList<DanmuUrl> urls = _danmuConfig ? _danmuConfig->urls : QList<DanmuUrl>();
    QList<DanmuAnime> hits;
    QString firstError;
    Repository *repository = _repository;
    for (const DanmuUrl &entry : urls) {
        if (!live(flag))
            co_return;
        QCoro::Task<Result<DanmuAnimeData>> request = repository->fetchDanmuAnime(entry, query);
        const Result<DanmuAnimeData> result = co_await request;
        if (!live(flag))
            co_return;
        if (!result.isSuccess()) {
            // One failing address does not end the search; its error is kept only in case no
            // address finds anything.
            if (firstError.isEmpty())
                firstError = result.error;
            continue;
        }
        if (result.value().success && !result.value().animes.isEmpty()) {
            hits.append(result.value().animes);
            // Carries all hits so far, not just the new ones: 3 from one address and 2 from the
            // next are shown as 3, then 5.
            _danmuAnimeSearchState = DanmuAnimeSearchState{keyword, DanmuAnimeSearchState::Success, hits};
            emit danmuAnimeSearchStateChanged();
        }
    }
    if (!live(flag))
        co_return;
    // A failure needs both no hits and at least one failed request. If one address fails and
    // another finds 4 hits, the search succeeds without a warning.
    if (hits.isEmpty() && !firstError.isEmpty()) {
        _danmuAnimeSearchState = DanmuAnimeSearchState{keyword, DanmuAnimeSearchState::Failure, {}};
        showWarning(firstError);
        emit danmuAnimeSearchStateChanged();
        co_return;
    }
    // Also ends the Loading state when every address answered but none had hits.
    _danmuAnimeSearchState = DanmuAnimeSearchState{keyword, DanmuAnimeSearchState::Success, hits};
    emit danmuAnimeSearchStateChanged();
}

void DanmuManager::getDanmuAnimeDetails(const DanmuAnime &anime)
{
    // Returns before renewing the guard, so a details request under way and the state shown stay
    // as they are.
    if (anime.bangumiId.isEmpty())
        return;
    const Flag flag = _detailsGuard.renew();
    runDetails(flag, anime.danmuUrl.url, anime.bangumiId);
}

QCoro::Task<void> DanmuManager::runDetails(Flag flag, QString baseUrl, QString bangumiId)
{
    if (!live(flag))
        co_return;
    _danmuAnimeDetailsState = DanmuAnimeDetailsState{DanmuAnimeDetailsState::Loading, {}};
    emit danmuAnimeDetailsStateChanged();
    Repository *repository = _repository;
    QCoro::Task<Result<DanmuAnimeDetailsData>> request = repository->fetchDanmuBangumi(baseUrl, bangumiId);
    const Result<DanmuAnimeDetailsData> result = co_await request;
    if (!live(flag))
        co_return;
    // Two levels must both succeed: the request itself, then the service's own flag. The value is
    // read only once the request is known to have succeeded.
    if (result.isSuccess() && result.value().success) {
        _danmuAnimeDetailsState =
            DanmuAnimeDetailsState{DanmuAnimeDetailsState::Success, result.value().bangumi.episodes};
    } else {
        _danmuAnimeDetailsState = DanmuAnimeDetailsState{DanmuAnimeDetailsState::Failure, {}};
        if (!result.isSuccess())
            showWarning(result.error);
    }
    emit danmuAnimeDetailsStateChanged();
}

void DanmuManager::loadSearchDanmu(const DanmuAnime &danmuAnime, const DanmuEpisode &danmuEpisode)
{
    // Has its own guard, so choosing an episode does not cancel a running search or details
    // request.
    const Flag flag = _loadSearchGuard.renew();
    runLoadSearch(flag, danmuAnime, danmuEpisode);
}

QCoro::Task<void> DanmuManager::runLoadSearch(Flag flag, DanmuAnime anime, DanmuEpisode episode)
{
    if (!live(flag))
        co_return;
    const QString title = QStringLiteral("%1 - %2").arg(anime.animeTitle, episode.episodeTitle);
    const std::optional<QString> bangumiId =
        anime.bangumiId.isEmpty() ? std::nullopt : std::optional<QString>(anime.bangumiId);
    QCoro::Task<std::optional<DanmuTrack>> loading =
        loadDandanComments(flag, anime.danmuUrl.url, bangumiId, anime.animeId, episode.episodeId, title, true);
    // Another episode may be chosen during this wait, so the flag is tested again before the track
    // is selected.
    const std::optional<DanmuTrack> track = co_await loading;
    if (track && live(flag))
        setDanmuTrack(*track, true);
}
