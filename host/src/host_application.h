// The run of `Zelvo Kivra`: single-instance check, loading of `app` from data/ beside the program,
// the main window and its channel, and the hand-over of later launches' links to `app`.
#pragma once

#include "single_instance.h"

#include <zelvo/host_bridge.h>

#include <qcoro/qcorotask.h>

#include <QIcon>
#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <deque>
#include <memory>

namespace zelvo::host {

inline constexpr char kHostWindowTitle[] = "Zelvo Kivra";
// The window's first placement in logical pixels; Qt scales logical pixels for the screen.
inline constexpr int kInitialX = 10, kInitialY = 10, kInitialWidth = 1280, kInitialHeight = 720;

// The program's icon in every size drawn at build time (":/zelvo/icon/zelvo-kivra-<N>.png"): the
// window's icon and the application's default window icon, so the window list, the task bar and
// `app`'s own windows (the tray too) show the same picture.
QIcon programIcon();
// The same pictures, decoded (any thread); `programIcon` makes the icon of them.
QList<QImage> programIconImages();
QIcon programIcon(const QList<QImage> &images);
inline constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

class HostBridgeImpl final : public HostBridge
{
public:
    HostBridgeImpl(QStringList arguments, QQuickWindow *window)
        : _arguments(std::move(arguments)), _window(window) {}
    int version() const override { return kBridgeVersion; }
    QStringList arguments() const override { return _arguments; }
    QQuickWindow *window() const override { return _window.data(); }
    MethodChannelRegistry &channels() override { return _channels; }
    void setLinkListener(std::function<void(const QString &)> listener) override;
    // A link from a later launch: delivered now, or kept until `app` installs its receiver.
    void deliverLink(const QString &link);

private:
    QStringList _arguments;
    QPointer<QQuickWindow> _window;
    MethodChannelRegistry _channels;
    std::function<void(const QString &)> _listener;
    std::deque<QString> _pending;
};

class HostApplication : public QObject
{
    Q_OBJECT
public:
    // `arguments`: the command line without the program path; `dataDirectory`: where `app` lies.
    HostApplication(QStringList arguments, QString dataDirectory, QObject *parent = nullptr);
    ~HostApplication() override;

    // Runs the start; ends the event loop with 0 after a hand-over and with 1 when `app` cannot be
    // loaded or started. Call it from inside the event loop.
    QCoro::Task<void> start();
    // Releases the window before the application object goes (call after the event loop).
    void shutdown();

    QQuickWindow *window() const { return _window.get(); }

private:
    bool _loadApp(QString *error);
    void _onArgumentsReceived(const QStringList &arguments);

    QStringList _arguments;
    QString _dataDirectory;
    SingleInstance _instance;
    QLibrary _library;
    AppEntry _entry = nullptr;
    std::unique_ptr<QQuickWindow> _window;
    std::unique_ptr<HostBridgeImpl> _bridge;
};

}   // namespace zelvo::host
