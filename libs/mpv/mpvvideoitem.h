#pragma once
// MpvVideoItem: a Qt Quick item that shows the video of an `Mpv` created in its render-API form.
//
// The item draws into an OpenGL framebuffer object; its renderer (MpvRenderer) asks libmpv's render
// API to draw each frame; a picture libmpv asks for is drawn by the render thread in a frame of
// its own, without synchronising the scene. Qt Quick must use OpenGL (QQuickWindow::setGraphicsApi
// before any window exists). Which `Mpv` an item shows comes from one process-wide source that the
// owner of the playback sets; while it yields nothing the item stays empty.

#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class Mpv;
class MpvRenderer;

namespace mpvvideo {

// Shared by an item and its renderer: lets libmpv's update callback, which runs on a libmpv
// thread, post a frame request only while the item still exists.
struct UpdateRelay : std::enable_shared_from_this<UpdateRelay>
{
    std::mutex mutex;
    QQuickItem *item = nullptr;
    // The item's renderer; read and written on the render thread only.
    MpvRenderer *renderer = nullptr;
    // Frames asked of the item for libmpv so far.
    std::atomic<int> framesAsked{0};

    // From libmpv's thread: a new picture is to be drawn.
    void requestUpdate();
    // From any thread: the item's update, which draws the picture in the window's next
    // synchronised frame. Nothing once the item is gone.
    void updateItem();
    // From the render thread: the item's renderer has made its render context (the item's
    // renderContextReady() on its own thread). Nothing once the item is gone.
    void contextMade();
};

}   // namespace mpvvideo

class MpvVideoItem : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using MpvSource = std::function<Mpv *()>;

    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    Renderer *createRenderer() const override;

    // The process-wide source of the `Mpv` whose video the items show. It is called on the render
    // thread while the GUI thread waits (scene graph synchronisation), so it may read GUI objects.
    static void setMpvSource(MpvSource source);
    static Mpv *currentMpv();

    // What to call once a renderer has made its render context: from then on libmpv can load a
    // file with its video (a file loaded before fails its video). Called on the render thread,
    // before the frame that made the context is drawn and swapped, so that whoever waits for the
    // context does not also wait for that frame; it must only post work to its own thread.
    static void setRenderContextNotice(std::function<void()> notice);
    // Called by the renderer on the render thread.
    static void renderContextMade();

    std::shared_ptr<mpvvideo::UpdateRelay> updateRelay() const { return _relay; }

signals:
    // This item's renderer has made its render context: libmpv's output "libmpv" can start now (a
    // playback that changes to it waits for this).
    void renderContextReady();

private:
    std::shared_ptr<mpvvideo::UpdateRelay> _relay;
};
