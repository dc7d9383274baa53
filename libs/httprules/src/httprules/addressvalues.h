#pragma once
// Values put into addresses: the one encoding every address builder of `app` and `ZelvoPlayer` uses.
//
// Ids, tags, containers and tokens come from servers, the start-up file and the user. Pasted into an
// address as they are, a "#" turns the rest of the address (the token included) into a fragment that
// is never sent, a "&" or "?" starts query items of its own, a "/" moves into another path. Each
// value is therefore percent-encoded as a whole: every byte of its UTF-8 form but the unreserved
// characters (letters, digits, "-", ".", "_", "~") becomes "%XX", so it stays inside the one path
// segment or query value it was put in, and the server reads back exactly the value.
//
// Address texts the server itself hands out ("DirectStreamUrl", "DeliveryUrl") are already addresses
// and are not values: they are joined to the base as they are.

#include <QString>
#include <QStringView>

namespace httprules {

// The value percent-encoded as one path segment or one query key or value (a space is "%20").
QString encodedValue(QStringView value);

// The pattern with "%1".."%9" replaced, in one pass, by the values, each encoded as above:
// addressWith(u"/emby/Users/%1/Items/%2", userId, itemId). The pattern's own text is kept as written.
template <class... Values>
QString addressWith(const QString &pattern, const Values &...values)
{
    return pattern.arg(encodedValue(values)...);
}

// One query item "key=value", both encoded; the bare key when the value is null.
QString queryItem(QStringView key, const QString &value);

}   // namespace httprules
