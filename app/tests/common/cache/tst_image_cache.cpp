// The image cache against the loopback fake server: per-host download limit and order, shared
// downloads, revalidation with entity tags, file names, and rebuilding after a lifetime change.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QThreadPool>
#include <QScopeGuard>
#include <QThread>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "common/cache/image_cache_manager.h"
#include "common/cache/image_provider.h"
#include "common/cache/response_cache_manager.h"
#include "common/network/http_util.h"
#include "fakehttpserver.h"
#include "network_test_support.h"

Q_DECLARE_METATYPE(FileInfo)

namespace {
QByteArray pngBytes()
{
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}

FakeResponse image(const QByteArray &extraHeaderName = {}, const QByteArray &extraHeaderValue = {})
{
    FakeResponse r = FakeResponse::of(200, pngBytes());
    r.withHeader("Content-Type", "image/png");
    if (!extraHeaderName.isEmpty())
        r.withHeader(extraHeaderName, extraHeaderValue);
    return r;
}

struct Collected
{
    QList<FileInfo> files;
    QStringList errors;
    bool finished = false;
};

std::shared_ptr<Collected> collect(FileStream *stream)
{
    auto c = std::make_shared<Collected>();
    QObject::connect(stream, &FileStream::fileReady, stream, [c](const FileInfo &f) { c->files.append(f); });
    QObject::connect(stream, &FileStream::failed, stream, [c](const QString &e) { c->errors.append(e); });
    QObject::connect(stream, &FileStream::finished, stream, [c, stream] {
        c->finished = true;
        stream->deleteLater();
    });
    return c;
}

// One answer of a file service, asked for directly.
struct Fetched
{
    bool done = false;
    int status = 0;
    QString error;
};

QCoro::Task<void> fetchInto(Http2FileService &service, QString url, std::shared_ptr<Fetched> into)
{
    try {
        const FileServiceResponse answer = co_await service.get(std::move(url), HttpHeaders());
        into->status = answer.statusCode;
    } catch (const HttpError &e) {
        into->error = e.message().isEmpty() ? e.causeText() : e.message();
    }
    into->done = true;
}

std::shared_ptr<Fetched> fetchWith(Http2FileService &service, const QString &url)
{
    auto into = std::make_shared<Fetched>();
    fetchInto(service, url, into);
    return into;
}
}   // namespace

// The native service, noting the address of each download it is asked for, in that order.
class StartRecordingService : public Http2FileService
{
public:
    QCoro::Task<FileServiceResponse> get(QString url, HttpHeaders headers) override
    {
        started << url;
        return Http2FileService::get(std::move(url), std::move(headers));
    }
    QStringList started;
};

class TstImageCache : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _support;
    FakeHttpServer _server;

    ZelvoCacheManager &images() { return ImageCacheManager::instance().cacheManager(); }

