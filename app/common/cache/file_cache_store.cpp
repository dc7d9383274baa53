#include "common/cache/file_cache_store.h"
#include "utils/own_folder.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <utility>

#include "common/cache/cache_file.h"
#include "utils/json.h"

namespace {
const QString kIndexFile = QStringLiteral("index.json");

// How long the index may lag behind its changes on disk. Each write makes the whole index anew (for
// the image store some 2,000 records, several milliseconds of a worker) from a copy of the GUI
// thread's hash, which that thread's next change then copies in full. A scrolled grid changes the
// index with every picture, so the writes come at this rate for as long as it moves: 200 ms apart,
// they fell into one frame in a dozen and lengthened it where the worker shares a core with the
// frame. A program that ends abruptly loses at most this much of its newest entries, whose files
// the next start removes.
constexpr int kIndexWriteIntervalMs = 1000;

// When this process began using the caches, less a minute: every entry file it writes is newer
// (a file's time comes from a coarser clock, and a few file systems keep whole seconds or take it
// from a server's clock), so an unnamed file older than this is the leftover of an earlier run and
// never a write of this one that is not in an index yet.
const QDateTime kEarlierRunsBefore = QDateTime::currentDateTimeUtc().addSecs(-60);

// Removes the entry files in `folder` that the index the store opened with does not name: a run
// that ended after writing an entry's file but before writing an index naming it left them, and
// nothing else would ever remove them. Only names a store makes, never the index or a temporary
// file, and only files of earlier runs: a write of this process (by this store or another on the
// folder) may not be in any index on disk yet.
int removeUnnamedEntryFiles(const QString &folder, const QSet<QString> &named)
{
    const QDir dir(folder);
    int removed = 0;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (name == kIndexFile || named.contains(name) || !FileCacheStore::isOwnFileName(name))
            continue;
        // A file whose time cannot be read (gone since the listing) is passed by.
        const QDateTime modified = file.lastModified();
        if (!modified.isValid() || modified.toUTC() >= kEarlierRunsBefore)
            continue;
        if (QFile::remove(file.filePath()))
            ++removed;
    }
    return removed;
}

QString toIso(const QDateTime &t)
{
    return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString();
}
QDateTime fromIso(const QString &s)
{
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    return t.isValid() ? t.toUTC() : QDateTime();
}
QByteArray indexBytes(const QHash<QString, CacheObject> &index)
{
    Json root = Json::array();
    for (const CacheObject &o : index) {
        json::ObjectWriter w;
        w.put("key", o.key)
            .put("url", o.url)
            .put("relativePath", o.fileName)
            .put("validTill", toIso(o.validTill))
            .put("eTag", o.eTag)
            .put("length", o.length)
            .put("touched", toIso(o.touched));
        root.push_back(w.take());
    }
    return json::dump(root);
}
}   // namespace

struct FileCacheStore::IndexWriter
{
    QMutex mutex;
    quint64 written = 0;

    // Writes the index of copy `generation` unless a newer one has been written already, then
    // removes `retired`, the files that copy (and every newer one) no longer names. The files of
    // `dropped` entries are removed whatever the write's fate: no record of this run names them.
    void write(const CacheFileSystem &fs, quint64 generation, const QByteArray &bytes, const QStringList &retired,
               const QStringList &dropped)
    {
        const QMutexLocker lock(&mutex);
        for (const QString &file : dropped)
            QFile::remove(file);
        if (generation > written) {
            written = generation;
            if (!fs.writeFile(kIndexFile, bytes))
                return;   // the index on disk may still name them: they stay until a later write
        }
        for (const QString &file : retired)
            QFile::remove(file);
    }

    // Copies up to `generation` are never written from now on.
    void supersede(quint64 generation)
    {
        const QMutexLocker lock(&mutex);
        written = std::max(written, generation);
    }
};

// ---- CacheFileSystem

CacheFileSystem::CacheFileSystem(QString storeName, QString supportDir)
    : _storeName(std::move(storeName)), _folder(QDir(supportDir).filePath(QStringLiteral("cache/") + _storeName))
{
    createDirectory();
}

QString CacheFileSystem::createDirectory() const
{
    QDir().mkpath(_folder);
    return _folder;
}

