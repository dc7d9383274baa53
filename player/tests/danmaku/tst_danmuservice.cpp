// The danmaku service client against a loopback fake of the DandanPlay API that checks every
// signature, the media server's danmaku plug-in, and the hash of the stream's first 16 MiB.
#include "danmucredentials.h"
#include "fakehttpserver.h"
#include "repository.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QProcess>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {

// Runs a Repository against a loopback FakeHttpServer and checks both ends of the exchange: the
// result the caller gets and the request the server recorded. init() gives every test a new server
// and repository and sets the credentials by override, and cleanup() undoes this. The route set in
// init() answers through serviceAnswer(), so a success from it already shows that the request was
// signed correctly. Tests that need other answers add routes that go ahead of that one, or clear
// the routes first. The calls are coroutines, and QCoro::waitFor() runs each to its end before the
// checks.
const QString AppId = QStringLiteral("zx4k9q2m7a");
const QString AppSecret = QStringLiteral("S3cr3tS3cr3tS3cr3tS3cr3tS3cr3t42");
const QString Authorization = QStringLiteral("MediaBrowser Client=\"Zelvo\", Token=\"tok-123\"");
// 16 * 1024 * 1024. A Range header names its last byte inclusively, so the requests end at
// 16777215, one less than this.
constexpr qint64 HashBytes = 16777216;

// The fake service: every request must carry a valid signature over its decoded path, made with
// the one secret the service knows; otherwise 403.
FakeResponse serviceAnswer(const FakeRequest &r, const QByteArray &okBody)
{
    // The time stamp comes from the request itself, so the signature is recomputed over what the
    // client claims to have signed. Whether the stamp is current is checked in
    // signatureMatchesOpenssl() only.
    const QString timestamp = QString::fromUtf8(r.header("X-Timestamp"));
    const QString expected = danmuSignature(AppId, timestamp, r.path, AppSecret);
    // An empty time stamp is refused even if the signature over it would match.
    if (r.header("X-AppId") != AppId.toUtf8() || r.header("X-Signature") != expected.toUtf8() || timestamp.isEmpty())
        return FakeResponse::json(R"({"success":false,"errorCode":403,"errorMessage":"Invalid signature"})", 403);
    return FakeResponse::json(okBody);
}

// Returns reproducible pseudo-random bytes: the same size gives the same data, and a shorter
// stream is the start of a longer one. As the bytes vary, a hash taken over the wrong part of the
// stream does not match by chance, as it would with a constant filling.
QByteArray streamBytes(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    // The state must not start at zero: shifts and exclusive ors would keep it there and every
    // byte would be 0.
    quint32 x = 2463534242u;
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data[i] = char(x & 0xff);
    }
    return data;
}

// Gives 32 lower-case hex digits. The comparisons with it are exact, so the client's hash has to
// be in lower case too.
QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Selects the call in signedPaths(). The rows cast it to int, which is also the type of their
// column.
enum Call { Search,
            Bangumi,
            Comments,
            Match };

}   // namespace

// Qt Test runs the private slots as tests, apart from init(), cleanup() and the "_data" slots. A
// "_data" slot fills the table for the test of the same name, which then runs once per row, with
// init() and cleanup() around each row.
class TestDanmuService : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void signatureMatchesOpenssl();
    void signedPaths_data();
    void signedPaths();
    void wrongSecretIsRejected();
    void serviceOffWithoutCredentials();
    void credentialsFromTheEnvironment();
    void commentQuery_data();
    void commentQuery();
    void matchBody_data();
    void matchBody();
    void answers_data();
    void answers();
    void searchHitsKeepTheirAddress();
    void mediaServerPlugin();

    void fileHash_data();
    void fileHash();
    void hashCredentialsStayWithTheMediaServer_data();
    void hashCredentialsStayWithTheMediaServer();
    void hashGivesUpAtTheTimeout();
    void certificates_data();
    void certificates();
    void hashSurvivesTheRepositoryGoing();

