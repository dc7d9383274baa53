/*
 * Each call to create() builds a fresh manager and cache object, and looks the folder up again.
 */
#include "networkaccessmanagerfactory.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

QString NetworkAccessManagerFactory::cacheDirectory()
{
    const QString dir = qEnvironmentVariable("CACHE_DIR");
    if (!dir.isEmpty())
        return dir;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QNetworkAccessManager *NetworkAccessManagerFactory::create(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    // The cache is the manager's child, so deleting the manager, or its parent, deletes both.
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(cacheDirectory());
    cache->setMaximumCacheSize(kMaximumCacheSize);
    manager->setCache(cache);
    return manager;
}
