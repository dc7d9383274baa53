// Transports, proxy handling and response decoding. Runs in its own process: the first request
// of a run rebuilds the media-server transport, which only a fresh HttpUtil shows.

#include <QElapsedTimer>
#include <algorithm>
#include <memory>
#include <vector>
#include <QNetworkProxyFactory>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QFloat16>   // QCOMPARE of two Json values weighs QTest's qfloat16 overload, which needs the whole type
#include <QTest>

#include "common/network/error_toast.h"
#include "common/network/extra_keys.h"
#include "common/network/http_util.h"
#include "common/network/recovery_interceptors.h"
#include "common/network/request_cancel.h"
#include "fakehttpserver.h"
#include "network_test_support.h"

namespace {

// Runs a request to its end and keeps what came of it.
QCoro::Task<void> keep(QCoro::Task<HttpResponse> request, std::shared_ptr<std::optional<Outcome>> into)
{
    auto capturing = captured(std::move(request));
    *into = co_await std::move(capturing);
}

}   // namespace

class TstNetworkTransport : public QObject
{
    Q_OBJECT

private:
    FakeHttpServer _server;
    QList<QNetworkProxy> _systemProxies;

private slots:
    void initTestCase()
    {
        useTestIdentity();
        HttpUtil::setProxyLookup([this](const QUrl &) { return _systemProxies; });
        QVERIFY(_server.listen());
    }

    void init()
    {
        _server.clearRoutes();
        _server.clearRequests();
    }

