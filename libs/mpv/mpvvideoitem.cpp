#include "mpvvideoitem.h"

#include "mpv.h"
#include "mpvrenderer.h"

#include <QMetaObject>
#include <QQuickWindow>

namespace {

std::mutex &sourceMutex()
{
    static std::mutex m;
    return m;
}

MpvVideoItem::MpvSource &sourceSlot()
{
    static MpvVideoItem::MpvSource source;
    return source;
}

std::function<void()> &noticeSlot()
{
    static std::function<void()> notice;
    return notice;
}

}   // namespace

void mpvvideo::UpdateRelay::requestUpdate()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Posted while the item is alive; a posted call dies with its receiver.
    if (item) {
        ++framesAsked;
        QMetaObject::invokeMethod(item, "update", Qt::QueuedConnection);
    }
}

MpvVideoItem::MpvVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent), _relay(std::make_shared<mpvvideo::UpdateRelay>())
{
    _relay->item = this;
}

MpvVideoItem::~MpvVideoItem()
{
    std::lock_guard<std::mutex> lock(_relay->mutex);
    _relay->item = nullptr;
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    if (QQuickWindow *w = window()) {
        w->setPersistentGraphics(true);
        w->setPersistentSceneGraph(true);
    }
    return new MpvRenderer();
}

void MpvVideoItem::setMpvSource(MpvSource source)
{
    std::lock_guard<std::mutex> lock(sourceMutex());
    sourceSlot() = std::move(source);
}

Mpv *MpvVideoItem::currentMpv()
{
    MpvSource source;
    {
        std::lock_guard<std::mutex> lock(sourceMutex());
        source = sourceSlot();
    }
    return source ? source() : nullptr;
}

void MpvVideoItem::setRenderContextNotice(std::function<void()> notice)
{
    std::lock_guard<std::mutex> lock(sourceMutex());
    noticeSlot() = std::move(notice);
}

void MpvVideoItem::renderContextMade()
{
    std::function<void()> notice;
    {
        std::lock_guard<std::mutex> lock(sourceMutex());
        notice = noticeSlot();
    }
    if (notice)
        notice();
}
