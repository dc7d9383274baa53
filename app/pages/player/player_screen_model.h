#pragma once
// PlayerScreenModel: the holder of the in-app player page (`PlayerScreen.qml`). Given the route's
// page it creates the mpv instance with the option set of the settings, the session
// (`ZelvoPlayerCubit`) for the route's playback request, starts playback and the episode list,
// and hands the session's state to the screen and its controls, whose actions it passes on.
// When the session asks to leave it tells the screen once (`exitRequested`). When it goes it lets
// go of mpv first, then closes the session, so that no event of mpv reaches the session after
// its stop report.
//
// Video output `libmpv` draws through the render API (`MpvVideoItem` in the page's scene); `gpu`
// and `gpu-next` let mpv draw into a native window of its own (`videoWindow`), over which the
// screen lays its controls in a transparent top-level window, since nothing of the scene can be
// drawn over a native window. Only a compositing manager shows such a window over the picture
// (videoform.h): where none runs the page plays through the render API whatever the setting says,
// and the user is told so once per run of the program.

#include "models/local/app_config.h"
#include "pages/player/zelvo_player_cubit.h"
#include "videoform.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class Mpv;
class RoutePage;

// An entry of a track menu: its title, the detail beside it (the stream's own title, or the
// language of an external track; "" for none) and whether it is the track playing.
struct PlayerTrackEntry
{
    Q_GADGET
    QML_VALUE_TYPE(playerTrackEntry)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString title;
    QString detail;
    bool selected = false;

    bool operator==(const PlayerTrackEntry &other) const = default;
};

class PlayerScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RoutePage *routePage READ routePage WRITE setRoutePage NOTIFY routePageChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool libmpvMode READ libmpvMode NOTIFY libmpvModeChanged)
    Q_PROPERTY(VideoForm *videoForm READ videoForm CONSTANT)
    Q_PROPERTY(QWindow *videoWindow READ videoWindow NOTIFY readyChanged)

    Q_PROPERTY(double pos READ pos NOTIFY stateChanged)   // seconds
    Q_PROPERTY(double duration READ duration NOTIFY stateChanged)
    Q_PROPERTY(double seekingPos READ seekingPos NOTIFY stateChanged)   // -1 while not dragged
    Q_PROPERTY(double bufferPos READ bufferPos NOTIFY stateChanged)
    Q_PROPERTY(QString bufferSpeedText READ bufferSpeedText NOTIFY stateChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(double speed READ speed NOTIFY stateChanged)
    Q_PROPERTY(int volume READ volume NOTIFY stateChanged)
    Q_PROPERTY(QString titleLine READ titleLine NOTIFY stateChanged)
    Q_PROPERTY(QString secondLine READ secondLine NOTIFY stateChanged)
    Q_PROPERTY(bool hasSeries READ hasSeries NOTIFY stateChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY stateChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY stateChanged)
    // The menus' entries in the session's order, the "none" entry first; one entry at most selected.
    Q_PROPERTY(QList<PlayerTrackEntry> audioTracks READ audioTracks NOTIFY stateChanged)
    Q_PROPERTY(QList<PlayerTrackEntry> subtitleTracks READ subtitleTracks NOTIFY stateChanged)

public:
    explicit PlayerScreenModel(QObject *parent = nullptr);
    ~PlayerScreenModel() override;

    RoutePage *routePage() const { return _routePage; }
    void setRoutePage(RoutePage *page);

    bool ready() const { return _mpv != nullptr; }
    // The form this page plays in: the render API (the setting `libmpv`, or a desktop that cannot
    // show the controls over mpv's own window, also once its compositing manager has stopped),
    // else mpv's own window.
    bool libmpvMode() const { return !_form->windowForm(); }
    VideoForm *videoForm() const { return _form; }
    QWindow *videoWindow() const { return _videoWindow.get(); }
    ZelvoPlayerCubit *cubit() const { return _cubit.get(); }
    Mpv *mpv() const { return _mpv.get(); }

    double pos() const;
    double duration() const;
    double seekingPos() const;
    double bufferPos() const;
    QString bufferSpeedText() const;
    bool paused() const;
    bool isLoading() const;
    double speed() const;
    int volume() const;
    QString titleLine() const;
    QString secondLine() const;
    bool hasSeries() const;
    bool hasNext() const;
    bool hasPrevious() const;
    QList<PlayerTrackEntry> audioTracks() const;
    QList<PlayerTrackEntry> subtitleTracks() const;

    Q_INVOKABLE void togglePaused();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void unPause();
    Q_INVOKABLE void seekTo(double seconds);
    Q_INVOKABLE void forward();
    Q_INVOKABLE void rewind();
    // Whole seconds, or a negative value for none.
    Q_INVOKABLE void setSeekingPos(double seconds);
    Q_INVOKABLE void setVolume(int volume);
    Q_INVOKABLE void setSpeed(double speed);
    Q_INVOKABLE void setAudioTrack(int index);
    Q_INVOKABLE void setSubtitleTrack(int index);
    Q_INVOKABLE bool skipNext();
    Q_INVOKABLE bool skipPrevious();
    Q_INVOKABLE void toggleStats();
    Q_INVOKABLE void exit();

    // The seek row's time labels: within the hour "mm:ss", else "h:mm:ss"; the form follows the
    // total, so 5 minutes of a 2-hour film read "0:05:00". Negative times read as their value.
    Q_INVOKABLE static QString labelTime(double seconds, double totalSeconds);

    // The mpv option set of the settings, with the log file named by `openedAt`.
    static QMap<QString, QString> mpvOptions(const AppConfig &config, const QString &configDir,
                                             const QString &temporaryDir, const QDateTime &openedAt);
    // "#AARRGGBB" of a stored 32-bit ARGB colour.
    static QString colorText(qint64 argb);

    // The end of the program during in-app playback: the session ends as when its page goes (mpv
    // first, then the stop report), and the task ends once the server has answered the report and
    // mpv has let go of its video output. At once when nothing plays.
    static QCoro::Task<> endPlayback();

signals:
    void routePageChanged();
    void readyChanged();
    void libmpvModeChanged();
    void stateChanged();
    // The session asked to leave; given once.
    void exitRequested();
    // Creating mpv failed (the text says why); the screen closes.
    void failed(QString message);

private:
    void _start();
    // Lets go of mpv, then closes the session (stop report); idempotent.
    void _shutdown();
    // The same, and the screen lets go of the video.
    void _end();
    void _onState();

    QPointer<RoutePage> _routePage;
    AppConfig _config;
    VideoForm *_form = nullptr;
    // The output the setting chose, when this desktop cannot show the controls over it.
    std::optional<VideoOut> _fallbackFrom;
    std::unique_ptr<QWindow> _videoWindow;
    std::unique_ptr<Mpv> _mpv;
    std::unique_ptr<ZelvoPlayerCubit> _cubit;
    bool _closing = false;
};
