// The player's server calls against loopback fakes of an Emby server and of a current Jellyfin
// server (no "/emby" prefix; a token only from the Authorization header or "ApiKey").
#include "fakehttpserver.h"
#include "playbackaddress.h"
#include "playbackdata.h"
#include "playbackitems.h"
#include "repository.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>
#include <qcoro/qcorotask.h>

namespace {

// The same text stands spelled out inside Authorization below, and the two must change together:
// the fakes build the Token="tok-123" they look for in the header from this constant, and the
// redirect test searches headers and request lines for it.
const QString Token = QStringLiteral("tok-123");
const QString Authorization = QStringLiteral(
    "MediaBrowser Client=\"Zelvo\", Device=\"PC\", DeviceId=\"dev\", Version=\"1.0\", Token=\"tok-123\"");

// The token stands here under Emby's name. The Jellyfin tests pass the same map and expect that
// item to leave as "ApiKey", so the renaming has to happen inside the repository.
QVariantMap startupQuery()
{
    return {{"X-Emby-Client", "Zelvo"}, {"X-Emby-Device-Id", "dev"}, {"X-Emby-Token", Token}, {"UserId", "u1"}};
}

// The profile sits under a "DeviceProfile" key, and the repository sends that key on as it is:
// playbackInfoRetry compares the inner object with the same key of the request body.
QJsonObject deviceProfile()
{
    return QJsonObject{{"DeviceProfile", QJsonObject{{"Name", "Zelvo"}, {"MaxStreamingBitrate", 140000000}}}};
}

// The third element is the bare number 7 on purpose. Callers expect three items from this body, so
// a reader that dropped non-objects would return two and fail both episode tests.
QByteArray episodesBody()
{
    return R"({"Items":[{"Name":"E1","Id":"e1","IndexNumber":1},{"Name":"E2","Id":"e2","IndexNumber":2},7],
               "TotalRecordCount":3})";
}

// Answers that do not depend on the server kind.
FakeResponse answerFor(const FakeRequest &r, const QString &route)
{
    if (route.startsWith("/Shows/"))
        return FakeResponse::json(episodesBody());
    if (route.startsWith("/Users/"))
        return FakeResponse::json(R"({"Name":"Film","Id":"i1","Type":"Movie","ProviderIds":{"Imdb":"tt42"}})");
    // The fractional StartTicks lets mediaSegments check how a non-integer tick count is read.
    if (route.startsWith("/MediaSegments/"))
        return FakeResponse::json(R"({"Items":[{"Type":"Intro","StartTicks":1234567.9,"EndTicks":900000000}]})");
    // The id stands in the middle of this route, so its end is matched. The single media source
    // matters: with a non-empty list getPlaybackInfo is content with one request, which the tests
    // that count requests or look at the last one rely on.
    if (route.endsWith("/PlaybackInfo"))
        return FakeResponse::json(R"({"MediaSources":[{"Id":"src1"}],"PlaySessionId":"ps"})");
    // One prefix serves the start report as well as "/Sessions/Playing/Progress" and
    // "/Sessions/Playing/Stopped". The 204 has no body, and updatePlayStatus has to take that as
    // success.
    if (route.startsWith("/Sessions/Playing"))
        return FakeResponse::of(204);
    Q_UNUSED(r);
    // Routes not named above end here, such as "/api/danmu/...". A test that looks at nothing but
    // the recorded address can live with the 404.
    return FakeResponse::notFound();
}

// Emby: everything under "/emby"; the token in the header or as the X-Emby-Token/api_key item.
void installEmby(FakeHttpServer &server)
{
    // This catches each method and path. Tests that need another answer add a more specific route
    // after it and expect that one to win.
    server.onPrefix("*", "/", [](const FakeRequest &r) {
        // Any one of the three places is enough, so a call accepted here does not show which of
        // them carried the token; tests that care check the recorded request themselves.
        const bool authorised = r.header("Authorization").contains("Token=\"" + Token.toUtf8() + "\"")
            || r.queryItem("X-Emby-Token") == Token || r.queryItem("api_key") == Token;
        // Media segments are asked for without the "/emby" prefix on both kinds of server, so this
        // fake has to let that one path through bare.
        const bool emby = r.path.startsWith("/emby/");
        const bool segments = r.path.startsWith("/MediaSegments/");
        // The path is judged before the token, so a wrong address shows up as 404 and a missing
        // token as 401.
        if (!emby && !segments)
            return FakeResponse::notFound();
        if (!authorised)
            return FakeResponse::of(401);
        // Cuts the five characters of "/emby" and leaves the slash: "/emby/Shows/s1/Episodes"
        // becomes "/Shows/s1/Episodes", the form answerFor matches.
        return answerFor(r, emby ? r.path.mid(5) : r.path);
    });
}

// A current Jellyfin: no "/emby" routes, and only the Authorization header or "ApiKey" count.
void installJellyfin(FakeHttpServer &server)
{
    server.onPrefix("*", "/", [](const FakeRequest &r) {
        // A prefix left on by mistake fails here with 404 even when the token is right.
        if (r.path.startsWith("/emby/"))
            return FakeResponse::notFound();
        // Neither "X-Emby-Token" nor "api_key" in the query counts here. With a header that lacks
        // the token, a call gets through only if the repository has renamed the item to "ApiKey".
        const bool authorised = (r.header("Authorization").startsWith("MediaBrowser ")
                                 && r.header("Authorization").contains("Token=\"" + Token.toUtf8() + "\""))
            || r.queryItem("ApiKey") == Token;
        if (!authorised)
            return FakeResponse::of(401);
        return answerFor(r, r.path);
    });
}

}   // namespace

