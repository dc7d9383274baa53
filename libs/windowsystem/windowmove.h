#pragma once
// The window manager's move or resize of a window, started by a drag on a title strip or an edge of
// our own (frameless windows draw their own).
//
// On X11, QWindow::startSystemMove() hands the window manager the last place Qt noted for the
// pointer in that very window, and a press in the window was seen to be handed over in the window's
// own coordinates now and then: the window then jumps by its own place on the screen as the drag
// begins. Here the request carries the pointer's place on the screen as the X server has it.
// Elsewhere Qt's own move is used.

#include <QPointF>
#include <Qt>

class QWindow;

namespace windowmove {

// Hands the window manager the drag of the top-level window `window` that began with a press of
// the first button at `pressedAt` (in the window): its move when `edges` is empty, else its resize
// from those edges. A window manager measures such a drag from the place the request names, and
// follows the pointer only while it holds it. On a busy machine the program sees the press late,
// with the pointer gone on or the button let go already (the press and the moves wait in the queue
// together, and Qt hands on only the last move): so on X11 the window first takes itself what the
// pointer went since the press, then the window manager follows from where the pointer is now; when
// the button is up already, the drag is over and the window manager is not asked (it would hold the
// pointer and follow it until the next click). False when the window system takes no such drag.
bool startDrag(QWindow *window, QPointF pressedAt, Qt::Edges edges);

}   // namespace windowmove
