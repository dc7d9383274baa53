#pragma once
// DanmuManager: the one owner of everything about danmaku for the playing item. It keeps the
// danmaku settings handed over by the app, finds and loads the comment tracks of the playing source
// (the media server's plug-in and the DandanPlay service), runs the manual search, and drives the
// danmaku page through the page signals (load .. clear) that the danmaku view relays one to one.
//
// Everything runs on the GUI thread. Network work happens in coroutines; each kind of request
// renews its own RequestGuard, and a coroutine whose flag went false stops at its next check
// without touching any state, so a newer request of the same kind silently wins.
#include "danmuchoices.h"
#include "danmufile.h"
#include "danmurecords.h"
#include "item.h"
#include "playerconfig.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class InfoBarHelper;
namespace zelvo::player {
class Repository;
}
using zelvo::player::Repository;
class QSettings;

// One shared "still wanted" flag per kind of request.
class RequestGuard
{
public:
    using Flag = std::shared_ptr<bool>;
    RequestGuard()
        : _flag(std::make_shared<bool>(true)) {}
    // Drops the current request and hands out the flag of the next one.
    Flag renew()
    {
        *_flag = false;
        _flag = std::make_shared<bool>(true);
        return _flag;
    }
    Flag current() const { return _flag; }

private:
    Flag _flag;
};

// Whether the request holding this flag is still wanted.
inline bool live(const RequestGuard::Flag &flag)
{
    return flag && *flag;
}

class DanmuManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isJsInitialized READ isJsInitialized NOTIFY isJsInitializedChanged FINAL)
    Q_PROPERTY(QList<DanmuTrack> danmuTracks READ danmuTracks NOTIFY danmuTracksChanged FINAL)
    Q_PROPERTY(DanmuAnimeSearchState danmuAnimeSearchState READ danmuAnimeSearchState
                   NOTIFY danmuAnimeSearchStateChanged FINAL)
    Q_PROPERTY(DanmuAnimeDetailsState danmuAnimeDetailsState READ danmuAnimeDetailsState
                   NOTIFY danmuAnimeDetailsStateChanged FINAL)
    Q_PROPERTY(double scrollSpeed READ scrollSpeed WRITE updateScrollSpeed NOTIFY scrollSpeedChanged FINAL)
    Q_PROPERTY(double scale READ scale WRITE updateScale NOTIFY scaleChanged FINAL)
    Q_PROPERTY(double opacity READ opacity WRITE updateOpacity NOTIFY opacityChanged FINAL)
    Q_PROPERTY(int maxScrollLines READ maxScrollLines WRITE updateMaxScrollLines NOTIFY maxScrollLinesChanged FINAL)
    Q_PROPERTY(int maxTopLines READ maxTopLines WRITE updateMaxTopLines NOTIFY maxTopLinesChanged FINAL)
    Q_PROPERTY(int maxBottomLines READ maxBottomLines WRITE updateMaxBottomLines NOTIFY maxBottomLinesChanged FINAL)
    Q_PROPERTY(bool bold READ bold WRITE updateBold NOTIFY boldChanged FINAL)
    Q_PROPERTY(QString blockedWords READ blockedWords NOTIFY blockedWordsChanged FINAL)
    Q_PROPERTY(int syncOffset READ syncOffset WRITE updateSyncOffset NOTIFY syncOffsetChanged FINAL)
    Q_PROPERTY(bool visible READ visible WRITE updateVisible NOTIFY visibleChanged FINAL)

public:
    // The one manager of the process, created with parent on the first call.
    static DanmuManager *instance(QObject *parent = nullptr);

    // Tests make their own managers; the program uses instance().
    explicit DanmuManager(QObject *parent = nullptr, Repository *repository = nullptr);
    ~DanmuManager() override;

    bool isJsInitialized() const { return _isJsInitialized; }
    QList<DanmuTrack> danmuTracks() const { return _danmuTracks; }
    DanmuAnimeSearchState danmuAnimeSearchState() const;
    DanmuAnimeDetailsState danmuAnimeDetailsState() const { return _danmuAnimeDetailsState; }
    double scrollSpeed() const;
    double scale() const;
    double opacity() const;
    int maxScrollLines() const;
    int maxTopLines() const;
    int maxBottomLines() const;
    bool bold() const;
    QString blockedWords() const;
    int syncOffset() const { return _syncOffset; }
    bool visible() const { return _visible; }

    std::optional<DanmuConfig> danmuConfig() const { return _danmuConfig; }
    // The settings as the page shows them now (the defaults where none are held).
    DanmuConfig currentDanmuConfig() const;
    QString cacheDir() const { return _cacheDir; }
    QSettings *settings() const;
    DanmuChoices *choices() const { return _choices.get(); }
    QStringList danmuFiles() const { return _files ? _files->writtenFiles() : QStringList(); }

    // Calls of the playback session.
    void setDanmuConfig(const DanmuConfig &config);
    void initDanmu(const QString &streamUrl, const Item &item, const MediaSource &mediaSource);
    void reset();

    // Writes a comment document into the cache folder; the path, or empty (with an error shown).
    QString saveDanmuFile(const QString &document);

    // What reports the danmaku settings to the app; by default a settingsReportRequested signal,
    // which the playback session answers with its settings message. Tests put their own counter
    // here.
    void setSettingsReporter(std::function<void()> reporter) { _reporter = std::move(reporter); }

    // The number of comments in a document: the occurrences of "<d".
    static int countDanmu(const QString &document);

