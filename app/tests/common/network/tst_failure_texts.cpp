// What the user reads of a failed request, in each of the three languages, through the whole HTTP
// stack of `app` (client, chain steps, transport and its answer guard) and the toast's rules: every
// row of the failure table that the player program's test runs too (tests/failurecases), so the
// same failure reads the same in both programs. The language is chosen as the program chooses it,
// by loading the message tables.

#include <QTemporaryDir>
#include <QTest>

#include "common/cache/response_cache_manager.h"
#include "common/network/error_toast.h"
#include "common/network/http_util.h"
#include "common/network/transport.h"
#include "failure_cases.h"
#include "fakehttpserver.h"
#include "generated/l10n.h"
#include "network_test_support.h"

using failure_cases::Kind;

namespace {

Locale localeOf(failuretexts::Language language)
{
    switch (language) {
    case failuretexts::Language::simplifiedChinese:
        return Locale::simplifiedChinese();
    case failuretexts::Language::traditionalChinese:
        return Locale::traditionalChinese();
    case failuretexts::Language::english:
        break;
    }
    return Locale::english();
}

// Awaits `task` (started already) and says when it is over.
QCoro::Task<void> awaitInto(QCoro::Task<Outcome> task, bool *done, std::optional<Outcome> *out)
{
    *out = co_await std::move(task);
    *done = true;
}

}   // namespace

class TstFailureTexts : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _support;
    FakeHttpServer _server;
    FakeHttpServer _other;
    ManualTimerSource _clock;

private slots:
    void initTestCase()
    {
        useTestIdentity();
        QVERIFY(_support.isValid());
        network_context::setApplicationSupportDir(_support.path());
        ResponseCacheManager::init();
        QVERIFY(_server.listen());
        QVERIFY(_other.listen());
        // The first request settles the proxy, which rebuilds the transport once.
        _server.on("GET", "/first", FakeResponse::json("{}"));
        QVERIFY(okOf(runRequest(HttpUtil::instance().get(_server.url(QStringLiteral("/first")).toString()))));
        // The media-server transport as the program builds it, its answer limits those of the
        // table and on the test's clock.
        TransportSettings settings;
        settings.connectTimeoutMs = 15000;
        settings.answerLimits = {failure_cases::kSilence, failure_cases::kWhole, failure_cases::kMaxBytes};
        settings.timers = &_clock;
        HttpUtil::instance().getClient(ClientType::emby).setTransport(std::make_shared<NetworkTransport>(settings));
    }

    void init()
    {
        _server.clearRoutes();
        _server.clearRequests();
    }

    void cleanupTestCase() { S::load(Locale::english()); }

    void failuresReadAlike_data() { failure_cases::addRows(); }
    void failuresReadAlike()
    {
        QFETCH(int, kind);
        QFETCH(int, language);
        QFETCH(QString, expected);
        const auto k = Kind(kind);
        S::load(localeOf(failuretexts::Language(language)));
        failure_cases::serve(k, _server, _other, &expected);

        const QString address = failure_cases::address(k, _server);
        RequestOptions options;
        if (const auto [name, value] = failure_cases::refusedHeader(k); !name.isEmpty())
            options.headers.set(name, value);
        QCoro::Task<Outcome> task = captured(
            failure_cases::postsLogin(k)
                ? HttpUtil::instance().post(address, RequestBody(failure_cases::loginBody()))
                : HttpUtil::instance().get(address, ClientType::emby, options));
        bool done = false;
        std::optional<Outcome> outcome;
        QCoro::Task<void> waiting = awaitInto(std::move(task), &done, &outcome);
        QVERIFY2(failure_cases::driveClock(k, _clock, _server, [&] { return done; }), "the request did not fail");
        QVERIFY(outcome);
        const HttpError *error = errorOf(*outcome);
        QVERIFY2(error, "the request succeeded");
        QCOMPARE(ErrorExtension::toastText(*error).value_or(QString()), expected);
        if (k == Kind::credentialsKept)
            QCOMPARE(_other.requestCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TstFailureTexts)
#include "tst_failure_texts.moc"
