#pragma once

// The window manager of `app`: the operations on the main window that start-up and the window
// helper use (prepare for showing, full screen, maximise and minimise state, centre, size, show,
// focus), over the QWindow the host created.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSizeF>
#include <QWindow>

#include <functional>

struct WindowOptions
{
    // The shell draws its own title bar with caption buttons: no system title bar or buttons.
    bool titleBarHidden = false;
    bool windowButtonsHidden = false;
};

class WindowManager
{
public:
    static WindowManager &instance();

    void setWindow(QWindow *window);
    QWindow *window() const { return _window.data(); }

    // Checks that there is a main window to manage; throws when there is none.
    QCoro::Task<> ensureInitialized();

    // Applies `options`, then runs `whenReady` once the window can be shown.
    QCoro::Task<> waitUntilReadyToShow(WindowOptions options, std::function<QCoro::Task<>()> whenReady);

    bool isFullScreen() const;
    void setFullScreen(bool fullScreen);
    bool isMaximized() const;
    void unmaximize();
    bool isMinimized() const;
    void restore();

    // Centres the window at its present outer size in the work area of the screen that holds the
    // mouse pointer (the primary screen when no screen does).
    void centerOnScreenUnderPointer();
    // Sets the outer size, in logical pixels, keeping the top-left corner.
    void setSize(const QSizeF &size);
    // Shrinks the window to the work area of the screen that holds the mouse pointer (the primary
    // screen when no screen does) where it is larger, then moves it inside that area: a first
    // window of 1280 x 800 on a screen of 1366 x 768, or one scaled to 1280 x 720 logical pixels.
    void fitIntoWorkAreaUnderPointer();
    // The smallest outer size, in logical pixels, the window can be given (by the user or a call).
    void setMinimumSize(const QSizeF &size);
    void show();
    void focus();

private:
    QPointer<QWindow> _window;
};