// Drives a Repository over real HTTP against fake servers and checks both what the caller gets
// back and what arrived at the server. Qt Test runs init() before each test function and each data
// row, so each starts with a new server, a new repository and an empty request list; most tests
// then call setupFor() before their first call. Functions ending in _data supply the rows for the
// test of the same name. QCoro::waitFor runs an event loop until the coroutine is done, which lets
// the tests read as plain sequential code.
class TestRepository : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void episodesRequestOnEmby();
    void callsAgainstBothServers_data();
    void callsAgainstBothServers();
    void jellyfinWithoutHeaderTokenUsesApiKey();
    void mediaSegments();
    void playbackInfoRetry_data();
    void playbackInfoRetry();
    void playbackInfoOptionalKeys();
    void reports_data();
    void reports();
    void reportWithoutWaiting();
    void failures_data();
    void failures();
    void idsStayInsideTheirSegment_data();
    void idsStayInsideTheirSegment();
    void danmakuClient();
    void instanceIsShared();
    void redirectsKeepTheTokenAtHome_data();
    void redirectsKeepTheTokenAtHome();
    void headerValuesFromTheStartupFile_data();
    void headerValuesFromTheStartupFile();

private:
    // Declared before _repo, so on destruction the repository goes first and the server it talks
    // to last. In init() it is the other way round: the old server is replaced while the old
    // repository still exists.
    std::unique_ptr<FakeHttpServer> _server;
    std::unique_ptr<Repository> _repo;
    void setupFor(bool jellyfin, const QVariantMap &query = startupQuery(), const QString &authorization = Authorization);
};

// Starting afresh for each row is what makes checks such as requestCount() == 1 meaningful, as no
// request of an earlier row is left over.
void TestRepository::init()
{
    _server = std::make_unique<FakeHttpServer>();
    // The server has to listen before setupFor() runs, since the repository gets its address from
    // baseUrl().
    QVERIFY(_server->listen());
    _repo = std::make_unique<Repository>();
    _repo->embyClient()->setLoggingEnabled(false);
    _repo->danmuClient()->setLoggingEnabled(false);
}

// Chooses the fake and tells the repository the same kind through the last argument, so the two
// cannot disagree. The false before it keeps certificate checking on; danmakuClient passes true
// there to have a self-signed certificate accepted.
void TestRepository::setupFor(bool jellyfin, const QVariantMap &query, const QString &authorization)
{
    if (jellyfin)
        installJellyfin(*_server);
    else
        installEmby(*_server);
    _repo->setup("Zelvo/1.0", authorization, _server->baseUrl().toString(), query, deviceProfile(), false, jellyfin);
}

void TestRepository::episodesRequestOnEmby()
{
    QVariantMap query = startupQuery();
    // "Fields" is among the keys getEpisodes sets itself. If the two maps were joined without
    // replacing, the request line below would hold the key twice or the old value.
    query.insert("Fields", "Old");   // the call's own value replaces it
    setupFor(false, query);
    const auto result = QCoro::waitFor(_repo->getEpisodes("abc"));
    QVERIFY2(result.isSuccess(), qPrintable(result.error));
    QCOMPARE(result.value().size(), 3);
    QCOMPARE(result.value()[1].Id, QStringLiteral("e2"));
    QCOMPARE(result.value()[2], Item::fromJson(QJsonObject()));   // a non-object element reads as empty

    const FakeRequest r = _server->lastRequest();
    QCOMPARE(r.method, QByteArray("GET"));
    // The request line exactly: keys in key order, the Fields key once, values encoded as every
    // address of the programs has them ("," as %2C).
    QCOMPARE(r.target,
             QByteArray("/emby/Shows/abc/Episodes?EnableImageTypes=Primary%2CBackdrop%2CThumb%2CLogo"
                        "&Fields=Chapters%2CProviderIds%2CPrimaryImageAspectRatio%2CCommunityRating%2CPremiereDate%2C"
                        "Genres%2COverview%2CProductionYear%2CPeople&ImageTypeLimit=1&UserId=u1&X-Emby-Client=Zelvo"
                        "&X-Emby-Device-Id=dev&X-Emby-Token=tok-123"));
    // The header has to arrive byte for byte as it was passed to setup(), with its quotes and
    // commas.
    QCOMPARE(r.header("Authorization"), Authorization.toUtf8());
    QCOMPARE(r.header("User-Agent"), QByteArray("Zelvo/1.0"));
    QCOMPARE(r.header("Accept"), QByteArray("application/json, text/plain, */*"));
    // The JSON content type goes out even on this GET, so the headers do not depend on whether a
    // call has a body.
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
}

