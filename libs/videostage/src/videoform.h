#pragma once
// The form a playback shows its video in, decided as it starts and changed at most once after.
//
// In the window form (libmpv's own outputs, gpu and gpu-next) libmpv draws into a window of its own,
// which nothing of a Qt Quick scene can be drawn over. That window is kept under the program's own
// window (windowsystem::WindowFollower), which the window manager alone sees and handles, and whose
// scene draws the layers (danmaku, controls, title bar) over a transparent background. Only a
// compositing manager that paints in the X server's stacking order blends the two as they must be
// (windowsystem/compositor.h says which desktops have one). So the window form is used only there;
// elsewhere the video-item form (libmpv's render API, the picture drawn in the scene under the
// layers) shows everything on any desktop with OpenGL, and the user is told why once. When the
// compositing manager stops during a window-form playback, the playback goes on in the video-item
// form at once, and says so once.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace windowsystem {
class CompositorWatch;
}

class VideoForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the playback")
    Q_PROPERTY(bool windowForm READ windowForm NOTIFY windowFormChanged)
    Q_PROPERTY(Notice notice READ notice NOTIFY windowFormChanged)

public:
    // Why the video is not drawn the way the settings chose: nothing; no compositing manager when
    // the playback started; a desktop that does not blend the window form's layers (its window
    // manager composites by layers of its own, or no window can be kept under another); the
    // compositing manager stopped during the playback.
    enum Notice { NoNotice,
                  NoCompositingManager,
                  LayersNotBlended,
                  CompositingManagerStopped };
    Q_ENUM(Notice)

    // `windowForm`: the playback starts in the window form (its owner asked windowFormAvailable()
    // as it chose libmpv's output); `notice`: why not, where the settings chose it.
    explicit VideoForm(bool windowForm, Notice notice = NoNotice, QObject *parent = nullptr);
    ~VideoForm() override;

    bool windowForm() const { return _windowForm; }
    Notice notice() const { return _notice; }

    // Why the window form would not show the picture with the layers over it here now: NoNotice
    // where it would (X11 with a compositing manager of its own, Windows), else NoCompositingManager
    // or LayersNotBlended. Needs the application object.
    static Notice windowFormHindrance();
    static bool windowFormAvailable() { return windowFormHindrance() == NoNotice; }

    // The stage's video item has made its render context. After a change of form during playback,
    // libmpv's output may become "libmpv" now (renderOutputDue); before, it would fail.
    Q_INVOKABLE void videoItemReady();

    // For tests: the compositing manager stopped (as its watch tells).
    void compositorStopped();

signals:
    void windowFormChanged();
    // The owner sets libmpv's video output to "libmpv": the stage's video item can show it now.
    void renderOutputDue();

private:
    bool _windowForm = false;
    Notice _notice = NoNotice;
    bool _outputDue = false;
    windowsystem::CompositorWatch *_watch = nullptr;
};