    // Must run first: nothing has been sent in this process yet.
    void proxyChangesRebuildOnlyTheServerTransport()
    {
        HttpUtil &http = HttpUtil::instance();
        _server.on("GET", "/ping", FakeResponse::json("{}"));
        const auto traktTransport = http.getClient(ClientType::trakt).transport();
        const auto danmuTransport = http.getClient(ClientType::danmu).transport();
        QCOMPARE(http.transportRebuildCount(), 0);

        QVERIFY(okOf(runRequest(http.get(_server.url("/ping").toString()))));
        QCOMPARE(http.transportRebuildCount(), 1);   // the first request of the run, even without a proxy
        const auto first = http.getClient(ClientType::emby).transport();
        QVERIFY(okOf(runRequest(http.get(_server.url("/ping").toString()))));
        QCOMPARE(http.transportRebuildCount(), 1);
        QCOMPARE(http.getClient(ClientType::emby).transport(), first);

        // A proxy appears: the next request (of any client) rebuilds the media-server transport.
        _systemProxies = {QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 3128, "bob", "p@ss:word")};
        // The Trakt client keeps its direct transport, so this request still reaches the fake.
        RequestOptions ping;
        ping.path = _server.url("/ping").toString();
        QVERIFY(okOf(runRequest(http.fetch(ping, ClientType::trakt))));
        QCOMPARE(http.transportRebuildCount(), 2);
        QVERIFY(http.getClient(ClientType::emby).transport() != first);
        QCOMPARE(http.getClient(ClientType::trakt).transport(), traktTransport);
        QCOMPARE(http.getClient(ClientType::danmu).transport(), danmuTransport);
        const auto *emby = dynamic_cast<NetworkTransport *>(http.getClient(ClientType::emby).transport().get());
        QVERIFY(emby);
        QCOMPARE(emby->settings().proxy.type(), QNetworkProxy::HttpProxy);
        QCOMPARE(emby->settings().proxy.port(), quint16(3128));
        // The process-wide rule of the HTTP/1.1 clients follows the list.
        const QList<QNetworkProxy> rule =
            QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(QUrl("http://media.example/")));
        QVERIFY(!rule.isEmpty());
        QCOMPARE(rule.first().hostName(), QStringLiteral("127.0.0.1"));
        QCOMPARE(rule.first().port(), quint16(3128));

        // A SOCKS-only system proxy is used as SOCKS, never as an HTTP proxy.
        _systemProxies = {QNetworkProxy(QNetworkProxy::Socks5Proxy, "127.0.0.1", 1080)};
        _server.on("GET", "/ping", FakeResponse::json("{}"));
        QVERIFY(okOf(runRequest(http.fetch(ping, ClientType::trakt))));
        QCOMPARE(http.transportRebuildCount(), 3);
        const auto *socks = dynamic_cast<NetworkTransport *>(http.getClient(ClientType::emby).transport().get());
        QCOMPARE(socks->settings().proxy.type(), QNetworkProxy::Socks5Proxy);

        _systemProxies.clear();
        QVERIFY(okOf(runRequest(http.get(_server.url("/ping").toString()))));
        QCOMPARE(http.transportRebuildCount(), 4);
        QCOMPARE(dynamic_cast<NetworkTransport *>(http.getClient(ClientType::emby).transport().get())->settings().proxy.type(),
                 QNetworkProxy::NoProxy);
    }

    void proxyStepOfOtherClientsFollowsTheSystem()
    {
        // A client outside HttpUtil (as the backup's WebDAV client) with the proxy step.
        HttpClient client(BaseOptions{}, std::make_shared<ResponseTransformer>(false),
                          HttpUtil::createHttp1ClientAdapter());
        client.addInterceptor(std::make_shared<ProxyInterceptor>());
        _server.on("GET", "/dav", FakeResponse::text("ok"));
        RequestOptions o;
        o.path = _server.url("/dav").toString();
        o.responseType = ResponseType::plain;
        _systemProxies = {QNetworkProxy(QNetworkProxy::HttpProxy, "dav-proxy.lan", 8118)};
        // Loopback addresses never use a proxy, so the request still arrives.
        QVERIFY(okOf(runRequest(client.fetch(o))));
        QCOMPARE(okOf(runRequest(client.fetch(o)))->text(), QStringLiteral("ok"));
        const QList<QNetworkProxy> rule =
            QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(QUrl("http://media.example/")));
        QCOMPARE(rule.value(0).hostName(), QStringLiteral("dav-proxy.lan"));
        _systemProxies.clear();
        QVERIFY(okOf(runRequest(client.fetch(o))));
        const QList<QNetworkProxy> none =
            QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(QUrl("http://media.example/")));
        QVERIFY(none.isEmpty() || none.first().type() == QNetworkProxy::NoProxy);
    }

    void proxyAddressForPlayers_data()
    {
        QTest::addColumn<QNetworkProxy>("proxy");
        QTest::addColumn<QString>("expected");   // "-" for none
        QTest::newRow("host and port") << QNetworkProxy(QNetworkProxy::HttpProxy, "proxy.lan", 8080)
                                       << "http://proxy.lan:8080";
        QTest::newRow("credentials") << QNetworkProxy(QNetworkProxy::HttpProxy, "proxy.lan", 8080, "bob", "secret")
                                     << "http://bob:secret@proxy.lan:8080";
        QTest::newRow("credentials are encoded")
            << QNetworkProxy(QNetworkProxy::HttpProxy, "proxy.lan", 8080, "a@b", "p:w/d@x")
            << "http://a%40b:p%3Aw%2Fd%40x@proxy.lan:8080";
        QTest::newRow("empty password drops credentials")
            << QNetworkProxy(QNetworkProxy::HttpProxy, "proxy.lan", 8080, "bob", "") << "http://proxy.lan:8080";
        QTest::newRow("no port") << QNetworkProxy(QNetworkProxy::HttpProxy, "proxy.lan", 0) << "-";
        QTest::newRow("no host") << QNetworkProxy(QNetworkProxy::HttpProxy, "", 8080) << "-";
        QTest::newRow("socks is not an http proxy") << QNetworkProxy(QNetworkProxy::Socks5Proxy, "proxy.lan", 1080)
                                                    << "-";
    }
    void proxyAddressForPlayers()
    {
        QFETCH(QNetworkProxy, proxy);
        QFETCH(QString, expected);
        QCOMPARE(HttpUtil::getProxyUrl(proxy).value_or("-"), expected);
    }

    void proxyAddressFromSystemLookup()
    {
        _systemProxies = {QNetworkProxy(QNetworkProxy::NoProxy),
                          QNetworkProxy(QNetworkProxy::Socks5Proxy, "s.lan", 1080),
                          QNetworkProxy(QNetworkProxy::HttpProxy, "h.lan", 3128)};
        QCOMPARE(HttpUtil::getProxyUrl(std::nullopt, QUrl("http://127.0.0.1/")).value_or("-"),
                 QStringLiteral("http://h.lan:3128"));
        _systemProxies.clear();
        QVERIFY(!HttpUtil::getProxyUrl(std::nullopt, QUrl("http://127.0.0.1/")));
        QVERIFY(!HttpUtil::getProxyUrl());
    }

    void userAgentNamesVersionAndBuild()
    {
        QCOMPARE(HttpUtil::userAgent(), QStringLiteral("Zelvo Windows/1.2.3 (windows; lab-9)"));
    }

    // ---- decoding

    void jsonDecodingPlace_data()
    {
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("background");
        QTest::newRow("51,199 bytes in place") << 51199 << false << false;
        QTest::newRow("51,200 bytes on the worker") << 51200 << false << true;
        QTest::newRow("small without length in place") << 300 << true << false;
        QTest::newRow("large without length measured, on the worker") << 60000 << true << true;
    }
    void jsonDecodingPlace()
    {
        QFETCH(int, bodySize);
        QFETCH(bool, chunked);
        QFETCH(bool, background);
        // {"v":"xxxx..."} padded to the exact size.
        QByteArray body = "{\"v\":\"" + QByteArray(bodySize - 8, 'x') + "\"}";
        QCOMPARE(body.size(), bodySize);
        FakeResponse answer = FakeResponse::json(body);
        if (chunked)
            answer.withChunked(4096);
        _server.on("GET", "/big", answer);
        const int inPlace = ResponseTransformer::inPlaceDecodes();
        const int onWorker = ResponseTransformer::backgroundDecodes();
        const Outcome out = runRequest(HttpUtil::instance().get(_server.url("/big").toString()));
        QVERIFY(okOf(out));
        QCOMPARE(okOf(out)->json()->at("v").get<std::string>().size(), size_t(bodySize - 8));
        QCOMPARE(ResponseTransformer::backgroundDecodes() - onWorker, background ? 1 : 0);
        QCOMPARE(ResponseTransformer::inPlaceDecodes() - inPlace, background ? 0 : 1);
        QCOMPARE(okOf(out)->extra.get<qint64>(extra_keys::contentLength), std::optional<qint64>(bodySize));
    }

    // Answers whose body is larger than their announced length: one packed as servers pack their
    // answers (the length is the packed size: 100 kB of JSON in a few hundred bytes), one of a
    // server understating it (a short length beside a chunked body). What came unpacked is what
    // decoding costs: both are decoded on the worker, and the window goes on answering.
    void bodiesLargerThanAnnounced_data()
    {
        QByteArray body = "{";
        for (int i = 0; i < 100; ++i)
            body += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":\"" + QByteArray(1000, 'x') + "\"";
        body += "}";
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("packed") << FakeResponse::gzip(body);
        FakeResponse understated = FakeResponse::json(body);
        understated.withChunked(4096).withHeader("Content-Length", "100");
        QTest::newRow("understated") << understated;
    }
    void bodiesLargerThanAnnounced()
    {
        QFETCH(FakeResponse, answer);
        _server.on("GET", "/larger", answer);
        const int inPlace = ResponseTransformer::inPlaceDecodes();
        const int onWorker = ResponseTransformer::backgroundDecodes();
        const Outcome out = runRequest(HttpUtil::instance().get(_server.url("/larger").toString()));
        QVERIFY(okOf(out));
        QCOMPARE(okOf(out)->json()->size(), size_t(100));
        QCOMPARE(ResponseTransformer::backgroundDecodes() - onWorker, 1);
        QCOMPARE(ResponseTransformer::inPlaceDecodes() - inPlace, 0);
        QVERIFY(okOf(out)->extra.get<qint64>(extra_keys::bodyLength).value_or(0) > 100000);
    }

    void bodiesByContentType_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("decodedAsJson");
        QTest::newRow("application/json") << QByteArray("application/json; charset=utf-8") << true;
        QTest::newRow("text/json") << QByteArray("text/json") << true;
        QTest::newRow("+json subtype") << QByteArray("application/vnd.api+json") << true;
        QTest::newRow("plain text holding JSON") << QByteArray("text/plain") << false;
        QTest::newRow("unparsable type") << QByteArray("json") << false;
    }
    void bodiesByContentType()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(bool, decodedAsJson);
        _server.on("GET", "/typed", FakeResponse::text(R"({"a":1})", 200, contentType));
        const Outcome out = runRequest(HttpUtil::instance().get(_server.url("/typed").toString()));
        QVERIFY(okOf(out));
        QCOMPARE(okOf(out)->json() != nullptr, decodedAsJson);
        if (!decodedAsJson)
            QCOMPARE(okOf(out)->text(), QStringLiteral(R"({"a":1})"));
    }

    void malformedJsonFailsTheRequest()
    {
        _server.on("GET", "/broken", FakeResponse::json(R"({"a":)"));
        const Outcome out = runRequest(HttpUtil::instance().get(_server.url("/broken").toString()));
        QVERIFY(errorOf(out));
        QCOMPARE(errorOf(out)->type(), HttpErrorType::unknown);
    }

    void emptyJsonBodyIsAbsentData()
    {
        _server.on("POST", "/empty", FakeResponse::json(QByteArray(), 204));
        const Outcome out = runRequest(HttpUtil::instance().post(_server.url("/empty").toString(),
                                                                 Json::parse(R"({"x":[1,2]})")));
        QVERIFY(okOf(out));
        QVERIFY(!okOf(out)->hasData());
        QCOMPARE(_server.lastRequest().body, QByteArray(R"({"x":[1,2]})"));
        QVERIFY(_server.lastRequest().header("Content-Type").startsWith("application/json"));
    }

    // ---- failure kinds

    void failureKinds_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("retried");
        QTest::newRow("refused connection") << 0 << int(HttpErrorType::unknown) << true;
        QTest::newRow("closed before headers") << 1 << int(HttpErrorType::unknown) << true;
        QTest::newRow("status 503") << 2 << int(HttpErrorType::badResponse) << false;
    }
    void failureKinds()
    {
        QFETCH(int, scenario);
        QFETCH(int, type);
        QFETCH(bool, retried);
        QString address = _server.url("/fault").toString();
        if (scenario == 0)
            address = QStringLiteral("http://127.0.0.1:%1/fault").arg(closedPort());
        else if (scenario == 1)
            _server.on("GET", "/fault", FakeResponse::closeBeforeHeaders());
        else
            _server.on("GET", "/fault", FakeResponse::of(503));
        // A client with only the transport: the error as the transport reports it.
        HttpClient client(BaseOptions{}, std::make_shared<ResponseTransformer>(false),
                          HttpUtil::createHttp2ClientAdapter());
        RequestOptions o;
        o.path = address;
        const Outcome out = runRequest(client.fetch(o));
        QVERIFY(errorOf(out));
        QCOMPARE(int(errorOf(out)->type()), type);
        QCOMPARE(shouldRetry(*errorOf(out), 1), retried);
    }

    void connectTimeoutCoversTheHandshake()
    {
        // Accepts connections and never says a word: the TLS handshake never completes.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = silent.nextPendingConnection())
                held.append(s);
        });
        HttpClient client(BaseOptions{}, std::make_shared<ResponseTransformer>(false),
                          HttpUtil::createHttp2ClientAdapter());
        RequestOptions o;
        o.path = QStringLiteral("https://127.0.0.1:%1/never").arg(silent.serverPort());
        o.connectTimeoutMs = 300;
        QElapsedTimer clock;
        clock.start();
        const Outcome out = runRequest(client.fetch(o));
        QVERIFY(errorOf(out));
        QCOMPARE(errorOf(out)->type(), HttpErrorType::connectionTimeout);
        // The user reads the time-out, not the words of the abort that ended it.
        QCOMPARE(ErrorExtension::toastText(*errorOf(out)).value_or(QString()),
                 QStringLiteral("The request connection took longer than 300 ms and it was aborted."));
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY(!held.isEmpty());
        qDeleteAll(held);
    }

    void connectTimeoutIsAConnectionTimeout()
    {
        const HttpError e = transportError(RequestOptions{}, 0, "timed out", true);
        QCOMPARE(e.type(), HttpErrorType::connectionTimeout);
        QVERIFY(!shouldRetry(e, 1));
        QVERIFY(FailoverInterceptor::_shouldFailover(e));
    }

    void failoverDecision_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");   // 0: no answer
        QTest::addColumn<bool>("expected");
        QTest::newRow("receive timeout") << int(HttpErrorType::receiveTimeout) << 0 << true;
        QTest::newRow("connection error") << int(HttpErrorType::connectionError) << 0 << true;
        QTest::newRow("unclassified") << int(HttpErrorType::unknown) << 0 << true;
        QTest::newRow("bad response 404") << int(HttpErrorType::badResponse) << 404 << true;
        QTest::newRow("bad response 401") << int(HttpErrorType::badResponse) << 401 << false;
        QTest::newRow("cancelled") << int(HttpErrorType::cancel) << 0 << false;
        QTest::newRow("bad certificate") << int(HttpErrorType::badCertificate) << 0 << false;
    }
    void failoverDecision()
    {
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(bool, expected);
        std::optional<HttpResponse> response;
        if (status) {
            response = HttpResponse{};
            response->statusCode = status;
        }
        QCOMPARE(FailoverInterceptor::_shouldFailover(HttpError(HttpErrorType(type), RequestOptions{}, response)),
                 expected);
    }

    void extraTrustedRootCertificate()
    {
        FakeHttpServer tls;
        if (!tls.listen(FakeHttpServer::Https))
            QSKIP(qPrintable(tls.errorString()));
        tls.on("GET", "/secure", FakeResponse::json(R"({"tls":true})"));
        RequestOptions o;
        o.path = tls.url("/secure").toString();

        HttpUtil::setTrustedRootCertificates({});
        HttpClient untrusting(BaseOptions{}, std::make_shared<ResponseTransformer>(false),
                              HttpUtil::createHttp2ClientAdapter());
        const Outcome refused = runRequest(untrusting.fetch(o));
        QVERIFY(errorOf(refused));
        QCOMPARE(errorOf(refused)->type(), HttpErrorType::badCertificate);
        QVERIFY(!FailoverInterceptor::_shouldFailover(*errorOf(refused)));

        // With certificate checks off (a setting read when the transport is built) it is accepted.
        network_context::setSettingsProvider([] {
            NetworkSettings s;
            s.ignoreSSLCertificates = true;
            return s;
        });
        HttpClient lenient(BaseOptions{}, std::make_shared<ResponseTransformer>(false),
                           HttpUtil::createHttp2ClientAdapter());
        network_context::setSettingsProvider({});
        QVERIFY(okOf(runRequest(lenient.fetch(o))));

        HttpUtil::setTrustedRootCertificates({tls.certificate()});
        HttpClient trusting(BaseOptions{}, std::make_shared<ResponseTransformer>(false),
                            HttpUtil::createHttp2ClientAdapter());
        const Outcome accepted = runRequest(trusting.fetch(o));
        QVERIFY2(okOf(accepted), errorOf(accepted) ? errorOf(accepted)->what() : "");
        QCOMPARE(okOf(accepted)->json()->at("tls"), Json(true));
        HttpUtil::setTrustedRootCertificates({});
    }

    // An owner's cancel ends its requests: those under way are aborted, those the HTTP stack
    // still queues (it sends six to a host at a time) are never sent, and one started afterwards
    // is not sent either; each fails as cancelled, which is not retried. The requests of another
    // owner and of none go on.
    void cancelledOwnerEndsItsRequests()
    {
        const QString gate = QStringLiteral("owned");
        _server.on("GET", "/slow", FakeResponse::json("{}").withHold(gate));
        HttpUtil &http = HttpUtil::instance();
        RequestCancel owner;
        RequestCancel other;
        QList<std::shared_ptr<std::optional<Outcome>>> outcomes;
        std::vector<QCoro::Task<void>> running;
        const auto start = [&](RequestCancel *by) {
            const QString url = _server.url(QStringLiteral("/slow?n=%1").arg(outcomes.size())).toString();
            auto request = by ? by->own([&] { return http.get(url); }) : http.get(url);
            outcomes << std::make_shared<std::optional<Outcome>>();
            running.push_back(keep(std::move(request), outcomes.last()));
        };
        start(&other);    // 0
        start(nullptr);   // 1
        for (int i = 0; i < 8; ++i)
            start(&owner);   // 2..9
        QTRY_COMPARE_WITH_TIMEOUT(_server.awaitedCount(gate), 6, 10000);
        QCOMPARE(_server.requestCount(), 6);

        owner.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(outcomes.cbegin() + 2, outcomes.cend(), [](const auto &o) { return o->has_value(); }),
                                 10000);
        for (qsizetype i = 2; i < outcomes.size(); ++i) {
            const HttpError *error = errorOf(**outcomes.at(i));
            QVERIFY2(error, qPrintable(QStringLiteral("request %1 was not ended").arg(i)));
            QCOMPARE(error->type(), HttpErrorType::cancel);
            QVERIFY(!shouldRetry(*error, 1));
        }
        QTRY_COMPARE_WITH_TIMEOUT(_server.awaitedCount(gate), 2, 10000);
        start(&owner);   // 10: after the cancel
        QTRY_VERIFY_WITH_TIMEOUT(outcomes.last()->has_value(), 10000);
        QVERIFY(errorOf(**outcomes.last()));
        QCOMPARE(errorOf(**outcomes.last())->type(), HttpErrorType::cancel);

        QCOMPARE(_server.release(gate), 2);
        QTRY_VERIFY_WITH_TIMEOUT(outcomes.at(0)->has_value() && outcomes.at(1)->has_value(), 10000);
        QVERIFY(okOf(**outcomes.at(0)));
        QVERIFY(okOf(**outcomes.at(1)));
        // Whatever was still queued would have gone out once a connection was free.
        QTest::qWait(300);
        QStringList sent;
        for (const FakeRequest &request : _server.requests())
            sent << request.queryItem(QStringLiteral("n"));
        sent.sort();
        QCOMPARE(sent, (QStringList{"0", "1", "2", "3", "4", "5"}));
    }
};

QTEST_GUILESS_MAIN(TstNetworkTransport)
#include "tst_network_transport.moc"
