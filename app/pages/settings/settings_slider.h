#pragma once
// The rule every slider row of the settings screen follows, kept apart from the view so that it can
// be tested on its own.
//
// A row draws its stored value clamped into its range (a stored value outside it is drawn at the
// nearest end and left stored as it is), moves in steps of (maximum - minimum) / divisions while
// dragged and reports once, on release: the value written with the row's number of fraction digits
// and read back, so that 0.1 + 11 * 0.1 is stored as exactly 1.2. Keys holding whole numbers take
// the reported value truncated toward zero.

#include <QtGlobal>

namespace SettingsSlider {

// The value drawn for `value`: clamped into [minimum, maximum].
double shown(double value, double minimum, double maximum);

// The position of step `step` of `divisions`, as the slider computes it (not rounded).
double stepValue(double minimum, double maximum, int divisions, int step);

// The dragged `value` moved to its nearest step and clamped into the range.
double snapped(double value, double minimum, double maximum, int divisions);

// What a released slider reports: `value` written with `fractionDigits` fraction digits and read
// back (1.2999999 with 1 digit gives 1.3; 299.6 with 0 digits gives 300).
double released(double value, int fractionDigits);

// The whole number a key of whole numbers stores for a reported value: truncated toward zero.
qint64 whole(double reported);

}   // namespace SettingsSlider
