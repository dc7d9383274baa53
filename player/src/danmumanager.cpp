// DanmuManager: settings push, clock, visibility, construction and the comment files. The loading
// of tracks is in danmuloader.cpp, the manual search in danmusearch.cpp.
#include "danmumanager.h"
#include "objectguard.h"

#include "infobarhelper.h"
#include "repository.h"
#include "startuptrace.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

QPointer<DanmuManager> g_danmuManager;

// A comment answer is read into tens of megabytes of short-lived pieces on worker threads. glibc
// keeps freed memory in the arenas for reuse and gives back on its own only what lies at their
// end, and then only past a threshold that grows with the largest block ever given back: without
// this, the player would hold on to most of it for the rest of its run. (The free space at the end
// of a worker's own arena stays until glibc trims it itself.)
void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}   // namespace

DanmuManager *DanmuManager::instance(QObject *parent)
{
    if (!g_danmuManager)
        g_danmuManager = new DanmuManager(parent);
    return g_danmuManager.data();
}

DanmuManager::DanmuManager(QObject *parent, Repository *repository)
    : QObject(parent)
{
    registerDanmuMetaTypes();
    _infoBarHelper = InfoBarHelper::instance();
    _repository = repository ? repository : Repository::instance();

    const QString configDir = DanmuChoices::defaultConfigFolder();
    const QString cacheDir = DanmuFileStore::defaultFolder();
    QDir().mkpath(configDir);
    QDir().mkpath(cacheDir);
    _cacheDir = cacheDir;
    _files = std::make_unique<DanmuFileStore>(_cacheDir);

    const QString iniPath = configDir + QStringLiteral("/danmu_config.ini");
    qDebug().noquote() << "iniPath" << iniPath;
    _choices = std::make_unique<DanmuChoices>(iniPath, this);
}

DanmuManager::~DanmuManager()
{
    // Coroutines still waiting for an answer find their flag down and leave this object alone.
    *_initGuard.current() = false;
    *_loadSearchGuard.current() = false;
    *_searchGuard.current() = false;
    *_detailsGuard.current() = false;
    // The store deletes every comment file written in this run; files the user chose stay.
    _files.reset();
    _choices.reset();
}

QSettings *DanmuManager::settings() const
{
    return _choices ? _choices->settings() : nullptr;
}

int DanmuManager::countDanmu(const QString &document)
{
    return countDanmuComments(document);
}

// ---- settings ----------------------------------------------------------------------------------

double DanmuManager::scrollSpeed() const
{
    return _danmuConfig ? _danmuConfig->scrollSpeed : DanmuConfig().scrollSpeed;
}

double DanmuManager::scale() const
{
    return _danmuConfig ? _danmuConfig->textScale : DanmuConfig().textScale;
}

double DanmuManager::opacity() const
{
    return _danmuConfig ? _danmuConfig->textTransparency : DanmuConfig().textTransparency;
}

int DanmuManager::maxScrollLines() const
{
    return _danmuConfig ? _danmuConfig->maxScrollLines : DanmuConfig().maxScrollLines;
}

int DanmuManager::maxTopLines() const
{
    return _danmuConfig ? _danmuConfig->maxTopLines : DanmuConfig().maxTopLines;
}

int DanmuManager::maxBottomLines() const
{
    return _danmuConfig ? _danmuConfig->maxBottomLines : DanmuConfig().maxBottomLines;
}

bool DanmuManager::bold() const
{
    return _danmuConfig ? _danmuConfig->textBold : DanmuConfig().textBold;
}

QString DanmuManager::blockedWords() const
{
    return _danmuConfig ? _danmuConfig->blockedWords : QString();
}

DanmuConfig DanmuManager::currentDanmuConfig() const
{
    DanmuConfig current = _danmuConfig.value_or(DanmuConfig());
    current.maxScrollLines = maxScrollLines();
    current.maxTopLines = maxTopLines();
    current.maxBottomLines = maxBottomLines();
    current.scrollSpeed = scrollSpeed();
    current.textScale = scale();
    current.textTransparency = opacity();
    current.textBold = bold();
    current.blockedWords = blockedWords();
    current.visible = _visible;
    return current;
}

void DanmuManager::setDanmuConfig(const DanmuConfig &config)
{
    _danmuConfig = config;
    if (!_isJsInitialized)
        return;   // the page gets the values when it reports ready
    pushConfig();
    reportSettings();
}

void DanmuManager::jsInitialized()
{
    const bool firstReport = !_isJsInitialized;
    // The page is loaded and connected: from now on the comments it is given are shown.
    if (firstReport)
        startup_trace::mark("danmaku page ready");
    _isJsInitialized = true;
    emit isJsInitializedChanged();
    if (_danmuConfig) {
        pushConfig();
        reportSettings();
    }
    // A track chosen while the page was still loading was announced to no page: without this its
    // comments would never show for the file that is playing.
    if (firstReport) {
        for (const DanmuTrack &t : std::as_const(_danmuTracks)) {
            if (t.selected && !t.filePath.isEmpty()) {
                emit load(DanmuFileRegistry::localUrl(t.filePath).toString());
                break;
            }
        }
    }
}

