// The response cache and the file store under it: round trips on both sides of the worker
// threshold, damaged and cut files, two writes of one key, clearing while in use, the object limit,
// stale entries, an index that points outside its folder, an entry cached again just before the
// program ends abruptly, the caches' one file writer and the leftovers of its writes, entry files
// that no index names, a cache rebuilt with another lifetime, a store closed while its index write
// waits for a worker.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QFloat16>   // QCOMPARE of two Json values weighs QTest's qfloat16 overload, which needs the whole type
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QUuid>

#include "common/cache/cache_file.h"
#include "common/cache/image_cache_manager.h"
#include "common/cache/response_cache_manager.h"
#include "network_test_support.h"

namespace {
// An answer of about `bodySize` bytes, announced as exactly that many. Its texts are at most a
// thousand characters: an answer reaches the cache read within the bounds of every answer, and the
// cache reads it back within them.
HttpResponse jsonAnswer(qsizetype bodySize)
{
    HttpResponse r;
    r.statusCode = 200;
    Json texts = Json::array();
    for (qsizetype left = bodySize - 8; left > 0; left -= 1003)
        texts.push_back(std::string(size_t(std::min<qsizetype>(left, 1000)), 'x'));
    const Json value = Json::object({{"v", texts}});
    r.data = value;
    r.headers.set("Content-Type", "application/json");
    r.headers.set("Content-Length", QString::number(bodySize));
    return r;
}

CacheObject object(const QString &key, int minutesAgo)
{
    CacheObject o;
    o.key = key;
    o.url = key;
    o.fileName = key + ".file";
    o.touched = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    o.validTill = QDateTime::currentDateTimeUtc().addDays(1);
    return o;
}

// The names in `folder` (hidden ones too) but the store's index.
QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral("index.json"));
    names.sort();
    return names;
}

void touchFile(const FileCacheStore &store, const CacheObject &o)
{
    QFile f(store.fileSystem().createFile(o.fileName));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Every worker of the global pool held until the object goes: a task started meanwhile waits.
struct BusyPool
{
    BusyPool()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            busy << QtConcurrent::run(pool, [this] {
                started.release();
                release.acquire();
            });
        started.acquire(int(busy.size()));
    }
    ~BusyPool()
    {
        release.release(int(busy.size()));
        for (QFuture<void> &task : busy)
            task.waitForFinished();
    }
    QSemaphore started;
    QSemaphore release;
    QList<QFuture<void>> busy;
};

// The store of the cache of `storeName` ("response" or "image"), and its rebuilding and clearing
// as the settings screen does them.
FileCacheStore &storeOf(const QString &storeName)
{
    return storeName == QLatin1String("image") ? ImageCacheManager::instance().cacheManager().store()
                                               : ResponseCacheManager::instance().store();
}
void rebuildCache(const QString &storeName)
{
    if (storeName == QLatin1String("image"))
        ImageCacheManager::instance().refreshConfig();
    else
        ResponseCacheManager::instance().refreshConfig();
}
void clearCache(const QString &storeName)
{
    if (storeName == QLatin1String("image"))
        ImageCacheManager::instance().clearCache();
    else
        ResponseCacheManager::instance().clearCache();
}
}   // namespace

class TstResponseCache : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _support;
    ResponseCacheManager &cache() { return ResponseCacheManager::instance(); }

    // The rows of a test run on each cache's store.
    static void bothStores()
    {
        QTest::addColumn<QString>("storeName");
        QTest::newRow("answers") << QStringLiteral("response");
        QTest::newRow("pictures") << QStringLiteral("image");
    }
    // The cache of `storeName` rebuilt in `support` until the returned guard goes, then in the
    // suite's folder again.
    auto cachesIn(const QTemporaryDir &support, const QString &storeName)
    {
        network_context::setApplicationSupportDir(support.path());
        rebuildCache(storeName);
        return qScopeGuard([this, storeName] {
            network_context::setApplicationSupportDir(_support.path());
            rebuildCache(storeName);
        });
    }

