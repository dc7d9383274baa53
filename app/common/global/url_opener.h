#pragma once
// UrlOpener: hands an address to the platform's opener (the default browser for web addresses).
// One seam for every caller, so tests replace the opener once and see what would be opened.

#include <QUrl>

#include <functional>

class UrlOpener
{
public:
    using Opener = std::function<bool(const QUrl &)>;

    // Opens `url` with the installed opener (QDesktopServices by default); false when it refused.
    static bool open(const QUrl &url);
    // Tests: installs another opener; an empty one restores the platform's.
    static void setOpener(Opener opener);
    // Whether `address` is an absolute http or https address with a host: what links sent by a
    // server may open. Other schemes (file:, javascript:, custom schemes) start local programs.
    static bool isWebAddress(const QString &address);
    // Opens `address` only when it is a web address; false otherwise.
    static bool openWebAddress(const QString &address);
};