QString CacheFileSystem::createFile(const QString &fileName) const
{
    createDirectory();
    return filePath(fileName);
}

QString CacheFileSystem::filePath(const QString &fileName) const
{
    return QDir(_folder).filePath(fileName);
}

bool CacheFileSystem::writeFile(const QString &fileName, const QByteArray &bytes) const
{
    const QString path = filePath(fileName);
    if (writeCacheFileAtomically(path, bytes))
        return true;
    if (QFileInfo::exists(_folder))
        return false;
    createDirectory();
    return writeCacheFileAtomically(path, bytes);
}

// ---- FileCacheStore

FileCacheStore::FileCacheStore(CacheFileSystem fileSystem, int stalePeriodDays, int maxObjects, QObject *parent)
    : QObject(parent), _fs(std::move(fileSystem)), _staleDays(stalePeriodDays), _maxObjects(maxObjects),
      _writer(std::make_shared<IndexWriter>())
{
    _flushTimer.setSingleShot(true);
    _flushTimer.setInterval(kIndexWriteIntervalMs);
    connect(&_flushTimer, &QTimer::timeout, this, &FileCacheStore::_flushInBackground);
    _load();
    cleanup();
    // Nothing names a write's leftover, nor an entry file an abrupt end left without an index
    // naming it, so nothing else would ever remove them: the folder would grow past the store's
    // limits with every abrupt end.
    QSet<QString> named;
    for (const CacheObject &o : std::as_const(_index))
        named.insert(o.fileName);
    _removals << QtConcurrent::run([folder = _fs.folder(), named = std::move(named)] {
        removeLeftoverCacheTemporaries(folder, &FileCacheStore::isOwnFileName);
        removeUnnamedEntryFiles(folder, named);
    });
}

FileCacheStore::FileCacheStore(FileCacheStore &predecessor, int stalePeriodDays, int maxObjects, QObject *parent)
    : QObject(parent), _fs(predecessor._fs), _staleDays(stalePeriodDays), _maxObjects(maxObjects),
      _index(std::exchange(predecessor._index, {})), _byUse(std::exchange(predecessor._byUse, {})),
      _dirty(std::exchange(predecessor._dirty, false)), _writer(predecessor._writer),
      // The writes go on in one order: a copy the predecessor began never replaces a later one.
      _generation(predecessor._generation), _retired(std::exchange(predecessor._retired, {})),
      _dropped(std::exchange(predecessor._dropped, {})), _removals(std::exchange(predecessor._removals, {})),
      _backgroundWrite(predecessor._backgroundWrite)
{
    _flushTimer.setSingleShot(true);
    _flushTimer.setInterval(kIndexWriteIntervalMs);
    connect(&_flushTimer, &QTimer::timeout, this, &FileCacheStore::_flushInBackground);
    predecessor._flushTimer.stop();
    predecessor._handedOver = true;
    predecessor._successor = this;
    if (_dirty)
        _flushTimer.start();
    cleanup();
}

FileCacheStore::~FileCacheStore()
{
    flush();
}

std::unique_ptr<FileCacheStore> FileCacheStore::rebuild(FileCacheStore *replaced, CacheFileSystem fileSystem,
                                                        int stalePeriodDays)
{
    if (replaced && replaced->fileSystem().folder() == fileSystem.folder())
        return std::make_unique<FileCacheStore>(*replaced, stalePeriodDays);
    return std::make_unique<FileCacheStore>(std::move(fileSystem), stalePeriodDays);
}

QString FileCacheStore::newFileName(const QString &extension)
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + extension;
}

bool FileCacheStore::isOwnFileName(const QString &name)
{
    static const QRegularExpression own(
        QStringLiteral("^(index\\.json|[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}(\\.[a-z0-9]{1,8})?)$"));
    return own.match(name).hasMatch();
}

QString FileCacheStore::_indexPath() const
{
    return QDir(_fs.folder()).filePath(kIndexFile);
}

QString FileCacheStore::filePath(const CacheObject &object) const
{
    return QDir(_fs.folder()).filePath(object.fileName);
}