void TestRepository::callsAgainstBothServers_data()
{
    QTest::addColumn<bool>("jellyfin");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("callKeys");   // keys besides the start-up query

    // Six calls for two kinds of server give twelve rows. The kind is put in front of the row name
    // so that a failing row tells which server it ran against.
    for (bool jellyfin : {false, true}) {
        const QString prefix = jellyfin ? "" : "/emby";
        const char *kind = jellyfin ? "jellyfin " : "emby ";
        // The QByteArray is a temporary that dies at the end of the statement; that is enough,
        // because newRow keeps its own copy of the name.
        QTest::newRow(QByteArray(kind).append("episodes").constData())
            << jellyfin << "episodes" << QByteArray("GET") << prefix + "/Shows/s1/Episodes"
            << QStringList{"EnableImageTypes", "Fields", "ImageTypeLimit"};
        QTest::newRow(QByteArray(kind).append("item").constData())
            << jellyfin << "item" << QByteArray("GET") << prefix + "/Users/u1/Items/i1"
            << QStringList{"EnableImageTypes", "Fields", "ImageTypeLimit"};
        // The path has no prefix in either row. The key is listed twice because the types go out
        // as two items with the same key, and the comparison counts repeats.
        QTest::newRow(QByteArray(kind).append("segments").constData())
            << jellyfin << "segments" << QByteArray("GET") << "/MediaSegments/i1"
            << QStringList{"includeSegmentTypes", "includeSegmentTypes"};
        QTest::newRow(QByteArray(kind).append("playback info").constData())
            << jellyfin << "playbackInfo" << QByteArray("POST") << prefix + "/Items/i1/PlaybackInfo" << QStringList{};
        QTest::newRow(QByteArray(kind).append("start report").constData())
            << jellyfin << "start" << QByteArray("POST") << prefix + "/Sessions/Playing" << QStringList{"reqformat"};
        QTest::newRow(QByteArray(kind).append("progress report").constData())
            << jellyfin << "progress" << QByteArray("POST") << prefix + "/Sessions/Playing/Progress"
            << QStringList{"reqformat"};
    }
}

void TestRepository::callsAgainstBothServers()
{
    QFETCH(bool, jellyfin);
    QFETCH(QString, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QStringList, callKeys);
    setupFor(jellyfin);

    // The calls return results of different types, so each branch reduces its own to a flag and an
    // error text, and the checks below are shared.
    QString error;
    bool ok = false;
    if (call == "episodes") {
        const auto r = QCoro::waitFor(_repo->getEpisodes("s1"));
        ok = r.isSuccess() && r.value().size() == 3;
        error = r.error;
    } else if (call == "item") {
        const auto r = QCoro::waitFor(_repo->getItemInfo("u1", "i1"));
        // "tt42" comes from ProviderIds in the fake's answer, so this also shows that the nested
        // object was read and not just that the call succeeded.
        ok = r.isSuccess() && r.value().getImdbId() == "tt42";
        error = r.error;
    } else if (call == "segments") {
        const auto r = QCoro::waitFor(_repo->getMediaSegments("i1"));
        ok = r.isSuccess() && r.value().size() == 1;
        error = r.error;
    } else if (call == "playbackInfo") {
        const auto r = QCoro::waitFor(_repo->getPlaybackInfo("i1", true));
        ok = r.isSuccess() && r.value().MediaSources.size() == 1;
        error = r.error;
    } else {
        // Serves both the start and the progress rows: without an event name the report goes to
        // "/Sessions/Playing", with "Progress" to "/Sessions/Playing/Progress".
        const auto r = QCoro::waitFor(
            _repo->updatePlayStatus(call == "start" ? std::nullopt : std::optional<QString>("Progress"), PlaybackProgressInfo()));
        ok = r.isSuccess();
        error = r.error;
    }
    QVERIFY2(ok, qPrintable(error));
    // Exactly one request shows that the repository takes its paths from the server kind it was
    // given and does not try one form and then the other.
    QCOMPARE(_server->requestCount(), 1);
    const FakeRequest r = _server->lastRequest();
    QCOMPARE(r.method, method);
    QCOMPARE(r.path, path);
    QCOMPARE(r.header("Authorization"), Authorization.toUtf8());

    // The start-up query goes with every call; on Jellyfin its token item travels as "ApiKey".
    QStringList expectedKeys = callKeys;
    expectedKeys << "UserId"
                 << "X-Emby-Client"
                 << "X-Emby-Device-Id" << (jellyfin ? "ApiKey" : "X-Emby-Token");
    // Both lists are sorted because order is not the point here; episodesRequestOnEmby covers
    // that. Comparing whole lists catches a missing, an extra and a doubled key: an episodes call
    // must show its three own keys plus the four of the start-up query, seven in all.
    QStringList keys = r.queryKeys();
    keys.sort();
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);
    QCOMPARE(r.queryItem(jellyfin ? "ApiKey" : "X-Emby-Token"), Token);
}

void TestRepository::jellyfinWithoutHeaderTokenUsesApiKey()
{
    // An authorisation header without a token: the server accepts the call through "ApiKey".
    setupFor(true, startupQuery(), "MediaBrowser Client=\"Zelvo\", Device=\"PC\", DeviceId=\"dev\", Version=\"1.0\"");
    // The header passes no token to the fake, so success here rests on the query item alone; under
    // the name "X-Emby-Token" the same call would end in 401.
    const auto r = QCoro::waitFor(_repo->getItemInfo("u1", "i1"));
    QVERIFY2(r.isSuccess(), qPrintable(r.error));
    QCOMPARE(_server->lastRequest().queryItem("ApiKey"), Token);
    QVERIFY(!_server->lastRequest().hasQueryItem("X-Emby-Token"));
    QCOMPARE(_repo->tokenQueryKey(), QStringLiteral("ApiKey"));
    QCOMPARE(_repo->apiPath("/Videos/1/stream"), QStringLiteral("/Videos/1/stream"));

    // The same start-up data for Emby keeps its own spelling.
    _repo->setup("Zelvo/1.0", Authorization, _server->baseUrl().toString(), startupQuery(), deviceProfile(), false, false);
    // On Emby two spellings live side by side: tokenQueryKey() gives "api_key", while the query of
    // the calls keeps "X-Emby-Token" from the start-up data. The fake accepts both.
    QCOMPARE(_repo->tokenQueryKey(), QStringLiteral("api_key"));
    QCOMPARE(_repo->apiPath("/Videos/1/stream"), QStringLiteral("/emby/Videos/1/stream"));
    QCOMPARE(_repo->queryWith({}).value("X-Emby-Token").toString(), Token);
}

