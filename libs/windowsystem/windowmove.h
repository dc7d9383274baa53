#pragma once
// The window manager's move of a window, started by a press on a title strip of our own (frameless
// windows draw their own), from where the pointer is now.
//
// On X11, QWindow::startSystemMove() hands the window manager the last place Qt noted for the
// pointer in that very window, and a press in the window was seen to be handed over in the window's
// own coordinates now and then: the window then jumps by its own place on the screen as the drag
// begins. Here the request carries the pointer's place on the screen as the X server has it.
// Elsewhere Qt's own move is used.

class QWindow;

namespace windowmove {

// Starts the move of the top-level window `window`, held by the first button; false when the
// window system takes none.
bool start(QWindow *window);

}   // namespace windowmove
