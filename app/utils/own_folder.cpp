#include "utils/own_folder.h"

#include "failuretexts/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifndef _WIN32
#include <QMutex>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#endif

namespace own_folder {

namespace {

QString parentOf(const QString &dir)
{
    return QFileInfo(QDir::cleanPath(dir)).absolutePath();
}

#ifndef _WIN32

// Made by the user or by the system: the only owners whose entries the program goes through.
bool ownedByUserOrSystem(const struct stat &st)
{
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

// A group whose one member is the user (the user's private group, which systems that give every
// user one also make folders writable for): every account whose primary group it is is the
// user, and so is every other member it lists; a group of nobody is no such group.
bool groupOfTheUserAlone(gid_t gid)
{
    // The system's account lists are read through calls that share their buffers.
    static QMutex lock;
    const QMutexLocker locked(&lock);
    const uid_t uid = ::geteuid();
    const passwd *me = ::getpwuid(uid);
    if (!me)
        return false;
    const QByteArray myName(me->pw_name);
    int members = 0;
    bool others = false;
    ::setpwent();
    while (const passwd *account = ::getpwent()) {
        if (account->pw_gid == gid) {
            ++members;
            others = others || account->pw_uid != uid;
        }
    }
    ::endpwent();
    const group *found = ::getgrgid(gid);
    if (!found || others)
        return false;
    for (char **member = found->gr_mem; member && *member; ++member) {
        ++members;
        if (std::strcmp(*member, myName.constData()) != 0)
            return false;
    }
    return members > 0;
}

// A folder in which another account may add, remove or rename entries: writable by all, or by a
// group that is not the user's alone, without the sticky bit that keeps each to their own entries.
bool othersMayChange(const struct stat &st)
{
    if ((st.st_mode & S_ISVTX) != 0)
        return false;
    if ((st.st_mode & S_IWOTH) != 0)
        return true;
    return (st.st_mode & S_IWGRP) != 0 && !groupOfTheUserAlone(st.st_gid);
}

// The way to `path` as the system resolves it, entry by entry and link by link, each checked;
// the first entry another account could have made or could change, else empty. Entries that do
// not exist yet end the walk: the program makes them, inside a folder that passed.
QString firstUntrusted(const QString &path)
{
    struct stat st;
    if (::lstat("/", &st) != 0 || !ownedByUserOrSystem(st) || othersMayChange(st))
        return QStringLiteral("/");
    QStringList pending = QDir::cleanPath(QDir(path).absolutePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;   // the folder reached so far, links resolved ("" for the root)
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            current = current.section(QLatin1Char('/'), 0, -2);
            continue;
        }
        const QString next = current + QLatin1Char('/') + name;
        const QByteArray encoded = QFile::encodeName(next);
        if (::lstat(encoded.constData(), &st) != 0)
            return {};
        if (!ownedByUserOrSystem(st))
            return next;
        if (S_ISLNK(st.st_mode)) {
            // As the system does: at most 40 links on one way.
            if (++links > 40)
                return next;
            QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
            const ssize_t length = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
            if (length <= 0 || length >= target.size())
                return next;
            target.truncate(length);
            const QString to = QFile::decodeName(target);
            if (to.startsWith(QLatin1Char('/')))
                current.clear();
            pending = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
            continue;
        }
        // Something else than a folder on the way: making the folder fails on its own.
        if (!S_ISDIR(st.st_mode))
            return {};
        if (othersMayChange(st))
            return next;
        current = next;
    }
    return {};
}

#endif

}   // namespace

QString untrustedPlace(const QString &dir)
{
    const QString path = QDir::cleanPath(dir);
#ifdef _WIN32
    // The profile's folders are the user's by their access lists; a link on the way is not
    // followed.
    const QString parent = parentOf(path);
    return QFileInfo(parent).isSymLink() ? failuretexts::folderNotTrusted(path, parent) : QString();
#else
    const QString place = firstUntrusted(parentOf(path));
    return place.isEmpty() ? QString() : failuretexts::folderNotTrusted(path, place);
#endif
}

void clear(const QString &dir)
{
    if (dir.isEmpty() || !untrustedPlace(dir).isEmpty())
        return;
    const QFileInfo info(QDir::cleanPath(dir));
    if (info.isSymLink()) {
        QFile::remove(info.absoluteFilePath());   // the link, not its target
        return;
    }
    if (!info.isDir())
        return;
    // Entries that are links are removed as links; only real folders are descended into.
    QDir(info.absoluteFilePath()).removeRecursively();
}

QString makePrivate(const QString &dir)
{
    const QString path = QDir::cleanPath(dir);
    if (const QString refused = untrustedPlace(path); !refused.isEmpty())
        return refused;
    const QFileInfo info(path);
    if (info.isSymLink() && !QFile::remove(path))
        return failuretexts::linkCannotRemove(path);
    if (!QDir().mkpath(path))
        return failuretexts::folderCannotCreate(path);
    const QFileInfo made(path);
    if (made.isSymLink() || !made.isDir())
        return failuretexts::folderCannotCreate(path);
#ifndef _WIN32
    // A folder another account made in its place (in a folder all may write to, such as /tmp)
    // stays theirs: they could change what the program puts there.
    if (made.ownerId() != ::geteuid())
        return failuretexts::folderNotTrusted(path, path);
#endif
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return {};
}

}   // namespace own_folder