void TestRepository::mediaSegments()
{
    setupFor(false);
    const auto r = QCoro::waitFor(_repo->getMediaSegments("i1"));
    QVERIFY(r.isSuccess());
    QCOMPARE(r.value().size(), 1);
    QCOMPARE(r.value()[0].Type, QStringLiteral("Intro"));
    // The server sent 1234567.9. The fraction is cut off, not rounded, which would have given
    // 1234568.
    QCOMPARE(r.value()[0].StartTicks, qint64(1234567));
    QCOMPARE(r.value()[0].EndTicks, qint64(900000000));
    const FakeRequest req = _server->lastRequest();
    // The raw query is searched because the key occurs twice and both values must be there, which
    // a lookup by key would not show.
    QVERIFY(req.rawQuery.contains("includeSegmentTypes=Intro&includeSegmentTypes=Outro"));
    QVERIFY(!req.path.contains("/emby"));

    // An answer without "Items" means a title without segments: the call succeeds with an empty
    // list and is not reported as an error.
    _server->on("GET", "/MediaSegments/none", FakeResponse::json(R"({"TotalRecordCount":0})"));
    const auto none = QCoro::waitFor(_repo->getMediaSegments("none"));
    QVERIFY(none.isSuccess());
    QVERIFY(none.value().isEmpty());

    _server->on("GET", "/MediaSegments/all", FakeResponse::json(R"({"Items":[{"Type":"Recap"},{"Type":"Outro"},3]})"));
    const auto all = QCoro::waitFor(_repo->getMediaSegments("all"));
    QCOMPARE(all.value().size(), 3);   // every segment the server gives, whatever its type
    // The bare number 3 is kept as a segment with an empty type, so positions in the result match
    // the server's list.
    QCOMPARE(all.value()[2].Type, QString());
}

// The two answers are handed out in order. "requests" is how many calls the server must have seen,
// and "sources" is how many media sources the caller ends up with.
void TestRepository::playbackInfoRetry_data()
{
    QTest::addColumn<bool>("isPlayback");
    QTest::addColumn<QByteArray>("firstAnswer");
    QTest::addColumn<QByteArray>("secondAnswer");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("sources");
    QTest::addColumn<bool>("success");

    const QByteArray empty = R"({"MediaSources":[],"PlaySessionId":"a"})";
    const QByteArray one = R"({"MediaSources":[{"Id":"s"}],"PlaySessionId":"b"})";
    // The second answer is filled in but stays unused, since the first one already has a source.
    QTest::newRow("sources at once") << true << one << one << 1 << 1 << true;
    QTest::newRow("none, then sources") << true << empty << one << 2 << 1 << true;
    // The limit is two requests. A second empty list is passed on as a success, so callers of
    // getPlaybackInfo have to check for an empty source list themselves.
    QTest::newRow("none twice: success without sources") << true << empty << empty << 2 << 0 << true;
    QTest::newRow("not JSON counts as none") << true << QByteArray("<html/>") << one << 2 << 1 << true;
    QTest::newRow("information request never repeats") << false << empty << one << 1 << 0 << true;
    // A leading "!" marks a failure with the status after it, here 500; the test turns it into a
    // response.
    QTest::newRow("second request fails") << true << empty << QByteArray("!500") << 2 << 0 << false;
}

void TestRepository::playbackInfoRetry()
{
    QFETCH(bool, isPlayback);
    QFETCH(QByteArray, firstAnswer);
    QFETCH(QByteArray, secondAnswer);
    QFETCH(int, requests);
    QFETCH(int, sources);
    QFETCH(bool, success);

    setupFor(false);
    // For "!500", mid(1) gives "500", so the answer is status 500 with the text "broken". Anything
    // else is sent unchanged as a JSON response, even "<html/>", which is how the row with an
    // unreadable body is made.
    auto answer = [](const QByteArray &a) {
        return a.startsWith('!') ? FakeResponse::text("broken", a.mid(1).toInt()) : FakeResponse::json(a);
    };
    _server->onSequence("POST", "/emby/Items/i1/PlaybackInfo", {answer(firstAnswer), answer(secondAnswer)});
    const auto r = QCoro::waitFor(_repo->getPlaybackInfo("i1", isPlayback));
    QCOMPARE(r.isSuccess(), success);
    // This check also guards the indexing below: QCOMPARE leaves the function on failure, so
    // sent[0], and sent[1] when two requests are expected, do exist.
    QCOMPARE(_server->requestCount(), requests);
    if (success)
        QCOMPARE(r.value().MediaSources.size(), sources);
    else
        QCOMPARE(r.error, QStringLiteral("broken"));

    const QList<FakeRequest> sent = _server->requests();
    const QJsonObject first = QJsonDocument::fromJson(sent[0].body).object();
    QCOMPARE(first.value("IsPlayback").toBool(), isPlayback);
    QCOMPARE(first.value("DeviceProfile").toObject(), deviceProfile().value("DeviceProfile").toObject());
    if (requests == 2) {
        QJsonObject second = QJsonDocument::fromJson(sent[1].body).object();
        // The repeat asks with IsPlayback false. Setting the key back to true and comparing whole
        // objects then proves that nothing else in the body changed.
        QCOMPARE(second.value("IsPlayback"), QJsonValue(false));
        second.insert("IsPlayback", true);
        QCOMPARE(second, first);   // otherwise the same keys
        QCOMPARE(sent[1].rawQuery, sent[0].rawQuery);
    }
}