private slots:
    void initTestCase()
    {
        useTestIdentity();
        network_context::setApplicationSupportDir(_support.path());
        ImageCacheManager::init();
        QVERIFY(_server.listen());
    }

    void init()
    {
        _server.clearRoutes();
        _server.clearRequests();
    }

    void fileExtensions_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("extension");
        QTest::newRow("jpeg") << "image/jpeg"
                              << ".jpeg";
        QTest::newRow("with parameters") << "image/png; charset=binary"
                                         << ".png";
        QTest::newRow("suffix dropped") << "image/svg+xml"
                                        << ".svg";
        QTest::newRow("upper case") << "IMAGE/WEBP"
                                    << ".webp";
        QTest::newRow("path characters refused") << "image/../../x"
                                                 << "";
        QTest::newRow("too long") << "image/x-portable-anymap"
                                  << "";
        QTest::newRow("none") << ""
                              << "";
    }
    void fileExtensions()
    {
        QFETCH(QString, contentType);
        QFETCH(QString, extension);
        QCOMPARE(fileExtensionForContentType(contentType), extension);
    }

    void lifetimes_data()
    {
        QTest::addColumn<QString>("cacheControl");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("no header: 7 days") << QString() << qint64(7 * 24 * 3600);
        QTest::newRow("max-age") << "public, max-age=3600" << qint64(3600);
        QTest::newRow("no-cache") << "no-cache" << qint64(0);
        QTest::newRow("max-age zero") << "max-age=0" << qint64(0);
    }
    void lifetimes()
    {
        QFETCH(QString, cacheControl);
        QFETCH(qint64, seconds);
        HttpHeaders h;
        if (!cacheControl.isNull())
            h.set("cache-control", cacheControl);
        QCOMPARE(validSecondsOf(h), seconds);
    }

    void firstImageIsDownloadedThenServedFromTheCache()
    {
        _server.on("GET", "/img/a", image());
        const QString url = _server.url("/img/a").toString();
        auto first = collect(images().getFileStream(url));
        QTRY_VERIFY(first->finished);
        QCOMPARE(first->files.size(), 1);
        QVERIFY(first->files.first().path.endsWith(".png"));
        QVERIFY(QFileInfo::exists(first->files.first().path));
        QCOMPARE(_server.lastRequest().header("User-Agent"), QByteArray("Zelvo Windows/1.2.3 (windows; lab-9)"));

        auto second = collect(images().getFileStream(url));
        QTRY_VERIFY(second->finished);
        QCOMPARE(second->files.size(), 1);
        QCOMPARE(_server.requestCount(), 1);
    }

    // A server behind a proxy that asks for "user:password@": the picture is fetched with the
    // password, and the index on disk names it without it; the same picture asked again is the
    // cached one.
    void indexHoldsNoAddressPassword()
    {
        _server.on("GET", "/img/behind-proxy", image());
        QUrl address = _server.url("/img/behind-proxy");
        address.setUserName(QStringLiteral("alice"));
        address.setPassword(QStringLiteral("proxy-pass-77"));
        const QString url = address.toString(QUrl::FullyEncoded);
        auto first = collect(images().getFileStream(url));
        QTRY_VERIFY(first->finished);
        QCOMPARE(first->files.size(), 1);
        images().store().flush();
        QFile index(QDir(images().store().fileSystem().folder()).filePath("index.json"));
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QByteArray text = index.readAll();
        QVERIFY2(text.contains("behind-proxy"), text.constData());
        QVERIFY2(!text.contains("proxy-pass-77"), text.constData());

        auto second = collect(images().getFileStream(url));
        QTRY_VERIFY(second->finished);
        QCOMPARE(second->files.size(), 1);
        QCOMPARE(_server.requestsTo(QStringLiteral("/img/behind-proxy")).size(), 1);
    }

    // A picture file cut short or emptied (a power cut before the system wrote it out: cache files
    // are not synced to disk) is a miss, fetched again, and what is then served is the whole file.
    void cutPictureFileIsFetchedAgain_data()
    {
        QTest::addColumn<int>("keptBytes");
        QTest::newRow("empty") << 0;
        QTest::newRow("cut in the middle") << int(pngBytes().size() / 2);
        QTest::newRow("one byte short") << int(pngBytes().size() - 1);
    }
    void cutPictureFileIsFetchedAgain()
    {
        QFETCH(int, keptBytes);
        const QString path = QStringLiteral("/img/cut-%1").arg(keptBytes);
        _server.on("GET", path, image());
        const QString url = _server.url(path).toString();
        auto first = collect(images().getFileStream(url));
        QTRY_VERIFY2_WITH_TIMEOUT(first->finished, "the first download did not end", 5000);
        QCOMPARE(first->files.size(), 1);
        const QString file = first->files.first().path;
        {
            QFile cut(file);
            QVERIFY(cut.open(QIODevice::ReadWrite));
            QVERIFY(cut.resize(keptBytes));
        }
        QVERIFY(!images().getFileFromCache(url));

        auto second = collect(images().getFileStream(url));
        QTRY_VERIFY2_WITH_TIMEOUT(second->finished, "the second download did not end", 5000);
        QCOMPARE(_server.requestsTo(path).size(), 2);
        QVERIFY(second->errors.isEmpty());
        QCOMPARE(second->files.size(), 1);
        QFile served(second->files.first().path);
        QVERIFY(served.open(QIODevice::ReadOnly));
        QCOMPARE(served.readAll(), pngBytes());
        // No temporary file of a write is left in the store's folder.
        const QStringList left = QDir(images().store().fileSystem().folder()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : left)
            QVERIFY2(!name.endsWith(".tmp"), qPrintable(name));
    }

    // The system's proxy for a picture is looked up on a worker: Qt's lookup waits on its caller's
    // thread for its own, and a scrolled grid asks for hundreds of pictures a second.
    void proxyLookupOffTheUiThread()
    {
        std::atomic<QThread *> askedOn{nullptr};
        std::atomic_int asked{0};
        HttpUtil::setProxyLookup([&](const QUrl &) {
            askedOn = QThread::currentThread();
            ++asked;
            return QList<QNetworkProxy>{QNetworkProxy(QNetworkProxy::NoProxy)};
        });
        const auto restore = qScopeGuard([] { HttpUtil::setProxyLookup({}); });
        _server.on("GET", "/img/proxy-looked-up", image());
        auto c = collect(images().getFileStream(_server.url("/img/proxy-looked-up").toString()));
        QTRY_VERIFY2(c->finished, "the picture did not come");
        QCOMPARE(c->files.size(), 1);
        QCOMPARE(asked.load(), 1);
        QVERIFY2(askedOn.load() != QThread::currentThread(), "the proxy was looked up on the UI thread");
    }

    // Pictures of one server asked while the workers are all busy (as they are while a grid is
    // flicked) wait for one proxy lookup, not one each; every one of them is fetched.
    void picturesAskedTogetherShareOneProxyLookup()
    {
        std::atomic_int asked{0};
        HttpUtil::setProxyLookup([&](const QUrl &) {
            ++asked;
            return QList<QNetworkProxy>{QNetworkProxy(QNetworkProxy::NoProxy)};
        });
        const auto restore = qScopeGuard([] { HttpUtil::setProxyLookup({}); });
        _server.on("GET", "/img/together", image());
        QThreadPool *pool = QThreadPool::globalInstance();
        QSemaphore busy;
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([&busy] { busy.acquire(); });
        auto freeWorkers = qScopeGuard([&] { busy.release(pool->maxThreadCount()); });
        Http2FileService service;
        std::vector<std::shared_ptr<Fetched>> fetched;
        for (int i = 0; i < 5; ++i)
            fetched.push_back(fetchWith(service, _server.url("/img/together?n=" + QString::number(i)).toString()));
        freeWorkers.dismiss();
        busy.release(pool->maxThreadCount());
        QTRY_VERIFY2(std::all_of(fetched.cbegin(), fetched.cend(), [](const auto &f) { return f->done; }),
                     "not every picture came");
        for (const auto &f : fetched)
            QCOMPARE(f->status, 200);
        QCOMPARE(asked.load(), 1);
        QCOMPARE(_server.requestCount(), 5);
    }

    // A picture asked once the lookup of the pictures before it has begun is sent through the proxy
    // the system names at that moment: a proxy setting changed meanwhile reaches it.
    void aProxyChangedDuringALookupReachesTheNextPicture()
    {
        // A proxy address where nothing listens.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 refusedPort = closed.serverPort();
        closed.close();

        QMutex mutex;
        QList<QNetworkProxy> current{QNetworkProxy(QNetworkProxy::NoProxy)};
        QSemaphore firstBegun;
        QSemaphore letFirstEnd;
        std::atomic_int asked{0};
        HttpUtil::setProxyLookup([&](const QUrl &) {
            QList<QNetworkProxy> answer;
            {
                const QMutexLocker lock(&mutex);
                answer = current;
            }
            if (++asked == 1) {
                firstBegun.release();
                letFirstEnd.acquire();
            }
            return answer;
        });
        const auto restore = qScopeGuard([&] {
            letFirstEnd.release(1);
            HttpUtil::setProxyLookup({});
        });
        _server.on("GET", "/img/proxied", image());
        Http2FileService service;
        auto first = fetchWith(service, _server.url("/img/proxied?n=1").toString());
        QVERIFY2(firstBegun.tryAcquire(1, 10000), "the first lookup did not begin");
        {
            const QMutexLocker lock(&mutex);
            current = {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), refusedPort)};
        }
        auto second = fetchWith(service, _server.url("/img/proxied?n=2").toString());
        letFirstEnd.release();
        QTRY_VERIFY2(first->done && second->done, "a picture's request did not end");
        QCOMPARE(first->status, 200);
        QVERIFY2(!second->error.isEmpty(), "the second picture was not sent through the proxy set before it was asked");
        QCOMPARE(asked.load(), 2);
        QCOMPARE(_server.requestCount(), 1);
    }

    void sameAddressSharesOneDownload()
    {
        _server.on("GET", "/img/shared", image().withDelay(200));
        const QString url = _server.url("/img/shared").toString();
        auto a = collect(images().getFileStream(url));
        auto b = collect(images().getFileStream(url));
        QTRY_VERIFY(a->finished && b->finished);
        QCOMPARE(_server.requestCount(), 1);
        QCOMPARE(a->files.size(), 1);
        QCOMPARE(b->files.size(), 1);
        QCOMPARE(a->files.first().path, b->files.first().path);
    }

    void perHostLimitAndOrder()
    {
        // Every answer waits for the test: nothing finishes before the counts are read. The order
        // is the one the helper starts the downloads in, as its service sees them: the server's
        // arrival order depends on which of Qt's connections each request travels.
        _server.onPrefix("GET", "/slow/", image().withHold("slow"));
        QTemporaryDir dir;
        FileCacheStore store(CacheFileSystem("limits", dir.path()), 30);
        const auto service = std::make_shared<StartRecordingService>();
        ZelvoWebHelper helper(&store, service);
        const QString host = QStringLiteral("127.0.0.1");
        QStringList asked;
        std::vector<std::shared_ptr<FileDownload>> all;
        for (int i = 0; i < 22; ++i) {
            asked << _server.url(QStringLiteral("/slow/%1").arg(i)).toString();
            all.push_back(helper.downloadFile(asked.last(), asked.last()));
        }
        QCOMPARE(helper.runningFor(host), 20);
        QCOMPARE(helper.queuedFor(host), 2);
        QCOMPARE(helper.limitFor(host), 20);
        QCOMPARE(service->started, asked.mid(0, 20));
        // Answers let go as they come in; the waiting ones start as places free.
        QTRY_VERIFY2_WITH_TIMEOUT((_server.release("slow"), std::all_of(all.begin(), all.end(), [](auto &d) { return d->isFinished(); })),
                                  qPrintable(QStringLiteral("started: %1").arg(service->started.size())), 20000);
        // The waiting ones started in the order they were asked for, after the first twenty.
        QCOMPARE(service->started, asked);
        QCOMPARE(helper.runningFor(host), 0);
    }

    void expiredImageIsShownThenRevalidated()
    {
        int asked = 0;
        QByteArray lastIfNoneMatch;
        _server.on("GET", "/img/etag", [&](const FakeRequest &r) {
            ++asked;
            lastIfNoneMatch = r.header("If-None-Match");
            if (lastIfNoneMatch == "\"v1\"")
                return FakeResponse::of(304).withHeader("ETag", "\"v1\"").withHeader("Cache-Control", "no-cache");
            return image("ETag", "\"v1\"").withHeader("Cache-Control", "no-cache");
        });
        const QString url = _server.url("/img/etag").toString();
        auto first = collect(images().getFileStream(url));
        QTRY_VERIFY(first->finished);
        QCOMPARE(first->files.size(), 1);
        const QString path = first->files.first().path;

        // no-cache: valid only until received, so it is shown from the cache and asked again.
        auto second = collect(images().getFileStream(url));
        QTRY_VERIFY(second->finished);
        QCOMPARE(asked, 2);
        QCOMPARE(lastIfNoneMatch, QByteArray("\"v1\""));
        QCOMPARE(second->files.size(), 2);   // cached first, then the revalidated one
        QCOMPARE(second->files.first().path, path);
        QCOMPARE(second->files.last().path, path);   // 304 keeps the file
        QVERIFY(second->files.last().validTill >= first->files.first().validTill);
    }

    void badStatusFailsWithoutCachedFile()
    {
        _server.on("GET", "/img/missing", FakeResponse::of(404));
        auto c = collect(images().getFileStream(_server.url("/img/missing").toString()));
        QTRY_VERIFY(c->finished);
        QVERIFY(c->files.isEmpty());
        QCOMPARE(c->errors, QStringList{"Invalid statusCode: 404"});
    }

    void lifetimeChangeKeepsTheFileService()
    {
        const auto service = images().fileService();
        ImageCacheManager::instance().refreshConfig();
        QCOMPARE(images().fileService(), service);
        _server.on("GET", "/img/after", image());
        auto c = collect(images().getFileStream(_server.url("/img/after").toString()));
        QTRY_VERIFY(c->finished);
        QCOMPARE(c->files.size(), 1);
        QCOMPARE(images().webHelper().limitFor("127.0.0.1"), 20);
    }

    // The user changes the image lifetime in the settings while pictures are on their way: each
    // still comes, with no error, into a file the index on disk names (none is left for the next
    // start's sweep to find unnamed).
    void picturesAskedAroundALifetimeChangeCome_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("asked just before") << "asked";
        QTest::newRow("downloading") << "downloading";
        QTest::newRow("waiting for its turn") << "waiting";
    }
    void picturesAskedAroundALifetimeChangeCome()
    {
        QFETCH(QString, when);
        const QString gate = QStringLiteral("lifetime-") + when;
        _server.onPrefix("GET", "/around/" + when + "/", image().withHold(gate));
        const auto urlOf = [&](const QString &name) { return _server.url("/around/" + when + "/" + name).toString(); };
        // The host's twenty places taken, so that the picture waits for its turn.
        std::vector<std::shared_ptr<Collected>> others;
        if (when == QLatin1String("waiting")) {
            for (int i = 0; i < 20; ++i)
                others.push_back(collect(images().getFileStream(urlOf(QString::number(i)))));
            QTRY_VERIFY2(images().webHelper().runningFor("127.0.0.1") == 20, "the host's places were not taken");
        }
        const QString url = urlOf(QStringLiteral("picture"));
        auto picture = collect(images().getFileStream(url));
        if (when == QLatin1String("downloading"))
            QTRY_VERIFY2(_server.heldCount(gate) == 1, "the picture was not asked of the server");
        if (when == QLatin1String("waiting"))
            QTRY_VERIFY2(images().webHelper().queuedFor("127.0.0.1") == 1, "the picture is not waiting for its turn");

        ImageCacheManager::instance().refreshConfig();
        // The replaced manager goes before the server answers, as it does when the answer takes
        // longer than a turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QTRY_VERIFY2_WITH_TIMEOUT((_server.release(gate), picture->finished), "the picture's request never ended", 10000);
        QCOMPARE(picture->errors, QStringList());
        QCOMPARE(picture->files.size(), 1);
        const QString path = picture->files.first().path;
        QVERIFY2(QFileInfo::exists(path), "the picture's file is missing");
        for (const auto &other : others)
            QTRY_VERIFY2_WITH_TIMEOUT((_server.release(gate), other->finished), "a picture of the full host never came", 10000);
        images().store().flush();
        QFile index(QDir(images().store().fileSystem().folder()).filePath("index.json"));
        QVERIFY(index.open(QIODevice::ReadOnly));
        QVERIFY2(index.readAll().contains(QFileInfo(path).fileName().toUtf8()), "no index on disk names the picture's file");
        const auto cached = images().getFileFromCache(url);
        QVERIFY2(cached && cached->path == path, "the new store does not hold the picture");
    }

    void providerReadsThroughTheCache()
    {
        _server.on("GET", "/img/provided", image());
        ZelvoImageProvider provider;
        const QString id = QString::fromLatin1(QUrl::toPercentEncoding(_server.url("/img/provided").toString()));
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, QSize(16, 16)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        QVERIFY(finished.wait(5000));
        QVERIFY(response->errorString().isEmpty());
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        QVERIFY(texture);
        QCOMPARE(texture->image().size(), QSize(1, 1));   // never scaled beyond the source
        QCOMPARE(_server.requestsTo("/img/provided").size(), 1);

        _server.on("GET", "/img/gone", FakeResponse::of(404));
        const QString gone = QString::fromLatin1(QUrl::toPercentEncoding(_server.url("/img/gone").toString()));
        std::unique_ptr<QQuickImageResponse> failed(provider.requestImageResponse(gone, QSize()));
        QSignalSpy failedSpy(failed.get(), &QQuickImageResponse::finished);
        QVERIFY(failedSpy.wait(5000));
        QCOMPARE(failed->errorString(), QStringLiteral("Invalid statusCode: 404"));
    }

    // An Image that takes another address before its picture came (a carousel sized twice in one
    // go at the start, a grid flicked past its tiles) cancels its request: the picture is neither
    // fetched nor decoded, and the response still ends, as the engine needs it to.
    void cancelledPictureIsNeitherFetchedNorDecoded_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::newRow("not cached: not fetched") << false;
        QTest::newRow("cached: not decoded") << true;
    }
    void cancelledPictureIsNeitherFetchedNorDecoded()
    {
        QFETCH(bool, cached);
        const QString path = cached ? QStringLiteral("/img/cancelled-cached") : QStringLiteral("/img/cancelled");
        _server.on("GET", path, image());
        _server.on("GET", "/img/wanted", image());
        const QString url = _server.url(path).toString();
        if (cached) {
            auto first = collect(images().getFileStream(url));
            QTRY_VERIFY2(first->finished, "the picture was not downloaded");
        }
        ZelvoImageProvider provider;
        std::unique_ptr<QQuickImageResponse> response(
            provider.requestImageResponse(QString::fromLatin1(QUrl::toPercentEncoding(url)), QSize()));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        response->cancel();
        QVERIFY2(finished.count() == 1 || finished.wait(5000), "the cancelled response did not end");
        // Another picture asked for afterwards has come: the cancelled one would have been asked for
        // and decoded by now.
        std::unique_ptr<QQuickImageResponse> wanted(
            provider.requestImageResponse(QString::fromLatin1(QUrl::toPercentEncoding(_server.url("/img/wanted").toString())), QSize()));
        QSignalSpy wantedFinished(wanted.get(), &QQuickImageResponse::finished);
        QVERIFY2(wantedFinished.wait(5000), "the picture asked for afterwards did not come");
        QVERIFY(wanted->errorString().isEmpty());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(_server.requestsTo(path).size(), cached ? 1 : 0);
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        QVERIFY2(!texture || texture->image().isNull(), "the cancelled picture was decoded");
    }

    // A grid flicked past its tiles gives up their pictures (the engine cancels the responses):
    // each given-up response ends at once, the ones still waiting for their turn are never asked
    // of the server, and the others come in the order they were asked for.
    void givenUpPicturesEndAndAreNotFetched()
    {
        _server.onPrefix("GET", "/held/", image().withHold(QStringLiteral("pictures")));
        ZelvoImageProvider provider;
        const auto idOf = [this](int i) {
            return QString::fromLatin1(QUrl::toPercentEncoding(_server.url(QStringLiteral("/held/%1").arg(i)).toString()));
        };
        std::vector<std::unique_ptr<QQuickImageResponse>> responses;
        std::vector<std::unique_ptr<QSignalSpy>> ended;
        for (int i = 0; i < 26; ++i) {
            responses.emplace_back(provider.requestImageResponse(idOf(i), QSize(16, 16)));
            ended.push_back(std::make_unique<QSignalSpy>(responses.back().get(), &QQuickImageResponse::finished));
        }
        ZelvoWebHelper &helper = images().webHelper();
        const QString host = QStringLiteral("127.0.0.1");
        QTRY_COMPARE(helper.runningFor(host), 20);
        QCOMPARE(helper.queuedFor(host), 6);

        // Given up: three waiting in the queue (one of them right after it was asked for) and one
        // running.
        const QList<int> givenUp = {0, 21, 23, 25};
        responses.emplace_back(provider.requestImageResponse(idOf(26), QSize(16, 16)));
        ended.push_back(std::make_unique<QSignalSpy>(responses.back().get(), &QQuickImageResponse::finished));
        responses.back()->cancel();
        for (int i : givenUp)
            responses.at(i)->cancel();
        for (int i : givenUp + QList<int>{26})
            QTRY_VERIFY2_WITH_TIMEOUT(ended.at(i)->count() == 1, qPrintable(QStringLiteral("given-up picture %1 did not end").arg(i)), 5000);
        QCOMPARE(helper.queuedFor(host), 3);

        const auto allEnded = [&] {
            _server.release(QStringLiteral("pictures"));
            return std::all_of(ended.begin(), ended.end(), [](const auto &spy) { return spy->count() >= 1; });
        };
        QTRY_VERIFY2_WITH_TIMEOUT(allEnded(), "the pictures still wanted did not come", 10000);
        for (int i = 0; i < 26; ++i) {
            QCOMPARE(ended.at(i)->count(), 1);
            if (!givenUp.contains(i))
                QVERIFY2(responses.at(i)->errorString().isEmpty(), qPrintable(responses.at(i)->errorString()));
        }
        QStringList asked;
        for (const FakeRequest &r : _server.requests())
            asked << r.path;
        // The running one given up still came (its file is kept); the waiting ones given up never
        // were asked for. Compared as sets: the requests travel on several connections, so the
        // server may read one that began later before one of the first twenty.
        QStringList expected{"/held/20", "/held/22", "/held/24"};
        for (int i = 0; i < 20; ++i)
            expected << QStringLiteral("/held/%1").arg(i);
        asked.sort();
        expected.sort();
        QCOMPARE(asked, expected);
        QCOMPARE(helper.runningFor(host), 0);
        QCOMPARE(helper.queuedFor(host), 0);
    }

    void clearingAndSizes()
    {
        _server.on("GET", "/img/size", image());
        auto c = collect(images().getFileStream(_server.url("/img/size").toString()));
        QTRY_VERIFY(c->finished);
        QVERIFY(ImageCacheManager::instance().getCacheSize() >= pngBytes().size());
        ImageCacheManager::instance().clearCache();
        QVERIFY(!QFileInfo::exists(c->files.first().path));
        QCOMPARE(ImageCacheManager::instance().getCacheSize(), 0);
        // The next write makes the folder again.
        auto again = collect(images().getFileStream(_server.url("/img/size").toString()));
        QTRY_VERIFY(again->finished);
        QCOMPARE(again->files.size(), 1);
        QVERIFY(QFileInfo::exists(again->files.first().path));
    }
};

QTEST_MAIN(TstImageCache)
#include "tst_image_cache.moc"
