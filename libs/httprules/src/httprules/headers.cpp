#include "httprules/headers.h"

#include "failuretexts/texts.h"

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
        return failuretexts::headerCharacterCarriageReturn();
    case '\n':
        return failuretexts::headerCharacterLineFeed();
    case '\0':
        return failuretexts::headerCharacterNul();
    default:
        return failuretexts::headerCharacterControl(QStringLiteral("%1").arg(int(c), 2, 16, QLatin1Char('0')));
    }
}

}   // namespace

QString headerFault(const QByteArray &name, const QByteArray &value)
{
    const QString shownName = QString::fromLatin1(name.left(64));
    if (name.isEmpty())
        return failuretexts::headerNameMissing();
    for (char c : name) {
        if (!isTokenChar(c))
            return failuretexts::headerNameInvalid(shownName);
    }
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return failuretexts::headerValueInvalid(shownName, describe(u));
    }
    return {};
}

}   // namespace httprules