void TestRepository::playbackInfoOptionalKeys()
{
    setupFor(false);
    // The -1 for the subtitle stream is a value to send, not a sign for "not given"; leaving the
    // argument out is what omits the key, as the second call shows. The fake answers with a
    // source, so there is no repeat and the last request is this one.
    QCoro::waitFor(_repo->getPlaybackInfo("i1", true, QStringLiteral("src9"), 2, -1));
    const FakeRequest r = _server->lastRequest();
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    QCOMPARE(body.value("MediaSourceId").toString(), QStringLiteral("src9"));
    QCOMPARE(body.value("AudioStreamIndex").toInt(), 2);
    QCOMPARE(body.value("SubtitleStreamIndex").toInt(), -1);
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    // QJsonObject keeps its keys sorted, so writing the parsed body out again gives the same bytes
    // if the original was compact; added spaces or line breaks would show as a difference.
    QCOMPARE(r.body, QJsonDocument(body).toJson(QJsonDocument::Compact));   // compact JSON

    QCoro::waitFor(_repo->getPlaybackInfo("i1", true));
    const QJsonObject plain = QJsonDocument::fromJson(_server->lastRequest().body).object();
    // keys() returns them in sorted order, so the expected list has to be alphabetical too.
    QCOMPARE(plain.keys(), QStringList({"DeviceProfile", "IsPlayback"}));
}

void TestRepository::reports_data()
{
    QTest::addColumn<QString>("event");   // empty: none
    QTest::addColumn<QString>("path");
    QTest::newRow("start") << ""
                           << "/emby/Sessions/Playing";
    QTest::newRow("progress") << "Progress"
                              << "/emby/Sessions/Playing/Progress";
    QTest::newRow("stopped") << "Stopped"
                             << "/emby/Sessions/Playing/Stopped";
}

void TestRepository::reports()
{
    QFETCH(QString, event);
    QFETCH(QString, path);
    setupFor(false);
    PlaybackProgressInfo info;
    info.ItemId = QStringLiteral("i1");
    // The value is larger than a 32-bit integer can hold, so a narrowing anywhere between the
    // record and the body would change it.
    info.PositionTicks = 12345678901;
    info.IsPaused = true;
    const auto r = QCoro::waitFor(
        _repo->updatePlayStatus(event.isEmpty() ? std::nullopt : std::optional<QString>(event), info));
    QVERIFY2(r.isSuccess(), qPrintable(r.error));
    const FakeRequest req = _server->lastRequest();
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.path, path);
    QCOMPARE(req.queryItem("reqformat"), QStringLiteral("json"));
    const QJsonObject body = QJsonDocument::fromJson(req.body).object();
    // Both sides go through toJson(), so a key lost there would go unnoticed in this comparison.
    // The fixed count of 19 below catches that, and has to be raised when the record gains a key.
    QCOMPARE(body, info.toJson());
    QCOMPARE(body.size(), 19);
    // Looks at the raw text because parsing would hide the notation: a server must find plain
    // digits here, not something like 1.2345678901e+10.
    QVERIFY(req.body.contains("\"PositionTicks\":12345678901"));
}

void TestRepository::reportWithoutWaiting()
{
    // Reports are started and left alone; the caller's record may be gone before the answer.
    setupFor(false);
    {
        // The record dies at the closing brace, before the test waits for the request.
        // updatePlayStatus therefore has to have read or copied what it needs before it first
        // suspends; a kept reference would point to freed memory.
        auto info = std::make_unique<PlaybackProgressInfo>();
        info->ItemId = QStringLiteral("gone");
        (void)_repo->updatePlayStatus(QStringLiteral("Progress"), *info);
    }
    QVERIFY(_server->waitForRequests(1));
    QCOMPARE(_server->lastRequest().jsonObject().value("ItemId").toString(), QStringLiteral("gone"));
    QTest::qWait(50);   // the answer arrives with nobody waiting for it
}

// The error text follows one rule: a body sent with the failure becomes the text as it is, and
// without a body a message with the status is put together.
void TestRepository::failures_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("errorPattern");   // regular expression the error text must match

    QTest::newRow("401 without a body") << FakeResponse::of(401) << false << "^Request failed: .+ \\(Status: 401\\)$";
    QTest::newRow("server's own text") << FakeResponse::text("Access token is invalid or expired.", 401) << false
                                       << "^Access token is invalid or expired\\.$";
    QTest::newRow("500 with JSON body") << FakeResponse::json(R"({"error":"boom"})", 500) << false << "^\\{\"error\":\"boom\"\\}$";
    // No server sent this 408; the client reports its own time-out that way. The 300 in the
    // pattern is the limit set in failures(), so the two have to change together.
    QTest::newRow("time-out") << FakeResponse::noAnswer() << false << "^Request failed: The answer did not arrive within 300 ms \\(Status: 408\\)$";
    // Status 0 stands for a connection that ended before any status line arrived.
    QTest::newRow("connection closed") << FakeResponse::closeBeforeHeaders() << false << "^Request failed: .+ \\(Status: 0\\)$";
    // With a 2xx status an unreadable body or a JSON value of the wrong shape is no failure. The
    // caller gets an empty result, and "^$" demands an empty error text.
    QTest::newRow("2xx but not JSON") << FakeResponse::text("<html>ok</html>") << true << "^$";
    QTest::newRow("2xx JSON array") << FakeResponse::json("[1,2]") << true << "^$";
}

