#include "common/cache/cache_file.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <system_error>

bool writeCacheFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    // Hidden and of a name no store gives its entries, in the target's folder so that the rename
    // stays on one file system.
    const QString temporary = target.dir().filePath(QLatin1Char('.') + target.fileName() + QLatin1Char('.')
                                                    + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp"));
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