void FileCacheStore::_load()
{
    QFile file(_indexPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    try {
        const Json root = json::parse(file.readAll());
        if (!root.is_array())
            return;
        for (const Json &item : root) {
            json::ObjectReader r(item);
            CacheObject o;
            o.key = r.getString("key");
            o.url = r.getString("url");
            o.fileName = r.getString("relativePath");
            o.validTill = fromIso(r.getString("validTill"));
            o.eTag = r.getString("eTag");
            o.length = r.getInt("length", -1);
            o.touched = fromIso(r.getString("touched"));
            // Only plain names directly in the folder: an index edited by hand cannot point elsewhere.
            if (o.key.isEmpty() || o.fileName.isEmpty() || o.fileName.contains(QLatin1Char('/'))
                || o.fileName.contains(QLatin1Char('\\')) || o.fileName.startsWith(QLatin1Char('.')))
                continue;
            _index.insert(o.key, o);
        }
    } catch (const std::exception &) {
        // A damaged index starts empty; the files it described are named by none, and the
        // opening's sweep removes them.
        _index.clear();
    }
    _rebuildUseOrder();
}

FileCacheStore::UseMark FileCacheStore::_useMark(const CacheObject &object)
{
    // An entry without a valid last use counts as the oldest (as an invalid time compares first).
    return {object.touched.isValid() ? object.touched.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(),
            object.key};
}

void FileCacheStore::_rebuildUseOrder()
{
    _byUse.clear();
    for (const CacheObject &o : std::as_const(_index))
        _byUse.insert(_useMark(o));
}

void FileCacheStore::flush()
{
    _flushTimer.stop();
    // A background write still under way may land after this returns; the one made here supersedes
    // it (it is of a later copy), so that the index on disk names every entry once this returns.
    if (_handedOver || (!_dirty && _backgroundWrite.isFinished()))
        return;
    _dirty = false;
    _writer->write(_fs, ++_generation, indexBytes(_index), std::exchange(_retired, {}), std::exchange(_dropped, {}));
}

// The index written once every kIndexWriteIntervalMs while pictures are used (a scrolled grid
// touches an entry for each one): the copy of the index is shared with the worker, which makes and
// writes the file.
void FileCacheStore::_flushInBackground()
{
    if (!_dirty || _handedOver)
        return;
    _dirty = false;
    const bool dropping = !_dropped.isEmpty();
    const QFuture<void> writing = QtConcurrent::run([writer = _writer, fs = _fs, generation = ++_generation,
                                                     index = _index, retired = std::exchange(_retired, {}),
                                                     dropped = std::exchange(_dropped, {})] {
        writer->write(fs, generation, indexBytes(index), retired, dropped);
    });
    _backgroundWrite = writing;
    // Otherwise nobody waits for it: a later write, or flush(), supersedes it.
    if (dropping)
        _trackRemoval(writing);
}

void FileCacheStore::_trackRemoval(const QFuture<void> &removal)
{
    _removals.removeIf([](const QFuture<void> &r) { return r.isFinished(); });
    _removals << removal;
}

void FileCacheStore::_scheduleFlush()
{
    _dirty = true;
    if (!_flushTimer.isActive())
        _flushTimer.start();
}

std::optional<CacheObject> FileCacheStore::get(const QString &key)
{
    if (_handedOver)
        return _successor ? _successor->get(key) : std::nullopt;
    auto it = _index.find(key);
    if (it == _index.end())
        return std::nullopt;
    // A file that vanished, or whose length is not the one recorded (cut short or emptied by a
    // power cut, since cache files are not synced to disk), is a miss.
    const QFileInfo file(filePath(*it));
    if (!file.exists() || (it->length >= 0 && file.size() != it->length)) {
        QFile::remove(file.filePath());
        _byUse.erase(_useMark(*it));
        _index.erase(it);
        _scheduleFlush();
        return std::nullopt;
    }
    _byUse.erase(_useMark(*it));
    it->touched = QDateTime::currentDateTimeUtc();
    _byUse.insert(_useMark(*it));
    _scheduleFlush();
    return *it;
}

void FileCacheStore::put(CacheObject object)
{
    if (_handedOver) {
        if (_successor)
            _successor->put(std::move(object));
        return;
    }
    if (!object.touched.isValid())
        object.touched = QDateTime::currentDateTimeUtc();
    // The file of the record replaced goes when the new one has a file of its own, once the index
    // on disk names the new one (the index writer removes it).
    if (const auto replaced = _index.constFind(object.key); replaced != _index.cend()) {
        if (replaced->fileName != object.fileName)
            _retired.append(filePath(*replaced));
        _byUse.erase(_useMark(*replaced));
    }
    _byUse.insert(_useMark(object));
    _index.insert(object.key, std::move(object));
    _scheduleFlush();
    // Beyond the limit the least recently used entries go, taken from the front of the entries
    // ordered by last use (a scrolled grid puts hundreds of pictures a second, each past the limit
    // of a full cache: a look over the whole index for each of them took the GUI thread about as
    // long as the rest of the picture's way). Stale entries go in the clean-up.
    while (_index.size() > _maxObjects && !_byUse.empty()) {
        const auto oldest = _byUse.begin();
        const auto entry = _index.constFind(oldest->second);
        if (entry != _index.cend()) {
            _dropped << filePath(*entry);
            _index.erase(entry);
        }
        _byUse.erase(oldest);
    }
    // The files of the entries that went are removed on a worker with the next write of the index
    // (due within kIndexWriteIntervalMs, as every put changes the index): no entry names them any
    // more (every file has a name of its own), and removing a file waits on the file system,
    // hundreds of times a second while a grid is scrolled, where a worker task of its own for each
    // cost the GUI thread as much again.
}

void FileCacheStore::waitForRemovals()
{
    if (!_dropped.isEmpty())
        _trackRemoval(QtConcurrent::run([dropped = std::exchange(_dropped, {})] {
            for (const QString &path : dropped)
                QFile::remove(path);
        }));
    for (QFuture<void> &removal : _removals)
        removal.waitForFinished();
    _removals.clear();
}

void FileCacheStore::remove(const QString &key)
{
    if (_handedOver) {
        if (_successor)
            _successor->remove(key);
        return;
    }
    auto it = _index.find(key);
    if (it == _index.end())
        return;
    QFile::remove(filePath(*it));
    _byUse.erase(_useMark(*it));
    _index.erase(it);
    _scheduleFlush();
}

void FileCacheStore::emptyCache()
{
    if (_handedOver) {
        if (_successor)
            _successor->emptyCache();
        return;
    }
    for (const CacheObject &o : std::as_const(_index))
        QFile::remove(filePath(o));
    _index.clear();
    _byUse.clear();
    _dirty = true;
    flush();
}

void FileCacheStore::removeFolder()
{
    if (_handedOver) {
        if (_successor)
            _successor->removeFolder();
        return;
    }
    _flushTimer.stop();
    _index.clear();
    _byUse.clear();
    _retired.clear();
    _dropped.clear();
    _dirty = false;
    // A write of the index still waiting for a worker (or flush() taking its place on closing)
    // would make the folder again, holding an index of entries whose files are gone. Taken under
    // the writer's lock: a write under way ends before the folder goes.
    _writer->supersede(++_generation);
    _backgroundWrite = {};
    own_folder::clear(_fs.folder());
}

void FileCacheStore::cleanup()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime staleBefore = now.addDays(-qint64(_staleDays));
    QList<CacheObject> kept;
    for (const CacheObject &o : std::as_const(_index)) {
        if (o.touched.isValid() && o.touched < staleBefore)
            QFile::remove(filePath(o));
        else
            kept.append(o);
    }
    bool changed = kept.size() != _index.size();
    if (kept.size() > _maxObjects) {
        std::sort(kept.begin(), kept.end(),
                  [](const CacheObject &a, const CacheObject &b) { return a.touched > b.touched; });
        for (qsizetype i = _maxObjects; i < kept.size(); ++i)
            QFile::remove(filePath(kept[i]));
        kept.resize(_maxObjects);
        changed = true;
    }
    if (changed) {
        _index.clear();
        for (const CacheObject &o : kept)
            _index.insert(o.key, o);
        _rebuildUseOrder();
        _scheduleFlush();
    }
}

qint64 FileCacheStore::folderSize() const
{
    _fs.createDirectory();
    qint64 total = 0;
    QDirIterator it(_fs.folder(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}