signals:
    // The danmaku settings changed: the session is asked to send them to the app.
    void settingsReportRequested();
    // Page signals, relayed to the danmaku page under the same names.
    void load(const QString &path);
    void updateTime(int time);
    void pause();
    void resume();
    void setScrollSpeed(double speed);
    void setScale(double scale);
    void setOpacity(double opcity);
    void setMaxScrollLines(int maxLines);
    void setMaxTopLines(int maxLines);
    void setMaxBottomLines(int maxLines);
    void setBold(bool bold);
    void setBlockedWords(const QString &blockedWords);
    void clear();
    // Property notifications.
    void isJsInitializedChanged();
    void danmuTracksChanged();
    void danmuAnimeSearchStateChanged();
    void danmuAnimeDetailsStateChanged();
    void scrollSpeedChanged();
    void scaleChanged();
    void opacityChanged();
    void maxScrollLinesChanged();
    void maxTopLinesChanged();
    void maxBottomLinesChanged();
    void boldChanged();
    void blockedWordsChanged();
    void syncOffsetChanged();
    void visibleChanged();

public:
    Q_INVOKABLE void jsInitialized();
    Q_INVOKABLE void retryInitDanmu();
    Q_INVOKABLE void loadLocalDanmu(const QUrl &fileUrl);
    Q_INVOKABLE void searchDanmuAnime(const QString &keyword);
    Q_INVOKABLE void getDanmuAnimeDetails(const DanmuAnime &anime);
    Q_INVOKABLE void loadSearchDanmu(const DanmuAnime &danmuAnime, const DanmuEpisode &danmuEpisode);
    Q_INVOKABLE void setDanmuTrack(const DanmuTrack &track, bool rememberLastDanmu);
    Q_INVOKABLE void setDanmuTrack(const DanmuTrack &track);
    Q_INVOKABLE void updateScrollSpeed(double speed);
    Q_INVOKABLE void updateScale(double scale);
    Q_INVOKABLE void updateOpacity(double opacity);
    Q_INVOKABLE void updateMaxScrollLines(int maxLines);
    Q_INVOKABLE void updateMaxTopLines(int maxLines);
    Q_INVOKABLE void updateMaxBottomLines(int maxLines);
    Q_INVOKABLE void updateBold(bool bold);
    Q_INVOKABLE void updateBlockedWords(const QString &blockedWords);
    Q_INVOKABLE void updateSyncOffset(int offset);
    Q_INVOKABLE void setCurrentTime(int time);
    Q_INVOKABLE void updateVisible(bool visible);
    Q_INVOKABLE void toggleVisible();

private:
    using Flag = RequestGuard::Flag;

    void pushConfig();
    void reportSettings();
    void showWarning(const QString &text);

    void replaceDanmuTracks(DanmuTrack::DanmuTrackType type, const QList<DanmuTrack> &tracks);
    void replaceDanmuTrack(DanmuTrack::DanmuTrackType type, const std::optional<DanmuTrack> &track);
    QList<DanmuTrack> loadedDanmuTracks() const;
    void selectDefaultDanmuTrack();
    // The comment file of a loaded source: saved path and count (empty path and 0 without
    // comments). A source may hold tens of thousands of comments: the document is put together and
    // written on a worker thread, so that the GUI thread goes on meanwhile.
    QCoro::Task<std::pair<QString, int>> writeComments(QList<DanmuComment> comments);

    QCoro::Task<void> loadInitialDanmu(Flag flag);
    QCoro::Task<void> loadEmbyDanmu(Flag flag);
    QCoro::Task<void> loadDandanDanmu(Flag flag, qint64 fileSize, int duration);
    QCoro::Task<std::optional<QString>> fetchRememberedTitle(Flag flag, QString baseUrl, QString bangumiId,
                                                             qint64 episodeId);
    QCoro::Task<std::optional<DanmuTrack>> loadDandanComments(Flag flag, QString baseUrl,
                                                              std::optional<QString> bangumiId, int animeId,
                                                              qint64 episodeId, std::optional<QString> title,
                                                              bool notFoundIsFailure);
    QCoro::Task<void> matchDandanDanmu(Flag flag, QString streamUrl, qint64 fileSize, int duration);
    QCoro::Task<void> runSearch(Flag flag, QString keyword);
    QCoro::Task<void> runDetails(Flag flag, QString baseUrl, QString bangumiId);
    QCoro::Task<void> runLoadSearch(Flag flag, DanmuAnime anime, DanmuEpisode episode);

    bool _isJsInitialized = false;
    InfoBarHelper *_infoBarHelper = nullptr;
    Repository *_repository = nullptr;
    QString _cacheDir;
    std::unique_ptr<DanmuFileStore> _files;
    std::unique_ptr<DanmuChoices> _choices;
    QString _streamUrl;
    std::optional<DanmuConfig> _danmuConfig;
    std::optional<Item> _item;
    std::optional<MediaSource> _mediaSource;
    QList<DanmuTrack> _danmuTracks;
    mutable DanmuAnimeSearchState _danmuAnimeSearchState;
    DanmuAnimeDetailsState _danmuAnimeDetailsState;
    int _syncOffset = 0;
    bool _visible = true;
    RequestGuard _initGuard;
    RequestGuard _loadSearchGuard;
    RequestGuard _searchGuard;
    RequestGuard _detailsGuard;
    std::function<void()> _reporter;
};
