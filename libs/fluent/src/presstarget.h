#pragma once
// Which item of a scene takes a mouse press at a point, by the same rules Qt Quick delivers it: the
// window agent asks it to tell a control lying in the resize band from the window's edge, and the
// page tests ask it to learn whether a click would reach what they mean to click.

#include <QPointF>
#include <Qt>

class QQuickItem;

// Whether `item` itself takes a press of `button`: by the buttons it accepts, or by a pointer handler
// of its own that acts on presses (tap and drag handlers; point, hover and wheel handlers only watch).
bool fluTakesPress(const QQuickItem *item, Qt::MouseButton button);

// The topmost item below `item` (or `item` itself) that takes a press of `button` at `scene`, visiting
// children in the order they are drawn from the top: later and higher-z children first. Hidden and
// disabled items take nothing; a clipping item passes on only presses inside itself. Null when none.
QQuickItem *fluPressTargetIn(QQuickItem *item, QPointF scene, Qt::MouseButton button);
