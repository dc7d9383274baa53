#pragma once
// Number texts that never depend on the system locale.

#include <QString>
#include <QStringView>

#include <optional>

// An integer written in decimal with an optional sign ("+12", "-7"), or in hexadecimal after
// "0x"/"0X" ("0x1F", "-0x10"). White space around it is ignored. A leading zero never means
// octal ("0123" is 123). Anything else, or a value outside the 64-bit range, gives none.
std::optional<qint64> parseIntText(QStringView text);

// The shortest text that reads back as the same double and always shows that it is a real:
// 24 -> "24.0", 23.976 -> "23.976", 1e21 -> "1e+21", 1e-7 -> "1e-7", NaN -> "NaN",
// infinity -> "Infinity" / "-Infinity".
QString formatReal(double value);

// The number pattern "#,##0.#" (with `maxFractionDigits` = 1): thousands grouped with ",", "."
// before the decimals, at most `maxFractionDigits` decimals rounded with halves up (away from
// zero, on the decimal digits as written), trailing zero decimals left out.
// 1234.56 -> "1,234.6", 0.95 -> "1", 1023.99 -> "1,024", 7.25 -> "7.3".
QString formatGroupedNumber(double value, int maxFractionDigits = 1);
