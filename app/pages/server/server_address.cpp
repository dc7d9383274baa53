/*
 * Takes a server address apart into base, port and path and joins the parts again, with free
 * functions working on text and ServerAddressEntry holding the texts of one dialog. A pasted
 * address passes through formatEdit, which puts the base into the address field and parks the
 * split in _pending until applyPendingSplit is called. validate belongs before assembledUrl,
 * because assembling reports no error and falls back to the address as typed. normalizeStoredUrl
 * edits the text directly rather than through QUrl, so path and query are not encoded anew.
 */
#include "pages/server/server_address.h"

#include <QUrl>
#include <QVariantMap>

#include "s.h"
#include "utils/reg_util.h"

namespace server_address {

namespace {

// Expects the scheme in lower case. 0 means that the scheme has no port known here, a value
// splitUrl, isValidPort and assembleUrl all build on.
int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return 0;
}

}   // namespace

std::optional<SplitUrl> splitUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    QString host = url.host(QUrl::FullyEncoded);
    // Text such as "media:8096" parses with "media" as its scheme and no host, so it gives none
    // and is not split.
    if (scheme.isEmpty() || host.isEmpty())
        return std::nullopt;
    // QUrl returns an IPv6 host without its brackets. They are put back, ::1 becoming [::1], so
    // that a port can follow the base.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    SplitUrl split;
    split.base = scheme + QStringLiteral("://") + host;
    split.port = QString::number(url.port(defaultPort(scheme)));
    QString path = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    if (url.hasFragment())
        path += QLatin1Char('#') + url.fragment(QUrl::FullyEncoded);
    // A lone slash counts as no path, so the path field stays empty and the focus moves one step
    // instead of two.
    if (path.trimmed() == QLatin1String("/"))
        path.clear();
    split.path = path;
    return split;
}

bool isPasteLikeEdit(const FieldValue &oldValue, const FieldValue &newValue)
{
    if (newValue.text == oldValue.text)
        return false;
    if (newValue.text.trimmed().isEmpty())
        return false;
    // An input method can insert several characters at once while composing, which is not a paste.
    // An empty range, start equal to end, does not count as composing.
    if (newValue.composingStart >= 0 && newValue.composingEnd >= 0 && newValue.composingStart != newValue.composingEnd)
        return false;
    qsizetype replaced = 0;
    if (oldValue.selectionStart >= 0 && oldValue.selectionEnd >= 0) {
        // A selection made backwards has its start after its end, and its end may lie beyond the
        // text; both are evened out before measuring.
        const qsizetype from = qMin(oldValue.selectionStart, oldValue.selectionEnd);
        const qsizetype to = qMin<qsizetype>(qMax(oldValue.selectionStart, oldValue.selectionEnd), oldValue.text.size());
        replaced = qMax<qsizetype>(0, to - from);
    }
    // With 10 characters of which 4 were selected, 6 remain. A new length of 11 means 5 were
    // inserted, a paste; a new length of 7 means 1, ordinary typing.
    return newValue.text.size() - (oldValue.text.size() - replaced) > 1;
}

FormatResult formatEditUpdate(const FieldValue &oldValue, const FieldValue &newValue)
{
    // Typed text must pass unchanged; splitting it would take the address apart as soon as it
    // first became readable.
    if (!isPasteLikeEdit(oldValue, newValue))
        return {newValue, std::nullopt};
    const std::optional<SplitUrl> split = splitUrl(newValue.text);
    if (!split)
        return {newValue, std::nullopt};
    FieldValue value;
    value.text = split->base;
    // Start and end are equal, which places the caret behind the base without selecting anything.
    value.selectionStart = value.selectionEnd = int(split->base.size());
    return {value, split};
}

AddressError validateAddress(const QString &address, const QString &port)
{
    if (address.isEmpty())
        return AddressError::empty;
    if (!RegUtil::isUrl(address))
        return AddressError::format;
    if (address.endsWith(QLatin1Char('/')) && !port.isEmpty())
        return AddressError::format;
    return AddressError::none;
}

QString addressErrorText(AddressError error)
{
    switch (error) {
    case AddressError::empty:
        return S::current().pleaseEnterServerAddress();
    case AddressError::format:
        return S::current().serverAddressFormatError();
    case AddressError::none:
        break;
    }
    return {};
}

bool isValidPort(const QString &address, const QString &port)
{
    if (port.isEmpty())
        return true;
    bool ok = false;
    const int number = port.toInt(&ok, 10);
    if (!ok)
        return false;
    if (number >= 1 && number <= 65535)
        return true;
    const QString scheme = address.section(QStringLiteral("://"), 0, 0).toLower();
    return number == 0 && defaultPort(scheme) == 0;
}