void TestRepository::failures()
{
    QFETCH(FakeResponse, answer);
    QFETCH(bool, success);
    QFETCH(QString, errorPattern);
    setupFor(false);
    // The short limit keeps the time-out row quick: its three calls each wait it out, about 0.9
    // seconds in all.
    _repo->embyClient()->setTimeout(300);
    _server->onPrefix("*", "/emby/", answer);

    const auto item = QCoro::waitFor(_repo->getItemInfo("u1", "i1"));
    QCOMPARE(item.isSuccess(), success);
    QVERIFY2(QRegularExpression(errorPattern).match(item.error).hasMatch(), qPrintable(item.error));
    // The token is part of the request's address, so an error text that quoted the address would
    // show it.
    QVERIFY(!item.error.contains(Token));
    // On success an unreadable answer gives a default Item. On failure value() throws
    // std::runtime_error, so callers have to ask isSuccess() first.
    if (success)
        QCOMPARE(item.value(), Item());
    else
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, item.value());

    const auto episodes = QCoro::waitFor(_repo->getEpisodes("s1"));
    QCOMPARE(episodes.isSuccess(), success);
    if (success)
        QVERIFY(episodes.value().isEmpty());

    const auto report = QCoro::waitFor(_repo->updatePlayStatus(QStringLiteral("Stopped"), PlaybackProgressInfo()));
    QCOMPARE(report.isSuccess(), success);
    // The two calls differ in method and path, so equal texts mean that the message depends on the
    // failure alone and not on the address.
    QCOMPARE(report.error, item.error);
}

void TestRepository::idsStayInsideTheirSegment_data()
{
    QTest::addColumn<QString>("id");
    // Unencoded, the slash would add a path segment, the question mark would start the query and
    // the hash would cut off the rest. Encoded, the id travels as a%2Fb%3Fc%23d.
    QTest::newRow("slash, question mark, hash") << "a/b?c#d";
    // Unencoded in a query value, this id would bring in an api_key item of its own beside the
    // real one.
    QTest::newRow("ampersand and equals") << "a&api_key=x";
    // A literal plus must not come back as a space, nor the space as a plus.
    QTest::newRow("space and plus") << "a b+c";
    // The id already looks encoded. Its percent sign has to be encoded again, giving 50%2525; sent
    // as it stands, the server would read "50%".
    QTest::newRow("percent") << "50%25";
    // As UTF-8 the two characters travel as %C3%A9%E4%B8%AD.
    QTest::newRow("non-ASCII") << QString::fromUtf8("é中");
}

// Ids from the start-up file and the server, through every address the player builds: the server
// reads each back as it was, and the token stays in the query.
void TestRepository::idsStayInsideTheirSegment()
{
    QFETCH(QString, id);
    setupFor(false);
    // Each entry pairs the decoded path the server must see with the call that should produce it.
    // The lambdas capture by reference, which is fine because they run before this function
    // returns.
    const QList<std::pair<QString, std::function<void()>>> calls{
        {"/emby/Users/u1/Items/" + id, [&] { QCoro::waitFor(_repo->getItemInfo("u1", id)); }},
        {"/emby/Shows/" + id + "/Episodes", [&] { QCoro::waitFor(_repo->getEpisodes(id)); }},
        {"/MediaSegments/" + id, [&] { QCoro::waitFor(_repo->getMediaSegments(id)); }},
        {"/emby/Items/" + id + "/PlaybackInfo", [&] { QCoro::waitFor(_repo->getPlaybackInfo(id, false)); }},
        {"/emby/api/danmu/" + id, [&] { QCoro::waitFor(_repo->fetchEmbyDanmu(id)); }},
    };
    for (const auto &[path, call] : calls) {
        _server->clearRequests();
        call();
        // The result of the call is ignored, since the fake has no danmu route and answers 404
        // there; what counts is the address that arrived.
        QVERIFY2(_server->requestCount() >= 1, qPrintable(path));
        QCOMPARE(_server->lastRequest().path, path);
    }

    // The static stream libmpv plays and the pictures the player shows.
    QtPlaybackData data;
    data.embyServerUrl = _server->baseUrl().toString();
    data.accessToken = Token;
    data.deviceId = QStringLiteral("dev");
    playback::StreamContext context{ServerAccess::fromPlaybackData(data)};
    Item item;
    // The same id is used for the item, the media source and the ETag, so one stream address tests
    // it in the path and in two query values.
    item.Id = id;
    MediaSource source;
    source.Id = id;
    source.Container = QStringLiteral("mkv");
    source.ETag = id;
    const QString stream = playback::buildStreamUrl(item, source, context);
    QVERIFY2(playback::isPlayableStreamUrl(stream), qPrintable(stream));
    // Strict mode makes a badly encoded address invalid, where the default mode would quietly
    // repair it and hide the mistake.
    const QUrl streamUrl(stream, QUrl::StrictMode);
    QVERIFY2(streamUrl.isValid() && !streamUrl.hasFragment(), qPrintable(stream));
    _server->clearRequests();
    // Fetching the address through the HTTP client shows what a server really receives. The fake
    // answers 404, as the path has no "/emby", but the request is recorded all the same.
    QCoro::waitFor(_repo->embyClient()->get(stream));
    const FakeRequest r = _server->lastRequest();
    QCOMPARE(r.path, "/Videos/" + id + "/stream.mkv");
    QCOMPARE(r.queryItem("mediaSourceId"), id);
    QCOMPARE(r.queryItem("Tag"), id);
    // Matters most for the id "a&api_key=x": the item must still hold the token and not "x".
    QCOMPARE(r.queryItem("api_key"), Token);

    const QUrl image(playback::imageUrl(_server->baseUrl().toString(), QStringLiteral("/emby"), id, QStringLiteral("Primary"), id, 300, std::nullopt),
                     QUrl::StrictMode);
    QVERIFY(image.isValid() && !image.hasFragment());
    // Fully decoded, the path must contain the id exactly as given, including a slash that was
    // part of it.
    QCOMPARE(image.path(QUrl::FullyDecoded), "/emby/Items/" + id + "/Images/Primary");
    QCOMPARE(QUrlQuery(image).queryItemValue(QStringLiteral("tag"), QUrl::FullyDecoded), id);
}

