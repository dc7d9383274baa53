#include "mpvvideoitem.h"

#include "mpv.h"
#include "mpvrenderer.h"

#include <QMetaObject>
#include <QQuickWindow>
#include <QRunnable>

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

// Draws the item's framebuffer again on the render thread. A job the window drops (its window
// left the screen meanwhile) or that finds no renderer leaves the picture to the item's update.
class DrawAgain : public QRunnable
{
public:
    explicit DrawAgain(std::shared_ptr<mpvvideo::UpdateRelay> relay)
        : _relay(std::move(relay)) {}
    ~DrawAgain() override
    {
        if (!_drawn)
            _relay->updateItem();
    }

    void run() override
    {
        if (MpvRenderer *renderer = _relay->renderer) {
            renderer->drawNextFrame();
            _drawn = true;
        }
    }

private:
    std::shared_ptr<mpvvideo::UpdateRelay> _relay;
    bool _drawn = false;
};

}   // namespace

void mpvvideo::UpdateRelay::requestUpdate()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Posted while the item is alive; a posted call dies with its receiver.
    if (!item)
        return;
    ++framesAsked;
    QMetaObject::invokeMethod(
        item,
        [item = item, relay = shared_from_this()] {
            // Only the framebuffer is to be drawn again: the render thread is asked for that frame
            // at once, without the update timer and the scene's synchronisation that the item's
            // update waits for (about 5 ms a picture, and the GUI thread held meanwhile).
            QQuickWindow *window = item->window();
            if (window && window->isExposed())
                window->scheduleRenderJob(new DrawAgain(relay), QQuickWindow::NoStage);
            else
                item->update();
        },
        Qt::QueuedConnection);
}

void mpvvideo::UpdateRelay::contextMade()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (auto *video = qobject_cast<MpvVideoItem *>(item))
        QMetaObject::invokeMethod(video, &MpvVideoItem::renderContextReady, Qt::QueuedConnection);
}

void mpvvideo::UpdateRelay::updateItem()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (item)
        QMetaObject::invokeMethod(item, "update", Qt::QueuedConnection);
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
