#include "pages/player/player_screen_model.h"
#include "mpvproperties.h"

#include "common/app.h"
#include "common/global/app_config_cubit.h"
#include "common/network/error_toast.h"
#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/shared_completion.h"
#include "common/state/stop_reports.h"
#include "mpv.h"
#include "mpvvideoitem.h"
#include "models/extension.h"
#include "s.h"
#include "utils/json.h"
#include "windowfollower.h"
#include "windowssleepblocker.h"

#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cmath>
#include <exception>
#include <utility>

namespace {

// The page whose mpv the video item shows: one player page exists at a time.
QPointer<PlayerScreenModel> &currentScreen()
{
    static QPointer<PlayerScreenModel> screen;
    return screen;
}

QString realText(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<qint64> optionalInt(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// The route's playback request: the value itself, or its object form from QML (item as the
// server's JSON, start position in microseconds, source id, stream positions).
std::optional<PlaybackData> readPlaybackData(const QVariant &argument)
{
    if (argument.canConvert<PlaybackData>() && argument.metaType() == QMetaType::fromType<PlaybackData>())
        return argument.value<PlaybackData>();
    const QVariantMap map = argument.toMap();
    if (map.isEmpty())
        return std::nullopt;
    try {
        PlaybackData data;
        const QByteArray itemJson = QJsonDocument(QJsonObject::fromVariantMap(map.value("item").toMap())).toJson();
        data.item = Item::fromJson(json::parse(itemJson));
        if (const auto start = optionalInt(map, QStringLiteral("startPosition")))
            data.startPosition = std::chrono::microseconds(*start);
        if (map.value("sourceId").typeId() == QMetaType::QString)
            data.sourceId = map.value("sourceId").toString();
        data.audioStreamIndex = optionalInt(map, QStringLiteral("audioStreamIndex"));
        data.subtitleStreamIndex = optionalInt(map, QStringLiteral("subtitleStreamIndex"));
        return data;
    } catch (const std::exception &error) {
        qWarning().noquote() << "PlayerScreen: unreadable playback request:" << error.what();
        return std::nullopt;
    }
}

QList<PlayerTrackEntry> trackEntries(const QList<Track> &tracks)
{
    QList<PlayerTrackEntry> out;
    bool marked = false;
    for (const Track &track : tracks) {
        QString detail;
        if (track.mediaStream) {
            if (track.mediaStream->displayTitle && track.mediaStream->title)
                detail = *track.mediaStream->title;
        } else if (track.title && track.lang) {
            detail = *track.lang;
        }
        const bool selected = track.selected && !marked;
        marked = marked || selected;
        out.append(PlayerTrackEntry{.title = track.getDisplayTitle(), .detail = detail, .selected = selected});
    }
    return out;
}

double seconds(std::chrono::milliseconds value)
{
    return double(value.count()) / 1000.0;
}

// mpv's video output (gpu, gpu-next) draws into this window from its own threads until the
// background shutdown that the destruction of `Mpv` only starts has ended, and on its way out it
// unmaps the window it made inside: destroying this window earlier is an X error that ends the
// program. The window is hidden now and goes once no mpv instance is shutting down any more.
void retireVideoWindow(std::unique_ptr<QWindow> window)
{
    if (!window)
        return;
    QWindow *retired = window.release();
    retired->hide();
    auto *poll = new QTimer(retired);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, retired, [retired, poll] {
        if (Mpv::pendingShutdowns() > 0)
            return;
        poll->stop();
        retired->deleteLater();
    });
    poll->start();
}

// Whether the main window can be drawn transparent over mpv's own window: it was made with an alpha
// channel, as it is where a compositing manager ran when the program started.
bool mainWindowTranslucent()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        const auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick->isVisible() && quick->format().alphaBufferSize() < 8)
            return false;
    }
    return true;
}

}   // namespace

