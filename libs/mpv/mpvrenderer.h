#pragma once
// MpvRenderer: draws the frames of libmpv's render API into an MpvVideoItem's framebuffer.
// Every operation runs on Qt Quick's render thread.

#include <QPointer>
#include <QQuickFramebufferObject>

#include <mpv/client.h>
#include <mpv/render.h>

#include <memory>

namespace mpvvideo {
struct UpdateRelay;
}

class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    MpvRenderer() = default;
    ~MpvRenderer() override;

    void render() override;
    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override;
    void synchronize(QQuickFramebufferObject *item) override;

    bool hasRenderContext() const { return renderContext != nullptr; }
    // Called by libmpv's update callback on a libmpv thread.
    void requestUpdate();
    // On the render thread: draws the framebuffer again in the window's next frame, which is
    // drawn without synchronising the scene.
    void drawNextFrame() { update(); }

    QPointer<QQuickFramebufferObject> item;
    mpv_render_context *renderContext = nullptr;

private:
    void ensureRenderContext();

    // Owned together with the `Mpv`: the core outlives this renderer's render context.
    std::shared_ptr<mpv_handle> _handle;
    std::shared_ptr<mpvvideo::UpdateRelay> _relay;
};

// OpenGL function lookup handed to libmpv: null when no context is current on this thread.
void *mpvGetProcAddress(void *context, const char *name);
// libmpv's update callback (any libmpv thread): asks the item for a new frame, queued.
void onMpvRenderUpdate(void *renderer);
