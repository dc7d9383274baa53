#pragma once

// `WindowHelper`: everything about the main window that outlives a screen.
//
// - The tray icon with its menu ("Show Window", a separator, "Exit"): a left click on the icon shows
//   the window, a right click opens the menu.
// - What closing the window means: while close prevention is on (from `initTray` until the program
//   really closes), a close request ends the program when the setting `closeToTray` is off and only
//   hides the window to the tray when it is on. "Exit" in the tray menu always ends it.
// - What is due before the program ends (the stop report of in-app playback): a close that ends
//   the program hides the window at once, runs the exit clean-up and closes only when it is done,
//   or after 10 s at most, as the player program does at its exit; then the program ends.
// - Full screen of the main window, observable as `isFullscreen`.
// - The geometry of the main window (`lastWindowInfo`, stored at every move and resize, never while
//   in full screen) and of the player program's window (`playerWindowInfo`) in the preferences.
//   Rectangles are in the host's screen pixels, read and set through the host's channel
//   "window_controller_channel".
//
// The window's events are followed from the start (`watchWindow`); the tray icon comes later
// (`init`, once libmpv has loaded). Closing hides the window only while the icon is in a tray:
// before the icon is up, or on a desktop without a tray host, a close ends the program whatever
// `closeToTray` says (a hidden window would be out of the user's reach), and the settings do not
// offer the choice (`canCloseToTray`). A tray host that starts later (a panel started after the
// program) gets the icon, and the choice is offered from then on; one that goes takes both away.

#include "models/local/window_info.h"
#include "timersource.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One entry of the tray menu: a key and a label, or a separator (empty key and label).
struct TrayMenuEntry
{
    QString key;
    QString label;
    bool separator = false;

    bool operator==(const TrayMenuEntry &) const = default;
};

// The tray icon facility of the platform, behind a small interface so the helper can be tested
// where no tray host exists.
class TrayBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;
    virtual void setIcon(const QString &iconFile) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void setMenu(const QList<TrayMenuEntry> &entries) = 0;
    virtual void popUpMenu() = 0;

signals:
    void iconPressed(Qt::MouseButton button);
    void menuItemChosen(const QString &key);
    // A tray host came or went (`isAvailable` says which); the icon follows by itself.
    void availabilityChanged();
};

// QSystemTrayIcon with a QMenu.
std::unique_ptr<TrayBackend> makeSystemTrayBackend();

class WindowHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY isFullscreenChanged)
    Q_PROPERTY(bool canCloseToTray READ canCloseToTray NOTIFY canCloseToTrayChanged)