private:
    // Declared before the repository, so it is destroyed after it, the same order that cleanup()
    // follows.
    std::unique_ptr<FakeHttpServer> _server;
    std::unique_ptr<Repository> _repository;
    // Joins the texts without tidying them, so a trailing "/" or a "%20" in the path reaches the
    // client just as the test wrote it.
    QString base(const QString &path = QString()) const { return _server->baseUrl().toString() + path; }
};

void TestDanmuService::init()
{
    DanmuCredentials::setOverride(DanmuCredentials{AppId, AppSecret});
    _server = std::make_unique<FakeHttpServer>();
    QVERIFY(_server->listen());
    // Takes every method and path, so a request without a valid signature gets a 403 unless the
    // test has set a route for it.
    _server->onPrefix("*", "/", [](const FakeRequest &r) { return serviceAnswer(r, R"({"success":true})"); });
    _repository = std::make_unique<Repository>();
    // The fake also plays the media server, whose address is given here. The server has to be
    // listening by now, because base() reads its address. The last argument leaves certificate
    // errors fatal; certificates() varies it.
    _repository->setup("Zelvo/1.0", Authorization, base(), {}, {}, false);
}

void TestDanmuService::cleanup()
{
    _repository.reset();
    _server.reset();
    // The override is not held by the objects released above, so it has to be lifted separately.
    // Tests that set their own override rely on this line to remove it.
    DanmuCredentials::setOverride(std::nullopt);
}

// serviceAnswer() computes its expected signature with the program's own danmuSignature(), so a
// mistake in that function could go unnoticed there. Here the expected value comes from the
// openssl tool instead.
void TestDanmuService::signatureMatchesOpenssl()
{
    const auto result = QCoro::waitFor(_repository->fetchDanmuComments(base(), 12345, 0));
    QVERIFY2(result.isSuccess(), qPrintable(result.error));
    const FakeRequest r = _server->lastRequest();
    const QByteArray ts = r.header("X-Timestamp");
    // Shows that the stamp is in seconds: one in milliseconds would be about a thousand times too
    // large. Text that is no number converts to 0 and fails as well.
    QVERIFY(qAbs(ts.toLongLong() - QDateTime::currentSecsSinceEpoch()) < 600);
    QVERIFY(!ts.startsWith('0'));

    QProcess openssl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The values travel in the environment and are expanded inside double quotes, so the shell
    // does not interpret characters in them.
    env.insert("ID", AppId);
    env.insert("TS", QString::fromLatin1(ts));
    env.insert("SECRET", AppSecret);
    openssl.setProcessEnvironment(env);
    // printf %s adds no line end, which would otherwise be hashed along with the text. The -binary
    // switch passes the raw digest on, since base64 of its hex form would be a different string.
    openssl.start("sh", {"-c", "printf %s \"$ID$TS/api/v2/comment/12345$SECRET\" | openssl dgst -sha256 -binary | base64"});
    QVERIFY(openssl.waitForFinished(10000));
    QCOMPARE(openssl.exitCode(), 0);
    const QByteArray expected = openssl.readAllStandardOutput().trimmed();
    // A SHA-256 digest has 32 bytes, which is 44 characters in base64. This also catches a missing
    // openssl: the exit code is that of base64, the last command in the pipe, which succeeds on
    // empty input.
    QCOMPARE(expected.size(), 44);
    QCOMPARE(r.header("X-Signature"), expected);
    QCOMPARE(r.header("X-AppId"), AppId.toUtf8());
    QVERIFY(!r.hasHeader("Authorization"));   // the media server's credentials stay with it
    QVERIFY(!QString::fromUtf8(r.target + r.body).contains(AppSecret));
}

void TestDanmuService::signedPaths_data()
{
    QTest::addColumn<QString>("basePath");
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("signedPath");

    QTest::newRow("search, no base path") << "" << int(Search) << "/api/v2/search/anime";
    QTest::newRow("search under /dm") << "/dm" << int(Search) << "/dm/api/v2/search/anime";
    // A slash at the end of the base path must not be doubled in the signed path.
    QTest::newRow("search under /dm/") << "/dm/" << int(Search) << "/dm/api/v2/search/anime";
    QTest::newRow("match under /dm") << "/dm" << int(Match) << "/dm/api/v2/match";
    // The id does not fit in 32 bits: cut to them, 5000000001 would become 705032705.
    QTest::newRow("comments under a nested path") << "/a/b" << int(Comments) << "/a/b/api/v2/comment/5000000001";
    // The id is a value: it reaches the service as it was, a space, a "/" and all.
    QTest::newRow("bangumi id with a space, a slash and non-ASCII is signed decoded")
        << "" << int(Bangumi) << "/api/v2/bangumi/A B/字";
    QTest::newRow("escaped base path is signed decoded") << "/d%20m" << int(Search) << "/d m/api/v2/search/anime";
}

