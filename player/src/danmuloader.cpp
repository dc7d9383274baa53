// DanmuManager: finding and loading the tracks of the playing source and choosing among them.
//
// A loading run starts two branches together: the media server's danmaku plug-in (Emby tracks) and
// the DandanPlay service (one Dandan track: a remembered episode of the item or season, else a match
// by name and content hash, asking each configured address in turn). Each branch only replaces the
// entries of its own kind. When both are done, the kind chosen last is selected.
#include "danmumanager.h"

#include "infobarhelper.h"
#include "repository.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// Looks the text up in the "DanmuManager" context although this is a free function; a text without
// a translation comes back unchanged.
QString trDanmu(const char *text)
{
    return QCoreApplication::translate("DanmuManager", text);
}

}   // namespace

// ---- the track list ----------------------------------------------------------------------------

void DanmuManager::replaceDanmuTracks(DanmuTrack::DanmuTrackType type, const QList<DanmuTrack> &tracks)
{
    // The kept entries stay in their order and the new ones go to the end: with Off, Emby, Dandan
    // listed, replacing Emby gives Off, Dandan, Emby. So the order depends on which branch
    // finishes last. An empty list just removes the kind.
    QList<DanmuTrack> next;
    for (const DanmuTrack &t : std::as_const(_danmuTracks)) {
        if (t.type != type)
            next.append(t);
    }
    next.append(tracks);
    _danmuTracks = next;
    emit danmuTracksChanged();
}

// No track means removal: with nullopt the entries of the kind go and nothing takes their place.
void DanmuManager::replaceDanmuTrack(DanmuTrack::DanmuTrackType type, const std::optional<DanmuTrack> &track)
{
    replaceDanmuTracks(type, track ? QList<DanmuTrack>{*track} : QList<DanmuTrack>());
}

// Success alone is not enough: a source without usable comments, or whose file could not be
// written, is listed as Success with an empty path. Such a track must not be picked by default,
// since there is nothing to show.
QList<DanmuTrack> DanmuManager::loadedDanmuTracks() const
{
    QList<DanmuTrack> loaded;
    for (const DanmuTrack &t : _danmuTracks) {
        if (t.state == DanmuTrackStateEnum::Success && !t.filePath.isEmpty())
            loaded.append(t);
    }
    return loaded;
}

void DanmuManager::setDanmuTrack(const DanmuTrack &track)
{
    // The short form stands for a choice worth coming back to, so it is saved; reset() and
    // loadLocalDanmu() pass false instead.
    setDanmuTrack(track, true);
}

// Saves the kind if asked, marks the entry equal to the track, then tells the page what to load.
// The track should already be in the list: with no equal entry, nothing stays selected although
// its address is still sent. jsInitialized() relies on the selected mark to repeat a load sent
// before the page was ready.
void DanmuManager::setDanmuTrack(const DanmuTrack &track, bool rememberLastDanmu)
{
    if (rememberLastDanmu && _choices) {
        switch (track.type) {
        case DanmuTrack::Off:
            _choices->saveLastDanmu(LastDanmu::Off);
            break;
        case DanmuTrack::Emby:
            _choices->saveLastDanmu(LastDanmu::MediaServer, track.source);
            break;
        case DanmuTrack::Dandan:
            _choices->saveLastDanmu(LastDanmu::Service);
            break;
        case DanmuTrack::Local:
            break;   // a file from disk is no kind to come back to
        }
    }
    for (DanmuTrack &t : _danmuTracks)
        t.selected = (t == track);
    emit danmuTracksChanged();
    // A track without a file sends an empty address. A path must be in DanmuFileRegistry before
    // this point, because the page may ask for it as soon as the signal arrives.
    if (track.filePath.isEmpty())
        emit load(QString());
    else
        emit load(DanmuFileRegistry::localUrl(track.filePath).toString());
}

