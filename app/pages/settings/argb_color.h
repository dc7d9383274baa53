#pragma once
// Colours of the subtitle style as the settings store them: the 32-bit ARGB value (alpha in the top
// byte) read as a signed 32-bit number, so opaque red is -65536, a colour with alpha below 128 is
// positive and a fully transparent one lies below 2^24.

#include <QColor>
#include <QtGlobal>

namespace ArgbColor {

// The stored number of `color`.
qint64 toStored(const QColor &color);

// The colour of a stored number; only its low 32 bits count.
QColor fromStored(qint64 stored);

}   // namespace ArgbColor
