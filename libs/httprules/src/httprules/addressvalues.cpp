/*
 * Encodes text byte by byte for use in addresses; a query item encodes key and value separately,
 * so its only bare "=" is the separator.
 */
#include "httprules/addressvalues.h"

namespace httprules {

QString encodedValue(QStringView value)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = value.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out.append(QLatin1Char(char(c)));
        } else {
            out.append(QLatin1Char('%'));
            // The unsigned byte keeps this index within 0 to 15: 0xC3 gives "C", then "3".
            out.append(QLatin1Char(hex[c >> 4]));
            out.append(QLatin1Char(hex[c & 0xF]));
        }
    }
    return out;
}

QString queryItem(QStringView key, const QString &value)
{
    // An empty value that is not null still gives "key=".
    if (value.isNull())
        return encodedValue(key);
    return encodedValue(key) + QLatin1Char('=') + encodedValue(value);
}

}   // namespace httprules
