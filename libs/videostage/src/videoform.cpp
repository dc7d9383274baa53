/*
 * Tracks the form of one playback's video and its single possible change. That change takes two
 * steps: compositorStopped() leaves the window form and marks the output as due, then the next
 * videoItemReady() emits renderOutputDue.
 */
#include "videoform.h"

#include "compositor.h"

VideoForm::VideoForm(bool windowForm, Notice notice, QObject *parent)
    : QObject(parent), _windowForm(windowForm), _notice(notice)
{
    if (!_windowForm)
        return;
    // Only the window form depends on compositing, so the other form has no watch. The queued call
    // below lets the owner connect to windowFormChanged first.
    _watch = new windowsystem::CompositorWatch(this);
    connect(_watch, &windowsystem::CompositorWatch::stopped, this, &VideoForm::compositorStopped);
    // Gone since the owner asked: the playback changes form at once, as when it stops later.
    if (!_watch->running())
        QMetaObject::invokeMethod(this, &VideoForm::compositorStopped, Qt::QueuedConnection);
}

VideoForm::~VideoForm() = default;

VideoForm::Notice VideoForm::windowFormHindrance()
{
    switch (windowsystem::followerBlending()) {
    case windowsystem::FollowerBlending::Blended:
        return NoNotice;
    case windowsystem::FollowerBlending::NoCompositingManager:
        return NoCompositingManager;
    case windowsystem::FollowerBlending::WindowManagerComposites:
    case windowsystem::FollowerBlending::Unsupported:
        break;
    }
    return LayersNotBlended;
}

void VideoForm::compositorStopped()
{
    // The watch's signal and the queued call may both arrive; the second changes nothing.
    if (!_windowForm)
        return;
    _windowForm = false;
    _notice = CompositingManagerStopped;
    _outputDue = true;
    emit windowFormChanged();
}

void VideoForm::videoItemReady()
{
    // Cleared before the signal, so one change of form asks for the output only once.
    if (std::exchange(_outputDue, false))
        emit renderOutputDue();
}
