#include "compositor.h"
#include "host_application.h"

#include "objectguard.h"
#include "window_controller_channel.h"

#include <QCoro/QCoroFuture>

#ifdef _WIN32
#include "host_win.h"
#endif

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPromise>
#include <QThreadPool>
#include <QQuickWindow>
#include <QSGRendererInterface>

Q_LOGGING_CATEGORY(lcHost, "zelvo.host", QtWarningMsg)

namespace zelvo::host {

#ifdef _WIN32
namespace {
// The title bar follows the system theme when the user switches it while the program runs.
class TitleBarThemeFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type == "windows_generic_MSG") {
            if (void *hwnd = zelvo_win::colorizationChangedWindow(message))
                zelvo_win::applyDarkTitleBar(hwnd);
        }
        return false;
    }
};
}   // namespace
#endif

QList<QImage> programIconImages()
{
    // Read as PNG by name: a reader left to find the format itself asks every image-format plugin,
    // loading each with its libraries, before the first window can be shown.
    QList<QImage> images;
    for (int size : kProgramIconSizes) {
        QImageReader reader(QStringLiteral(":/zelvo/icon/zelvo-kivra-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        // In the form the window system's pixmaps take, so that making them copies nothing more.
        if (!image.isNull())
            images.append(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return images;
}

QIcon programIcon(const QList<QImage> &images)
{
    QIcon icon;
    for (const QImage &image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

QIcon programIcon()
{
    return programIcon(programIconImages());
}

void HostBridgeImpl::setLinkListener(std::function<void(const QString &)> listener)
{
    _listener = std::move(listener);
    while (_listener && !_pending.empty()) {
        const QString link = _pending.front();
        _pending.pop_front();
        _listener(link);
    }
}

void HostBridgeImpl::deliverLink(const QString &link)
{
    if (_listener)
        _listener(link);
    else
        _pending.push_back(link);
}

HostApplication::HostApplication(QStringList arguments, QString dataDirectory, QObject *parent)
    : QObject(parent), _arguments(std::move(arguments)), _dataDirectory(std::move(dataDirectory))
{
    connect(&_instance, &SingleInstance::argumentsReceived, this, &HostApplication::_onArgumentsReceived);
    // A launch made while the program ends starts anew instead of handing over to it.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { _instance.release(); });
}

HostApplication::~HostApplication()
{
    shutdown();
}

bool HostApplication::_loadApp(QString *error)
{
    // data/app resolves to libapp.so here and app.dll on Windows. The library stays loaded for the
    // whole process: objects and code of `app` live until the very end.
    _library.setFileName(QDir(_dataDirectory).filePath(QStringLiteral("app")));
    _library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!_library.load()) {
        *error = _library.errorString();
        return false;
    }
    _entry = reinterpret_cast<AppEntry>(_library.resolve(kAppEntryName));
    if (!_entry) {
        *error = _library.errorString();
        return false;
    }
    return true;
}

QCoro::Task<void> HostApplication::start()
{
    const ObjectGuard self(this);
    const SingleInstance::Role role = co_await _instance.acquire(_arguments);
    if (!self)
        co_return;
    if (role == SingleInstance::Role::HandedOver) {
#ifdef _WIN32
        // The launch the user just made may take the foreground; the running instance may not.
        const QByteArray ack = _instance.receivedAcknowledgement();
        if (ack.startsWith("ok "))
            zelvo_win::bringRunningInstanceToFront(reinterpret_cast<void *>(ack.mid(3).toULongLong()));
#endif
        QCoreApplication::exit(0);
        co_return;
    }
    // The running instance could not take this command line (said on the standard error): this
    // launch ends, the running instance goes on.
    if (role == SingleInstance::Role::Refused) {
        QCoreApplication::exit(1);
        co_return;
    }

    qCDebug(lcHost) << "single instance held";
    // The icon's pictures are decoded on a worker while `app` loads and the window is made.
    auto decoding = std::make_shared<QPromise<QList<QImage>>>();
    QFuture<QList<QImage>> iconImages = decoding->future();
    decoding->start();
    QThreadPool::globalInstance()->start([decoding] {
        decoding->addResult(programIconImages());
        decoding->finish();
    });
    QString error;
    if (!_loadApp(&error)) {
        // No window has been made: the program ends as if it never started.
        qCDebug(lcHost) << "cannot load app:" << error;
        QCoreApplication::exit(1);
        co_return;
    }

    // The in-app player draws libmpv's video through OpenGL (its render API): Qt Quick must use it
    // too, and the choice is only taken before the first window exists.
    qCDebug(lcHost) << "app loaded";
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    _window = std::make_unique<QQuickWindow>();
    // The in-app player's window form keeps libmpv's own window under this one and draws this one
    // transparent there, where the desktop blends the two.
    windowsystem::prepareLeader(_window.get());
    // Made now: the pages' opaque colour, set before the window is shown, would take the channel away.
    _window->create();
    qCDebug(lcHost) << "window made";
    _window->setTitle(QString::fromLatin1(kHostWindowTitle));
    // Normally decoded by now, and then the wait takes no turn of the event loop.
    const QList<QImage> images = co_await iconImages;
    if (!self)
        co_return;
    const QIcon icon = programIcon(images);
    qCDebug(lcHost) << "icon made";
    // The application's icon is every window's that has none of its own, this one's included: set
    // on the window too, the pictures were converted and sent to the X server a second time
    // (about 7 ms of a start).
    QGuiApplication::setWindowIcon(icon);
    _window->setGeometry(kInitialX, kInitialY, kInitialWidth, kInitialHeight);
#ifdef _WIN32
    zelvo_win::applyDarkTitleBar(reinterpret_cast<void *>(_window->winId()));
    static TitleBarThemeFilter themeFilter;
    QCoreApplication::instance()->installNativeEventFilter(&themeFilter);
    _instance.setAcknowledgement(QByteArray::number(quint64(_window->winId())));
#endif
    _bridge = std::make_unique<HostBridgeImpl>(_arguments, _window.get());
    registerWindowControllerChannel(_bridge->channels(), _window.get());
    _bridge->channels().setMethodCallHandler(QString::fromLatin1(kInstanceChannel), [this](const MethodCall &call) {
        if (call.method != QLatin1String("release"))
            return MethodResult::notImplemented();
        _instance.release();
        return MethodResult::success();
    });

    qCDebug(lcHost) << "entering app";
    if (_entry(_bridge.get()) != 0) {
        qCDebug(lcHost) << "app did not start";
        QCoreApplication::exit(1);
        co_return;
    }
    // `app` shows the window itself once it has placed it, so it never appears at a passing place.
}

void HostApplication::_onArgumentsReceived(const QStringList &arguments)
{
    if (_bridge) {
        for (const QString &link : linksFromArguments(arguments))
            _bridge->deliverLink(link);
    }
    if (!_window)
        return;
    // Bring the running window back: a minimised one is restored, a maximised one stays so.
    const Qt::WindowStates state = _window->windowStates();
    if (state & Qt::WindowMinimized)
        _window->setWindowStates(state & ~Qt::WindowMinimized);
    if (state & Qt::WindowFullScreen)
        _window->showFullScreen();
    else if (state & Qt::WindowMaximized)
        _window->showMaximized();
    else
        _window->showNormal();
    _window->raise();
    _window->requestActivate();
}

void HostApplication::shutdown()
{
    // The window goes first, while `app`'s objects and the application object still exist.
    _window.reset();
    _bridge.reset();
}

}   // namespace zelvo::host
