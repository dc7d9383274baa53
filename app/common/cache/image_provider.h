#pragma once
// The image provider of the screens: "image://zelvo/<percent-encoded address>" reads through the
// image cache. The cached file is shown at once; images are decoded off the UI thread.

#include <QQuickAsyncImageProvider>

class ZelvoImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char *providerId = "zelvo";
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