void DanmuManager::selectDefaultDanmuTrack()
{
    // With nothing loaded the current selection and the saved kind stay as they are.
    const QList<DanmuTrack> loaded = loadedDanmuTracks();
    if (loaded.isEmpty())
        return;
    const LastDanmu last = (_choices ? _choices->lastDanmu() : std::nullopt).value_or(LastDanmu{});
    std::optional<DanmuTrack> chosen;
    // A remembered service does not fall back to an Emby track, nor the other way round; if the
    // kind is missing from the loaded tracks, nothing is chosen.
    if (last.type == LastDanmu::Service) {
        for (const DanmuTrack &t : loaded) {
            if (t.type == DanmuTrack::Dandan) {
                chosen = t;
                break;
            }
        }
    } else if (last.type == LastDanmu::MediaServer) {
        // The remembered source is tried first, then the first loaded Emby track: with "A"
        // remembered and "B" and "C" loaded, "B" is taken.
        if (last.source) {
            for (const DanmuTrack &t : loaded) {
                if (t.type == DanmuTrack::Emby && t.source == *last.source) {
                    chosen = t;
                    break;
                }
            }
        }
        if (!chosen) {
            for (const DanmuTrack &t : loaded) {
                if (t.type == DanmuTrack::Emby) {
                    chosen = t;
                    break;
                }
            }
        }
    }
    // The choice is saved again, so a source taken as the fallback becomes the remembered one.
    if (chosen)
        setDanmuTrack(*chosen, true);
}

// ---- runs --------------------------------------------------------------------------------------

void DanmuManager::initDanmu(const QString &streamUrl, const Item &item, const MediaSource &mediaSource)
{
    // Stored before the check of the settings, so that retryInitDanmu() can start a run for this
    // source later, once comments have been enabled.
    _streamUrl = streamUrl;
    _item = item;
    _mediaSource = mediaSource;
    if (!_danmuConfig || !_danmuConfig->enable)
        return;
    // The new flag belongs to this run; coroutines of the run before see theirs down after their
    // next wait and stop without touching the list.
    const Flag flag = _initGuard.renew();
    // Runs up to its first wait here, so Off and the first loading entries are listed on return.
    loadInitialDanmu(flag);
}

void DanmuManager::retryInitDanmu()
{
    if (_streamUrl.isEmpty() || !_item || !_mediaSource)
        return;
    // Copies, because initDanmu() takes references and assigns to these same members.
    const QString url = _streamUrl;
    const Item item = *_item;
    const MediaSource source = *_mediaSource;
    initDanmu(url, item, source);
}

// Leaves Off as the sole entry and selects it. Passing false keeps the saved kind, so clearing the
// list does not count as the user turning comments off.
void DanmuManager::reset()
{
    _danmuTracks = {DanmuTrack::offTrack(false)};
    emit danmuTracksChanged();
    setDanmuTrack(DanmuTrack::offTrack(false), false);
}

void DanmuManager::loadLocalDanmu(const QUrl &fileUrl)
{
    // An address that is no local file gives an empty path here and is ignored, as are missing
    // files and folders.
    const QString path = fileUrl.toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path) || QFileInfo(path).isDir())
        return;
    int count = 0;
    QFile file(path);
    // The content is read just for the number of comments; if the file cannot be opened the count
    // stays 0 and the track is listed all the same.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        count = countDanmu(QString::fromUtf8(file.readAll()));
        file.close();
    }
    DanmuTrack track;
    track.state = DanmuTrackStateEnum::Success;
    track.title = QFileInfo(path).fileName();
    track.filePath = path;
    track.count = count;
    track.type = DanmuTrack::Local;
    // The page may fetch the chosen file through "local:"; it is never deleted by the program.
    DanmuFileRegistry::instance().registerFile(path);
    // Takes the place of a file chosen earlier. It has to come before the selection, which marks
    // an entry already in the list.
    replaceDanmuTrack(DanmuTrack::Local, track);
    setDanmuTrack(track, false);
}

QCoro::Task<void> DanmuManager::loadInitialDanmu(Flag flag)
{
    if (!live(flag) || !_item || !_mediaSource)
        co_return;
    replaceDanmuTrack(DanmuTrack::Off, DanmuTrack::offTrack(true));
    // Read before the first wait, since a newer source may replace the member while the branches
    // are running. The duration is in whole seconds, the fraction dropped: 90.7 seconds become 90.
    const qint64 fileSize = _mediaSource->Size;
    const int duration = int(_mediaSource->RunTimeTicks / kTicksPerSecond);

    // A QCoro task starts when it is called, so both branches have sent off their work before the
    // first is awaited. Awaiting them one after the other makes the run last as long as the slower
    // one, not the sum of both.
    QCoro::Task<void> emby = loadEmbyDanmu(flag);
    QCoro::Task<void> dandan = loadDandanDanmu(flag, fileSize, duration);
    co_await emby;
    co_await dandan;
    // Without this check a replaced run would select a track, and save that choice, in the list of
    // the newer one.
    if (!live(flag))
        co_return;
    selectDefaultDanmuTrack();
}

