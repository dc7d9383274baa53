#pragma once
// Opening ZelvoPlayerWeb, the library with the player's Qt WebEngine code (the "local" scheme of
// the danmaku page), which the program does not link: Qt WebEngine's libraries would be loaded,
// relocated and initialised before main() otherwise, on the way to the first picture.

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <QCoro/QCoroTask>

class QOpenGLContext;

namespace player_web {

// The switches the program gives Qt WebEngine's Chromium for itself (QTWEBENGINE_CHROMIUM_FLAGS,
// replacing any value it had), chosen from the program's environment `env`:
// - "--disable-gpu-compositing": the page's frames are composited in software.
// - "--no-unsandboxed-zygote": Chromium's second zygote only forks processes that run without a
//   sandbox anyway, which the danmaku page never asks for; the web engine's start waits for every
//   zygote it launches to boot (on the GUI thread), and each idle one keeps some 50 MiB.
// - "--no-zygote" only where the web engine runs without a sandbox already
//   (QTWEBENGINE_DISABLE_SANDBOX set to a number other than 0; any other value is taken as a
//   sandbox that may be on): the zygote exists to fork sandboxed renderers; without it the renderer
//   is launched off the GUI thread and the start waits for no zygote. With the sandbox on it is
//   never given (Chromium refuses it there), and nothing here turns the sandbox off.
QByteArray chromiumFlags(const QProcessEnvironment &env);

// What the program sets before its application object for Qt WebEngine: its switches
// (chromiumFlags of the program's environment) and OpenGL for Qt Quick. Not the OpenGL context the
// web engine shares (Qt::AA_ShareOpenGLContexts would make it with the application object):
// makeShareContext() makes it when the web engine is readied.
void prepareBeforeApplication();

// The OpenGL context Qt WebEngine shares (the application's global share context, as
// Qt::AA_ShareOpenGLContexts would make with the application object), made once, on the GUI
// thread, before Qt WebEngine is loaded; later calls return the one made. The application is its
// parent.
QOpenGLContext *makeShareContext();

// The library's name as QLibrary takes it (prefix and suffix of the system added).
inline constexpr char kLibraryName[] = "ZelvoPlayerWeb";

// Loads the library in `directory` (and with it Qt WebEngine's libraries) without installing
// anything: safe on any thread, so that the loading, relocation and static initialisation of those
// libraries need not take the GUI thread. False, with a warning, when it cannot be loaded.
bool loadLibrary(const QString &directory);

// Opens the library in `directory` and installs the "local" scheme handler, a child of `parent`,
// on the default web profile; the handler's messages for the information bar come through its
// signal showErrorMessage(QString,int). Null, with a warning, when the library cannot be opened.
// Must run before the first web page or profile is made (the scheme is registered here).
QObject *installLocalScheme(QObject *parent, const QString &directory);

}   // namespace player_web

// The web engine readied for the danmaku page, only once a page is wanted. The page's view waits
// for `ready`; QML asks with prepare() (the danmaku layer, once danmaku is on and the first picture
// is on screen), and a player whose danmaku is off never loads Qt WebEngine nor starts its
// processes. prepare() loads ZelvoPlayerWeb on a worker thread, installs the "local" scheme on the
// GUI thread (which starts the web engine) and then says `ready`, also when the library is
// missing (the page then has no local files, and says so).
class DanmakuWeb : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged FINAL)

public:
    explicit DanmakuWeb(const QString &directory, QObject *parent = nullptr);

    bool isReady() const { return _ready; }
    // Once; later calls do nothing.
    Q_INVOKABLE void prepare();

signals:
    void readyChanged();
    // The scheme handler installed (a child of this object); it reports through its signal
    // showErrorMessage(QString,int).
    void installed(QObject *handler);

private:
    QCoro::Task<> prepareAside();

    QString _directory;
    bool _preparing = false;
    bool _ready = false;
};