void TestRepository::danmakuClient()
{
    FakeHttpServer tls;
    QVERIFY(tls.listen(FakeHttpServer::Https));
    tls.onPrefix("*", "/", FakeResponse::json("{}"));
    // The true asks for invalid certificates to be accepted. It is meant for the media server
    // alone, and the two requests below show that it reaches one client and not the other.
    _repo->setup("Zelvo/1.0", Authorization, tls.baseUrl().toString(), startupQuery(), deviceProfile(), true, false);

    // The media-server client follows the setting and accepts the self-signed certificate ...
    const auto media = QCoro::waitFor(_repo->embyClient()->get(tls.url("/emby/x").toString()));
    QVERIFY(media.isSuccess());
    // ... while the danmaku client always checks and never sends the media server's credentials.
    const auto refused = QCoro::waitFor(_repo->danmuClient()->get(tls.url("/api/v2/match").toString()));
    // The handshake fails before any HTTP is spoken, so the refusal shows as a network error and
    // not as a status.
    QCOMPARE(refused.networkError, int(QNetworkReply::SslHandshakeFailedError));

    // The danmaku client will not talk to the TLS server, so its headers are looked at over the
    // plain one, which gets its only route here.
    _server->onPrefix("*", "/", FakeResponse::json("{}"));
    QCoro::waitFor(_repo->danmuClient()->get(_server->url("/api/v2/match").toString()));
    const FakeRequest r = _server->lastRequest();
    QVERIFY(!r.hasHeader("Authorization"));
    QCOMPARE(r.header("User-Agent"), QByteArray("Zelvo/1.0"));
}

void TestRepository::instanceIsShared()
{
    Repository *a = Repository::instance();
    QVERIFY(a);
    QCOMPARE(Repository::instance(), a);
    // The application owns the shared instance and deletes it, so callers must not.
    QCOMPARE(a->parent(), QCoreApplication::instance());
    QVERIFY(a->embyClient() != a->danmuClient());
    // Nothing in these tests calls setup() on the shared instance, which is separate from _repo. A
    // test that did would break this check, depending on the order of the tests.
    QVERIFY(a->baseUrl().isEmpty());
}

void TestRepository::redirectsKeepTheTokenAtHome_data()
{
    QTest::addColumn<QString>("call");   // "info": the playback information; "report": a progress report
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("otherHost");   // the redirect names a second server (another origin)
    // Two calls, five status codes and two targets give twenty rows.
    for (const QString &call : {QStringLiteral("info"), QStringLiteral("report")}) {
        for (const int status : {301, 302, 303, 307, 308}) {
            QTest::addRow("%s, %d to the same server", qPrintable(call), status) << call << status << false;
            QTest::addRow("%s, %d to another host", qPrintable(call), status) << call << status << true;
        }
    }
}

// Only 307 and 308 are followed, with the same method and body; the token (in the Authorization
// header and in the query) goes along only while the address stays on the media server's origin.
void TestRepository::redirectsKeepTheTokenAtHome()
{
    QFETCH(QString, call);
    QFETCH(int, status);
    QFETCH(bool, otherHost);
    setupFor(false);
    // The second server listens in the rows for the same server too; there it must simply stay
    // without requests.
    FakeHttpServer other;
    QVERIFY(other.listen());
    FakeHttpServer &target = otherHost ? other : *_server;
    const bool info = call == QLatin1String("info");
    const QString path = info ? QStringLiteral("/emby/Items/i1/PlaybackInfo") : QStringLiteral("/emby/Sessions/Playing/Progress");
    // The answer has one media source, so a playback call that lands here does not repeat and
    // "/landing" sees a single request.
    const FakeResponse landed = info ? FakeResponse::json(R"({"MediaSources":[{"Id":"moved"}],"PlaySessionId":"ps"})")
                                     : FakeResponse::of(204);
    target.on("*", "/landing", landed);
    // The address carries an item of its own, keep=1, which has to survive whatever the client
    // does with the query when it follows.
    _server->on("POST", path, FakeResponse::redirect(status, target.url("/landing?keep=1").toString().toUtf8()));

    bool success = false;
    QByteArray sentBody;
    if (info) {
        const auto result = QCoro::waitFor(_repo->getPlaybackInfo("i1", true));
        success = result.isSuccess();
        if (success)
            QCOMPARE(result.value().MediaSources.value(0).Id, QStringLiteral("moved"));
    } else {
        PlaybackProgressInfo progress;
        progress.ItemId = QStringLiteral("i1");
        const auto result = QCoro::waitFor(_repo->updatePlayStatus(QStringLiteral("Progress"), progress));
        success = result.isSuccess();
    }
    // value(0) gives an empty request if none was recorded, where indexing would crash; the
    // comparison of the bodies then fails with a readable message.
    sentBody = _server->requestsTo(path).value(0).body;

    // HTTP lets a client turn a POST into a GET on 301 and 302 and asks for a GET on 303, which
    // would lose the body. Here these three end as a failed call, and nothing arrives at the
    // target.
    const bool followed = status == 307 || status == 308;
    QCOMPARE(success, followed);
    const QList<FakeRequest> arrived = target.requestsTo("/landing");
    QCOMPARE(arrived.size(), followed ? 1 : 0);
    if (followed) {
        const FakeRequest &r = arrived.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.body, sentBody);
        QCOMPARE(r.queryItem("keep"), QStringLiteral("1"));
        // Checks both directions: the header must still be there on the same origin, and its token
        // must be gone on another.
        QCOMPARE(r.header("Authorization").contains(Token.toUtf8()), !otherHost);
    }
    // Whatever the answer, the second server never sees the token.
    for (const FakeRequest &r : other.requests()) {
        QVERIFY2(!r.header("Authorization").contains(Token.toUtf8()), r.header("Authorization").constData());
        QVERIFY2(!r.target.contains(Token.toUtf8()), r.target.constData());
        // Going through each header also catches a token that travels under some other name. On
        // failure only the header's name is printed.
        for (const auto &h : r.headers)
            QVERIFY2(!h.second.contains(Token.toUtf8()), h.first.constData());
    }
}

