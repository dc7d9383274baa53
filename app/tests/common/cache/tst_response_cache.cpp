// The response cache and the file store under it: round trips on both sides of the worker
// threshold, damaged files, clearing while in use, the object limit, stale entries and an index
// that points outside its folder.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFloat16>   // QCOMPARE of two Json values weighs QTest's qfloat16 overload, which needs the whole type
#include <QTest>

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

void touchFile(const FileCacheStore &store, const CacheObject &o)
{
    QFile f(store.fileSystem().createFile(o.fileName));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}
}   // namespace

class TstResponseCache : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _support;
    ResponseCacheManager &cache() { return ResponseCacheManager::instance(); }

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
        QVERIFY(!QFile::exists(QDir(store.fileSystem().folder()).filePath("a.file")));
        QVERIFY(store.get("d"));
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
};

QTEST_GUILESS_MAIN(TstResponseCache)
#include "tst_response_cache.moc"
