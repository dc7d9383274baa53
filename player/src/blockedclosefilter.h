#pragma once
// BlockedCloseFilter: a close that the window system asks of a window behind a modal window still
// closes it.
//
// Qt drops such a request (a window blocked by a modal window is never sent a close event from the
// system), so with the player's error window up, closing the main window from its title bar, the
// task bar or the window manager did nothing and the program stayed. Every way out of the player
// passes through the close of its main window, so the request is handed to the window as a close
// of its own (which Qt lets through): the main window hides, the session cleans up, the program
// ends. Requests Qt delivers itself are left to it.
//
// On X11 the request is the window manager's WM_DELETE_WINDOW message. Other platforms are left as
// Qt handles them.

#include <QAbstractNativeEventFilter>

#include <cstdint>

class QWindow;

class BlockedCloseFilter : public QAbstractNativeEventFilter
{
public:
    // Installs itself on the application object (which must exist) until destroyed.
    BlockedCloseFilter();
    ~BlockedCloseFilter() override;
    BlockedCloseFilter(const BlockedCloseFilter &) = delete;
    BlockedCloseFilter &operator=(const BlockedCloseFilter &) = delete;

    // Whether a modal window keeps the system's close requests from `window`.
    static bool isBlocked(const QWindow *window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // X11 atoms WM_PROTOCOLS and WM_DELETE_WINDOW, asked of the server at the first client message.
    uint32_t _protocols = 0;
    uint32_t _deleteWindow = 0;
};