QCoro::Task<void> DanmuManager::loadEmbyDanmu(Flag flag)
{
    if (!live(flag) || !_item)
        co_return;
    const Item item = *_item;
    replaceDanmuTrack(DanmuTrack::Emby, DanmuTrack::embyTrack(DanmuTrackStateEnum::Loading, QString(), QString(), false, 0, QString()));
    Repository *repository = _repository;
    Result<EmbyDanmuData> result;
    {
        // The request's frames go at the end of this block, and with them their copies of the answer.
        QCoro::Task<Result<EmbyDanmuData>> request = repository->fetchEmbyDanmu(item.Id);
        result = co_await request;
    }
    // The answer of a run that a newer source or a retry replaced belongs to another item.
    if (!live(flag))
        co_return;
    if (result.isSuccess()) {
        // Gathered here and listed in one go, so the loading entry stays until the last source has
        // its file.
        QList<DanmuTrack> tracks;
        // Taken out of the answer, which goes now: each source's comments go once its file is written.
        QList<EmbyDanmuSource> sources = std::move(result.data->data);
        result = Result<EmbyDanmuData>();
        for (EmbyDanmuSource &source : sources) {
            // One source at a time: the comments are moved into the writing, which keeps the
            // records of several sources from being held twice.
            QCoro::Task<std::pair<QString, int>> writing = writeComments(std::move(source.danmuEvents));
            const auto [path, count] = co_await writing;
            // A file written for a replaced run is not lost track of: the store listed its name
            // before the writing began and removes it at the end.
            if (!live(flag))
                co_return;
            tracks.append(DanmuTrack::embyTrack(DanmuTrackStateEnum::Success,
                                                QStringLiteral("%1 - %2").arg(item.Name, source.source), path,
                                                false, count, source.source));
        }
        replaceDanmuTracks(DanmuTrack::Emby, tracks);
    } else if (result.response.statusCode == 404) {
        replaceDanmuTracks(DanmuTrack::Emby, {});   // no danmaku plug-in on this server
    } else {
        // Other failures show as a failed entry without a warning, unlike those of the DandanPlay
        // branch.
        replaceDanmuTrack(DanmuTrack::Emby, DanmuTrack::embyTrack(DanmuTrackStateEnum::Failure, QString(), QString(), false, 0, QString()));
    }
}

QCoro::Task<void> DanmuManager::loadDandanDanmu(Flag flag, qint64 fileSize, int duration)
{
    // With no address configured the branch ends without listing an entry.
    if (!live(flag) || !_danmuConfig || _danmuConfig->urls.isEmpty())
        co_return;
    const QString streamUrl = _streamUrl;
    const std::optional<RememberedDanmu> remembered =
        _choices ? _choices->findDanmuRemember(_danmuConfig, _item) : std::nullopt;

    // A memory with an item id gives its episode directly. One for the season is shifted by the
    // distance between the episode numbers, which relies on consecutive ids: id 1003 remembered at
    // episode 3 gives 1003 + 5 - 3 = 1005 for episode 5. If either number is missing there is no
    // id, and the match decides.
    std::optional<qint64> episodeId;
    if (remembered) {
        if (remembered->itemId) {
            episodeId = remembered->episodeId;
        } else if (_item && _item->IndexNumber && remembered->episodeIndex) {
            episodeId = remembered->episodeId + *_item->IndexNumber - *remembered->episodeIndex;
        }
    }
    if (!episodeId) {
        QCoro::Task<void> match = matchDandanDanmu(flag, streamUrl, fileSize, duration);
        co_await match;
        co_return;
    }

    // rememberDanmu() may have been given no bangumi id, as after a match by name; the anime id
    // written as text then serves for the request.
    const QString titleBangumi = remembered->bangumiId ? *remembered->bangumiId
                                                       : QString::number(remembered->animeId);
    QCoro::Task<std::optional<QString>> titleTask =
        fetchRememberedTitle(flag, remembered->url, titleBangumi, *episodeId);
    std::optional<QString> title = co_await titleTask;
    if (!live(flag))
        co_return;
    // The title is for display, so failing to find it does not stop the loading; the item's own
    // name stands in.
    if (!title)
        title = _item ? _item->Name : QString();

    QCoro::Task<std::optional<DanmuTrack>> commentsTask =
        loadDandanComments(flag, remembered->url, remembered->bangumiId, remembered->animeId, *episodeId, title, false);
    const std::optional<DanmuTrack> track = co_await commentsTask;
    // No track from a run still live means a 404 or a failure. Either way the match gets its turn,
    // and its loading entry replaces whatever was left.
    if (track || !live(flag))
        co_return;
    QCoro::Task<void> match = matchDandanDanmu(flag, streamUrl, fileSize, duration);
    co_await match;
}

