#pragma once

#include <QString>
#include <QUrl>

// The path QFile opens for an address the module's items take: ":/..." for "qrc:", the local file
// for "file:", a plain path as it is; empty for any other scheme.
inline QString fluLocalPath(const QUrl &url)
{
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme().isEmpty())
        return url.path();
    return {};
}