void TestDanmuService::signedPaths()
{
    QFETCH(QString, basePath);
    QFETCH(int, call);
    QFETCH(QString, signedPath);
    const QString address = base(basePath);
    QString error;
    // The calls return different result types, so only the error text, which they have in common,
    // is kept for the check below.
    switch (call) {
    case Search:
        error = QCoro::waitFor(_repository->fetchDanmuAnime(DanmuUrl{"n", address}, "kw")).error;
        break;
    case Bangumi:
        error = QCoro::waitFor(_repository->fetchDanmuBangumi(address, QString::fromUtf8("A B/字"))).error;
        break;
    case Comments:
        error = QCoro::waitFor(_repository->fetchDanmuComments(address, 5000000001LL, 0)).error;
        break;
    case Match:
        error = QCoro::waitFor(_repository->fetchDanmuMatch(address, "", "a.mkv", 1, 2)).error;
        break;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));   // the fake accepted the signature
    // The fake signs whatever path it receives, so an accepted signature alone would not show that
    // the client went to the right one.
    QCOMPARE(_server->lastRequest().path, signedPath);
}

void TestDanmuService::wrongSecretIsRejected()
{
    // As long as the real secret, so only its content can cause the refusal. It is set after
    // setup(), so the test also requires that credentials are not fixed at that point.
    DanmuCredentials::setOverride(DanmuCredentials{AppId, QStringLiteral("WrongWrongWrongWrongWrongWrong00")});
    const auto result = QCoro::waitFor(_repository->fetchDanmuMatch(base(), "", "a.mkv", 1, 2));
    QVERIFY(!result.isSuccess());
    QCOMPARE(result.response.statusCode, 403);
    // The message in the body of the 403 has to reach the caller.
    QVERIFY(result.error.contains("Invalid signature"));
}

void TestDanmuService::serviceOffWithoutCredentials()
{
    // An override with empty fields still counts as an override. With std::nullopt the credentials
    // would be looked up in the environment instead, as in the next test.
    DanmuCredentials::setOverride(DanmuCredentials{});
    const auto search = QCoro::waitFor(_repository->fetchDanmuAnime(DanmuUrl{"n", base()}, "kw"));
    const auto comments = QCoro::waitFor(_repository->fetchDanmuComments(base(), 1, 0));
    QCOMPARE(search.error, DanmuCredentials::missingText());
    QCOMPARE(comments.error, DanmuCredentials::missingText());
    // The calls must fail before anything is sent, so the fake has seen no request at all.
    QCOMPARE(_server->requestCount(), 0);

    // The plug-in of the media server needs no service credentials.
    _server->onPrefix("GET", "/emby/api/danmu/", FakeResponse::json(R"({"data":[]})"));
    QVERIFY(QCoro::waitFor(_repository->fetchEmbyDanmu("i1")).isSuccess());
}

void TestDanmuService::credentialsFromTheEnvironment()
{
    // Lifts the override from init(), which would otherwise hide the environment.
    DanmuCredentials::setOverride(std::nullopt);
    qputenv("ZELVO_DANDANPLAY_APP_ID", AppId.toUtf8());
    qputenv("ZELVO_DANDANPLAY_APP_SECRET", AppSecret.toUtf8());
    const DanmuCredentials fromEnv = DanmuCredentials::current();
    // The variables are removed before the checks, because a failing QCOMPARE returns at once and
    // would leave them set for the tests that follow.
    qunsetenv("ZELVO_DANDANPLAY_APP_ID");
    qunsetenv("ZELVO_DANDANPLAY_APP_SECRET");
    QCOMPARE(fromEnv.appId, AppId);
    QCOMPARE(fromEnv.appSecret, AppSecret);
    QVERIFY(fromEnv.isValid());
    // An id without a secret is not enough.
    QVERIFY(!(DanmuCredentials{AppId, QString()}).isValid());
}