// The arguments are taken by value: a coroutine outlives the call's temporaries at its first wait,
// and references to them would dangle.
QCoro::Task<std::optional<QString>> DanmuManager::fetchRememberedTitle(Flag flag, QString baseUrl, QString bangumiId,
                                                                       qint64 episodeId)
{
    if (!live(flag))
        co_return std::nullopt;
    Repository *repository = _repository;
    QCoro::Task<Result<DanmuAnimeDetailsData>> request = repository->fetchDanmuBangumi(baseUrl, bangumiId);
    const Result<DanmuAnimeDetailsData> result = co_await request;
    // The request can succeed while the answer itself reports no success, so both are checked.
    if (!live(flag) || !result.isSuccess() || !result.value().success)
        co_return std::nullopt;
    const DanmuBangumi &bangumi = result.value().bangumi;
    for (const DanmuEpisode &episode : bangumi.episodes) {
        if (episode.episodeId == episodeId)
            co_return QStringLiteral("%1 - %2").arg(bangumi.animeTitle, episode.episodeTitle);
    }
    co_return std::nullopt;
}

// Returns the track once it is listed. An empty result covers a replaced run, a 404 and a failure
// alike, so callers check the flag themselves to tell the first from the others.
QCoro::Task<std::optional<DanmuTrack>> DanmuManager::loadDandanComments(Flag flag, QString baseUrl,
                                                                        std::optional<QString> bangumiId,
                                                                        int animeId, qint64 episodeId,
                                                                        std::optional<QString> title,
                                                                        bool notFoundIsFailure)
{
    if (!live(flag) || !_danmuConfig)
        co_return std::nullopt;
    replaceDanmuTrack(DanmuTrack::Dandan,
                      DanmuTrack::dandanTrack(DanmuTrackStateEnum::Loading, QString(), QString(), false, 0));
    Repository *repository = _repository;
    Result<DanmuData> result;
    {
        // The request's frames go at the end of this block, and with them their copies of the answer.
        QCoro::Task<Result<DanmuData>> request =
            repository->fetchDanmuComments(baseUrl, episodeId, _danmuConfig->danmuLanguage);
        result = co_await request;
    }
    if (!live(flag))
        co_return std::nullopt;

    if (result.isSuccess()) {
        // Remembered as soon as the service has answered, even if the episode proves to have no
        // comments. The address is kept too, so the next run asks the one that worked.
        if (_choices)
            _choices->rememberDanmu(_item, baseUrl, bangumiId, animeId, episodeId);
        QList<DanmuComment> comments = std::move(result.data->comments);
        result = Result<DanmuData>();   // the answer goes before its file is made
        QCoro::Task<std::pair<QString, int>> writing = writeComments(std::move(comments));
        const auto [path, count] = co_await writing;
        if (!live(flag))
            co_return std::nullopt;
        // The path may be empty here, yet a track is still returned, which ends the search for
        // another address.
        const DanmuTrack track = DanmuTrack::dandanTrack(DanmuTrackStateEnum::Success, title.value_or(QString()),
                                                         path, false, count);
        replaceDanmuTrack(DanmuTrack::Dandan, track);
        co_return track;
    }
    // Within a run, 404 means "try the next way"; the caller replaces the loading entry. A manual
    // choice has no next way, so there it ends as a failure like any other.
    if (result.response.statusCode == 404 && !notFoundIsFailure)
        co_return std::nullopt;
    showWarning(trDanmu("加载弹幕失败：%1").arg(result.error));
    replaceDanmuTrack(DanmuTrack::Dandan,
                      DanmuTrack::dandanTrack(DanmuTrackStateEnum::Failure, QString(), QString(), false, 0));
    co_return std::nullopt;
}

