#pragma once
// How this library asks the X server its questions: Qt's own connection (the same server, the same
// client, so the windows Qt made are ours to ask about), and the events that connection reads,
// handed to whoever listens for a selection. Nothing here asks the server per drawn frame. (The
// follower of windowfollower.h keeps a connection of its own, for its thread.)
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

// The window that owns selection `selection` now; none.
xcb_window_t selectionOwner(xcb_atom_t selection);
// Calls `changed` on the GUI thread whenever selection `selection` changes hands: a new owner, or
// none (released, or its owner's window or connection gone). Returns a key for `unlisten`; 0 where
// the server lacks the XFixes extension that tells of it.
int listenSelection(xcb_atom_t selection, std::function<void()> changed);
void unlisten(int key);
// Whether windows `a` and `b` were made by the same client (the same connection to the server).
bool sameClient(xcb_window_t a, xcb_window_t b);
// The window manager's own window: the owner of "WM_S<screen>", else the window the root's
// "_NET_SUPPORTING_WM_CHECK" names (where that window names itself too); none without one.
xcb_window_t windowManagerWindow();

}   // namespace windowsystem::x11