QString assembleUrl(const QString &address, const QString &port, const QString &path)
{
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return address;
    const int byScheme = defaultPort(url.scheme().toLower());
    // The port field overrides a port contained in the address; when it is empty, the address
    // keeps its own.
    if (!port.isEmpty()) {
        bool ok = false;
        const int number = port.toInt(&ok, 10);
        if (ok)
            url.setPort(number);
    }
    if (url.port() == byScheme)
        url.setPort(-1);
    if (!path.isEmpty()) {
        // A path behind a host must begin with a slash, or the whole URL becomes invalid.
        const QString withSlash = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
        // splitUrl hands over an encoded path. Tolerant mode keeps its "%20", where the default
        // decoded mode would turn it into "%2520".
        url.setPath(withSlash, QUrl::TolerantMode);
    }
    if (!url.isValid())
        return address;
    QString text = url.toString(QUrl::FullyEncoded);
    if (text.isEmpty())
        return address;
    // Removes only a slash that came from the address field; one typed at the end of the path
    // field is kept.
    if (path.isEmpty() && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QString filterPort(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // Compared with the ASCII range because QChar::isDigit also accepts the digits of other
        // scripts.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits.left(5);
}

QString normalizeStoredUrl(const QString &url)
{
    const qsizetype schemeEnd = url.indexOf(QStringLiteral("://"));
    if (schemeEnd <= 0)
        return url;
    const qsizetype authorityStart = schemeEnd + 3;
    qsizetype authorityEnd = url.size();
    // Host and port end at the first slash, question mark or hash; without one they reach to the
    // end of the text.
    for (qsizetype i = authorityStart; i < url.size(); ++i) {
        const QChar c = url.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
            authorityEnd = i;
            break;
        }
    }
    const QString authority = url.mid(authorityStart, authorityEnd - authorityStart);
    // User information keeps its letter case; the host and port after it do not have one that matters.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    const QString host = at >= 0 ? authority.left(at + 1) + authority.mid(at + 1).toLower() : authority.toLower();
    return url.left(schemeEnd).toLower() + QStringLiteral("://") + host + url.mid(authorityEnd);
}

}   // namespace server_address

using namespace server_address;

ServerAddressEntry::ServerAddressEntry(QObject *parent)
    : QObject(parent) {}

void ServerAddressEntry::setAddress(const QString &text)
{
    const QString limited = text.left(200);
    if (limited == _address)
        return;
    _address = limited;
    emit addressChanged();
}

void ServerAddressEntry::setPort(const QString &text)
{
    const QString filtered = filterPort(text);
    if (filtered == _port) {
        if (filtered != text)
            emit portChanged();   // the view shows the filtered text again
        return;
    }
    _port = filtered;
    emit portChanged();
}

void ServerAddressEntry::setPath(const QString &text)
{
    const QString limited = text.left(200);
    if (limited == _path)
        return;
    _path = limited;
    emit pathChanged();
}

void ServerAddressEntry::setOpen(bool open)
{
    if (open == _open)
        return;
    _open = open;
    emit openChanged();
}

void ServerAddressEntry::prefill(const QString &url)
{
    if (const std::optional<SplitUrl> split = splitUrl(url)) {
        setAddress(split->base);
        setPort(split->port);
        setPath(split->path);
    } else {
        // Port and path are cleared as well, so that values of a previously filled address do not
        // get attached to this one.
        setAddress(url);
        setPort(QString());
        setPath(QString());
    }
}

AddressEdit ServerAddressEntry::formatEdit(const QString &oldText, int oldSelectionStart, int oldSelectionEnd,
                                           const QString &newText, int composingStart, int composingEnd)
{
    FieldValue oldValue{oldText, oldSelectionStart, oldSelectionEnd, -1, -1};
    // The selection after the edit is not passed in, so an edit that is not split returns -1 for
    // both offsets; only a split names a caret position.
    FieldValue newValue{newText, -1, -1, composingStart, composingEnd};
    const FormatResult result = formatEditUpdate(oldValue, newValue);
    setAddress(result.value.text);
    if (result.split) {
        _pending = result.split;
        emit splitPendingChanged();
    }
    return {.text = result.value.text,
            .selectionStart = result.value.selectionStart,
            .selectionEnd = result.value.selectionEnd,
            .split = result.split.has_value()};
}

bool ServerAddressEntry::applyPendingSplit()
{
    if (!_pending)
        return false;
    const SplitUrl split = *_pending;
    // Cleared before the signal and before the open check: a handler calling back in finds nothing
    // to apply twice, and a closed dialog discards the split instead of keeping it for its next
    // opening.
    _pending.reset();
    emit splitPendingChanged();
    if (!_open)
        return false;
    setPort(split.port);
    setPath(split.path);
    emit moveFocus(split.path.isEmpty() ? 1 : 2);
    return true;
}

bool ServerAddressEntry::validate()
{
    const QString text = addressErrorText(validateAddress(_address, _port));
    if (text != _addressError) {
        _addressError = text;
        emit addressErrorChanged();
    }
    // The port is checked even when the address has failed, so one confirm shows both errors. A
    // text that has become empty is stored and announced too, which removes an old error.
    const QString portText = isValidPort(_address, _port) ? QString() : S::current().portFormatError();
    if (portText != _portError) {
        _portError = portText;
        emit portErrorChanged();
    }
    return text.isEmpty() && portText.isEmpty();
}

QString ServerAddressEntry::assembledUrl() const
{
    return assembleUrl(_address, _port, _path);
}