void TestDanmuService::commentQuery_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("chConvert");
    // Code 0 is sent as an explicit "0" rather than left out, unlike the unknown codes below.
    QTest::newRow("keep the text") << 0 << QStringList{"chConvert", "withRelated"} << "0";
    QTest::newRow("Simplified Chinese") << 1 << QStringList{"chConvert", "withRelated"} << "1";
    QTest::newRow("Traditional Chinese") << 2 << QStringList{"chConvert", "withRelated"} << "2";
    QTest::newRow("unknown code sends no conversion") << 5 << QStringList{"withRelated"} << "";
    QTest::newRow("negative code sends no conversion") << -1 << QStringList{"withRelated"} << "";
}

void TestDanmuService::commentQuery()
{
    QFETCH(int, code);
    QFETCH(QStringList, keys);
    QFETCH(QString, chConvert);
    QVERIFY(QCoro::waitFor(_repository->fetchDanmuComments(base(), 77, code)).isSuccess());
    const FakeRequest r = _server->lastRequest();
    // Compares the whole list, so a surplus parameter fails the test. In the rows without
    // chConvert the item lookup below gives an empty text.
    QCOMPARE(r.queryKeys(), keys);
    QCOMPARE(r.queryItem("withRelated"), QStringLiteral("true"));
    QCOMPARE(r.queryItem("chConvert"), chConvert);
}

void TestDanmuService::matchBody_data()
{
    QTest::addColumn<QString>("hash");
    QTest::addColumn<QString>("sentHash");
    QTest::addColumn<QString>("mode");
    QTest::newRow("with a hash") << "0123456789abcdef0123456789abcdef"
                                 << "0123456789abcdef0123456789abcdef"
                                 << "hashAndFileName";
    // Without a hash the field is still sent, filled with 32 zeros, the length of an MD5 in hex,
    // and the mode asks for a match by name alone.
    QTest::newRow("without a hash") << "" << QString(32, '0') << "fileNameOnly";
}

void TestDanmuService::matchBody()
{
    QFETCH(QString, hash);
    QFETCH(QString, sentHash);
    QFETCH(QString, mode);
    const auto result = QCoro::waitFor(_repository->fetchDanmuMatch(base(), hash, "[Grp] 进击 - 01.mkv", 5000000001LL, 1440));
    QVERIFY2(result.isSuccess(), qPrintable(result.error));
    const FakeRequest r = _server->lastRequest();
    QCOMPARE(r.method, QByteArray("POST"));
    QVERIFY(r.header("Content-Type").startsWith("application/json"));
    QVERIFY(!r.body.contains('\n') && !r.body.contains(": "));   // written compactly
    const QJsonObject body = r.jsonObject();
    QCOMPARE(body.value("fileHash").toString(), sentHash);
    QCOMPARE(body.value("matchMode").toString(), mode);
    QCOMPARE(body.value("fileName").toString(), QStringLiteral("[Grp] 进击 - 01.mkv"));
    // Read as a 64-bit integer because the size is beyond the range of int.
    QCOMPARE(body.value("fileSize").toInteger(), 5000000001LL);
    QCOMPARE(body.value("videoDuration").toInt(), 1440);
}

void TestDanmuService::answers_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");   // checked when not ok; "*" prefix: starts with
    QTest::addColumn<bool>("searchSuccess");

    // "ok" is about the transfer alone: a 200 whose body cannot be used still succeeds, but with
    // "success" false and no animes. Callers therefore have to look at both.
    QTest::newRow("body that is an array reads as defaults") << FakeResponse::json("[]") << true << "" << false;
    QTest::newRow("body that is no JSON reads as defaults") << FakeResponse::text("<html>") << true << "" << false;
    QTest::newRow("not found without a body") << FakeResponse::of(404) << false << "*Request failed: " << false;
    // A body sent with an error status becomes the error text as it is. The general "Request
    // failed: " text appears in the rows that have no body to quote.
    QTest::newRow("server error with its own text") << FakeResponse::text("overloaded", 503) << false << "overloaded"
                                                    << false;
    QTest::newRow("connection closed") << FakeResponse::closeBeforeHeaders() << false << "*Request failed: " << false;
    QTest::newRow("a good answer") << FakeResponse::json(R"({"success":true,"animes":[]})") << true << "" << true;
}

