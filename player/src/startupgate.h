#pragma once
// StartupGate: the two points on the way to the first picture that other start-up work waits for.
//
// - surfaceReady: the video item has made its render context (renderContextMade(), told as soon as
//   it is made, before the frame that made it is swapped), or the window that draws the session's
//   picture has shown a frame since watch(). libmpv's render-API output fails the video of a file
//   loaded before that context exists, so the start-up load waits for this point.
// - firstFrameShown: the video has started and its first picture has been drawn and handed on
//   (the window's next frame after the start, or at the latest a short while after it), and the
//   messages libmpv queued up to that picture have been handled. Work that takes the GUI thread
//   for a while (the danmaku web page and its scheme handler) starts only from here.
// - controlsDue: the layers over the video (title bar, controls with the loading ring) are to be
//   made: with the first picture, or once the window has drawn and the picture has not come
//   within a while (a slow server, a stream that fails: the user needs the loading ring and the
//   title bar then).
// - layersShown: those layers are made (QML says so, with layersMade()) and their window has
//   drawn a frame since, or could not within kFrameWaitMs (a window not on screen). The danmaku
//   page's web engine waits for this point: its start takes the GUI thread for a few hundred
//   milliseconds in one go, and begun with the layers still being made it held them off the
//   screen for that long and made one stall of both.
//
// Each point is reached once and stays reached.

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <memory>

class StartupGate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool surfaceReady READ isSurfaceReady NOTIFY surfaceReadyChanged)
    Q_PROPERTY(bool firstFrameShown READ isFirstFrameShown NOTIFY firstFrameShownChanged)
    Q_PROPERTY(bool controlsDue READ isControlsDue NOTIFY controlsDueChanged)
    Q_PROPERTY(bool layersShown READ isLayersShown NOTIFY layersShownChanged)

public:
    // How long the first picture may wait for a frame of the window after the video started
    // (a window mpv draws into itself, or one that is not on screen, may draw no Qt frame).
    static constexpr int kFrameWaitMs = 500;
    // How long the layers over the video wait for the first picture once the window has drawn.
    static constexpr int kControlsWaitMs = 1000;
    // How long the start-up marks note the GUI thread's stalls after the first picture.
    static constexpr int kStallWatchMs = 8000;

    explicit StartupGate(QObject *parent = nullptr);

    // The window the session's picture is drawn in; the gate follows its frames from now on. Only
    // a frame whose scene was synchronised after this call counts: the video item takes libmpv's
    // handle when its scene is synchronised, so a frame begun before libmpv was open does not
    // make the render context.
    void watch(QQuickWindow *window);
    // The video has started (libmpv's first restart of the playback).
    void videoStarted();
    // The video item has made its render context. May be called from any thread (the renderer
    // calls it on the render thread); counts on this object's thread.
    void renderContextMade();

    bool isSurfaceReady() const { return _surfaceReady; }
    bool isFirstFrameShown() const { return _firstFrameShown; }
    bool isControlsDue() const { return _controlsDue; }
    bool isLayersShown() const { return _layersShown; }
    // The layers over the video are made in `window`; they count as shown with its next frame.
    // Counts only once they are due; later calls do nothing.
    Q_INVOKABLE void layersMade(QQuickWindow *window);

signals:
    void surfaceReadyChanged();
    void firstFrameShownChanged();
    void controlsDueChanged();
    void layersShownChanged();

private:
    void onFrameSwapped();
    void markSurfaceReady();
    void stopWatching();
    void openFirstFrame();
    void openControls();
    void showLayers();

    QPointer<QQuickWindow> _window;
    QMetaObject::Connection _synced;
    QMetaObject::Connection _swappedMark;
    QMetaObject::Connection _swapped;
    // Set on the render thread: a frame synchronised since watch() has been swapped.
    std::shared_ptr<std::atomic_bool> _counted;
    QTimer _frameWait;
    QTimer _controlsWait;
    QTimer _layersWait;
    QMetaObject::Connection _layersSwapped;
    bool _surfaceReady = false;
    bool _videoStarted = false;
    bool _firstFrameShown = false;
    bool _controlsDue = false;
    bool _layersShown = false;
    bool _opening = false;
};
