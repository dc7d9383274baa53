#pragma once
// NetworkAccessManagerFactory: the QML engine's network access managers, each with its own disk
// cache (100 MiB) in the folder named by CACHE_DIR, else in the standard cache location.
// It keeps no state: the engine may call it on its loader threads.

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class NetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr qint64 kMaximumCacheSize = 104857600;

    ~NetworkAccessManagerFactory() override = default;
    QNetworkAccessManager *create(QObject *parent) override;

    // The cache folder: CACHE_DIR when set and not empty, else QStandardPaths::CacheLocation.
    static QString cacheDirectory();
};
