// What the player's user reads of a failed server call, in each of the three languages, through the
// player's HTTP client (its redirect rules and answer guard) and the session's rules for the text:
// every row of the failure table that `app`'s network test runs too (tests/failurecases), so the
// same failure reads the same in both programs. The language is chosen as the program chooses it,
// from the settings value of its start-up file.

#include "failure_cases.h"
#include "failuretext.h"
#include "fakehttpserver.h"
#include "httpclient.h"
#include "languagemanager.h"

#include <QJsonDocument>
#include <QTest>
#include <qcoro/qcorotask.h>

using failure_cases::Kind;
using zelvo::player::HttpClient;

namespace {

QString settingOf(failuretexts::Language language)
{
    switch (language) {
    case failuretexts::Language::simplifiedChinese:
        return QStringLiteral("hans");
    case failuretexts::Language::traditionalChinese:
        return QStringLiteral("hant");
    case failuretexts::Language::english:
        break;
    }
    return QStringLiteral("en");
}

// What the session shows of a call's response: the failure's text, or for an answer that is not
// JSON at all, that.
QString told(const HttpClient::HttpResponse &response)
{
    if (!response.isSuccess())
        return zelvo::player::failureText(response);
    if (QJsonDocument::fromJson(response.body).isNull())
        return zelvo::player::notJsonText(response.statusCode);
    return {};
}

// Awaits `task` (started already) and says when it is over.
QCoro::Task<void> awaitInto(QCoro::Task<HttpClient::HttpResponse> task, bool *done, HttpClient::HttpResponse *out)
{
    *out = co_await std::move(task);
    *done = true;
}

}   // namespace

class TestPlayerFailureTexts : public QObject
{
    Q_OBJECT

private:
    FakeHttpServer _server;
    FakeHttpServer _other;
    ManualTimerSource _clock;

private slots:
    void initTestCase()
    {
        QVERIFY(_server.listen());
        QVERIFY(_other.listen());
    }

    void init()
    {
        _server.clearRoutes();
        _server.clearRequests();
    }

    void cleanupTestCase() { LanguageManager::applySetting(QStringLiteral("en")); }

    void failuresReadAlike_data() { failure_cases::addRows(); }
    void failuresReadAlike()
    {
        QFETCH(int, kind);
        QFETCH(int, language);
        QFETCH(QString, expected);
        const auto k = Kind(kind);
        LanguageManager::applySetting(settingOf(failuretexts::Language(language)));
        failure_cases::serve(k, _server, _other, &expected);

        // The client as the player sets it up, its limits those of the table and on the test's
        // clock: the call's time-out is the whole-answer limit.
        HttpClient client;
        client.setLoggingEnabled(false);
        client.setTimeout(int(failure_cases::kWhole.count()));
        client.setAnswerLimits(failure_cases::kSilence, failure_cases::kMaxBytes, &_clock);
        const QString address = failure_cases::address(k, _server);
        QVariantMap headers;
        if (const auto [name, value] = failure_cases::refusedHeader(k); !name.isEmpty())
            headers.insert(name, value);
        QCoro::Task<HttpClient::HttpResponse> task = failure_cases::postsLogin(k)
            ? client.post(address, {}, {}, failure_cases::loginBody())
            : client.get(address, headers);
        bool done = false;
        HttpClient::HttpResponse response;
        QCoro::Task<void> waiting = awaitInto(std::move(task), &done, &response);
        QVERIFY2(failure_cases::driveClock(k, _clock, _server, [&] { return done; }), "the request did not fail");
        QCOMPARE(told(response), expected);
        if (k == Kind::credentialsKept)
            QCOMPARE(_other.requestCount(), 0);
    }

    // What the user reads of a server's words in the error window and the messages: what would
    // steer their drawing is dropped (an override would reverse all after it), and a line
    // separator makes them more than the one short line shown.
    void serverWordsNeverSteerTheText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QString status = QStringLiteral("500: Internal Server Error");
        QTest::newRow("text with a right-to-left override")
            << QByteArray("Server broke: \xE2\x80\xAE"
                          "edirrevo-LTR")
            << status + QStringLiteral("\nServer broke: edirrevo-LTR");
        QTest::newRow("JSON message with isolates") << QByteArray(R"({"Message":"\u2067x\u2069 y"})")
                                                    << status + QStringLiteral("\nx y");
        QTest::newRow("a line separator") << QByteArray("first\xE2\x80\xA8second") << status;
    }
    void serverWordsNeverSteerTheText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        LanguageManager::applySetting(QStringLiteral("en"));
        _server.on("GET", "/words", FakeResponse::of(500, body));
        HttpClient client;
        client.setLoggingEnabled(false);
        const HttpClient::HttpResponse response = QCoro::waitFor(client.get(_server.url(QStringLiteral("/words")).toString()));
        QCOMPARE(told(response), expected);
    }
};

QTEST_GUILESS_MAIN(TestPlayerFailureTexts)
#include "tst_playerfailuretexts.moc"
