#pragma once

// What a screen reader is told of a Qt Quick item's state, made to match what the item shows.
//
// Qt 6.4's own interface for Qt Quick items reports every item as enabled, however it is drawn
// (a disabled button, a greyed-out menu entry), and reports an item as showing while an item it
// lies in is faded out to nothing (its own opacity only is looked at). Qt Quick offers no
// attached property for either. `installAccessibleItemState()` puts a thin interface over Qt's
// for every Qt Quick item: it hands every question on to Qt's interface and answers the state
// with two corrections, disabled while the item is not enabled (no longer focusable then), and
// not showing while it or an item it lies in has no opacity. Qt's own interface stays in its
// cache beside it and goes with it.
//
// Installed once per program, once its application object exists (every program and test that
// links Zelvo.Fluent does it then); installing again does nothing.
void installAccessibleItemState();
