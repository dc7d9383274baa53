/*
 * Turns integer texts into numbers and doubles into texts by handling the characters itself, so
 * the system locale has no say. parseIntText builds a magnitude digit by digit and refuses what
 * does not fit. Both formatters take the shortest round-trip digits from std::to_chars for the
 * absolute value, rearrange them as text and put the sign back themselves. The functions share no
 * state and can be called in any order.
 */
#include "utils/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Gives -1 for a character that is no hexadecimal digit, which parseIntText takes as a reason to
// refuse the whole text.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

}   // namespace

std::optional<qint64> parseIntText(QStringView text)
{
    QStringView s = text.trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'+' || s.front() == u'-')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    int base = 10;
    // At least one character must follow the prefix: a bare "0x" stays in base 10 and is refused
    // at the "x".
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        base = 16;
        s = s.mid(2);
    }
    if (s.isEmpty())
        return std::nullopt;
    // Accumulate the magnitude as unsigned so that the most negative value fits.
    constexpr quint64 limitPositive = quint64(std::numeric_limits<qint64>::max());
    // The negative side reaches one further: 9223372036854775808 is accepted after "-" and refused
    // without it.
    const quint64 limit = negative ? limitPositive + 1 : limitPositive;
    quint64 magnitude = 0;
    for (QChar c : s) {
        const int d = base == 16 ? hexDigit(c) : (c >= u'0' && c <= u'9' ? c.unicode() - '0' : -1);
        if (d < 0)
            return std::nullopt;
        // Testing before multiplying keeps the unsigned value from wrapping. With the positive
        // limit ending in 807, a magnitude of 922337203685477580 may still take the digit 7, but
        // not 8.
        if (magnitude > (limit - quint64(d)) / quint64(base))
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(d);
    }
    // The lowest value is returned by name because its magnitude does not fit in a qint64 and so
    // could not be negated there.
    if (negative)
        return magnitude == limitPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

QString formatReal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero is settled here because the sign test further down, value < 0, would lose the sign of
    // -0.0.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits and the decimal exponent, then laid out like JavaScript's
    // Number#toString: plain notation for 1e-7 < |v| < 1e21, exponent notation outside.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    // For 23.976 the text is "2.3976e+01", which gives the digits "23976", exp10 = 1, n = 2 and k
    // = 5.
    const int exp10 = std::stoi(sci.substr(ePos + 1));   // value = d.ddd * 10^exp10
    const int n = exp10 + 1;                             // position of the decimal point
    const int k = int(digits.size());

    std::string out = value < 0 ? "-" : "";
    // The plain range ends at n = -5, where 1e-6 becomes "0.000001"; 1e-7 has n = -6 and becomes
    // "1e-7".
    if (n >= -5 && n <= 21) {
        // All digits lie before the point, so zeros fill up to it: 1500 has digits "15" and n = 4,
        // giving "1500.0".
        if (k <= n) {
            out += digits;
            out.append(size_t(n - k), '0');
            out += ".0";
        } else if (n > 0) {
            out.append(digits, 0, size_t(n));
            out += '.';
            out.append(digits, size_t(n));
        } else {
            // For 0.05, n is -1, so one zero goes between the point and the digit 5.
            out += "0.";
            out.append(size_t(-n), '0');
            out += digits;
        }
    } else {
        out += digits.substr(0, 1);
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        const int e = n - 1;
        out += e < 0 ? "e-" : "e+";
        out += std::to_string(e < 0 ? -e : e);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString formatGroupedNumber(double value, int maxFractionDigits)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    if (maxFractionDigits < 0)
        maxFractionDigits = 0;

    // The shortest decimal digits of the value, so that rounding works on the number as written
    // (0.15 rounds to 0.2) rather than on its binary neighbour.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string text(buf, res.ptr);
    const auto dot = text.find('.');
    std::string intPart = dot == std::string::npos ? text : text.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);

    // Only the first dropped digit decides the rounding, since the text holds the decimal digits
    // themselves.
    if (int(frac.size()) > maxFractionDigits) {
        const bool roundUp = frac[size_t(maxFractionDigits)] >= '5';
        frac.resize(size_t(maxFractionDigits));
        if (roundUp) {
            // Carry through the kept decimals and into the integer digits.
            int i = int(frac.size()) - 1;
            for (; i >= 0; --i) {
                if (frac[size_t(i)] == '9') {
                    frac[size_t(i)] = '0';
                } else {
                    ++frac[size_t(i)];
                    break;
                }
            }
            // Every kept decimal was a 9, or none is kept, so the carry moves on: 1023.99 with one
            // decimal becomes 1024 and "0", and that zero is stripped below.
            if (i < 0) {
                int j = int(intPart.size()) - 1;
                for (; j >= 0; --j) {
                    if (intPart[size_t(j)] == '9') {
                        intPart[size_t(j)] = '0';
                    } else {
                        ++intPart[size_t(j)];
                        break;
                    }
                }
                // The integer part was all nines and is now all zeros: 999.95 gives "000", and the
                // leading 1 makes it "1000".
                if (j < 0)
                    intPart.insert(intPart.begin(), '1');
            }
        }
    }
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();

    std::string grouped;
    const int len = int(intPart.size());
    for (int i = 0; i < len; ++i) {
        // A comma goes in where a multiple of three digits remains; in "1024" that is before the
        // 0.
        if (i > 0 && (len - i) % 3 == 0)
            grouped += ',';
        grouped += intPart[size_t(i)];
    }
    // A negative value that rounds to zero loses its sign: -0.04 with one decimal gives "0", not
    // "-0".
    const bool isZero = intPart.find_first_not_of('0') == std::string::npos && frac.empty();
    std::string out = (value < 0 && !isZero) ? "-" : "";
    out += grouped;
    if (!frac.empty()) {
        out += '.';
        out += frac;
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}