Q_DECLARE_METATYPE(FakeResponse)

void TestDanmuService::answers()
{
    QFETCH(FakeResponse, answer);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(bool, searchSuccess);
    // Removes the signature-checking route from init(), so that the row's answer is the one given
    // for every request.
    _server->clearRoutes();
    _server->onPrefix("*", "/", answer);
    const auto result = QCoro::waitFor(_repository->fetchDanmuAnime(DanmuUrl{"n", base()}, "kw"));
    QCOMPARE(result.isSuccess(), ok);
    if (ok) {
        QCOMPARE(result.value().success, searchSuccess);
        QVERIFY(result.value().animes.isEmpty());
    } else if (error.startsWith('*')) {
        QVERIFY2(result.error.startsWith(error.mid(1)), qPrintable(result.error));
        // The status is part of the text only when the server really answered with it; the fault
        // check leaves out answers that never get as far as a status line.
        if (answer.status == 404 && answer.fault == FakeResponse::Fault::None)
            QVERIFY2(result.error.endsWith("(Status: 404)"), qPrintable(result.error));
    } else {
        QCOMPARE(result.error, error);
    }
}

void TestDanmuService::searchHitsKeepTheirAddress()
{
    _server->onPrefix("GET", "/dm/api/v2/search/anime", [](const FakeRequest &r) {
        // The answers hold no address, so the danmuUrl compared below can only have been filled in
        // by the client from the source it was given. The second hit lacks a title and must still
        // be kept.
        return serviceAnswer(r, R"({"success":true,"animes":[{"animeId":1,"animeTitle":"A"},{"animeId":2}]})");
    });
    const DanmuUrl source{"mirror", base("/dm")};
    const auto result = QCoro::waitFor(_repository->fetchDanmuAnime(source, " C++ 进击 "));
    QVERIFY2(result.isSuccess(), qPrintable(result.error));
    // The outer spaces must not be trimmed, and the plus signs have to be escaped on the way, as
    // many servers read a bare "+" in a query as a space.
    QCOMPARE(_server->lastRequest().queryItem("keyword"), QStringLiteral(" C++ 进击 "));   // as typed
    QCOMPARE(result.value().animes.size(), 2);
    for (const DanmuAnime &a : result.value().animes)
        QCOMPARE(a.danmuUrl, source);
}

void TestDanmuService::mediaServerPlugin()
{
    _server->onPrefix("GET", "/emby/api/danmu/", FakeResponse::json(R"({"data":[{"source":"bili",
        "danmuEvents":[{"p":"1,1,255","m":"hello"}]}]})"));
    const auto result = QCoro::waitFor(_repository->fetchEmbyDanmu("item 1/2"));
    QVERIFY2(result.isSuccess(), qPrintable(result.error));
    // value(0) gives a default element when a list is empty, so a wrongly parsed answer fails the
    // comparison instead of reading out of range.
    QCOMPARE(result.value().data.value(0).danmuEvents.value(0).m, QStringLiteral("hello"));
    const FakeRequest r = _server->lastRequest();
    QCOMPARE(r.path, QStringLiteral("/emby/api/danmu/item 1/2"));
    QCOMPARE(r.rawPath, QByteArray("/emby/api/danmu/item%201%2F2"));   // the id stays one segment
    QCOMPARE(r.queryKeys(), QStringList{"option"});
    QCOMPARE(r.queryItem("option"), QStringLiteral("GetJsonById"));
    QCOMPARE(r.header("Authorization"), Authorization.toUtf8());
    QVERIFY(!r.hasHeader("X-Signature") && !r.hasHeader("X-AppId"));

    // Set for the same method and prefix as above, this answer takes the place of the earlier one.
    _server->onPrefix("GET", "/emby/api/danmu/", FakeResponse::of(404));
    const auto missing = QCoro::waitFor(_repository->fetchEmbyDanmu("x"));
    QVERIFY(!missing.isSuccess());
    QCOMPARE(missing.response.statusCode, 404);
}