void DanmuManager::pushConfig()
{
    const DanmuConfig config = *_danmuConfig;
    emit maxScrollLinesChanged();
    emit setMaxScrollLines(config.maxScrollLines);
    emit maxTopLinesChanged();
    emit setMaxTopLines(config.maxTopLines);
    emit maxBottomLinesChanged();
    emit setMaxBottomLines(config.maxBottomLines);
    emit scaleChanged();
    emit setScale(config.textScale);
    emit scrollSpeedChanged();
    emit setScrollSpeed(config.scrollSpeed);
    emit opacityChanged();
    emit setOpacity(config.textTransparency);
    emit boldChanged();
    emit setBold(config.textBold);
    emit blockedWordsChanged();
    emit setBlockedWords(config.blockedWords);
    _visible = config.visible;
    emit visibleChanged();
}

void DanmuManager::reportSettings()
{
    if (_reporter) {
        _reporter();
        return;
    }
    emit settingsReportRequested();
}

void DanmuManager::showWarning(const QString &text)
{
    if (_infoBarHelper)
        emit _infoBarHelper->showWarningMessage(text, InfoBarHelper::kDefaultDurationMs);
}

void DanmuManager::updateScrollSpeed(double speed)
{
    if (_danmuConfig)
        _danmuConfig->scrollSpeed = speed;
    emit scrollSpeedChanged();
    emit setScrollSpeed(speed);
}

void DanmuManager::updateScale(double value)
{
    if (_danmuConfig)
        _danmuConfig->textScale = value;
    emit scaleChanged();
    emit setScale(value);
}

void DanmuManager::updateOpacity(double value)
{
    if (_danmuConfig)
        _danmuConfig->textTransparency = value;
    emit opacityChanged();
    emit setOpacity(value);
}

void DanmuManager::updateMaxScrollLines(int maxLines)
{
    if (_danmuConfig)
        _danmuConfig->maxScrollLines = maxLines;
    emit maxScrollLinesChanged();
    emit setMaxScrollLines(maxLines);
}

void DanmuManager::updateMaxTopLines(int maxLines)
{
    if (_danmuConfig)
        _danmuConfig->maxTopLines = maxLines;
    emit maxTopLinesChanged();
    emit setMaxTopLines(maxLines);
}

void DanmuManager::updateMaxBottomLines(int maxLines)
{
    if (_danmuConfig)
        _danmuConfig->maxBottomLines = maxLines;
    emit maxBottomLinesChanged();
    emit setMaxBottomLines(maxLines);
}

void DanmuManager::updateBold(bool value)
{
    if (_danmuConfig)
        _danmuConfig->textBold = value;
    emit boldChanged();
    emit setBold(value);
}

void DanmuManager::updateBlockedWords(const QString &words)
{
    if (_danmuConfig)
        _danmuConfig->blockedWords = words;
    emit blockedWordsChanged();
    emit setBlockedWords(words);
}

// ---- clock and visibility ----------------------------------------------------------------------

void DanmuManager::setCurrentTime(int time)
{
    emit updateTime(time - _syncOffset);
}

void DanmuManager::updateSyncOffset(int offset)
{
    _syncOffset = offset;
    emit syncOffsetChanged();
    // Comments placed by the old clock would sit at the wrong place.
    emit clear();
}

void DanmuManager::updateVisible(bool value)
{
    if (_danmuConfig) {
        _visible = value;
        _danmuConfig->visible = value;
        emit visibleChanged();
    }
    reportSettings();
}

void DanmuManager::toggleVisible()
{
    updateVisible(!_visible);
}

// ---- comment files -----------------------------------------------------------------------------

QString DanmuManager::saveDanmuFile(const QString &document)
{
    const DanmuFileStore::SaveResult saved = _files->saveDanmuFile(document);
    if (!saved.ok() && _infoBarHelper)
        emit _infoBarHelper->showErrorMessage(saved.error, InfoBarHelper::kDefaultDurationMs);
    return saved.path;
}

QCoro::Task<std::pair<QString, int>> DanmuManager::writeComments(QList<DanmuComment> comments)
{
    if (!hasDanmuElements(comments))
        co_return std::pair<QString, int>(QString(), 0);
    const ObjectGuard self(this);
    const QString path = _files->newFilePath();
    const DanmuFileStore::Writer writer = _files->writer();
    struct Written
    {
        QString error;
        int count = 0;
    };
    QFuture<Written> writing = QtConcurrent::run([comments = std::move(comments), path, writer]() mutable {
        Written written;
        {
            const QByteArray document = buildDanmuXmlUtf8(comments);
            comments = QList<DanmuComment>();   // the records go before the file is written
            written = Written{writer.write(path, document), countDanmuComments(document)};
        }
        releaseFreedMemory();
        return written;
    });
    const Written written = co_await writing;
    if (!self)
        co_return std::pair<QString, int>(QString(), 0);
    if (!written.error.isEmpty()) {
        if (_infoBarHelper)
            emit _infoBarHelper->showErrorMessage(written.error, InfoBarHelper::kDefaultDurationMs);
        co_return std::pair<QString, int>(QString(), written.count);
    }
    _files->registerWritten(path);
    co_return std::pair<QString, int>(path, written.count);
}
