/*
 * Both ways of opening end in one replaceable function kept in a function-local static, and the
 * web variant filters the address first.
 */
#include "common/global/url_opener.h"

#include <QDesktopServices>

namespace {

UrlOpener::Opener &installedOpener()
{
    static UrlOpener::Opener opener;
    return opener;
}

}   // namespace

bool UrlOpener::open(const QUrl &url)
{
    const Opener &opener = installedOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

void UrlOpener::setOpener(Opener opener)
{
    installedOpener() = std::move(opener);
}

bool UrlOpener::isWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool UrlOpener::openWebAddress(const QString &address)
{
    if (!isWebAddress(address))
        return false;
    return open(QUrl(address.trimmed()));
}