void TestDanmuService::fileHash_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("ranges");
    QTest::addColumn<int>("status");   // of the answer to a plain GET
    QTest::addColumn<QString>("error");

    // 20 MiB is 4 MiB more than is hashed, so hashing the whole stream would give a different
    // result.
    QTest::newRow("20 MiB with ranges") << qint64(20 << 20) << true << 200 << "";
    // The server ignores the Range header and sends all 20 MiB with status 200, so the client has
    // to stop at 16 MiB by itself.
    QTest::newRow("20 MiB, range ignored") << qint64(20 << 20) << false << 200 << "";
    QTest::newRow("exactly 16 MiB") << HashBytes << true << 200 << "";
    QTest::newRow("shorter than 16 MiB") << qint64(1000) << false << 200 << "";
    // A successful status with no bytes must be an error; otherwise the MD5 of nothing would pass
    // for the hash of a file.
    QTest::newRow("empty partial answer") << qint64(0) << false << 206 << "Data is empty";
    QTest::newRow("stream not found") << qint64(0) << false << 404 << "*Request failed: ";
}

void TestDanmuService::fileHash()
{
    QFETCH(qint64, size);
    QFETCH(bool, ranges);
    QFETCH(int, status);
    QFETCH(QString, error);

    const QByteArray data = streamBytes(size);
    FakeResponse answer = FakeResponse::of(status, data).withHeader("Content-Type", "video/x-matroska");
    if (!ranges)
        answer.withoutRanges();
    _server->on("GET", "/stream.mkv", answer);

    const auto result = QCoro::waitFor(_repository->fetchFileHash(base("/stream.mkv?api_key=k")));
    const FakeRequest r = _server->lastRequest();
    QCOMPARE(r.header("Range"), QByteArray("bytes=0-16777215"));
    QCOMPARE(r.queryItem("api_key"), QStringLiteral("k"));   // the address is used as given
    if (error.isEmpty()) {
        QVERIFY2(result.isSuccess(), qPrintable(result.error));
        // left() returns all the data when there is less than 16 MiB, so the same check serves the
        // short stream.
        QCOMPARE(result.value(), md5Hex(data.left(HashBytes)));
        QCOMPARE(result.value().size(), 32);
    } else if (error.startsWith('*')) {
        QVERIFY2(result.error.startsWith(error.mid(1)), qPrintable(result.error));
    } else {
        QCOMPARE(result.error, error);
    }
}

void TestDanmuService::hashCredentialsStayWithTheMediaServer_data()
{
    QTest::addColumn<int>("where");   // 0 the media server, 1 another server, 2 a redirect to another
    QTest::newRow("stream on the media server") << 0;
    QTest::newRow("stream on another server") << 1;
    QTest::newRow("media server redirects elsewhere") << 2;
}

void TestDanmuService::hashCredentialsStayWithTheMediaServer()
{
    QFETCH(int, where);
    FakeHttpServer other;
    QVERIFY(other.listen());
    const QByteArray data = streamBytes(4096);
    other.on("GET", "/cdn.mkv", FakeResponse::of(200, data));
    _server->on("GET", "/stream.mkv", FakeResponse::of(200, data));
    // The target is on the second server, so following the redirect leaves the media server in the
    // middle of one fetch.
    _server->on("GET", "/moved.mkv", FakeResponse::redirect(302, other.url("/cdn.mkv").toEncoded()));

    const QString address = where == 0 ? base("/stream.mkv")
        : where == 1                   ? other.url("/cdn.mkv").toString()
                                       : base("/moved.mkv");
    const auto result = QCoro::waitFor(_repository->fetchFileHash(address));
    QVERIFY2(result.isSuccess(), qPrintable(result.error));
    QCOMPARE(result.value(), md5Hex(data));

    // In the redirect row the last request here is the one for /moved.mkv. It carries the
    // credentials, while the request that follows it to the other server must not.
    if (where != 1)
        QCOMPARE(_server->lastRequest().header("Authorization"), Authorization.toUtf8());
    if (where != 0) {
        QCOMPARE(other.requestCount(), 1);
        QVERIFY(!other.lastRequest().hasHeader("Authorization"));
        // Only the credentials are dropped on the other server: the user agent and the range still
        // have to be sent, or the redirect would lead to a full download.
        QCOMPARE(other.lastRequest().header("User-Agent"), QByteArray("Zelvo/1.0"));
        QCOMPARE(other.lastRequest().header("Range"), QByteArray("bytes=0-16777215"));
    }
}

