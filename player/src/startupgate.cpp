#include "startupgate.h"

#include "startuptrace.h"

StartupGate::StartupGate(QObject *parent)
    : QObject(parent)
{
    _frameWait.setSingleShot(true);
    _frameWait.setInterval(kFrameWaitMs);
    connect(&_frameWait, &QTimer::timeout, this, &StartupGate::openFirstFrame);
    _controlsWait.setSingleShot(true);
    _controlsWait.setInterval(kControlsWaitMs);
    connect(&_controlsWait, &QTimer::timeout, this, &StartupGate::openControls);
    _layersWait.setSingleShot(true);
    _layersWait.setInterval(kFrameWaitMs);
    connect(&_layersWait, &QTimer::timeout, this, &StartupGate::showLayers);
}

void StartupGate::watch(QQuickWindow *window)
{
    if (_window == window)
        return;
    stopWatching();
    _window = window;
    if (!window)
        return;
    // Both signals come on the render thread, one frame after the other. The marks live in a
    // shared flag, not in the gate, so that a frame drawn while the gate goes touches nothing of
    // it; the swap itself is handled here on the GUI thread, where the flag tells whether a frame
    // that counts has been swapped by then.
    auto synced = std::make_shared<std::atomic_bool>(false);
    _counted = std::make_shared<std::atomic_bool>(false);
    _synced = connect(
        window, &QQuickWindow::afterSynchronizing, window, [synced] { *synced = true; },
        Qt::DirectConnection);
    _swappedMark = connect(
        window, &QQuickWindow::frameSwapped, window,
        [synced, counted = _counted] {
            if (*synced)
                *counted = true;
        },
        Qt::DirectConnection);
    _swapped = connect(window, &QQuickWindow::frameSwapped, this, &StartupGate::onFrameSwapped, Qt::QueuedConnection);
}

void StartupGate::videoStarted()
{
    if (_videoStarted)
        return;
    _videoStarted = true;
    // The picture that came with the start is drawn by the next frame of the window.
    _frameWait.start();
}

void StartupGate::onFrameSwapped()
{
    if (!_counted || !*_counted)
        return;
    markSurfaceReady();
    if (_videoStarted)
        openFirstFrame();
    if (_surfaceReady && _firstFrameShown)
        stopWatching();
}

void StartupGate::renderContextMade()
{
    QMetaObject::invokeMethod(this, &StartupGate::markSurfaceReady, Qt::QueuedConnection);
}

void StartupGate::markSurfaceReady()
{
    if (_surfaceReady)
        return;
    _surfaceReady = true;
    startup_trace::mark("surface ready");
    emit surfaceReadyChanged();
    if (!_controlsDue)
        _controlsWait.start();
}

void StartupGate::stopWatching()
{
    disconnect(_synced);
    disconnect(_swappedMark);
    disconnect(_swapped);
}

void StartupGate::openFirstFrame()
{
    if (_firstFrameShown || _opening)
        return;
    _opening = true;
    _frameWait.stop();
    // One more turn of the event loop: libmpv's messages queued up to the picture (they come after
    // its events) are handled before the slow work that waits for this point takes the thread.
    QTimer::singleShot(0, this, [this] {
        _firstFrameShown = true;
        startup_trace::mark("first frame shown");
        // What the work after the picture costs the GUI thread (only with the marks on).
        startup_trace::watchStalls(kStallWatchMs);
        emit firstFrameShownChanged();
        openControls();
        if (_surfaceReady)
            stopWatching();
    });
}

void StartupGate::openControls()
{
    if (_controlsDue)
        return;
    _controlsDue = true;
    _controlsWait.stop();
    emit controlsDueChanged();
}

void StartupGate::layersMade(QQuickWindow *window)
{
    if (!_controlsDue || _layersShown || _layersWait.isActive() || _layersSwapped)
        return;
    if (!window) {
        showLayers();
        return;
    }
    // Swapped on the render thread; counted on this one.
    _layersSwapped = connect(window, &QQuickWindow::frameSwapped, this, &StartupGate::showLayers, Qt::QueuedConnection);
    _layersWait.start();
    window->update();
}

void StartupGate::showLayers()
{
    if (_layersShown)
        return;
    QObject::disconnect(std::exchange(_layersSwapped, {}));
    _layersWait.stop();
    _layersShown = true;
    startup_trace::mark("controls shown");
    emit layersShownChanged();
}
