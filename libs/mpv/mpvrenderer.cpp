#include "mpvrenderer.h"

#include "mpv.h"
#include "mpvvideoitem.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>
#include <QtDebug>

#include <mpv/render_gl.h>

void *mpvGetProcAddress(void *context, const char *name)
{
    Q_UNUSED(context);
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    if (!gl)
        return nullptr;
    return reinterpret_cast<void *>(gl->getProcAddress(QByteArray(name)));
}

namespace {
// Set on the render thread while it makes a render context: libmpv calls the update callback as
// the callback is set, and the frame being drawn renders right after.
thread_local bool t_makingContext = false;
}   // namespace

void onMpvRenderUpdate(void *renderer)
{
    // The frame being drawn renders libmpv's output next: a frame asked for now would only draw
    // the same picture again after it (on llvmpipe this first one compiles the item's drawing).
    if (t_makingContext)
        return;
    auto *self = static_cast<MpvRenderer *>(renderer);
    if (!self)
        return;
    self->requestUpdate();
}

void MpvRenderer::requestUpdate()
{
    // The relay is set before the callback is installed and kept until the callback is removed.
    if (_relay)
        _relay->requestUpdate();
}

MpvRenderer::~MpvRenderer()
{
    if (renderContext) {
        // No update callback may run once the context is gone; libmpv stops calling it here.
        mpv_render_context_set_update_callback(renderContext, nullptr, nullptr);
        mpv_render_context_free(renderContext);
        renderContext = nullptr;
    }
    item.clear();
    if (_relay && _relay->renderer == this)
        _relay->renderer = nullptr;
    _relay.reset();
    // Last, and never here on the render thread: when the `Mpv` went first this is the last
    // reference, and destroying the core waits for libmpv to end.
    Mpv::releaseInBackground(std::move(_handle));
}

void MpvRenderer::synchronize(QQuickFramebufferObject *newItem)
{
    // The GUI thread waits during synchronisation: reading the item and the playback owner is safe.
    if (!item) {
        item = newItem;
        if (auto *videoItem = qobject_cast<MpvVideoItem *>(newItem)) {
            _relay = videoItem->updateRelay();
            _relay->renderer = this;
        }
    }
    if (!_handle) {
        if (Mpv *mpv = MpvVideoItem::currentMpv())
            _handle = mpv->sharedHandle();
    }
}

void MpvRenderer::ensureRenderContext()
{
    if (renderContext || !_handle)
        return;
    mpv_opengl_init_params glInit{&mpvGetProcAddress, nullptr};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context *ctx = nullptr;
    const int rc = mpv_render_context_create(&ctx, _handle.get(), params);
    if (rc < 0) {
        qCritical().noquote() << QStringLiteral("创建 mpv 渲染上下文失败:") << mpv_error_string(rc);
        return;
    }
    renderContext = ctx;
    t_makingContext = true;
    mpv_render_context_set_update_callback(renderContext, &onMpvRenderUpdate, this);
    t_makingContext = false;
    MpvVideoItem::renderContextMade();
    if (_relay)
        _relay->contextMade();
}

QOpenGLFramebufferObject *MpvRenderer::createFramebufferObject(const QSize &size)
{
    ensureRenderContext();
    return QQuickFramebufferObject::Renderer::createFramebufferObject(size);
}

void MpvRenderer::render()
{
    // A handle that came after the framebuffer was made (libmpv opened while the window drew its
    // first frame) gets its render context here.
    ensureRenderContext();
    QOpenGLFramebufferObject *fbo = framebufferObject();
    if (!fbo || !renderContext)
        return;
    mpv_render_context_update(renderContext);
    mpv_opengl_fbo target{static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(renderContext, params);
    QQuickOpenGLUtils::resetOpenGLState();
}