PlayerScreenModel::PlayerScreenModel(QObject *parent)
    : QObject(parent)
{
    // The display stays awake while a session of the in-app player exists.
    static const bool lockInstalled = [] {
        ZelvoPlayerCubit::setKeepScreenAwake([](bool on) {
            static WindowsSleepBlocker blocker;
            blocker.setActive(on);
        });
        return true;
    }();
    Q_UNUSED(lockInstalled);
    const AppConfigCubit *settings = AppConfigCubit::instance();
    _config = settings ? settings->state() : AppConfig();
    bool windowForm = _config.videoOut != VideoOut::libmpv;
    VideoForm::Notice hindrance = windowForm ? VideoForm::windowFormHindrance() : VideoForm::NoNotice;
    // A main window made without an alpha channel (no compositing manager when the program started)
    // cannot be drawn transparent over the picture.
    if (hindrance == VideoForm::NoNotice && windowForm && !mainWindowTranslucent())
        hindrance = VideoForm::NoCompositingManager;
    if (hindrance != VideoForm::NoNotice) {
        // The setting stays as it is: another desktop (or this one with a compositing manager
        // started) shows the chosen output at the next playback.
        _fallbackFrom = _config.videoOut;
        windowForm = false;
        _config = _config.copyWith({.videoOut = VideoOut::libmpv});
    }
    _form = new VideoForm(windowForm, hindrance, this);
    connect(_form, &VideoForm::windowFormChanged, this, &PlayerScreenModel::libmpvModeChanged);
    // The compositing manager stopped: the page's video item draws from now on, once it has its
    // render context; the user reads why, once.
    connect(_form, &VideoForm::windowFormChanged, this, [this] {
        if (_form->notice() == VideoForm::CompositingManagerStopped && _mpv)
            ToastUtil::showToast(S::current().videoFormStopped());
    });
    connect(_form, &VideoForm::renderOutputDue, this, [this] {
        if (_mpv)
            _mpv->setPropertyAsync(mpvName(MpvProp::VideoOutput), QStringLiteral("libmpv"));
    });
}

PlayerScreenModel::~PlayerScreenModel()
{
    _shutdown();
}

void PlayerScreenModel::_shutdown()
{
    // mpv goes first: no event of it may reach the session after the stop report.
    if (_cubit)
        _cubit->releasePlayer();
    _mpv.reset();
    retireVideoWindow(std::move(_videoWindow));
    if (_cubit)
        _cubit->closeSession();
    _cubit.reset();
}

void PlayerScreenModel::_end()
{
    _shutdown();
    emit stateChanged();
    emit readyChanged();
}

QCoro::Task<> PlayerScreenModel::endPlayback()
{
    if (PlayerScreenModel *screen = currentScreen())
        screen->_end();
    auto reporting = StopReports::instance().settled();
    co_await std::move(reporting);
    // The program must not end while libmpv still draws into a window of the page (gpu, gpu-next).
    auto released = std::make_shared<SharedCompletion>();
    Mpv::whenShutdownsEnd(released.get(), [released] { released->finish(); });
    if (!released->isFinished())
        co_await qCoro(released.get(), &SharedCompletion::finished);
}

void PlayerScreenModel::setRoutePage(RoutePage *page)
{
    if (_routePage == page)
        return;
    _routePage = page;
    emit routePageChanged();
    // The page leaves the router's stack before its view goes: the session ends with it.
    if (page)
        connect(page, &QObject::destroyed, this, &PlayerScreenModel::_end);
    if (page && !_cubit)
        _start();
}

