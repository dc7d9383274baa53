#pragma once
// The image provider of the screens: "image://zelvo/<percent-encoded address>" reads through the
// image cache. The cached file is shown at once; images are decoded off the UI thread.

#include <QQuickAsyncImageProvider>
#include <QString>

#include <optional>

class ZelvoImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char *providerId = "zelvo";
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};

// The source of a picture through the image cache ("image://zelvo/<percent-encoded address>"), empty
// when there is no address.
QString imageSource(const std::optional<QString> &address);
