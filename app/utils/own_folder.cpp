#include "utils/own_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace own_folder {

namespace {

bool parentIsLink(const QString &dir)
{
    return QFileInfo(QFileInfo(QDir::cleanPath(dir)).absolutePath()).isSymLink();
}

}   // namespace

void clear(const QString &dir)
{
    if (dir.isEmpty())
        return;
    const QFileInfo info(QDir::cleanPath(dir));
    if (info.isSymLink()) {
        QFile::remove(info.absoluteFilePath());   // the link, not its target
        return;
    }
    if (parentIsLink(dir) || !info.isDir())
        return;
    // Entries that are links are removed as links; only real folders are descended into.
    QDir(info.absoluteFilePath()).removeRecursively();
}

QString makePrivate(const QString &dir)
{
    const QString path = QDir::cleanPath(dir);
    if (parentIsLink(path))
        return QStringLiteral("The folder %1 lies behind a link and is not used").arg(path);
    const QFileInfo info(path);
    if (info.isSymLink() && !QFile::remove(path))
        return QStringLiteral("Cannot remove the link %1").arg(path);
    if (!QDir().mkpath(path))
        return QStringLiteral("Cannot create the folder %1").arg(path);
    const QFileInfo made(path);
    if (made.isSymLink() || !made.isDir())
        return QStringLiteral("Cannot create the folder %1").arg(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return {};
}

}   // namespace own_folder
