#pragma once
// The one way this library reaches the X server: Qt's own connection (the same server, the same
// client, so the windows Qt made are ours to ask about), and the events that connection reads,
// handed to whoever listens for a window. Nothing here asks the server per drawn frame: listeners
// learn of moves, sizes, stacking and mapping from the events the server sends.
// Only built where the build links xcb (ZELVO_WINDOWSYSTEM_X11).

#include <xcb/xcb.h>

#include <QByteArray>
#include <functional>

namespace windowsystem::x11 {

// Qt's connection; null unless the program runs on Qt's X11 platform.
xcb_connection_t *connection();
// The root window of the display's default screen, and that screen's number (DISPLAY's ".N").
xcb_window_t root();
int screenNumber();
// The atom of `name` (asked once, then remembered).
xcb_atom_t atom(const QByteArray &name);

// Calls `handler` with every event the server sends about `window` (the event's window field:
// configure, map, unmap, reparent, destroy), on the GUI thread, before Qt handles it. Returns a
// key for `unlisten`.
int listen(xcb_window_t window, std::function<void(const xcb_generic_event_t *)> handler);
void unlisten(int key);

// Adds `mask` to the events this client asks of `window` (another client's window, such as the
// window manager's frame, included). Events Qt asks of its own windows are kept.
void selectEvents(xcb_window_t window, uint32_t mask);

}   // namespace windowsystem::x11