QString PlayerScreenModel::colorText(qint64 argb)
{
    const quint32 value = quint32(argb);
    return QStringLiteral("#%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QMap<QString, QString> PlayerScreenModel::mpvOptions(const AppConfig &config, const QString &configDir,
                                                     const QString &temporaryDir, const QDateTime &openedAt)
{
    QMap<QString, QString> o;
    if (config.videoOut == VideoOut::libmpv) {
        o.insert(mpvName(MpvProp::Scale), QStringLiteral("bilinear"));
        o.insert(mpvName(MpvProp::ChromaScale), QStringLiteral("bilinear"));
        o.insert(mpvName(MpvProp::DownScale), QStringLiteral("bilinear"));
    }
    o.insert(mpvName(MpvProp::TargetColorspaceHint), QStringLiteral("auto"));
    o.insert(mpvName(MpvProp::Idle), QStringLiteral("yes"));
    o.insert(mpvName(MpvProp::Config), QStringLiteral("yes"));
    o.insert(mpvName(MpvProp::ConfigDir), configDir);
    o.insert(mpvName(MpvProp::Cache), QStringLiteral("yes"));
    o.insert(mpvName(MpvProp::GpuShaderCacheDir), temporaryDir);
    o.insert(mpvName(MpvProp::IccCacheDir), temporaryDir);
    o.insert(mpvName(MpvProp::TlsVerify), config.ignoreSSLCertificates ? QStringLiteral("no") : QStringLiteral("yes"));
    o.insert(mpvName(MpvProp::MsgLevel), config.enableMpvLog ? QStringLiteral("all=debug") : QStringLiteral("all=warn"));
    if (config.fastDecode) {
        o.insert(mpvName(MpvProp::VdLavcFast), QStringLiteral("yes"));
        o.insert(mpvName(MpvProp::VdLavcSkipLoopFilter), QStringLiteral("nonkey"));
    }
    o.insert(mpvName(MpvProp::VdLavcFilmGrain), QStringLiteral("cpu"));
    o.insert(mpvName(MpvProp::VdLavcSoftwareFallback), QStringLiteral("1"));
    o.insert(mpvName(MpvProp::Osc), QStringLiteral("yes"));
    o.insert(mpvName(MpvProp::InputDefaultBindings), QStringLiteral("yes"));
    if (config.stretchImageSubsToScreen)
        o.insert(mpvName(MpvProp::StretchImageSubsToScreen), QStringLiteral("yes"));
    const SubtitleStyle &style = config.subtitleStyle;
    if (style.subFont && !style.subFont->isEmpty())
        o.insert(mpvName(MpvProp::SubFont), *style.subFont);
    o.insert(mpvName(MpvProp::SubFontSize), QString::number(style.subFontSize));
    o.insert(mpvName(MpvProp::SubPos), QString::number(style.subPos));
    o.insert(mpvName(MpvProp::SubBorderSize), QString::number(style.subBorderSize));
    o.insert(mpvName(MpvProp::SubShadowOffset), QString::number(style.subShadowOffset));
    o.insert(mpvName(MpvProp::SubScale), realText(style.subScale));
    o.insert(mpvName(MpvProp::SubColor), colorText(style.subColor));
    o.insert(mpvName(MpvProp::SubBorderColor), colorText(style.subBorderColor));
    o.insert(mpvName(MpvProp::SubShadowColor), colorText(style.subShadowColor));
    o.insert(mpvName(MpvProp::SubAssOverride), style.subAssOverride.isEmpty() ? QStringLiteral("no") : style.subAssOverride);
    o.insert(mpvName(MpvProp::SecondarySubPos), QString::number(style.secondarySubPos));
    o.insert(mpvName(MpvProp::SecondarySubAssOverride),
             style.secondarySubAssOverride.isEmpty() ? QStringLiteral("strip") : style.secondarySubAssOverride);
    if (config.forceStereo)
        o.insert(mpvName(MpvProp::AudioChannels), QStringLiteral("stereo"));
    if (config.enableMpvLog)
        o.insert(mpvName(MpvProp::LogFile), configDir + QStringLiteral("/Logs/") + openedAt.toString(QStringLiteral("yy-MM-dd_HH-mm-ss")) + QStringLiteral(".log"));
    o.insert(mpvName(MpvProp::VideoOutput), mpvValue(config.videoOut));
    o.insert(mpvName(MpvProp::Hwdec), mpvValue(config.hwdec));
    return o;
}

void PlayerScreenModel::_start()
{
    const std::optional<PlaybackData> data = readPlaybackData(_routePage->argument());
    std::optional<EmbyServer> server;
    try {
        server = embyServer(_routePage->serverHolder());
    } catch (const std::exception &) {
    }
    if (!data || !server) {
        ToastUtil::showToast(QStringLiteral("source is empty"));
        _closing = true;
        // Left a turn later: the page may be setting up this very model.
        QMetaObject::invokeMethod(this, &PlayerScreenModel::exitRequested, Qt::QueuedConnection);
        return;
    }

    _cubit = std::make_unique<ZelvoPlayerCubit>(*server, *data);
    connect(_cubit.get(), &CubitBase::stateChanged, this, &PlayerScreenModel::_onState);
    currentScreen() = this;

    // Created before any window of the player exists: libmpv needs its options before it starts.
    const QMap<QString, QString> options =
        mpvOptions(_config, AppConfigCubit::configDir(), App::temporaryDirectory(), QDateTime::currentDateTime());
    auto mpv = std::make_unique<Mpv>();
    mpv->setObservedProperties(ZelvoPlayerCubit::observedProperties());
    try {
        if (libmpvMode()) {
            mpv->create(options);
        } else {
            // Kept under the main window by the page's stage, never a window of the window manager's.
            _videoWindow = std::make_unique<QWindow>();
            windowsystem::prepareFollower(_videoWindow.get());
            mpv->create(int64_t(_videoWindow->winId()), options);
        }
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        ToastUtil::showToast(message, ToastSeverity::error);
        _videoWindow.reset();
        _closing = true;
        emit failed(message);
        QMetaObject::invokeMethod(this, &PlayerScreenModel::exitRequested, Qt::QueuedConnection);
        return;
    }
    mpv->setLogLevel(_config.enableMpvLog ? QStringLiteral("debug") : QStringLiteral("warn"));
    _mpv = std::move(mpv);
    // Once per run of the program, at the first playback in another form than the setting chose.
    static bool toldFallback = false;
    if (_fallbackFrom && !std::exchange(toldFallback, true)) {
        const QString output = mpvValue(*_fallbackFrom);
        ToastUtil::showToast(_form->notice() == VideoForm::NoCompositingManager
                                 ? S::current().videoFormFallback(output)
                                 : S::current().videoFormFallbackDesktop(output));
    }
    MpvVideoItem::setMpvSource([]() -> Mpv * {
        PlayerScreenModel *screen = currentScreen();
        return screen ? screen->mpv() : nullptr;
    });
    emit readyChanged();

    _cubit->init(_mpv.get(), !libmpvMode());
    ZelvoPlayerCubit::PlayOptions play;
    play.playbackInfo = data->playbackInfo;
    if (data->startPosition)
        play.position = std::chrono::duration_cast<std::chrono::milliseconds>(*data->startPosition);
    play.sourceId = data->sourceId;
    auto playing = _cubit->play(data->item, play);
    Q_UNUSED(playing);
    auto episodes = _cubit->getEpisodes(data->item);
    Q_UNUSED(episodes);
}

void PlayerScreenModel::_onState()
{
    emit stateChanged();
    if (_cubit && _cubit->state().exit && !_closing) {
        _closing = true;
        // Queued: the page goes (and the session with it) once the session's own call that
        // asked to leave (an end of file inside mpv's event handling, say) has returned.
        QMetaObject::invokeMethod(this, &PlayerScreenModel::exitRequested, Qt::QueuedConnection);
    }
}

// ---- state

double PlayerScreenModel::pos() const
{
    return _cubit ? seconds(_cubit->state().pos) : 0;
}
double PlayerScreenModel::duration() const
{
    return _cubit ? seconds(_cubit->state().duration) : 0;
}
double PlayerScreenModel::seekingPos() const
{
    return _cubit && _cubit->state().seekingPos ? seconds(*_cubit->state().seekingPos) : -1;
}
double PlayerScreenModel::bufferPos() const
{
    return _cubit ? seconds(_cubit->state().bufferPos) : 0;
}
QString PlayerScreenModel::bufferSpeedText() const
{
    return FileFormatter::readableFileSize(_cubit ? double(_cubit->state().bufferSpeed) : 0.0) + QStringLiteral("/s");
}
bool PlayerScreenModel::paused() const
{
    return _cubit && _cubit->state().paused;
}
bool PlayerScreenModel::isLoading() const
{
    return _cubit && _cubit->state().isLoading;
}
double PlayerScreenModel::speed() const
{
    return _cubit ? _cubit->state().speed : 1.0;
}
int PlayerScreenModel::volume() const
{
    return _cubit ? int(_cubit->state().volume) : 100;
}

QString PlayerScreenModel::titleLine() const
{
    if (!_cubit)
        return {};
    const Item &item = _cubit->state().item;
    return item.seriesName ? *item.seriesName : item.name;
}

QString PlayerScreenModel::secondLine() const
{
    if (!_cubit)
        return {};
    const Item &item = _cubit->state().item;
    if (item.seriesName) {
        const auto number = [](const std::optional<qint64> &n) { return n ? QString::number(*n) : QString(); };
        return QStringLiteral("S%1:E%2 - %3").arg(number(item.parentIndexNumber), number(item.indexNumber), item.name);
    }
    return item.productionYear ? QString::number(*item.productionYear) : QString();
}

bool PlayerScreenModel::hasSeries() const
{
    return _cubit && _cubit->state().item.seriesId.has_value();
}
bool PlayerScreenModel::hasNext() const
{
    return _cubit && _cubit->getNextEpisode().has_value();
}
bool PlayerScreenModel::hasPrevious() const
{
    return _cubit && _cubit->getPreviousEpisode().has_value();
}
QList<PlayerTrackEntry> PlayerScreenModel::audioTracks() const
{
    return _cubit ? trackEntries(_cubit->state().audioTracks) : QList<PlayerTrackEntry>();
}
QList<PlayerTrackEntry> PlayerScreenModel::subtitleTracks() const
{
    return _cubit ? trackEntries(_cubit->state().subtitleTracks) : QList<PlayerTrackEntry>();
}

// ---- actions

void PlayerScreenModel::togglePaused()
{
    if (_cubit)
        _cubit->togglePaused();
}
void PlayerScreenModel::pause()
{
    if (_cubit)
        _cubit->pause();
}
void PlayerScreenModel::unPause()
{
    if (_cubit)
        _cubit->unPause();
}
void PlayerScreenModel::seekTo(double s)
{
    if (_cubit)
        _cubit->seekTo(std::chrono::milliseconds(qint64(std::trunc(s)) * 1000));
}
void PlayerScreenModel::forward()
{
    if (_cubit)
        _cubit->forward();
}
void PlayerScreenModel::rewind()
{
    if (_cubit)
        _cubit->rewind();
}
void PlayerScreenModel::setSeekingPos(double s)
{
    if (!_cubit)
        return;
    if (s < 0)
        _cubit->setSeekingPos(std::nullopt);
    else
        _cubit->setSeekingPos(std::chrono::milliseconds(qint64(std::trunc(s)) * 1000));
}
void PlayerScreenModel::setVolume(int volume)
{
    if (_cubit)
        _cubit->setVolume(volume);
}
void PlayerScreenModel::setSpeed(double speed)
{
    if (_cubit)
        _cubit->setSpeed(speed);
}
void PlayerScreenModel::setAudioTrack(int index)
{
    if (_cubit && index >= 0 && index < _cubit->state().audioTracks.size())
        _cubit->setAudioTrack(_cubit->state().audioTracks.at(index));
}
void PlayerScreenModel::setSubtitleTrack(int index)
{
    if (_cubit && index >= 0 && index < _cubit->state().subtitleTracks.size())
        _cubit->setSubtitleTrack(_cubit->state().subtitleTracks.at(index));
}
bool PlayerScreenModel::skipNext()
{
    return _cubit && _cubit->skipNext();
}
bool PlayerScreenModel::skipPrevious()
{
    return _cubit && _cubit->skipPrevious();
}
void PlayerScreenModel::toggleStats()
{
    if (_cubit)
        _cubit->command({QStringLiteral("script-binding"), QStringLiteral("stats/display-stats-toggle")});
}
void PlayerScreenModel::exit()
{
    if (_cubit)
        _cubit->exit();
}

QString PlayerScreenModel::labelTime(double secondsValue, double totalSeconds)
{
    const qint64 total = qint64(std::abs(totalSeconds));
    const qint64 value = qint64(std::abs(secondsValue));
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (total < 3600)
        return two((value / 60) % 60) + QLatin1Char(':') + two(value % 60);
    return QString::number(value / 3600) + QLatin1Char(':') + two((value / 60) % 60) + QLatin1Char(':') + two(value % 60);
}
