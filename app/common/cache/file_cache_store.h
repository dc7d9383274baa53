#pragma once
// A named file cache: one folder of files plus an index of what each file holds (key, address,
// file name, valid-until time, entity tag, length, last use). The clean-up removes entries not
// used within the stale period and, beyond the object limit, the least recently used ones.
// The index is a JSON file in the store folder, written atomically shortly after changes (made and
// written on a worker thread from a copy of the index; flush() writes it at once).
// A store rebuilt with other limits (the user changed the cache's lifetime) takes over the records,
// the pending index writes and their order from the store it replaces, which then never writes the
// index again: two stores of one folder would each write their own index over the other's.
// Opening a store sweeps, on a worker, the temporary files of its own names that a write left in
// the folder when the program ended before renaming them, and the entry files of its own names
// that an earlier run wrote but ended before writing an index naming them.

#include <QDateTime>
#include <QDir>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <set>
#include <utility>

struct CacheObject
{
    QString key;
    QString url;
    QString fileName;      // a file directly in the store folder
    QDateTime validTill;   // UTC
    QString eTag;
    qint64 length = -1;
    QDateTime touched;   // last use, UTC
};

// Makes application-support/cache/<name> (and missing parents) and gives file paths in it.
class CacheFileSystem
{
public:
    CacheFileSystem(QString storeName, QString supportDir);
    const QString &storeName() const { return _storeName; }
    QString folder() const { return _folder; }
    // Creates the folder (again) when it is missing.
    QString createDirectory() const;
    // Path of `fileName` in the store folder, making the folder when it is missing.
    QString createFile(const QString &fileName) const;
    // Path of `fileName` in the store folder; nothing is made.
    QString filePath(const QString &fileName) const;
    // Writes `bytes` as the file `fileName` in the store folder, whole or not at all (any thread).
    // The folder is made again only when a write failed and it is missing (the cache was cleared):
    // a grid scrolled through a cache writes hundreds of files a second into a folder that is there.
    bool writeFile(const QString &fileName, const QByteArray &bytes) const;

private:
    QString _storeName;
    QString _folder;
};

class FileCacheStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultMaxObjects = 2000;

    FileCacheStore(CacheFileSystem fileSystem, int stalePeriodDays, int maxObjects = defaultMaxObjects,
                   QObject *parent = nullptr);
    // Takes over `predecessor`'s folder, records and index writes (nothing is read from disk, no
    // wait) with a stale period and limit of its own, and cleans up by them. The predecessor stops
    // writing; what is still asked of it (a download it began) goes to this store while it lives.
    FileCacheStore(FileCacheStore &predecessor, int stalePeriodDays, int maxObjects = defaultMaxObjects,
                   QObject *parent = nullptr);
    ~FileCacheStore() override;
    // A store of `fileSystem`'s folder with the stale period given: one taking over from `replaced`
    // when that store is of the same folder (each writing an index of its own, the one written last
    // would win), else one opened afresh.
    static std::unique_ptr<FileCacheStore> rebuild(FileCacheStore *replaced, CacheFileSystem fileSystem,
                                                   int stalePeriodDays);

    const CacheFileSystem &fileSystem() const { return _fs; }
    int stalePeriodDays() const { return _staleDays; }
    int maxObjects() const { return _maxObjects; }

    // The record of `key` with its file, or none (a record whose file vanished is dropped).
    // Marks the entry as used now.
    std::optional<CacheObject> get(const QString &key);
    QString filePath(const CacheObject &object) const;
    // Adds or replaces the record of object.key. The files of the records it drops (beyond the
    // object limit) are removed shortly after, on a worker, with the next write of the index; the
    // file of the record it replaces once an index naming the new one has been written.
    void put(CacheObject object);
    // Waits until the files put() dropped beyond the limit, and the leftovers of writes and the
    // unnamed entry files that the opening found, are gone.
    void waitForRemovals();
    // Removes the record and its file.
    void remove(const QString &key);
    // Removes every record and file.
    void emptyCache();
    // Removes every record and the folder with everything in it (the cache cleared). No index
    // write begun before makes the folder again, nor does closing the store; the next change does.
    void removeFolder();
    int count() const { return int(_index.size()); }

    // Removes stale entries and the least recently used ones beyond the limit.
    void cleanup();
    // Writes the index now, also when a write begun in the background may not be on disk yet.
    void flush();

    // Whole bytes of every file below the folder (made when missing); 0 on failure.
    qint64 folderSize() const;

    static QString newFileName(const QString &extension = QStringLiteral(".file"));
    // Whether a store makes files of this name: its index, or a newFileName() with an extension
    // of up to eight of [a-z0-9].
    static bool isOwnFileName(const QString &name);

private:
    struct IndexWriter;
    // An entry's place in the order of last use: its last use (ms since the epoch), then its key.
    using UseMark = std::pair<qint64, QString>;
    static UseMark _useMark(const CacheObject &object);
    void _rebuildUseOrder();
    void _load();
    void _scheduleFlush();
    void _flushInBackground();
    void _trackRemoval(const QFuture<void> &removal);
    QString _indexPath() const;

    CacheFileSystem _fs;
    int _staleDays;
    int _maxObjects;
    QHash<QString, CacheObject> _index;
    // The keys of _index by last use, least recent first: the entry to drop beyond the limit.
    std::set<UseMark> _byUse;
    // A child of the store, so that the store's index write can be followed from outside.
    QTimer _flushTimer{this};
    bool _dirty = false;
    // Writes of the index, in the order their copies were taken: an older copy never replaces a
    // newer one on disk, wherever each is written.
    std::shared_ptr<IndexWriter> _writer;
    quint64 _generation = 0;
    // Files of records replaced by newer ones, removed once an index without them is on disk: until
    // then the index there still names them, and a program ending before that write would find its
    // entry gone at the next start.
    QStringList _retired;
    // Files of entries dropped beyond the limit, removed with the next write of the index.
    QStringList _dropped;
    QList<QFuture<void>> _removals;
    // The last index write begun in the background: until it has ended the index on disk may not
    // name what the store holds.
    QFuture<void> _backgroundWrite;
    // Set once the store has handed over to a rebuilt one: it never writes again.
    bool _handedOver = false;
    QPointer<FileCacheStore> _successor;
};
