// ZelvoPlayerWeb: the part of the player program that needs Qt WebEngine from C++, the "local"
// scheme that serves the danmaku page its comment files. ZelvoPlayer opens this library once its
// first picture is on screen (player_web::installLocalScheme), so that Qt WebEngine's libraries,
// by far the largest the program uses, are not loaded, relocated and initialised on the way to
// that picture. The danmaku page's QML brings the rest of Qt WebEngine through its own imports.
//
// The comment files served are those the program registered: this library has no registry of its
// own, it uses the program's DanmuFileRegistry (the program exports it, web/exports.list).

#include "localschemehandler.h"

#include <QWebEngineUrlScheme>

extern "C" Q_DECL_EXPORT QObject *zelvo_player_web_install_local_scheme(QObject *parent)
{
    // The web engine must know the scheme before it starts, which happens with the first profile
    // or page: installing the handler below is the first.
    static const bool registered = [] {
        QWebEngineUrlScheme scheme("local");
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed
                        | QWebEngineUrlScheme::CorsEnabled);
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    Q_UNUSED(registered);
    return LocalSchemeHandler::install(parent);
}
