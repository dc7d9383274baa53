#include "playerweb.h"

#include "objectguard.h"
#include "startuptrace.h"

#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#ifdef ZELVO_PLAYER_WEB_LINKED
extern "C" QObject *zelvo_player_web_install_local_scheme(QObject *parent);
#endif

namespace player_web {

namespace {

constexpr char kInstallSymbol[] = "zelvo_player_web_install_local_scheme";
using InstallFunction = QObject *(*)(QObject *parent);

}   // namespace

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
    // The future is a named local: g++ 12 destroys a lambda that is a temporary inside a co_await
    // expression twice, and with it the folder's name it holds (the application's cached folder
    // name, shared with Qt WebEngine's paths), one reference too many: freed while in use.
    QFuture<bool> loading = QtConcurrent::run([directory = _directory] { return player_web::loadLibrary(directory); });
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
