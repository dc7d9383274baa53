#include "playerweb.h"

#include "objectguard.h"
#include "startuptrace.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QLibrary>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#ifdef ZELVO_PLAYER_WEB_LINKED
extern "C" QObject *zelvo_player_web_install_local_scheme(QObject *parent);
#endif

// Qt's application-wide share context, read back by QOpenGLContext::globalShareContext(); the
// setter is exported by Qt GUI but declared only in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace player_web {

namespace {

constexpr char kInstallSymbol[] = "zelvo_player_web_install_local_scheme";
using InstallFunction = QObject *(*)(QObject *parent);

}   // namespace

QByteArray chromiumFlags(const QProcessEnvironment &env)
{
    QByteArray flags("--disable-gpu-compositing");
#ifdef Q_OS_LINUX
    flags += " --no-unsandboxed-zygote";
    bool isNumber = false;
    const int disableSandbox = env.value(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")).trimmed().toInt(&isNumber);
    if (isNumber && disableSandbox != 0)
        flags += " --no-zygote";
#else
    Q_UNUSED(env);
#endif
    return flags;
}

bool loadLibrary(const QString &directory)
{
#ifdef ZELVO_PLAYER_WEB_LINKED
    Q_UNUSED(directory);
    return true;
#else
    // Loaded once and never unloaded: a later QLibrary of the same file finds it loaded.
    QLibrary library(QDir(directory).filePath(QLatin1String(kLibraryName)));
    if (!library.load()) {
        qWarning().noquote() << "The danmaku page's local files are not available:" << library.errorString();
        return false;
    }
    return true;
#endif
}

void prepareBeforeApplication()
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", chromiumFlags(QProcessEnvironment::systemEnvironment()));
    // The danmaku page's frames are composited in software and reach the scene as images: no
    // window's context needs to share with the web engine's, so the first picture does not wait
    // for a second context to be made.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

QOpenGLContext *makeShareContext()
{
    if (QOpenGLContext *made = QOpenGLContext::globalShareContext())
        return made;
    // Kept until the application object goes, after the web engine's own shutdown, as Qt's own
    // share context is.
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        qWarning() << "The danmaku page's web engine gets no OpenGL context to share";
    qt_gl_set_global_share_context(context);
    return context;
}

QObject *installLocalScheme(QObject *parent, const QString &directory)
{
#ifdef ZELVO_PLAYER_WEB_LINKED
    Q_UNUSED(directory);
    return zelvo_player_web_install_local_scheme(parent);
#else
    // Loaded once and never unloaded: the handler's code stays in use until the program ends.
    QLibrary library(QDir(directory).filePath(QLatin1String(kLibraryName)));
    if (!library.load()) {
        qWarning().noquote() << "The danmaku page's local files are not available:" << library.errorString();
        return nullptr;
    }
    const auto install = reinterpret_cast<InstallFunction>(library.resolve(kInstallSymbol));
    if (!install) {
        qWarning().noquote() << "The danmaku page's local files are not available:" << library.errorString();
        return nullptr;
    }
    return install(parent);
#endif
}

}   // namespace player_web

DanmakuWeb::DanmakuWeb(const QString &directory, QObject *parent)
    : QObject(parent)
    , _directory(directory)
{
}

void DanmakuWeb::prepare()
{
    if (_preparing || _ready)
        return;
    _preparing = true;
    prepareAside();
}

QCoro::Task<> DanmakuWeb::prepareAside()
{
    const ObjectGuard self(this);
    startup_trace::mark("web engine loading");
    // The OpenGL context Qt WebEngine shares is made here, not with the application object: a
    // player whose danmaku stays off never makes it, and the first picture does not wait for it.
    // It is made before the web engine's libraries check for it as they load, on the GUI thread:
    // made on the worker beside the loading, the longest stall after the first picture grew.
    player_web::makeShareContext();
    // The future is a named local: g++ 12 destroys a lambda that is a temporary inside a co_await
    // expression twice, and with it the folder's name it holds (the application's cached folder
    // name, shared with Qt WebEngine's paths), one reference too many: freed while in use.
    QFuture<bool> loading = QtConcurrent::run([directory = _directory] {
        // Qt's image-format plugins first, which the controls made beside this load open for their
        // first pictures: the loading below holds the dynamic loader for a few hundred
        // milliseconds, and a plugin opened on the GUI thread meanwhile waits for all of it.
        // Opened here, the GUI thread finds them open.
        QImageReader::supportedImageFormats();
        return player_web::loadLibrary(directory);
    });
    const bool loaded = co_await std::move(loading);
    if (!self)
        co_return;
    if (loaded) {
        startup_trace::mark("web engine loaded");
        if (QObject *handler = player_web::installLocalScheme(this, _directory))
            emit installed(handler);
        startup_trace::mark("web engine started");
    }
    _preparing = false;
    _ready = true;
    emit readyChanged();
}
