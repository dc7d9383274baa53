#include "common/cache/cache_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace {
// The temporary files this process is writing now, by absolute path.
QMutex g_liveMutex;
QSet<QString> g_live;

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
}   // namespace

LiveCacheTemporary::LiveCacheTemporary(const QString &target)
{
    const QFileInfo info(target);
    // Hidden and of a name no store gives its entries, in the target's folder so that the rename
    // stays on one file system.
    _path = absoluteClean(info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.')
                                              + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp")));
    const QMutexLocker lock(&g_liveMutex);
    g_live.insert(_path);
}

LiveCacheTemporary::~LiveCacheTemporary()
{
    const QMutexLocker lock(&g_liveMutex);
    g_live.remove(_path);
}

bool writeCacheFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    const LiveCacheTemporary live(path);
    const QString &temporary = live.path();
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // flush() hands Qt's buffer to the system (no sync to disk), so that a failing write is seen.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(temporary);
        return false;
    }
    // std::filesystem::rename replaces an existing target on every system (QFile::rename refuses to).
    std::error_code error;
    std::filesystem::rename(QFileInfo(temporary).filesystemFilePath(), target.filesystemFilePath(), error);
    if (error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

int removeLeftoverCacheTemporaries(const QString &folder, const std::function<bool(const QString &target)> &ownsTarget)
{
    static const QRegularExpression form(QStringLiteral("^\\.(.+)\\.[0-9a-f]{32}\\.tmp$"));
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString &name : names) {
        const QRegularExpressionMatch match = form.match(name);
        if (!match.hasMatch() || !ownsTarget(match.captured(1)))
            continue;
        const QString path = absoluteClean(dir.filePath(name));
        // Checked and removed under the lock, so that a write of this process that is still
        // making its file keeps it (no new write ever takes this name: each has one of its own).
        const QMutexLocker lock(&g_liveMutex);
        if (!g_live.contains(path) && QFile::remove(path))
            ++removed;
    }
    return removed;
}
