#pragma once
// The one way the caches write a file: whole into a temporary file beside the target, then renamed
// over it, so that a reader sees the old file or the new one and never a part. Nothing is flushed
// to disk: a cache file lost in a power cut is a miss (its length no longer matches its record, or
// it does not parse), while a flush per file cost the caller milliseconds each, and far more on a
// slow disk. The user's own data (settings, the database, backups) keeps QSaveFile and its flush.
//
// A program that ends between the write and the rename (killed, a crash, a power cut) leaves the
// temporary file behind; the stores sweep such leftovers when they open.

#include <QByteArray>
#include <QString>

#include <functional>

// Writes `bytes` as the file at `path` (its folder must exist). False when any step failed; no
// temporary file is left behind either way, and the file at `path` is then unchanged.
bool writeCacheFileAtomically(const QString &path, const QByteArray &bytes);

// The name of a temporary file beside `target` (hidden: "." + the target's name + "." + 32 hex
// digits + ".tmp"), known to this process as being written until the object goes: the sweep below
// passes it by meanwhile, whichever store of the folder runs it.
class LiveCacheTemporary
{
public:
    explicit LiveCacheTemporary(const QString &target);
    ~LiveCacheTemporary();
    LiveCacheTemporary(const LiveCacheTemporary &) = delete;
    LiveCacheTemporary &operator=(const LiveCacheTemporary &) = delete;
    const QString &path() const { return _path; }

private:
    QString _path;
};

// Removes the temporary files in `folder` that a write left behind: names of the writer's form
// whose target name `ownsTarget` accepts, that no write of this process is making now. Returns
// how many went. Runs on any thread.
int removeLeftoverCacheTemporaries(const QString &folder, const std::function<bool(const QString &target)> &ownsTarget);