QCoro::Task<void> DanmuManager::matchDandanDanmu(Flag flag, QString streamUrl, qint64 fileSize, int duration)
{
    if (!_danmuConfig || !_item || !live(flag))
        co_return;
    replaceDanmuTrack(DanmuTrack::Dandan,
                      DanmuTrack::dandanTrack(DanmuTrackStateEnum::Loading, QString(), QString(), false, 0));
    // Copies held by this coroutine: the settings and the item may be replaced during the waits,
    // and the loop below keeps a reference into the list across them.
    const QList<DanmuUrl> urls = _danmuConfig->urls;
    const Item item = *_item;

    QString fileName;
    // An episode is asked for as series, season and number without padding, such as "Name S1E5"; a
    // missing number becomes 0. Anything without a series name goes by its own name.
    if (item.SeriesName && !item.SeriesName->isEmpty()) {
        fileName = QStringLiteral("%1 S%2E%3")
                       .arg(*item.SeriesName)
                       .arg(item.ParentIndexNumber.value_or(0))
                       .arg(item.IndexNumber.value_or(0));
    } else {
        fileName = item.Name;
    }

    // Stays empty in the other match mode or when the hash cannot be had; the match then goes on
    // with name, size and duration.
    QString hash;
    Repository *repository = _repository;
    if (_danmuConfig->danmuMatchMode == PlayerCodes::MatchHashAndFileName) {
        QCoro::Task<Result<QString>> hashTask = repository->fetchFileHash(streamUrl);
        const Result<QString> hashed = co_await hashTask;
        if (!live(flag))
            co_return;
        if (hashed.isSuccess())
            hash = hashed.value();
    }

    QString firstError;
    for (const DanmuUrl &entry : urls) {
        if (!live(flag))
            co_return;
        QCoro::Task<Result<DanmuMatchData>> request =
            repository->fetchDanmuMatch(entry.url, hash, fileName, fileSize, duration);
        const Result<DanmuMatchData> result = co_await request;
        if (!live(flag))
            co_return;
        // A failing address does not end the search. The first error is kept for the message in
        // case no later address gives a track.
        if (!result.isSuccess()) {
            if (firstError.isEmpty())
                firstError = result.error;
            continue;
        }
        const DanmuMatchData &answer = result.value();
        if (!answer.success || answer.matches.isEmpty())
            continue;
        // Just the first candidate is considered. If the service does not call it a sure match, a
        // title must contain the series or item name, ignoring case: item "Pilot" accepts the
        // episode title "1. The pilot".
        const DanmuMatch &match = answer.matches.first();
        bool accepted = answer.isMatched;
        if (!accepted) {
            // An empty name is contained in every title and so proves nothing.
            const QString series = item.SeriesName.value_or(QString());
            accepted = (!series.isEmpty() && match.animeTitle.contains(series, Qt::CaseInsensitive))
                || (!item.Name.isEmpty()
                    && (match.animeTitle.contains(item.Name, Qt::CaseInsensitive)
                        || match.episodeTitle.contains(item.Name, Qt::CaseInsensitive)));
        }
        if (!accepted)
            continue;
        // The match brings no bangumi id, so the anime id alone is remembered. If the comments
        // cannot be loaded from here, the next address is asked.
        QCoro::Task<std::optional<DanmuTrack>> commentsTask =
            loadDandanComments(flag, entry.url, std::nullopt, match.animeId, match.episodeId,
                               QStringLiteral("%1 - %2").arg(match.animeTitle, match.episodeTitle), false);
        const std::optional<DanmuTrack> track = co_await commentsTask;
        if (track)
            co_return;
    }
    if (!live(flag))
        co_return;
    // One failed request is enough to end as a failure when no track was found: if the first
    // address gives an error and the second has no match, the first error is shown.
    if (firstError.isEmpty()) {
        replaceDanmuTrack(DanmuTrack::Dandan, std::nullopt);   // the service has nothing for this item
    } else {
        replaceDanmuTrack(DanmuTrack::Dandan,
                          DanmuTrack::dandanTrack(DanmuTrackStateEnum::Failure, QString(), QString(), false, 0));
        showWarning(trDanmu("匹配弹幕失败：%1").arg(firstError));
    }
}
