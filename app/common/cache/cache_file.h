#pragma once
// The one way the caches write a file: whole into a temporary file beside the target, then renamed
// over it, so that a reader sees the old file or the new one and never a part. Nothing is flushed
// to disk: a cache file lost in a power cut is a miss (its length no longer matches its record, or
// it does not parse), while a flush per file cost the caller milliseconds each, and far more on a
// slow disk. The user's own data (settings, the database, backups) keeps QSaveFile and its flush.

#include <QByteArray>
#include <QString>

// Writes `bytes` as the file at `path` (its folder must exist). False when any step failed; no
// temporary file is left behind either way, and the file at `path` is then unchanged.
bool writeCacheFileAtomically(const QString &path, const QByteArray &bytes);
