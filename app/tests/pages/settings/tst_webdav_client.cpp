// The WebDAV client of the backup against the loopback fake server: addresses and encoding, the
// requests it sends, and the texts its failures are shown with.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include "network_test_support.h"
#include "pages/settings/settings_backup_cubit.h"
#include "common/network/http_util.h"
#include "common/network/webdav_client.h"
#include "fakehttpserver.h"

namespace {

// QCoro tasks cannot carry an exception_ptr as their value: it travels wrapped.
struct Failure
{
    std::exception_ptr error;
};

// Runs a client call to its end; gives the error it threw, if any.
std::exception_ptr runCall(QCoro::Task<void> task)
{
    return QCoro::waitFor([](QCoro::Task<void> t) -> QCoro::Task<Failure> {
               Failure failure;
               try {
                   co_await std::move(t);
               } catch (...) {
                   failure.error = std::current_exception();
               }
               co_return failure;
           }(std::move(task)))
        .error;
}

// Reads "/f.json" from `server` with a transport whose silence limit is `silence`.
std::exception_ptr readSilentFor(const FakeHttpServer &server, std::chrono::milliseconds silence)
{
    TransportSettings settings;
    settings.http2 = false;
    settings.answerLimits.silence = silence;
    auto dav = std::make_shared<WebDAVClient>(server.url().toString(), std::make_shared<NetworkTransport>(settings),
                                              QStringLiteral("agent"));
    return runCall([](std::shared_ptr<WebDAVClient> c) -> QCoro::Task<void> {
        co_await c->read(QStringLiteral("/f.json"));
    }(dav));
}

std::shared_ptr<WebDAVClient> client(const QString &address,
                                     std::optional<TransportCredentials> credentials = std::nullopt)
{
    return std::make_shared<WebDAVClient>(address, HttpUtil::createHttp1ClientAdapter(std::move(credentials)),
                                          QStringLiteral("Zelvo test agent"));
}

const QByteArray sabreForbidden =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<d:error xmlns:d=\"DAV:\" xmlns:s=\"http://sabredav.org/ns\">\n"
    "  <s:exception>Sabre\\DAV\\Exception\\Forbidden</s:exception>\n"
    "  <s:message>Permission denied</s:message>\n"
    "</d:error>\n";

}   // namespace

class TestWebDAVClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useTestIdentity();
        HttpUtil::setProxyLookup([](const QUrl &) { return QList<QNetworkProxy>(); });
    }

    void resolvesPathsBelowTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("address with final slash") << "http://h/dav/"
                                                  << "/Zelvo/ZelvoBackup.json"
                                                  << "http://h/dav/Zelvo/ZelvoBackup.json";
        QTest::newRow("address without final slash") << "http://h/dav"
                                                     << "/Zelvo/ZelvoBackup.json"
                                                     << "http://h/dav/Zelvo/ZelvoBackup.json";
        QTest::newRow("path without leading slash") << "http://h/dav"
                                                    << "Zelvo/ZelvoBackup.json"
                                                    << "http://h/dav/Zelvo/ZelvoBackup.json";
        QTest::newRow("bare host") << "http://h:8080"
                                   << "/b.json"
                                   << "http://h:8080/b.json";
        QTest::newRow("space, hash and question mark are part of names")
            << "http://h/"
            << "/a b/c#1?.json"
            << "http://h/a%20b/c%231%3F.json";
        QTest::newRow("percent sign and non-ASCII") << "http://h"
                                                    << "/100%/Übung.json"
                                                    << "http://h/100%25/%C3%9Cbung.json";
    }
    void resolvesPathsBelowTheAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(WebDAVClient::resolve(address, path), expected);
        // The encoded form survives the way to the wire.
        RequestOptions options;
        options.path = WebDAVClient::resolve(address, path);
        QCOMPARE(options.uri().toString(QUrl::FullyEncoded), expected);
    }

    void parentCollectionOfTheFilePath_data()
    {
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<QString>("parent");   // "" for none
        QTest::newRow("default path") << "/Zelvo/ZelvoBackup.json"
                                      << "/Zelvo";
        QTest::newRow("directly below the root") << "/ZelvoBackup.json"
                                                 << "";
        QTest::newRow("relative name") << "ZelvoBackup.json"
                                       << "";
        QTest::newRow("two levels") << "/a b/c/d.json"
                                    << "/a b/c";
    }
    void parentCollectionOfTheFilePath()
    {
        QFETCH(QString, filePath);
        QFETCH(QString, parent);
        const auto got = SettingsBackupCubit::parentCollection(filePath);
        QCOMPARE(got.value_or(QString()), parent);
    }

    // Collections are made from the top down, an existing one passes, then the file is uploaded;
    // every request carries the three headers.
    void sendsMkcolsThenPut()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("MKCOL", "/dav/a b/", FakeResponse::of(405));
        server.on("MKCOL", "/dav/a b/c/", FakeResponse::of(201));
        server.on("PUT", "/dav/a b/c/f#1.json", FakeResponse::of(201));
        server.on("GET", "/dav/a b/c/f#1.json", FakeResponse::of(200, "payload"));
        auto dav = client(server.url("/dav/").toString());

        QVERIFY(!runCall(dav->mkdirAll(QStringLiteral("/a b/c"))));
        QVERIFY(!runCall(dav->write(QStringLiteral("/a b/c/f#1.json"), "backup bytes")));
        const QByteArray read = QCoro::waitFor(dav->read(QStringLiteral("a b/c/f#1.json")));
        QCOMPARE(read, QByteArray("payload"));

        const QList<FakeRequest> requests = server.requests();
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests[0].method, QByteArray("MKCOL"));
        QCOMPARE(requests[0].rawPath, QByteArray("/dav/a%20b/"));
        QCOMPARE(requests[1].method, QByteArray("MKCOL"));
        QCOMPARE(requests[1].rawPath, QByteArray("/dav/a%20b/c/"));
        QCOMPARE(requests[2].method, QByteArray("PUT"));
        QCOMPARE(requests[2].rawPath, QByteArray("/dav/a%20b/c/f%231.json"));
        QCOMPARE(requests[2].body, QByteArray("backup bytes"));
        QCOMPARE(requests[3].method, QByteArray("GET"));
        for (const FakeRequest &r : requests) {
            QCOMPARE(r.header("accept-charset"), QByteArray("utf-8"));
            QCOMPARE(r.header("content-type"), QByteArray("application/octet-stream"));
            QCOMPARE(r.header("user-agent"), QByteArray("Zelvo test agent"));
            QVERIFY(!r.hasHeader("authorization"));   // nobody asked
        }
    }

    // The root has nothing to create.
    void mkdirOfTheRootSendsNothing()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        auto dav = client(server.url("/").toString());
        QVERIFY(!runCall(dav->mkdirAll(QStringLiteral("/"))));
        QCOMPARE(server.requests().size(), 0);
    }

    // How each failure is shown to the user.
    void errorTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");        // "" for the standard phrase
        QTest::addColumn<QByteArray>("contentType");   // "" for none
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("WebDAV XML error") << 403 << QByteArray() << QByteArray("application/xml; charset=utf-8")
                                          << sabreForbidden << "Sabre\\DAV\\Exception\\Forbidden : Permission denied";
        const QByteArray emptyMessage = "<d:error xmlns:d=\"DAV:\" xmlns:s=\"http://sabredav.org/ns\">"
                                        "<s:exception>Sabre\\DAV\\Exception\\Forbidden</s:exception>"
                                        "<s:message></s:message></d:error>";
        QTest::newRow("empty message shows the whole body")
            << 403 << QByteArray() << QByteArray("application/xml") << emptyMessage << QString::fromUtf8(emptyMessage);
        const QByteArray noMessage = "<d:error xmlns:d=\"DAV:\"><s:exception>E</s:exception></d:error>";
        QTest::newRow("no message element shows the body")
            << 409 << QByteArray() << QByteArray("application/xml") << noMessage << QString::fromUtf8(noMessage);
        QTest::newRow("undeclared prefix still matches")
            << 403 << QByteArray() << QByteArray("text/xml")
            << QByteArray("<error><s:exception>Ex</s:exception><s:message>Msg</s:message></error>") << "Ex : Msg";
        QTest::newRow("plain text body") << 507 << QByteArray() << QByteArray("text/plain") << QByteArray("Quota exceeded")
                                         << "Quota exceeded";
        // An error page is no message: its status is shown, not its markup.
        QTest::newRow("HTML that is not XML") << 403 << QByteArray() << QByteArray("text/html")
                                              << QByteArray("<html><body><p>Forbidden<br></body></html>")
                                              << "403: Forbidden";
        QTest::newRow("no body: the reason phrase") << 403 << QByteArray() << QByteArray() << QByteArray() << "Forbidden";
        QTest::newRow("own reason phrase") << 423 << QByteArray("Locked By Someone") << QByteArray() << QByteArray()
                                           << "Locked By Someone";
        QTest::newRow("binary body: the reason phrase")
            << 500 << QByteArray() << QByteArray("application/octet-stream") << QByteArray("\x00\x01\xff\xfe", 4)
            << "Internal Server Error";
    }
    void errorTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        FakeResponse answer = FakeResponse::of(status, body);
        answer.reason = reason;
        if (!contentType.isEmpty())
            answer.withHeader("Content-Type", contentType);
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("PUT", "/f.json", answer);
        auto dav = client(server.url().toString());
        const std::exception_ptr error = runCall(dav->write(QStringLiteral("/f.json"), "x"));
        QVERIFY(error);
        QCOMPARE(SettingsBackupCubit::webDAVErrorText(error), expected);
    }

    void refusedConnectionShowsTheCause()
    {
        auto dav = client(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
        const std::exception_ptr error = runCall(dav->write(QStringLiteral("/f.json"), "x"));
        QVERIFY(error);
        const QString text = SettingsBackupCubit::webDAVErrorText(error);
        QVERIFY2(text.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(text));
    }

    // Every verb goes out as a custom request: a file address is refused, never written.
    void fileAddressWritesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto dav = client(QUrl::fromLocalFile(dir.path()).toString());
        const std::exception_ptr error = runCall(dav->write(QStringLiteral("/backup.json"), "secret servers"));
        QVERIFY(error);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("backup.json"))));
        QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    // A download that stalls ends once the idle time-out has passed (the connect time-out covers
    // the wait for the answer's head).
    void stalledDownloadTimesOut()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", "/f.json", FakeResponse::of(200, QByteArray(64, 'x')).withStream(8, 60000));
        const std::exception_ptr error = readSilentFor(server, std::chrono::milliseconds(300));
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const HttpError &e) {
            QCOMPARE(e.type(), HttpErrorType::receiveTimeout);
        }
        QCOMPARE(SettingsBackupCubit::webDAVErrorText(error),
                 QStringLiteral("No data for 300 ms: the server stopped answering"));
    }

    // A download the server breaks off says that the connection was reset: at once when it is
    // reset in the middle of the answer (also where Qt would take the part for the whole answer
    // because the head said "Connection: close"), and, when it is reset before the answer and
    // Qt's own second try gets none, once the idle time-out has passed.
    void brokenDownloadSaysTheConnectionWasReset_data()
    {
        QTest::addColumn<FakeResponse>("first");
        QTest::addColumn<FakeResponse>("second");   // the answer to Qt's own second try, if it makes one
        const QByteArray backup(1000, 'x');
        QTest::newRow("reset mid-body") << FakeResponse::resetMidBody(100, backup) << FakeResponse::noAnswer();
        QTest::newRow("reset mid-body after Connection: close")
            << FakeResponse::resetMidBody(100, backup).withClose() << FakeResponse::noAnswer();
        QTest::newRow("reset before the answer, the second try unanswered")
            << FakeResponse::resetBeforeHeaders() << FakeResponse::noAnswer();
    }
    void brokenDownloadSaysTheConnectionWasReset()
    {
        QFETCH(FakeResponse, first);
        QFETCH(FakeResponse, second);
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.onSequence("GET", "/f.json", {first, second});
        // Qt's second try follows the reset at once; the limit only has to outlast that.
        const std::exception_ptr error = readSilentFor(server, std::chrono::seconds(3));
        QVERIFY(error);
        const QString text = SettingsBackupCubit::webDAVErrorText(error);
        QVERIFY2(text.startsWith(QLatin1String("The server closed or reset the connection")), qPrintable(text));
    }

    // A server that asks for credentials gets them once; a refused answer ends in its 401.
    void basicChallengeAnsweredOnce()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("PUT", "/f.json", [](const FakeRequest &request) -> FakeResponse {
            if (request.header("authorization") == "Basic " + QByteArray("ann:right").toBase64())
                return FakeResponse::of(201);
            return FakeResponse::text("who are you", 401).withHeader("WWW-Authenticate", "Basic realm=\"dav\"");
        });
        auto good = client(server.url().toString(), TransportCredentials{QStringLiteral("ann"), QStringLiteral("right")});
        QVERIFY(!runCall(good->write(QStringLiteral("/f.json"), "x")));
        QCOMPARE(server.requests().size(), 2);
        server.clearRequests();

        auto wrong = client(server.url().toString(), TransportCredentials{QStringLiteral("ann"), QStringLiteral("wrong")});
        const std::exception_ptr error = runCall(wrong->write(QStringLiteral("/f.json"), "x"));
        QVERIFY(error);
        QCOMPARE(server.requests().size(), 2);   // without, then with the one answer
        QCOMPARE(SettingsBackupCubit::webDAVErrorText(error), QStringLiteral("who are you"));
    }
};

QTEST_GUILESS_MAIN(TestWebDAVClient)
#include "tst_webdav_client.moc"
