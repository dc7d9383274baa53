// The answer limits of every HTTP client, on real replies from the loopback fake server and on a
// clock the test moves: silence and the whole answer to the millisecond, and the size by the
// announced length and by the bytes that arrive (endless and oversized answers).
#include "httprules/answerguard.h"

#include "fakehttpserver.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Fault = httprules::AnswerGuard::Fault;

class TestAnswerGuard : public QObject
{
    Q_OBJECT

private:
    FakeHttpServer _server;
    QNetworkAccessManager _nam;

private slots:
    void initTestCase() { QVERIFY(_server.listen()); }
    void init()
    {
        _server.clearRoutes();
        _server.clearRequests();
    }

    // Each limit of time ends the answer at its millisecond: silence counts from the last sign of
    // life (the sent request, or data), the whole answer from the request.
    void timeLimits_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("silenceMs");
        QTest::addColumn<int>("wholeMs");
        QTest::addColumn<bool>("waitForData");   // else for the sent request
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("silent server") << FakeResponse::noAnswer() << 30000 << 0 << false << int(Fault::silent)
                                       << "No data for 30 s: the server stopped answering";
        QTest::newRow("head and eight bytes, then a minute of nothing")
            << FakeResponse::of(200, QByteArray(64, 'x')).withStream(8, 60000) << 1000 << 0 << true
            << int(Fault::silent) << "No data for 1 s: the server stopped answering";
        // A byte every 20 ms never lets a silence limit pass; the whole-answer limit ends it, and
        // says that the answer was still coming (not that nothing came).
        QTest::newRow("trickling") << FakeResponse::json(QByteArray(100000, ' ')).withStream(1, 20) << 0 << 120000
                                   << true << int(Fault::slow)
                                   << "The answer was still coming after 120 s: the server sends too slowly, and the "
                                      "request was given up";
        QTest::newRow("nothing within the whole-answer limit")
            << FakeResponse::noAnswer() << 0 << 2500 << false << int(Fault::slow) << "The answer did not arrive within 2500 ms";
    }
    void timeLimits()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(int, silenceMs);
        QFETCH(int, wholeMs);
        QFETCH(bool, waitForData);
        QFETCH(int, fault);
        QFETCH(QString, text);
        _server.on("GET", "/timed", answer);
        ManualTimerSource clock;
        QNetworkReply *reply = _nam.get(QNetworkRequest(_server.url("/timed")));
        QSignalSpy sent(reply, &QNetworkReply::requestSent);
        QSignalSpy arrived(reply, &QNetworkReply::readyRead);
        httprules::AnswerGuard *guard =
            httprules::AnswerGuard::watch(reply, {std::chrono::milliseconds(silenceMs), std::chrono::milliseconds(wholeMs), 0}, clock);
        // From here on only the server's answer could move anything: none, or nothing for long.
        if (waitForData)
            QTRY_VERIFY_WITH_TIMEOUT(!arrived.isEmpty(), 10000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(_server.requestsTo("/timed").size() == 1 && !sent.isEmpty(), 10000);
        clock.advance(std::chrono::milliseconds(std::max(silenceMs, wholeMs) - 1));
        QVERIFY(!reply->isFinished());
        clock.advance(1ms);
        QVERIFY(reply->isFinished());
        QCOMPARE(int(guard->fault()), fault);
        QCOMPARE(guard->faultText(), text);
        QVERIFY(guard->takeBody().isEmpty());
        delete reply;
    }

    void sizes_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QList<int>>("faults");   // what may end it
        const QByteArray kib(1024, 'x');
        const QList<int> tooLarge{int(Fault::tooLarge)};
        QTest::newRow("announced length over the limit") << FakeResponse::json(kib + kib) << QByteArray("GET") << tooLarge;
        QTest::newRow("chunked, no length, over the limit") << FakeResponse::json(kib + kib).withChunked(100)
                                                            << QByteArray("GET") << tooLarge;
        // An array of items that never closes, asked for without and with a body (Qt starts a
        // request with a body before the guard could bound its reading).
        const FakeResponse endless = FakeResponse::endless("{\"Name\":\"" + kib + "\"},", "application/json", "[");
        QTest::newRow("endless") << endless << QByteArray("GET") << tooLarge;
        QTest::newRow("endless, asked with a body") << endless << QByteArray("POST") << tooLarge;
        // Qt's network thread parses chunks of a few bytes at a time and may hand nothing over
        // until the socket runs dry, which it never does: on a loaded machine the silence limit
        // ends it.
        QTest::newRow("endless, tiny chunks") << FakeResponse::endless("{\"N\":1},", "application/json", "[")
                                              << QByteArray("POST") << QList<int>{int(Fault::tooLarge), int(Fault::silent)};
        // Counted unpacked: 60 KiB of gzip that unpack into 64 MiB.
        QTest::newRow("packed") << FakeResponse::gzipBomb(64 * 1024 * 1024) << QByteArray("GET") << tooLarge;
        QTest::newRow("exactly the limit") << FakeResponse::json(kib) << QByteArray("GET") << QList<int>{int(Fault::none)};
        QTest::newRow("a HEAD answer announces, it does not send")
            << FakeResponse::of(200, kib + kib).withHeader("Content-Type", "image/png") << QByteArray("HEAD")
            << QList<int>{int(Fault::none)};
    }
    // An answer over the size limit is given up and nothing of it kept; one without end is not
    // read on once given up: the server sees the connection closed.
    void sizes()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QByteArray, method);
        QFETCH(QList<int>, faults);
        // A manager and a server of this row only.
        QNetworkAccessManager nam;
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("*", "/sized", answer);
        const httprules::AnswerLimits limits{1s, 0ms, 1024};
        QNetworkRequest request(server.url("/sized"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        httprules::AnswerGuard::prepare(request, limits);
        QNetworkReply *reply = method == "HEAD" ? nam.head(request)
            : method == "POST"                  ? nam.post(request, QByteArray("{}"))
                                                : nam.get(request);
        // The system's timers here: what ends these answers is their size (a second of silence
        // would end one that Qt kept to itself).
        httprules::AnswerGuard *guard = httprules::AnswerGuard::watch(reply, limits);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
        QVERIFY2(faults.contains(int(guard->fault())), qPrintable(guard->faultText()));
        const QByteArray body = guard->takeBody();
        if (guard->fault() == Fault::none) {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(body.size(), method == "HEAD" ? 0 : 1024);
        } else {
            QVERIFY(body.isEmpty());
            if (guard->fault() == Fault::tooLarge)
                QCOMPARE(guard->faultText(), QStringLiteral("The answer is larger than 1024 bytes and was not read"));
        }
        if (answer.fault == FakeResponse::Fault::Endless)
            QTRY_VERIFY2_WITH_TIMEOUT(server.openConnections() == 0, "the connection of the answer given up is still open", 10000);
        delete reply;
    }
};

QTEST_GUILESS_MAIN(TestAnswerGuard)
#include "tst_answerguard.moc"
