#include "httprules/headers.h"

namespace httprules {

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

QString describe(unsigned char c)
{
    switch (c) {
    case '\r':
        return QStringLiteral("a carriage return");
    case '\n':
        return QStringLiteral("a line feed");
    case '\0':
        return QStringLiteral("a NUL character");
    default:
        return QStringLiteral("the control character 0x%1").arg(int(c), 2, 16, QLatin1Char('0'));
    }
}

}   // namespace

QString headerFault(const QByteArray &name, const QByteArray &value)
{
    const QString shownName = QString::fromLatin1(name.left(64));
    if (name.isEmpty())
        return QStringLiteral("A header without a name cannot be sent");
    for (char c : name) {
        if (!isTokenChar(c))
            return QStringLiteral("The header name \"%1\" holds a character a header name cannot hold").arg(shownName);
    }
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return QStringLiteral("The value of the header %1 holds %2").arg(shownName, describe(u));
    }
    return {};
}

}   // namespace httprules
