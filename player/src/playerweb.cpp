#include "playerweb.h"

#include <QDebug>
#include <QDir>
#include <QLibrary>

#ifdef ZELVO_PLAYER_WEB_LINKED
extern "C" QObject *zelvo_player_web_install_local_scheme(QObject *parent);
#endif

namespace player_web {

namespace {

constexpr char kInstallSymbol[] = "zelvo_player_web_install_local_scheme";
using InstallFunction = QObject *(*)(QObject *parent);

}   // namespace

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