public:
    static constexpr const char *lastWindowInfoKey = "lastWindowInfo";
    static constexpr const char *playerWindowInfoKey = "playerWindowInfo";
    static constexpr const char *trayToolTip = "Zelvo Kivra";
    static constexpr const char *trayIconFile = "app_icon.ico";
    static constexpr const char *showWindowKey = "show_window";
    static constexpr const char *exitAppKey = "exit_app";
    // The longest the exit clean-up may hold the end of the program.
    static constexpr std::chrono::milliseconds exitCleanupLimit{10000};

    static WindowHelper *instance();

    // Follows the window's events: every move and resize stores the geometry, a close is handled
    // here. Start-up calls it as soon as the window exists.
    void watchWindow(QWindow *window);
    // Follows the window's (`watchWindow`) and the tray's events and starts `initTray` without
    // waiting. A null `tray` makes the system tray icon.
    void init(QWindow *window, std::unique_ptr<TrayBackend> tray = nullptr);
    // Close prevention on, the tray icon (from the program's data folder), its tool tip and its
    // menu.
    QCoro::Task<> initTray();
    // Puts the menu with the labels of the loaded language; called at every build of the root.
    void setTrayMenu();
    QList<TrayMenuEntry> trayMenu() const;

    QWindow *window() const { return _window; }
    TrayBackend *tray() const { return _tray.get(); }
    bool isFullscreen() const { return _isFullscreen; }
    bool preventClose() const { return _preventClose; }
    // Whether a close can hide the window: the tray icon is up in a tray host now.
    bool canCloseToTray() const;

    // Whether closing hides to the tray; by default the setting `closeToTray`.
    void setCloseToTrayReader(std::function<bool()> reader) { _closeToTray = std::move(reader); }
    // Where the tray icon file lies; by default the folder of the library beside the host.
    void setAssetsDirectory(const QString &dir) { _assetsDir = dir; }
    // What must be done before the program ends; none by default (the close then ends it at once).
    void setExitCleanup(std::function<QCoro::Task<>()> cleanup) { _exitCleanup = std::move(cleanup); }
    // Where the limit of the exit clean-up runs: the system's precise timers unless a test sets its
    // clock.
    void setTimerSource(TimerSource &timers) { _timers = &timers; }
    // The exit clean-up runs (the window is hidden meanwhile).
    bool isExiting() const { return _exit == Exit::CleaningUp; }

    static QCoro::Task<std::optional<WindowInfo>> getLastWindowInfo();
    static QCoro::Task<std::optional<WindowInfo>> getPlayerWindowInfo();
    // The main window's outer rectangle from the host; throws on an answer that is not a map of
    // the four doubles.
    static QCoro::Task<QRectF> getWindowGeometry();
    // Has the host place the main window (it fits the rectangle into the nearest work area); throws
    // on an error answer and, with `requireImplemented`, also when the host lacks the method.
    static QCoro::Task<> setWindowGeometry(double x, double y, double width, double height,
                                           bool requireImplemented = false);

    // Gives the main window the player's last geometry when the player ends: only a normal record
    // moves a normal window.
    QCoro::Task<> updateWindowInfo(WindowInfo info);
    // Stores the player window's geometry from its settings message (see the class comment).
    QCoro::Task<> updatePlayerWindowInfo(std::optional<qint64> x, std::optional<qint64> y,
                                         std::optional<qint64> width, std::optional<qint64> height,
                                         std::optional<bool> isMaximized, std::optional<bool> isFullscreen);
    // The record `updatePlayerWindowInfo` stores, given what is stored; none stores nothing.
    static std::optional<WindowInfo> nextPlayerWindowInfo(const std::optional<WindowInfo> &stored,
                                                          std::optional<qint64> x, std::optional<qint64> y,
                                                          std::optional<qint64> width, std::optional<qint64> height,
                                                          std::optional<bool> isMaximized,
                                                          std::optional<bool> isFullscreen);

    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void enterFullscreen();
    Q_INVOKABLE void exitFullscreen();
    Q_INVOKABLE void showWindow();
    // Close prevention off, then the window closes and the program ends (also while the window is
    // hidden in the tray).
    Q_INVOKABLE void exitApp();

    // The handlers of the window's and the tray's events.
    void onWindowClose();
    void onTrayIconPressed(Qt::MouseButton button);
    void onTrayMenuItemChosen(const QString &key);

    // The last geometry store started by a move or resize (tests wait for it).
    QCoro::Task<> updateLastWindowInfo();

signals:
    void isFullscreenChanged();
    void canCloseToTrayChanged();
    // Each finished geometry store of `lastWindowInfo`.
    void lastWindowInfoStored();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowHelper(QObject *parent = nullptr);
    void _startExitCleanup();
    QCoro::Task<> _runExitCleanup();
    void _finishExit();
    void _setFullscreen(bool value);
    // A close now hides the window (close prevention on, `closeToTray` on, a tray to come back from).
    bool _closeHides() const;
    QCoro::Task<> _updateLastWindowInfo();
    QString _iconPath() const;
    // Whether the icon is in a tray now, told to those who follow `canCloseToTray`.
    void _followTray();

    QPointer<QWindow> _window;
    std::unique_ptr<TrayBackend> _tray;
    std::function<bool()> _closeToTray;
    QString _assetsDir;
    bool _isFullscreen = false;
    bool _preventClose = false;
    bool _trayShown = false;
    std::function<QCoro::Task<>()> _exitCleanup;
    TimerSource *_timers = &TimerSource::system();
    std::unique_ptr<TimerSource::Timer> _exitLimit;
    enum class Exit { None,
                      CleaningUp,
                      Done };
    Exit _exit = Exit::None;
};