private slots:
    void initTestCase()
    {
        network_context::setApplicationSupportDir(_support.path());
        ResponseCacheManager::init();
    }

    void entriesRoundTrip_data()
    {
        QTest::addColumn<int>("bodySize");
        QTest::newRow("small, converted in place") << 2000;
        QTest::newRow("at the threshold") << 51200;
        QTest::newRow("above it, on the worker") << 51201;
        QTest::newRow("large page") << 300000;
    }
    void entriesRoundTrip()
    {
        QFETCH(int, bodySize);
        const HttpResponse answer = jsonAnswer(bodySize);
        const QString key = QStringLiteral("round-trip-%1").arg(bodySize);
        CacheResponse entry = QCoro::waitFor(cacheEntryFromResponse(answer));
        QCOMPARE(entry.contentLength, std::optional<qint64>(bodySize));
        QVERIFY(!entry.expireTime);
        QCoro::waitFor(cache().put(key, entry));
        const std::optional<CacheResponse> stored = QCoro::waitFor(cache().get(key));
        QVERIFY(stored);
        RequestOptions options;
        const HttpResponse restored = QCoro::waitFor(cacheEntryToResponse(*stored, options));
        QCOMPARE(restored.statusCode, 200);
        QVERIFY(restored.statusMessage.isEmpty());
        QCOMPARE(*restored.json(), *answer.json());
        // Header names are looked up without regard to case.
        QCOMPARE(restored.headers.value("content-type"), QStringLiteral("application/json"));
    }

    void damagedEntryIsAMiss()
    {
        CacheResponse entry = QCoro::waitFor(cacheEntryFromResponse(jsonAnswer(100)));
        QCoro::waitFor(cache().put("damaged", entry));
        const QString path = cache().entryFilePath("damaged");
        QVERIFY(!path.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\"date\": 12, \"data\": [1,2");
        f.close();
        QVERIFY(!QCoro::waitFor(cache().get("damaged")));
        QVERIFY(!QCoro::waitFor(cache().get("never-stored")));
    }

    // An entry file cut short or emptied (cache files are not synced to disk, so a power cut can
    // leave one so) is a miss, and the store forgets it and its file, so the next answer is stored
    // anew instead of being read from a broken file every time.
    void cutEntryFileIsForgotten_data()
    {
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<double>("keptShare");
        QTest::newRow("small, emptied") << 2000 << 0.0;
        QTest::newRow("small, cut in half") << 2000 << 0.5;
        QTest::newRow("large, cut before its end") << 120000 << 0.9;
    }
    void cutEntryFileIsForgotten()
    {
        QFETCH(int, bodySize);
        QFETCH(double, keptShare);
        const QString key = QStringLiteral("cut-%1-%2").arg(bodySize).arg(keptShare);
        CacheResponse entry = QCoro::waitFor(cacheEntryFromResponse(jsonAnswer(bodySize)));
        QCoro::waitFor(cache().put(key, entry));
        const QString path = cache().entryFilePath(key);
        QVERIFY(!path.isEmpty());
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(qint64(f.size() * keptShare)));
        }
        QVERIFY(!QCoro::waitFor(cache().get(key)));
        QVERIFY(!cache().hasEntry(key));
        QVERIFY(!QFileInfo::exists(path));

        QCoro::waitFor(cache().put(key, entry));
        QVERIFY(QCoro::waitFor(cache().get(key)));
    }

    // Two answers of one address cached in quick succession, each written on a worker: the later
    // one is what the cache gives and what its index records, whichever write ends first, and the
    // earlier one leaves no file behind.
    void laterOfTwoQuickWritesIsKept_data()
    {
        QTest::addColumn<int>("firstSize");
        QTest::addColumn<int>("secondSize");
        QTest::newRow("both small") << 2000 << 3000;
        QTest::newRow("large, then small") << 200000 << 2000;
        QTest::newRow("small, then large") << 2000 << 200000;
        QTest::newRow("both large") << 200000 << 120000;
    }
    void laterOfTwoQuickWritesIsKept()
    {
        QFETCH(int, firstSize);
        QFETCH(int, secondSize);
        QTemporaryDir support;
        network_context::setApplicationSupportDir(support.path());
        cache().refreshConfig();
        const auto restore = qScopeGuard([this] {
            network_context::setApplicationSupportDir(_support.path());
            cache().refreshConfig();
        });
        const CacheResponse first = QCoro::waitFor(cacheEntryFromResponse(jsonAnswer(firstSize)));
        const CacheResponse second = QCoro::waitFor(cacheEntryFromResponse(jsonAnswer(secondSize)));
        // Both begun before either is awaited, as the network step does (it never awaits a put).
        QCoro::Task<void> writingFirst = cache().put("twice", first);
        QCoro::Task<void> writingSecond = cache().put("twice", second);
        QCoro::waitFor(std::move(writingFirst));
        QCoro::waitFor(std::move(writingSecond));

        const std::optional<CacheResponse> stored = QCoro::waitFor(cache().get("twice"));
        QVERIFY(stored);
        QCOMPARE(stored->contentLength, std::optional<qint64>(secondSize));
        const QString folder = cache().store().fileSystem().folder();
        // The replaced file is removed on a worker once an index naming its successor is on disk:
        // by this flush, or by a background write the store's timer began while the puts ran.
        cache().store().flush();
        cache().store().waitForRemovals();
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(folder), QStringList{QFileInfo(cache().entryFilePath("twice")).fileName()},
                                  10000);
        FileCacheStore reopened(CacheFileSystem("response", support.path()), 30);
        const std::optional<CacheObject> record = reopened.get("twice");
        QVERIFY(record);
        QCOMPARE(record->length, QFileInfo(reopened.filePath(*record)).size());
    }

    // The caches' one file writer: the whole file or the old one, and never a temporary file left
    // in the folder, whether the write succeeds or fails.
    void cacheFileWriteLeavesNoTemporaryFile_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("new file") << "new" << true;
        QTest::newRow("over an older file") << "older" << true;
        QTest::newRow("a folder in the file's place") << "folder" << false;
        QTest::newRow("folder missing") << "missing" << false;
        QTest::newRow("folder not writable") << "readonly" << false;
    }
    void cacheFileWriteLeavesNoTemporaryFile()
    {
        QFETCH(QString, situation);
        QFETCH(bool, succeeds);
        QTemporaryDir dir;
        QString folder = dir.path();
        const QByteArray bytes(70000, 'n');
        QStringList expected{"entry.file"};
        if (situation == "older") {
            QFile older(QDir(folder).filePath("entry.file"));
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("older");
        } else if (situation == "folder") {
            QVERIFY(QDir(folder).mkdir("entry.file"));
            expected.clear();   // a folder is no file
        } else if (situation == "missing") {
            folder = QDir(folder).filePath("gone");
            expected.clear();
        } else if (situation == "readonly") {
            QFile older(QDir(folder).filePath("entry.file"));
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("older");
            older.close();
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(QDir(folder).filePath("probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("this user writes into any folder (root)");
            }
        }
        const QString path = QDir(folder).filePath("entry.file");
        QCOMPARE(writeCacheFileAtomically(path, bytes), succeeds);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(filesIn(folder), expected);
        QFile written(path);
        if (succeeds) {
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), bytes);
        } else if (situation == "readonly") {
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), QByteArray("older"));
        }
    }

    void clearingWhileInUse()
    {
        CacheResponse entry = QCoro::waitFor(cacheEntryFromResponse(jsonAnswer(100)));
        QCoro::waitFor(cache().put("before-clear", entry));
        QVERIFY(cache().getCacheSize() > 0);
        cache().clearCache();
        QVERIFY(!cache().hasEntry("before-clear"));
        QCOMPARE(cache().getCacheSize(), 0);
        QCoro::waitFor(cache().put("after-clear", entry));
        QVERIFY(cache().hasEntry("after-clear"));
        QVERIFY(QFile::exists(cache().entryFilePath("after-clear")));
    }

    void objectLimitDropsLeastRecentlyUsed()
    {
        QTemporaryDir dir;
        FileCacheStore store(CacheFileSystem("limited", dir.path()), 30, 3);
        const QList<CacheObject> objects{object("a", 40), object("b", 30), object("c", 20), object("d", 10)};
        for (const CacheObject &o : objects) {
            touchFile(store, o);
            store.put(o);
        }
        QCOMPARE(store.count(), 3);
        QVERIFY(!store.get("a"));
        store.waitForRemovals();
        QVERIFY(!QFile::exists(QDir(store.fileSystem().folder()).filePath("a.file")));
        QVERIFY(store.get("d"));
    }

    // The file of an entry dropped beyond the limit leaves the folder on its own, nobody waiting
    // for it, and the index on disk no longer names it.
    void droppedEntryFileLeavesTheFolder()
    {
        QTemporaryDir dir;
        FileCacheStore store(CacheFileSystem("dropping", dir.path()), 30, 2);
        for (const CacheObject &o : {object("a", 30), object("b", 20), object("c", 10)}) {
            touchFile(store, o);
            store.put(o);
        }
        QCOMPARE(store.count(), 2);
        const QString folder = store.fileSystem().folder();
        QTRY_VERIFY2_WITH_TIMEOUT(filesIn(folder) == (QStringList{"b.file", "c.file"}),
                                  qPrintable("the folder holds " + filesIn(folder).join(", ")), 10000);
        QFile index(QDir(folder).filePath("index.json"));
        QVERIFY(index.open(QIODevice::ReadOnly));
        QVERIFY2(!index.readAll().contains("a.file"), "the index on disk still names the dropped file");
    }

    // What happens to an entry between its first put and the limit's turn decides which entry
    // goes: a use or a new put makes it the most recent, a store reopened from its index keeps
    // the order of last use, and an entry removed by hand is not counted.
    void objectLimitFollowsLaterUse_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("dropped");
        // "a" (40 min ago), "b" (30) and "c" (20) fill a store of three before the step; "d" and
        // "e" are put after it.
        QTest::newRow("the oldest used again") << "get a" << QStringList{"a", "d", "e"} << QStringList{"b", "c"};
        QTest::newRow("the oldest put again with a new file")
            << "put a" << QStringList{"a", "d", "e"} << QStringList{"b", "c"};
        QTest::newRow("reopened from its index") << "reopen" << QStringList{"c", "d", "e"} << QStringList{"a", "b"};
        QTest::newRow("reopened, then the oldest used")
            << "reopen, get a" << QStringList{"a", "d", "e"} << QStringList{"b", "c"};
        QTest::newRow("the newest removed") << "remove c" << QStringList{"b", "d", "e"} << QStringList{"a", "c"};
    }

    void objectLimitFollowsLaterUse()
    {
        QFETCH(QString, step);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, dropped);
        QTemporaryDir dir;
        auto store = std::make_unique<FileCacheStore>(CacheFileSystem("ordered", dir.path()), 30, 3);
        for (const CacheObject &o : {object("a", 40), object("b", 30), object("c", 20)}) {
            touchFile(*store, o);
            store->put(o);
        }
        for (const QString &action : step.split(", ")) {
            if (action == "reopen") {
                store.reset();
                store = std::make_unique<FileCacheStore>(CacheFileSystem("ordered", dir.path()), 30, 3);
            } else if (action == "get a") {
                QVERIFY(store->get("a"));
            } else if (action == "put a") {
                CacheObject again = object("a", 0);
                again.fileName = "a2.file";
                touchFile(*store, again);
                store->put(again);
            } else if (action == "remove c") {
                store->remove("c");
            }
        }
        // Later than any use above, in the order put.
        for (const QString &key : {QStringLiteral("d"), QStringLiteral("e")}) {
            CacheObject o = object(key, -1);
            touchFile(*store, o);
            store->put(o);
        }
        QCOMPARE(store->count(), 3);
        store->waitForRemovals();
        for (const QString &key : kept)
            QVERIFY2(store->get(key), qPrintable(key + " was dropped"));
        for (const QString &key : dropped)
            QVERIFY2(!store->get(key), qPrintable(key + " was kept"));
    }

    void staleEntriesAndForeignPathsAreDropped()
    {
        QTemporaryDir dir;
        {
            FileCacheStore store(CacheFileSystem("stale", dir.path()), 30);
            CacheObject old = object("old", 60 * 24 * 40);   // last used 40 days ago
            CacheObject recent = object("recent", 5);
            touchFile(store, old);
            touchFile(store, recent);
            store.put(old);
            store.put(recent);
            store.flush();
        }
        // An index edited to point outside the store folder.
        const QString indexPath = QDir(dir.path()).filePath("cache/stale/index.json");
        QFile index(indexPath);
        QVERIFY(index.open(QIODevice::ReadOnly));
        Json entries = json::parse(index.readAll());
        index.close();
        Json escape = entries.at(0);
        escape["key"] = "escape";
        escape["relativePath"] = "../../outside.file";
        escape["touched"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        entries.push_back(escape);
        QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
        index.write(json::dump(entries));
        index.close();

        FileCacheStore reopened(CacheFileSystem("stale", dir.path()), 30);
        QVERIFY(!reopened.get("old"));
        QVERIFY(reopened.get("recent"));
        QVERIFY(!reopened.get("escape"));
    }

    // The index written shortly after changes (on a worker) reaches the file whole, and a write at
    // once afterwards (as on closing) is the one that stays: a reopened store knows every entry.
    void indexWrittenAfterChangesKeepsTheNewest()
    {
        QTemporaryDir dir;
        const QString indexPath = QDir(dir.path()).filePath("cache/later/index.json");
        const auto keysOnDisk = [&indexPath] {
            QFile index(indexPath);
            QStringList keys;
            if (!index.open(QIODevice::ReadOnly))
                return keys;
            for (const Json &entry : json::parse(index.readAll()))
                keys << QString::fromStdString(entry.at("key").get<std::string>());
            keys.sort();
            return keys;
        };
        {
            FileCacheStore store(CacheFileSystem("later", dir.path()), 30);
            for (const QString &key : {QStringLiteral("a"), QStringLiteral("b")}) {
                const CacheObject o = object(key, 1);
                touchFile(store, o);
                store.put(o);
            }
            QTRY_VERIFY2_WITH_TIMEOUT(keysOnDisk() == QStringList({"a", "b"}), "the index was not written after the changes", 10000);
            // Used again (a newer copy due), then a third entry written at once.
            QVERIFY(store.get("a"));
            const CacheObject c = object("c", 1);
            touchFile(store, c);
            store.put(c);
            store.flush();
            QCOMPARE(keysOnDisk(), QStringList({"a", "b", "c"}));
        }
        QCOMPARE(keysOnDisk(), QStringList({"a", "b", "c"}));
        FileCacheStore reopened(CacheFileSystem("later", dir.path()), 30);
        QCOMPARE(reopened.count(), 3);
    }

    // The program ends abruptly (killed, a crash, a power cut) just after an answer was cached again
    // (the home's answers are, on every start), before the index naming the new file was written:
    // the next start still has the entry, from its earlier file, instead of an index naming a file
    // already removed. Once an index naming the new file is written, the earlier file goes.
    void anEntryCachedAgainSurvivesAnAbruptEnd()
    {
        QTemporaryDir dir;
        // Never closed while the next start runs: its end is abrupt.
        auto *ended = new FileCacheStore(CacheFileSystem("abrupt", dir.path()), 30);
        const CacheObject first = object("home", 1);
        touchFile(*ended, first);
        ended->put(first);
        ended->flush();
        CacheObject again = object("home", 0);
        again.fileName = "home-again.file";
        touchFile(*ended, again);
        ended->put(again);
        {
            FileCacheStore next(CacheFileSystem("abrupt", dir.path()), 30);
            const std::optional<CacheObject> found = next.get("home");
            QVERIFY2(found, "the entry cached again before the end was lost");
            QCOMPARE(found->fileName, first.fileName);
        }
        ended->flush();
        QVERIFY(!QFileInfo::exists(ended->filePath(first)));
        QVERIFY(QFileInfo::exists(ended->filePath(again)));
        delete ended;
    }

    // A program that ended between a cache write and its rename left the write's temporary file
    // behind, which nothing names: opening the store removes such leftovers of its own names, and
    // leaves the entries' files, a write this process is still making, and files of other names.
    void openingSweepsLeftoverTemporaries()
    {
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath("cache/swept");
        QStringList kept;
        {
            FileCacheStore earlier(CacheFileSystem("swept", dir.path()), 30);
            CacheObject entry = object("entry", 0);
            entry.fileName = FileCacheStore::newFileName();
            touchFile(earlier, entry);
            earlier.put(entry);
            kept << entry.fileName;
            // The earlier run's opening sweep ended long before the run did.
            earlier.waitForRemovals();
        }
        const auto leftover = [&](const QString &target) {
            const QString name = "." + target + "." + QUuid::createUuid().toString(QUuid::Id128) + ".tmp";
            QFile file(QDir(folder).filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write("part of an answer") < 0)
                qFatal("the leftover %s could not be made", qPrintable(name));
            return name;
        };
        // What writes of pictures, answers and the index leave when the program ends abruptly.
        const QStringList swept{leftover(FileCacheStore::newFileName()), leftover(FileCacheStore::newFileName(".jpeg")),
                                leftover(FileCacheStore::newFileName("")), leftover("index.json")};
        // Names no store makes stay.
        kept << leftover("notes.txt") << leftover("index.json.old");
        const LiveCacheTemporary live(QDir(folder).filePath(FileCacheStore::newFileName()));
        {
            QFile file(live.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("being written");
        }
        kept << QFileInfo(live.path()).fileName();
        QCOMPARE(filesIn(folder).size(), kept.size() + swept.size());

        FileCacheStore opened(CacheFileSystem("swept", dir.path()), 30);
        opened.waitForRemovals();
        kept.sort();
        QCOMPARE(filesIn(folder), kept);
        QVERIFY(opened.get("entry"));
    }

    // A run that ended after writing an entry's file but before writing an index naming it (or
    // whose index was damaged) left files nothing names: opening the store removes those of its
    // own names. The entries the index names, files of other names, and this run's own writes
    // (one not put yet, one put by a store still open whose index is not on disk yet) stay.
    void openingRemovesEntryFilesNoIndexNames_data()
    {
        QTest::addColumn<bool>("indexDamaged");
        QTest::newRow("index whole") << false;
        QTest::newRow("index damaged: it names nothing") << true;
    }
    void openingRemovesEntryFilesNoIndexNames()
    {
        QFETCH(bool, indexDamaged);
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath("cache/unnamed");
        QString indexed;
        {
            FileCacheStore earlier(CacheFileSystem("unnamed", dir.path()), 30);
            CacheObject entry = object("indexed", 0);
            entry.fileName = FileCacheStore::newFileName(".jpeg");
            touchFile(earlier, entry);
            earlier.put(entry);
            indexed = entry.fileName;
            // The earlier run's opening sweep ended long before the run did.
            earlier.waitForRemovals();
        }
        // Files of an earlier run carry that run's times.
        const auto earlierRun = [&](const QString &name) {
            QFile file(QDir(folder).filePath(name));
            if (!file.open(QIODevice::ReadWrite) || file.write("an entry") < 0 || !file.flush()
                || !file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime))
                qFatal("the file %s could not be made", qPrintable(name));
            return name;
        };
        earlierRun(indexed);
        QStringList removed{earlierRun(FileCacheStore::newFileName()), earlierRun(FileCacheStore::newFileName(".png")),
                            earlierRun(FileCacheStore::newFileName(""))};
        // Names no store makes.
        QStringList kept{earlierRun("notes.txt"), earlierRun("index.json.old"), earlierRun(FileCacheStore::newFileName().toUpper())};
        if (indexDamaged) {
            QFile index(QDir(folder).filePath("index.json"));
            QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
            index.write("[{\"key\": \"indexed\", \"relativePath\": ");
            removed << indexed;
        } else {
            kept << indexed;
        }
        // This run's write of an entry that is not put yet.
        const QString writing = FileCacheStore::newFileName();
        QVERIFY(writeCacheFileAtomically(QDir(folder).filePath(writing), "being put"));
        kept << writing;
        QCOMPARE(filesIn(folder).size(), kept.size() + removed.size());

        FileCacheStore opened(CacheFileSystem("unnamed", dir.path()), 30);
        opened.waitForRemovals();
        kept.sort();
        QCOMPARE(filesIn(folder), kept);
        QCOMPARE(bool(opened.get("indexed")), !indexDamaged);

        // An entry put by the store still open, before any index names it, while a second store
        // opens on the folder.
        CacheObject put = object("put", 0);
        put.fileName = FileCacheStore::newFileName(".file");
        touchFile(opened, put);
        opened.put(put);
        kept << put.fileName;
        FileCacheStore second(CacheFileSystem("unnamed", dir.path()), 30);
        second.waitForRemovals();
        kept.sort();
        QCOMPARE(filesIn(folder), kept);
    }

    // The user changes a cache's lifetime just after the screens cached entries that no index on
    // disk names yet, and the screens go on caching: every entry is still there at the next start,
    // whichever of the replaced store's and the rebuilt store's index writes would end last.
    void lifetimeChangeKeepsEveryEntry_data()
    {
        bothStores();
    }
    void lifetimeChangeKeepsEveryEntry()
    {
        QFETCH(QString, storeName);
        const auto store = [storeName]() -> FileCacheStore & { return storeOf(storeName); };
        const auto rebuild = [storeName] { rebuildCache(storeName); };
        QTemporaryDir support;
        const auto restore = cachesIn(support, storeName);
        const auto putNew = [&store](const QString &key) {
            const CacheObject o = object(key, 0);
            touchFile(store(), o);
            store().put(o);
        };
        putNew("before");
        rebuild();
        putNew("after");
        // The replaced manager goes, then the program ends (the store writes its index).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        store().flush();

        FileCacheStore reopened(CacheFileSystem(storeName, support.path()), 30);
        QVERIFY2(reopened.get("before"), "an entry cached before the rebuild was lost");
        QVERIFY2(reopened.get("after"), "an entry cached after the rebuild was lost");
    }

    // The store is closed (the program ends, or the cache is rebuilt) while the index write it
    // began in the background still waits for a worker, every one busy: the index on disk names
    // the entries anyway.
    void closingWhileTheIndexWriteWaitsKeepsTheEntries()
    {
        QTemporaryDir dir;
        const BusyPool busy;
        {
            FileCacheStore store(CacheFileSystem("waiting", dir.path()), 30);
            const CacheObject o = object("waits", 0);
            touchFile(store, o);
            store.put(o);
            auto *timer = store.findChild<QTimer *>();
            QVERIFY(timer);
            QSignalSpy indexWriteBegun(timer, &QTimer::timeout);
            QVERIFY2(indexWriteBegun.wait(10000), "the store began no index write after the change");
        }
        FileCacheStore reopened(CacheFileSystem("waiting", dir.path()), 30);
        QVERIFY2(reopened.get("waits"), "the entry was lost: the index was not written on closing");
    }

    // The user clears a cache just after using it: the index write the store began waits for a
    // worker, every one busy. Neither that write, nor the store's closing (the program ends), makes
    // the folder again with an index of entries that are gone.
    void clearedFolderStaysGone_data()
    {
        bothStores();
    }
    void clearedFolderStaysGone()
    {
        QFETCH(QString, storeName);
        QTemporaryDir support;
        const auto restore = cachesIn(support, storeName);
        const QString folder = storeOf(storeName).fileSystem().folder();
        {
            const BusyPool busy;
            const CacheObject o = object("used", 0);
            touchFile(storeOf(storeName), o);
            storeOf(storeName).put(o);
            auto *timer = storeOf(storeName).findChild<QTimer *>();
            QVERIFY(timer);
            QSignalSpy indexWriteBegun(timer, &QTimer::timeout);
            QVERIFY2(indexWriteBegun.wait(10000), "the store began no index write after the change");
            clearCache(storeName);
            QVERIFY(!QFileInfo::exists(folder));
            // What closing the store does.
            storeOf(storeName).flush();
            QVERIFY2(!QFileInfo::exists(folder), "closing the store made the cleared folder again");
        }
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QVERIFY2(!QFileInfo::exists(folder), "a late index write made the cleared folder again");
    }
};

QTEST_GUILESS_MAIN(TstResponseCache)
#include "tst_response_cache.moc"