void TestDanmuService::hashGivesUpAtTheTimeout()
{
    // A stream that trickles in: the client's time-out ends the transfer as a failure.
    _server->on("GET", "/slow.mkv", FakeResponse::of(200, streamBytes(1 << 20)).withStream(1024, 50).withoutRanges());
    // Set on the media server's client, which is the one that fetches the hash, and far shorter
    // than the slow stream needs.
    _repository->embyClient()->setTimeout(400);
    const auto result = QCoro::waitFor(_repository->fetchFileHash(base("/slow.mkv")));
    QVERIFY(!result.isSuccess());
    // The server had answered 200, so the 408 comes from the client itself.
    QCOMPARE(result.response.statusCode, 408);
    QCOMPARE(result.error, QStringLiteral("Request failed: Request timeout (Status: 408)"));
}

void TestDanmuService::hashSurvivesTheRepositoryGoing()
{
    _server->on("GET", "/never.mkv", FakeResponse::noAnswer());
    auto task = _repository->fetchFileHash(base("/never.mkv"));
    // Makes sure that the request is under way before the repository is destroyed; the server
    // never answers it.
    QVERIFY(_server->waitForRequests(1));
    _repository.reset();
    // The task outlives the repository that made it and must still end, as a failure, rather than
    // wait for ever. It is moved because a QCoro task cannot be copied.
    const auto result = QCoro::waitFor(std::move(task));
    QVERIFY(!result.isSuccess());
}

void TestDanmuService::certificates_data()
{
    QTest::addColumn<bool>("service");     // the service client, else the media server's hash request
    QTest::addColumn<bool>("ignoreSsl");   // the player's setting for the media server
    QTest::addColumn<bool>("ok");
    QTest::newRow("service refuses an unknown certificate") << true << false << false;
    QTest::newRow("service refuses it whatever the setting says") << true << true << false;
    QTest::newRow("media server follows the setting: checked") << false << false << false;
    QTest::newRow("media server follows the setting: ignored") << false << true << true;
}

void TestDanmuService::certificates()
{
    QFETCH(bool, service);
    QFETCH(bool, ignoreSsl);
    QFETCH(bool, ok);
    FakeHttpServer tls;
    QVERIFY2(tls.listen(FakeHttpServer::Https), qPrintable(tls.errorString()));
    tls.onPrefix("*", "/", [](const FakeRequest &r) { return serviceAnswer(r, R"({"success":true})"); });
    // The hash request is not signed, so it needs a route of its own; the one above would answer
    // it with a 403.
    tls.on("GET", "/stream.mkv", FakeResponse::of(200, "bytes"));
    // Runs setup() a second time to make the TLS server the media server, so that the ignoreSsl
    // setting applies to the hash request.
    _repository->setup("Zelvo/1.0", Authorization, tls.baseUrl().toString(), {}, {}, ignoreSsl);

    const bool succeeded = service
        ? QCoro::waitFor(_repository->fetchDanmuAnime(DanmuUrl{"n", tls.baseUrl().toString()}, "kw")).isSuccess()
        : QCoro::waitFor(_repository->fetchFileHash(tls.url("/stream.mkv").toString())).isSuccess();
    QCOMPARE(succeeded, ok);
}

// Creates a QCoreApplication only: the network calls need an event loop but no display.
QTEST_GUILESS_MAIN(TestDanmuService)
#include "tst_danmuservice.moc"