void TestRepository::headerValuesFromTheStartupFile_data()
{
    QTest::addColumn<QString>("userAgent");
    QTest::addColumn<QString>("authorization");
    QTest::addColumn<QString>("refused");   // the header refused; empty: the calls go out
    QTest::newRow("as the app writes them") << "Zelvo Windows/1.0 (windows; x)" << Authorization << QString();
    // A tab is allowed inside a header value, so the check must not refuse control characters
    // wholesale.
    QTest::newRow("tab in the user agent") << "Zelvo\tWindows" << Authorization << QString();
    QTest::newRow("CR LF in the user agent") << "Zelvo\r\nX-Injected: 1" << Authorization << "User-Agent";
    QTest::newRow("LF in the user agent") << "Zelvo\nX-Injected: 1" << Authorization << "User-Agent";
    QTest::newRow("CR LF in the authorisation")
        << "Zelvo" << Authorization + QStringLiteral("\r\nX-Injected: 1") << "Authorization";
    // A line break at the very end is refused as well, not trimmed away.
    QTest::newRow("CR LF ending the authorisation") << "Zelvo" << Authorization + QStringLiteral("\r\n")
                                                    << "Authorization";
    // QChar(0) puts a real NUL in the middle of the string; written inside a literal, it could end
    // the text early.
    QTest::newRow("NUL in the authorisation") << "Zelvo" << QStringLiteral("MediaBrowser") + QChar(0) + "x"
                                              << "Authorization";
}

// The start-up file's user agent and authorisation become headers of every server call: a value
// with a line break would add headers of its own, so no call goes out and each says why.
void TestRepository::headerValuesFromTheStartupFile()
{
    QFETCH(QString, userAgent);
    QFETCH(QString, authorization);
    QFETCH(QString, refused);
    // setupFor() is bypassed because the values have to take the route through
    // ServerAccess::fromJson, as start-up data does.
    installEmby(*_server);
    const QJsonObject playbackData{{"embyServerUrl", _server->baseUrl().toString()},
                                   {"userAgent", userAgent},
                                   {"authorization", authorization},
                                   {"accessToken", Token},
                                   {"embyUserId", "u1"},
                                   {"queryParameters", QJsonObject::fromVariantMap(startupQuery())}};
    _repo->setup(ServerAccess::fromJson(playbackData), deviceProfile(), false);

    // The three calls run before anything is checked, so the count of zero below covers a POST
    // with a body, a GET and a report together.
    const auto info = QCoro::waitFor(_repo->getPlaybackInfo("i1", true));
    const auto episodes = QCoro::waitFor(_repo->getEpisodes("s1"));
    const auto report = QCoro::waitFor(_repo->updatePlayStatus(std::nullopt, PlaybackProgressInfo()));
    if (refused.isEmpty()) {
        QVERIFY2(info.isSuccess(), qPrintable(info.error));
        QVERIFY2(episodes.isSuccess(), qPrintable(episodes.error));
        QVERIFY2(report.isSuccess(), qPrintable(report.error));
        // The last request is the report; its user agent must be unchanged, with the tab still in
        // it.
        QCOMPARE(_server->lastRequest().header("User-Agent"), userAgent.toUtf8());
        return;
    }
    // The refusal comes before anything is sent, so the server does not see even a shortened or
    // cleaned-up header.
    QCOMPARE(_server->requestCount(), 0);
    for (const QString &error : {info.error, episodes.error, report.error}) {
        QVERIFY2(error.contains(QLatin1String("The value of the header ") + refused), qPrintable(error));
        QVERIFY2(error.contains(QLatin1String("not sent")), qPrintable(error));
        // The refused authorisation value can contain the token, so the message may name the
        // header but must not quote its value.
        QVERIFY2(!error.contains(Token), qPrintable(error));
    }
}

// Creates a QCoreApplication and no GUI, which the network code needs and instanceIsShared
// compares with. The .moc include has to stay after it, because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_GUILESS_MAIN(TestRepository)
#include "tst_repository.moc"
