// The server API against the loopback fake server: the exact request of every call, how answers
// are read, the playback-information retry, addresses of images and streams, Jellyfin servers that
// dropped the "/emby" prefix, and the item-change holder. Icon addresses also against ordinary web
// servers (python3's http.server and apache2).

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QFloat16>   // QCOMPARE of two Json values weighs QTest's qfloat16 overload, which needs the whole type
#include <QTest>

#include <QCoro/QCoroTask>

#include "apache_dav.h"
#include "server_test_support.h"
#include "common/network/emby_urls.h"
#include "common/network/danmu_interceptor.h"
#include "common/network/error_toast.h"
#include "common/network/extra_keys.h"
#include "common/network/request_cancel.h"
#include "common/state/item_cubit.h"
#include "common/state/paged_item_list_cubit.h"
#include "common/state/refresh_state.h"
#include "fakehttpserver.h"
#include "generated/l10n.h"
#include "utils/json_bounds.h"

using namespace server_test;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Python's own small web server on a free loopback port, serving one folder: HTTP/1.0, one
// connection per request, content types by file name.
class StaticWebServer
{
public:
    ~StaticWebServer()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.kill();
        _process.waitForFinished(10000);
    }

    // Empty when it runs, else why it does not.
    QString start(const QString &folder)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            return QStringLiteral("python3 is not installed (scripts/install-deps.sh)");
        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.start(python, {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), folder});
        if (!_process.waitForStarted(30000))
            return QStringLiteral("python3 does not start");
        // "Serving HTTP on 127.0.0.1 port 40123 (http://127.0.0.1:40123/) ..."
        static const QRegularExpression serving(QStringLiteral("port (\\d+)"));
        QByteArray said;
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && _process.state() == QProcess::Running) {
            _process.waitForReadyRead(100);
            said += _process.readAll();
            const QRegularExpressionMatch m = serving.match(QString::fromUtf8(said));
            if (m.hasMatch()) {
                _port = m.captured(1).toUShort();
                return {};
            }
        }
        return QStringLiteral("python3 -m http.server did not say its port: ") + QString::fromUtf8(said);
    }

    QString url(const QString &name) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(_port).arg(name); }

private:
    QProcess _process;
    quint16 _port = 0;
};

// The query as sent, without the client identification that every request carries.
QString ownQuery(const FakeRequest &request)
{
    QStringList parts;
    for (const QByteArray &part : request.rawQuery.split('&')) {
        if (part.isEmpty() || part.startsWith("X-Emby-"))
            continue;
        parts << QString::fromLatin1(part);
    }
    return parts.join(QLatin1Char('&'));
}

// Writes an expected query in its wire form: values percent-encoded ("," becomes %2C, "|" %7C, a
// space %20); a part without "=" is a bare key.
QString wire(const QString &readable)
{
    if (readable.isEmpty())
        return {};
    QStringList parts;
    for (const QString &part : readable.split(QLatin1Char('&'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) {
            parts << part;
            continue;
        }
        const QByteArray value = QUrl::toPercentEncoding(part.mid(eq + 1));
        parts << part.left(eq) + QLatin1Char('=') + QString::fromLatin1(value);
    }
    return parts.join(QLatin1Char('&'));
}

const QString kList = QStringLiteral(
    "ProductionYear,EndDate,Status,PrimaryImageAspectRatio,CommunityRating,RecursiveItemCount,ProviderIds");
const QString kImages = QStringLiteral("EnableImageTypes=Primary,Backdrop,Thumb,Logo&ImageTypeLimit=1");

QByteArray itemsBody(const QList<QByteArray> &items = {}, int total = -1)
{
    QByteArray body = "{\"Items\":[";
    for (int i = 0; i < items.size(); ++i)
        body += (i ? "," : "") + items.at(i);
    body += "],\"TotalRecordCount\":" + QByteArray::number(total < 0 ? items.size() : total) + "}";
    return body;
}

// Awaits `task`, then sets `*ended`.
QCoro::Task<void> markEnded(QCoro::Task<void> task, bool *ended)
{
    co_await std::move(task);
    *ended = true;
}

// A media server of either kind. Jellyfin-12-like: no "/emby" routes, and only the MediaBrowser
// Authorization header or the ApiKey query parameter authorise.
struct FakeMediaServer
{
    FakeHttpServer http;
    bool modernJellyfin = false;
    QString token = QStringLiteral("tok-new");
    int logins = 0;

    bool authorised(const FakeRequest &r) const
    {
        if (!modernJellyfin)
            return r.queryItem(QStringLiteral("X-Emby-Token")) == token || r.queryItem(QStringLiteral("api_key")) == token
                || QString::fromUtf8(r.header("Authorization")).contains(QStringLiteral("Token=\"%1\"").arg(token));
        if (r.queryItem(QStringLiteral("ApiKey")) == token)
            return true;
        const QString auth = QString::fromUtf8(r.header("Authorization"));
        return auth.startsWith(QStringLiteral("MediaBrowser ")) && auth.contains(QStringLiteral("Token=\"%1\"").arg(token));
    }

    void install()
    {
        const QString prefix = modernJellyfin ? QString() : QStringLiteral("/emby");
        http.setDefaultResponse(FakeResponse::notFound());
        http.on("GET", prefix + "/System/Info/Public", [this](const FakeRequest &) {
            return modernJellyfin
                ? FakeResponse::json(R"({"ServerName":"J12","Version":"12.0.0","ProductName":"Jellyfin Server"})")
                : FakeResponse::json(R"({"ServerName":"Emby","Version":"4.8.10.0","ProductName":"Emby Server"})");
        });
        http.on("POST", prefix + "/Users/AuthenticateByName", [this](const FakeRequest &r) {
            const QJsonObject body = r.jsonObject();
            if (body.value("Username").toString() != "carol" || body.value("Pw").toString() != "pw-carol")
                return FakeResponse::of(401);
            ++logins;
            return FakeResponse::json(QStringLiteral(
                                          R"({"User":{"Name":"carol","Id":"u-carol","PrimaryImageTag":"av"},"AccessToken":"%1"})")
                                          .arg(token)
                                          .toUtf8());
        });
        http.on("GET", prefix + "/Users/u-carol/Items", [this](const FakeRequest &r) {
            if (!authorised(r))
                return FakeResponse::of(401);
            return FakeResponse::json(itemsBody({R"({"Id":"m1","Name":"Film","Type":"Movie"})"}, 1));
        });
        http.on("POST", prefix + "/Items/m1/PlaybackInfo", [this](const FakeRequest &r) {
            if (!authorised(r))
                return FakeResponse::of(401);
            return FakeResponse::json(
                R"({"MediaSources":[{"Id":"src1","Path":"/media/film.mkv","Container":"mkv","Protocol":"File","Type":"Default","Name":"Film","ETag":"e1"}],"PlaySessionId":"ps1"})");
        });
        http.onPrefix("GET", "/Videos/m1/stream.mkv", [this](const FakeRequest &r) {
            return authorised(r) ? FakeResponse::of(200, "video") : FakeResponse::of(401);
        });
    }
};

}   // namespace

class TestServerApi : public QObject
{
    Q_OBJECT

private:
    Environment _env;
    FakeHttpServer _server;
    EmbyServer _emby;

private slots:
    void initTestCase()
    {
        QVERIFY(_env.setUp());
        QVERIFY(_server.listen());
    }

    void init()
    {
        removeAllServers();
        _server.clearRoutes();
        _server.clearRequests();
        _emby = addServer(server(_server.baseUrl().toString()));
    }

    // ---- the request of every call

    void requestLines_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");

        QTest::newRow("item list with every filter")
            << 0 << "GET"
            << "/emby/Users/u-carol/Items"
            << "Recursive=true&Fields=" + kList + "&" + kImages
                + "&Limit=60&StartIndex=0&SortBy=SortName,ProductionYear&SortOrder=Ascending&ParentId=lib1"
                  "&IncludeItemTypes=Movie,Series&Filters=IsFavorite&GenreIds=g1,g2&TagIds=t1&Years=2001,2002"
                  "&PersonIds=p1,p2&StudioIds=s1&OfficialRatings=PG-13|R&ListItemIds=x1";
        QTest::newRow("item list, only the fixed keys")
            << 1 << "GET"
            << "/emby/Users/u-carol/Items"
            << "Recursive=false&Fields=" + kList + "&" + kImages + "&Limit=20&StartIndex=40";
        QTest::newRow("resume without a library sends a bare ParentId")
            << 2 << "GET"
            << "/emby/Users/u-carol/Items/Resume"
            << "Fields=ProductionYear,EndDate,Status,ProviderIds&ImageTypeLimit=1&MediaTypes=Video&ParentId"
               "&Limit=20&StartIndex=0";
        QTest::newRow("resume of a library")
            << 3 << "GET"
            << "/emby/Users/u-carol/Items/Resume"
            << "Fields=ProductionYear,EndDate,Status,ProviderIds&ImageTypeLimit=1&MediaTypes=Video&ParentId=lib1"
               "&Limit=50&StartIndex=10";
        QTest::newRow("years: newest first, no limit")
            << 4 << "GET"
            << "/emby/Years"
            << "UserId=u-carol&Recursive=true&SortBy=SortName&SortOrder=Descending&ParentId=lib1"
               "&IncludeItemTypes=Movie,Series&Limit&StartIndex=0";
        QTest::newRow("official ratings")
            << 5 << "GET"
            << "/emby/OfficialRatings"
            << "UserId=u-carol&Recursive=true&SortBy=SortName&SortOrder=Ascending&ParentId=lib1"
               "&IncludeItemTypes=Movie&Limit&StartIndex=0";
        QTest::newRow("genres with an absent limit")
            << 6 << "GET"
            << "/emby/Genres"
            << "UserId=u-carol&Recursive=true&Fields=ParentId&" + kImages
                + "&SortBy=SortName&SortOrder=Ascending&ParentId=lib1&IncludeItemTypes=Series&Limit&StartIndex=0";
        QTest::newRow("latest")
            << 7 << "GET"
            << "/emby/Users/u-carol/Items/Latest"
            << "ParentId=lib1&limit=20&" + kImages + "&Fields=" + kList;
        QTest::newRow("next up")
            << 8 << "GET"
            << "/emby/Shows/NextUp"
            << "UserId=u-carol&Fields=Width,Height,ProviderIds,Overview,ParentId,People,CommunityRating,Chapters"
               "&EnableResumable=false&SeriesId=s1&Limit=30&StartIndex=0";
        QTest::newRow("search with media sources")
            << 9 << "GET"
            << "/emby/Users/u-carol/Items"
            << "UserId=u-carol&SearchTerm=C++ more&Recursive=true&SortBy=SortName&SortOrder=Ascending"
               "&GroupProgramsBySeries=true&IncludeItemTypes=Movie,Series&Fields=PrimaryImageAspectRatio,"
               "ProductionYear,Status,EndDate,CommunityRating,RecursiveItemCount,ProviderIds,MediaSources,"
               "AlternateMediaSources&"
                + kImages + "&Limit=50&StartIndex=50";
        QTest::newRow("seasons")
            << 10 << "GET"
            << "/emby/Shows/s1/Seasons"
            << "UserId=u-carol&Fields=PrimaryImageAspectRatio,RecursiveItemCount,ProviderIds,ExternalUrls&" + kImages;
        QTest::newRow("episodes of a season")
            << 11 << "GET"
            << "/emby/Shows/s1/Episodes"
            << "UserId=u-carol&Fields=Overview,Chapters,Width,Height,ProviderIds,ParentId,People,CommunityRating&"
                + kImages + "&SeasonId=se1&Limit=100&StartIndex=0";
        QTest::newRow("episodes of a series")
            << 12 << "GET"
            << "/emby/Shows/s1/Episodes"
            << "UserId=u-carol&Fields=Overview,Chapters,Width,Height,ProviderIds,ParentId,People,CommunityRating&"
                + kImages;
        QTest::newRow("playback information")
            << 13 << "POST"
            << "/emby/Items/m1/PlaybackInfo"
            << "UserId=u-carol&IsPlayback=true";
        QTest::newRow("playback started") << 14 << "POST"
                                          << "/emby/Sessions/Playing"
                                          << "";
        QTest::newRow("playback progress") << 15 << "POST"
                                           << "/emby/Sessions/Playing/Progress"
                                           << "";
        QTest::newRow("playback stopped") << 16 << "POST"
                                          << "/emby/Sessions/Playing/Stopped"
                                          << "";
        QTest::newRow("mark played") << 17 << "POST"
                                     << "/emby/Users/u-carol/PlayedItems/m1"
                                     << "";
        QTest::newRow("mark unplayed") << 18 << "DELETE"
                                       << "/emby/Users/u-carol/PlayedItems/m1"
                                       << "";
        QTest::newRow("remove favourite") << 19 << "DELETE"
                                          << "/emby/Users/u-carol/FavoriteItems/m1"
                                          << "";
        QTest::newRow("hide from resume") << 20 << "POST"
                                          << "/emby/Users/u-carol/Items/m1/HideFromResume"
                                          << "Hide=true";
        QTest::newRow("provider id search")
            << 21 << "GET"
            << "/emby/Users/u-carol/Items"
            << "Recursive=true&Fields=" + Repository::fullFields + "&" + kImages
                + "&Limit=10&StartIndex=0&AnyProviderIdEquals=imdb.tt1,tmdb.42&IncludeItemTypes=Movie";
        QTest::newRow("user") << 22 << "GET"
                              << "/emby/Users/u-carol"
                              << "";
        QTest::newRow("favourite people")
            << 23 << "GET"
            << "/emby/Persons"
            << "UserId=u-carol&Recursive=true&Fields=" + kList
                + "&ImageTypeLimit=1&Limit=500&StartIndex=0&Filters=IsFavorite&SortBy=SortName&SortOrder=Ascending";
    }

    void requestLines()
    {
        QFETCH(int, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, query);

        _server.onPrefix("*", "/", FakeResponse::json(itemsBody()));
        _server.on("GET", "/emby/Users/u-carol/Items/Latest", FakeResponse::json("[]"));
        _server.on("POST", "/emby/Items/m1/PlaybackInfo",
                   FakeResponse::json(R"({"MediaSources":[{"Id":"a","Path":"p","Container":"mkv","Protocol":"File","Type":"Default","Name":"n"}]})"));
        _server.onPrefix("*", "/emby/Users/u-carol/PlayedItems", FakeResponse::json(R"({"Played":true})"));
        _server.onPrefix("*", "/emby/Users/u-carol/FavoriteItems", FakeResponse::json(R"({"IsFavorite":false})"));
        _server.on("GET", "/emby/Users/u-carol", FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));

        const EmbyServer s = _emby;
        const CacheMode m = CacheMode::networkOnly;
        PlaybackBody report;
        report.itemId = QStringLiteral("m1");
        Result<bool> done;
        auto item = [](auto task) { return runVoid([](auto t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task))); };
        switch (call) {
        case 0: {
            ItemListQuery q;
            q.sortBy = QList<SortBy>{SortBy::sortName, SortBy::productionYear};
            q.sortOrder = SortOrder::ascending;
            q.parentId = QStringLiteral("lib1");
            q.includeItemTypes = QList<ItemType>{ItemType::movie, ItemType::series};
            q.filters = QStringList{"IsFavorite"};
            q.genreIds = QStringList{"g1", "g2"};
            q.tagIds = QStringList{"t1"};
            q.years = QStringList{"2001", "2002"};
            q.personIds = QStringLiteral("p1,p2");
            q.studioIds = QStringList{"s1"};
            q.officialRatingIds = QStringList{"PG-13", "R"};
            q.listItemIds = QStringList{"x1"};
            done = item(Repository::getItemList(s, m, 60, 0, q));
            break;
        }
        case 1:
            done = item(Repository::getItemList(s, m, 20, 40, ItemListQuery{.recursive = false}));
            break;
        case 2:
            done = item(Repository::getResume(s, m, 20, 0));
            break;
        case 3:
            done = item(Repository::getResume(s, m, 50, 10, QStringLiteral("lib1")));
            break;
        case 4:
            done = item(Repository::getYears(s, m, {ItemType::movie, ItemType::series}, "lib1"));
            break;
        case 5:
            done = item(Repository::getOfficialRatings(s, m, {ItemType::movie}, "lib1"));
            break;
        case 6:
            done = item(Repository::getGenres(s, m, {ItemType::series}, "lib1"));
            break;
        case 7:
            done = item(Repository::getLatest(s, m, "lib1"));
            break;
        case 8:
            done = item(Repository::getNextUp(s, m, false, QStringLiteral("s1"), 0));
            break;
        case 9:
            done = item(Repository::search(s, {ItemType::movie, ItemType::series}, true, "C++ more",
                                           {SortBy::sortName}, 50));
            break;
        case 10:
            done = item(Repository::getSeasons(s, m, "s1"));
            break;
        case 11:
            done = item(Repository::getEpisodes(s, m, "s1", QStringLiteral("se1"), 100, 0));
            break;
        case 12:
            done = item(Repository::getEpisodes(s, m, "s1"));
            break;
        case 13:
            done = item(Repository::getPlaybackInfo(s, "m1"));
            break;
        case 14:
            done = runVoid(Repository::updatePlayStatus(s, report));
            break;
        case 15:
            done = runVoid(Repository::updatePlayStatus(s, report, QStringLiteral("Progress")));
            break;
        case 16:
            done = runVoid(Repository::updatePlayStatus(s, report, QStringLiteral("Stopped")));
            break;
        case 17:
            done = item(Repository::updatePlayedStatus(s, "m1", true));
            break;
        case 18:
            done = item(Repository::updatePlayedStatus(s, "m1", false));
            break;
        case 19:
            done = item(Repository::updateFavoriteStatus(s, "m1", false));
            break;
        case 20:
            done = runVoid(Repository::deleteResumeItem(s, "m1"));
            break;
        case 21:
            done = item(Repository::searchItemByProviderIds(s, {"imdb.tt1", "tmdb.42"}, {ItemType::movie}));
            break;
        case 22:
            done = item(Repository::getUserInfo(s, false));
            break;
        case 23:
            done = item(Repository::getFavoritePeople(s, m, 500, {SortBy::sortName}, 0));
            break;
        }
        QVERIFY2(done.ok(), qPrintable(done.errorText()));
        QCOMPARE(_server.requestCount(), 1);
        const FakeRequest r = _server.lastRequest();
        QCOMPARE(QString::fromLatin1(r.method), method);
        QCOMPARE(r.path, path);
        QCOMPARE(ownQuery(r), wire(query));
        // Every call identifies the client and carries the server's token.
        QCOMPARE(r.queryItem(QStringLiteral("X-Emby-Token")), QStringLiteral("tok-emby"));

        if (call == 13) {
            QFile expected(QStringLiteral(TEST_SOURCE_DIR "/device_profile.json"));
            QVERIFY(expected.open(QIODevice::ReadOnly));
            QCOMPARE(json::parse(r.body), json::parse(expected.readAll()));
        }
        if (call >= 14 && call <= 16)
            QCOMPARE(json::parse(r.body), report.toJson());
    }

    void cacheModeAndExpiry()
    {
        QCOMPARE(Repository::nextMidnight(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 999), Qt::LocalTime)),
                 QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::LocalTime));
        QCOMPARE(Repository::nextMidnight(QDateTime(QDate(2026, 12, 31), QTime(0, 0, 1), Qt::LocalTime)),
                 QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::LocalTime));
    }

    // ---- how answers are read

    void itemsWithoutParentTakeTheRequestedLibrary()
    {
        _server.on("GET", "/emby/Users/u-carol/Items",
                   FakeResponse::json(itemsBody({R"({"Id":"a","Name":"A","Type":"Movie"})",
                                                 R"({"Id":"b","Name":"B","Type":"Movie","ParentId":"other"})"},
                                                500)));
        const Result<ItemList> withParent =
            run(Repository::getItemList(_emby, CacheMode::networkOnly, 60, 0, {.parentId = QStringLiteral("lib1")}));
        QVERIFY(withParent.ok());
        QCOMPARE(withParent.value->totalRecordCount, 500);
        QCOMPARE(withParent.value->items.at(0).parentId, std::optional<QString>("lib1"));
        QCOMPARE(withParent.value->items.at(1).parentId, std::optional<QString>("other"));
        const Result<ItemList> without = run(Repository::getItemList(_emby, CacheMode::networkOnly, 60, 0));
        QVERIFY(!without.value->items.at(0).parentId);
    }

    void malformedAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("latestOk");   // the latest row tolerates any body
        QTest::newRow("object instead of array") << QByteArray(R"({"Items":[]})") << true;
        QTest::newRow("empty text") << QByteArray() << true;
        QTest::newRow("array instead of object") << QByteArray("[]") << true;
        QTest::newRow("item of the wrong shape") << QByteArray(R"([{"Id":5}])") << false;
    }

    void malformedAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, latestOk);
        _server.onPrefix("GET", "/", FakeResponse::json(body));
        const Result<QList<Item>> latest = run(Repository::getLatest(_emby, CacheMode::networkOnly, "lib1"));
        QCOMPARE(latest.ok(), latestOk);
        if (latestOk)
            QVERIFY(latest.value->isEmpty());
        // A page of items needs an object: anything else fails the call instead of showing nothing.
        const Result<ItemList> page = run(Repository::getItemList(_emby, CacheMode::networkOnly, 60, 0));
        QCOMPARE(page.ok(), body.startsWith('{'));
    }

    // A hostile server's answers under the size limit of an answer: an item whose name is 10 MB and
    // whose overview is 15 MB, a list of 60,000 libraries. Every call reads them within the bounds
    // of every answer; a text is cut between two characters, so what the cache keeps of the answer
    // reads back as the same item.
    void hostileAnswersAreReadWithinBounds()
    {
        const json::AnswerBounds bounds;
        // The overview: a character of three bytes, five million times.
        const QByteArray item = "{\"Id\":\"m1\",\"Type\":\"Movie\",\"Name\":\"" + QByteArray(10 << 20, 'n')
            + "\",\"Overview\":\"" + QByteArray("\xe5\xad\x97").repeated(5 << 20) + "\"}";
        _server.on("GET", "/emby/Users/u-carol/Items/m1", FakeResponse::json(item));
        const Result<Item> read = run(Repository::getItemInfo(_emby, CacheMode::networkOnlyAndUpdate, "m1"));
        QVERIFY2(read.ok(), qPrintable(read.errorText()));
        QCOMPARE(read.value->name, QString(bounds.textBytes, QLatin1Char('n')));
        const QString overview = read.value->overview.value_or(QString());
        QVERIFY2(overview.size() * 3 <= bounds.textBytes && overview.size() * 3 > bounds.textBytes - 3,
                 qPrintable(QString::number(overview.size())));
        QCOMPARE(overview, QString(overview.size(), QChar(0x5B57)));   // whole characters only
        QTRY_VERIFY2_WITH_TIMEOUT(run(Repository::getItemInfo(_emby, CacheMode::cacheOnly, "m1")).ok(),
                                  "the answer in the response cache", 10000);
        QCOMPARE(*run(Repository::getItemInfo(_emby, CacheMode::cacheOnly, "m1")).value, *read.value);

        QList<QByteArray> libraries;
        for (int i = 0; i < 60000; ++i)
            libraries << "{\"Id\":\"l" + QByteArray::number(i) + "\",\"Name\":\"Library\",\"CollectionType\":\"movies\"}";
        _server.on("GET", "/emby/Users/u-carol/Views", FakeResponse::json(itemsBody(libraries)));
        const Result<ItemList> views = run(Repository::getViews(_emby, CacheMode::networkOnly));
        QVERIFY2(views.ok(), qPrintable(views.errorText()));
        QCOMPARE(views.value->items.size(), bounds.listLength);
        QCOMPARE(views.value->items.last().id, QStringLiteral("l%1").arg(bounds.listLength - 1));
    }

    // An answer whose lists are each within their bound but whose values together are not (10,000
    // items of 300 genres each) is refused whole, with a text that says why.
    void answerOfTooManyValuesIsRefused()
    {
        const QByteArray genres = "[" + QByteArray("\"g\",").repeated(299) + "\"g\"]";
        QList<QByteArray> items;
        for (int i = 0; i < 10000; ++i)
            items << "{\"Id\":\"i" + QByteArray::number(i) + "\",\"Name\":\"I\",\"Genres\":" + genres + "}";
        _server.on("GET", "/emby/Users/u-carol/Items", FakeResponse::json(itemsBody(items)));
        const Result<ItemList> page = run(Repository::getItemList(_emby, CacheMode::networkOnly, 60, 0));
        QVERIFY(!page.ok());
        const QString shown = ErrorExtension::toastText(page.error).value_or(QString());
        QCOMPARE(shown, QStringLiteral("200: The answer holds more than 2000000 values and was not read"));
    }

    void playbackInfoAsksAgainWithoutPlayback()
    {
        _server.onSequence("POST", "/emby/Items/m1/PlaybackInfo",
                           {FakeResponse::json(R"({"MediaSources":[],"PlaySessionId":"first"})"),
                            FakeResponse::json(R"({"MediaSources":[],"PlaySessionId":"second"})")});
        const Result<PlaybackInfo> info = run(Repository::getPlaybackInfo(_emby, "m1"));
        QVERIFY(info.ok());
        QCOMPARE(info.value->playSessionId, QStringLiteral("second"));   // the second answer, empty as it is
        const QList<FakeRequest> sent = _server.requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).queryItem("IsPlayback"), QStringLiteral("true"));
        QCOMPARE(sent.at(1).queryItem("IsPlayback"), QStringLiteral("false"));

        _server.clearRequests();
        QVERIFY(run(Repository::getPlaybackInfo(_emby, "m1", false)).ok());
        QCOMPARE(_server.requestCount(), 1);   // not asked again when it was no playback request
    }

    // The second question belongs to whoever owned the first: an owner that ends while it runs
    // gives it up too, though it was sent after the first answer, outside the owner's mark.
    void playbackInfoAskedAgainEndsWithItsOwner()
    {
        const QString gate = QStringLiteral("again");
        _server.onSequence("POST", "/emby/Items/m1/PlaybackInfo",
                           {FakeResponse::json(R"({"MediaSources":[],"PlaySessionId":"first"})"),
                            FakeResponse::json(R"({"MediaSources":[],"PlaySessionId":"second"})").withHold(gate)});
        RequestCancel owner;
        auto asked = owner.own([&] { return Repository::getPlaybackInfo(_emby, "m1"); });
        bool ended = false;
        bool cancelled = false;
        auto waiting = [](QCoro::Task<PlaybackInfo> task, bool *ended, bool *cancelled) -> QCoro::Task<void> {
            try {
                co_await std::move(task);
            } catch (const HttpError &error) {
                *cancelled = error.type() == HttpErrorType::cancel;
            }
            *ended = true;
        }(std::move(asked), &ended, &cancelled);
        QTRY_COMPARE_WITH_TIMEOUT(_server.awaitedCount(gate), 1, 10000);
        owner.cancel();
        QTRY_VERIFY2_WITH_TIMEOUT(_server.awaitedCount(gate) == 0, "the second question was not given up", 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        QVERIFY(cancelled);
        QCOMPARE(_server.release(gate), 0);
    }

    void changedRoutingTakesEffectForStaleRecords()
    {
        FakeHttpServer other;
        QVERIFY(other.listen());
        other.on("GET", "/emby/Users/u-carol/Views", FakeResponse::json(itemsBody()));
        const EmbyServer stale = _emby;
        const ServerRouting lan{QStringLiteral("r1"), other.baseUrl().toString(), QStringLiteral("LAN")};
        QVERIFY(runVoid(EmbyServerCubit::instance().updateMainServerRouting(_emby, lan)).ok());
        QVERIFY(run(Repository::getViews(stale, CacheMode::networkOnly)).ok());
        QCOMPARE(other.requestCount(), 1);
        QCOMPARE(_server.requestCount(), 0);
    }

    void errorsReachTheCaller()
    {
        _server.on("GET", "/emby/Users/u-carol/Views", FakeResponse::of(500));
        const Result<ItemList> r = run(Repository::getViews(_emby, CacheMode::networkOnly));
        QVERIFY(!r.ok());
        QVERIFY(r.httpError());
        QCOMPARE(r.httpError()->response()->statusCode, 500);
    }

    void otherAddresses()
    {
        // HEAD is answered from these, with their lengths and without their bodies.
        _server.on("GET", "/pic", FakeResponse::of(200, QByteArray(2048, 'p')).withHeader("Content-Type", "image/png"));
        _server.on("GET", "/page", FakeResponse::text("<html><body>A page</body></html>", 200, "text/html"));
        _server.on("GET", "/pack.json", FakeResponse::text(R"({"name":"Pack","description":"d","icons":[]})"));
        _server.on("GET", "/api/v2/search/anime", FakeResponse::text("whatever"));
        QCOMPARE(run(Repository::isImageType(_server.url("/pic").toString())).value, std::optional<bool>(true));
        QCOMPARE(run(Repository::isImageType(_server.url("/page").toString())).value, std::optional<bool>(false));
        const Result<IconPack> pack = run(Repository::getIconPack(_server.url("/pack.json").toString()));
        QVERIFY2(pack.ok(), qPrintable(pack.errorText()));
        QCOMPARE(pack.value->name, QStringLiteral("Pack"));
        // Addresses that are not a media server get no client identification.
        QVERIFY(!_server.requestsTo("/pack.json").first().hasQueryItem("X-Emby-Token"));
        QVERIFY(!_server.requestsTo("/pack.json").first().hasHeader("Authorization"));
        HttpUtil::instance().danmuInterceptor().setCredentials(QStringLiteral("test-app"), QStringLiteral("test-secret"));
        QCOMPARE(run(Repository::checkDanmuAvailable(_server.baseUrl().toString())).value, std::optional<bool>(true));
        QCOMPARE(_server.requestsTo("/api/v2/search/anime").first().queryItem("keyword"), QString::fromUtf8("天气之子"));
        const QString dead = QStringLiteral("http://127.0.0.1:1");
        QCOMPARE(run(Repository::checkDanmuAvailable(dead)).value, std::optional<bool>(false));
    }

    // What the user reads of a failure the server API finds itself, in the interface's language:
    // an icon address whose answer has no content type, a web page where the server's JSON was
    // expected.
    void ownFailuresReadInTheInterfacesLanguage_data()
    {
        QTest::addColumn<bool>("page");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no content type, en") << false << false << "The answer has no content type";
        QTest::newRow("no content type, zh_Hans") << false << true << QString::fromUtf8("回答没有内容类型");
        QTest::newRow("a page for JSON, en") << true << false << "200: The answer is not valid JSON";
        QTest::newRow("a page for JSON, zh_Hans") << true << true << QString::fromUtf8("200: 服务器的回答不是有效的 JSON");
    }
    void ownFailuresReadInTheInterfacesLanguage()
    {
        QFETCH(bool, page);
        QFETCH(bool, chinese);
        QFETCH(QString, expected);
        S::load(chinese ? Locale::simplifiedChinese() : Locale::english());
        _server.on("HEAD", "/icon", FakeResponse::of(200));
        _server.on("GET", "/emby/Users/u-carol", FakeResponse::text("<html><body>Sign in</body></html>", 200, "text/html"));
        std::exception_ptr error = page ? run(Repository::getUserInfo(_emby, false)).error
                                        : run(Repository::isImageType(_server.url("/icon").toString())).error;
        S::load(Locale::english());
        QVERIFY2(error, "the call succeeded");
        QCOMPARE(ErrorExtension::toastText(error).value_or(QString()), expected);
    }

    // An icon address on an ordinary web server: the HEAD that tells a picture from a pack is
    // answered with the length of the body a GET would get and no body, and then the pack is fetched.
    void iconAddressesOnOrdinaryWebServers_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("HTTP/1.1, connection kept alive (the fake server)") << QStringLiteral("fake");
        QTest::newRow("HTTP/1.0, connection closed (python3 -m http.server)") << QStringLiteral("python");
        QTest::newRow("HTTP/1.1, connection kept alive (apache2)") << QStringLiteral("apache");
    }

    void iconAddressesOnOrdinaryWebServers()
    {
        QFETCH(QString, server);
        const QByteArray picture(4096, 'p');
        const QByteArray pack = R"({"name":"Round","description":"d","icons":[{"name":"a","url":"http://x/a.png"}]})";
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ApacheDav apache;
        StaticWebServer python;
        std::function<QString(const QString &)> url;
        const auto writeFiles = [&](const QString &root) {
            return writeFile(QDir(root).filePath(QStringLiteral("icon.png")), picture)
                && writeFile(QDir(root).filePath(QStringLiteral("pack.json")), pack);
        };
        if (server == QLatin1String("fake")) {
            _server.on("GET", "/icon.png", FakeResponse::of(200, picture).withHeader("Content-Type", "image/png"));
            _server.on("GET", "/pack.json", FakeResponse::of(200, pack).withHeader("Content-Type", "application/json"));
            url = [this](const QString &name) { return _server.url(QLatin1Char('/') + name).toString(); };
        } else if (server == QLatin1String("python")) {
            QVERIFY(writeFiles(folder.path()));
            const QString why = python.start(folder.path());
            if (!why.isEmpty())
                QSKIP(qPrintable(why));
            url = [&python](const QString &name) { return python.url(name); };
        } else {
            const QString why = apache.start();
            if (!why.isEmpty())
                QSKIP(qPrintable(why));
            QVERIFY(writeFiles(apache.filesRoot()));
            url = [&apache](const QString &name) { return apache.fileUrl(name); };
        }

        const Result<bool> icon = run(Repository::isImageType(url(QStringLiteral("icon.png"))));
        QVERIFY2(icon.ok(), qPrintable(icon.errorText()));
        QCOMPARE(*icon.value, true);
        const Result<bool> other = run(Repository::isImageType(url(QStringLiteral("pack.json"))));
        QVERIFY2(other.ok(), qPrintable(other.errorText()));
        QCOMPARE(*other.value, false);
        const Result<IconPack> fetched = run(Repository::getIconPack(url(QStringLiteral("pack.json"))));
        QVERIFY2(fetched.ok(), qPrintable(fetched.errorText()));
        QCOMPARE(fetched.value->name, QStringLiteral("Round"));
        if (server == QLatin1String("fake"))
            QCOMPARE(_server.requestsTo("/icon.png").first().method, QByteArray("HEAD"));
    }

    // A media-server request whose answer never comes ends with a receive time-out (no data for
    // 15 s) instead of holding its screen busy for ever, also on a connection kept alive from an
    // earlier answer (no connecting, so no connect time-out either).
    void anAnswerThatNeverComesTimesOut()
    {
        _server.on("HEAD", "/first.png", FakeResponse::of(200).withHeader("Content-Type", "image/png"));
        _server.on("HEAD", "/silent.png", FakeResponse::noAnswer());
        QVERIFY(run(Repository::isImageType(_server.url("/first.png").toString())).ok());
        const Result<bool> r = run(Repository::isImageType(_server.url("/silent.png").toString()));
        QCOMPARE(_server.requestsTo("/silent.png").first().connectionId, _server.requestsTo("/first.png").first().connectionId);
        QVERIFY(!r.ok());
        QVERIFY2(r.httpError(), qPrintable(r.errorText()));
        QCOMPARE(r.httpError()->type(), HttpErrorType::receiveTimeout);
    }

    // ---- addresses of images and streams

    void imageAddresses()
    {
        const QString base = _server.baseUrl().toString();
        Item item = Item::fromJson(json::parse(
            R"({"Id":"i1","Name":"x","Type":"Movie","ImageTags":{"Primary":"pt"},"PrimaryImageItemId":"p9","PrimaryImageTag":"t9",
                "BackdropImageTags":[],"ParentBackdropItemId":"pb","ParentBackdropImageTags":["bt"],
                "Chapters":[{"StartPositionTicks":0,"Name":"c","ImageTag":"ct"}]})"));
        EmbyUrls::setDevicePixelRatioProvider([] { return 1.5; });
        QCOMPARE(EmbyUrls::getPrimaryImageUrl(_emby, item, std::nullopt, 200.0),
                 base + "/emby/Items/i1/Images/Primary?tag=pt&quality=90&maxWidth=300");
        QCOMPARE(EmbyUrls::getPrimaryImageUrl(_emby, item, 100.0, 201.0),
                 base + "/emby/Items/i1/Images/Primary?tag=pt&quality=90&maxWidth=400&maxHeight=200");
        item.imageTags = std::nullopt;
        // A primary image borrowed from another item is asked for without sizes.
        QCOMPARE(EmbyUrls::getPrimaryImageUrl(_emby, item, 100.0, 200.0),
                 base + "/emby/Items/p9/Images/Primary?tag=t9&quality=90");
        QCOMPARE(EmbyUrls::getBackdropImageUrl(_emby, item), base + "/emby/Items/pb/Images/Backdrop?tag=bt&quality=90");
        QCOMPARE(EmbyUrls::getChapterImageUrl(_emby, item, 0), base + "/emby/Items/i1/Images/Chapter/0?tag=ct&quality=90");
        QVERIFY(!EmbyUrls::getChapterImageUrl(_emby, item, 1));
        QVERIFY(!EmbyUrls::getThumbImageUrl(_emby, item));
        QCOMPARE(EmbyUrls::getImageUrl(_emby, item, {ImageType::thumb, ImageType::backdrop}),
                 base + "/emby/Items/pb/Images/Backdrop?tag=bt&quality=90");
        QCOMPARE(EmbyUrls::getAvatarUrl(_emby, QStringLiteral("av")), base + "/emby/Users/u-carol/Images/Primary?tag=av");
        QVERIFY(!EmbyUrls::getAvatarUrl(_emby, QString()));
        EmbyUrls::setDevicePixelRatioProvider({});
    }

    void playAddresses_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("strmDirectLink");
        QTest::addColumn<bool>("tvChannel");
        QTest::addColumn<QString>("expected");   // "{base}" stands for the server address

        const QString common = R"("Id":"src1","Container":"mkv","Protocol":"File","Type":"Default","Name":"n","ETag":"e1")";
        QTest::newRow("strm link in upper case, direct link on")
            << "{" + common + R"(,"Path":"HTTP://cdn.example/film.mkv"})" << true << false << "HTTP://cdn.example/film.mkv";
        QTest::newRow("file path, direct link on: static stream")
            << "{" + common + R"(,"Path":"/media/film.mkv"})" << true << false
            << "{base}/Videos/m1/stream.mkv?Static=true&mediaSourceId=src1&deviceId={device}&api_key=tok-emby&Tag=e1";
        QTest::newRow("strm link, direct link off: direct stream")
            << "{" + common + R"(,"Path":"http://cdn/x","DirectStreamUrl":"/videos/m1/original.mkv?a=1"})" << false
            << false << "{base}/emby/videos/m1/original.mkv?a=1";
        QTest::newRow("transcoding only when supported")
            << "{" + common + R"(,"Path":"/m","TranscodingUrl":"/videos/m1/master.m3u8","SupportsTranscoding":true})"
            << false << false << "{base}/emby/videos/m1/master.m3u8";
        QTest::newRow("tv channel plays its path")
            << "{" + common + R"(,"Path":"udp://239.0.0.1","TranscodingUrl":"/t","SupportsTranscoding":false})"
            << false << true << "udp://239.0.0.1";
    }

    void playAddresses()
    {
        QFETCH(QString, source);
        QFETCH(bool, strmDirectLink);
        QFETCH(bool, tvChannel);
        QFETCH(QString, expected);
        if (strmDirectLink)
            QVERIFY(runVoid(EmbyServerCubit::instance().toggleStrmDirectLinkPlay(_emby)).ok());
        const MediaSource ms = MediaSource::fromJson(json::parse(source.toUtf8()));
        expected.replace("{base}", _server.baseUrl().toString()).replace("{device}", App::deviceId());
        QCOMPARE(EmbyUrls::getPlayUrl(_emby, "m1", ms, tvChannel), expected);
    }

    // ---- ids that are not plain: every address the program builds keeps them in their place

    void hostileIdsThroughEveryBuilder_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("hash") << "a#b";
        QTest::newRow("ampersand and question mark") << "a&b?c=d";
        QTest::newRow("space and plus") << "a b+c";
        QTest::newRow("slash and percent") << "a/b%2F";
        QTest::newRow("non-ASCII") << QString::fromUtf8("é中");
    }

    void hostileIdsThroughEveryBuilder()
    {
        QFETCH(QString, id);
        const QString base = _server.baseUrl().toString();
        _server.onPrefix("GET", "/emby/Users/u-carol/Items/", FakeResponse::json(R"({"Id":"x","Name":"n","Type":"Movie"})"));
        _server.onPrefix("POST", "/emby/Items/",
                         FakeResponse::json(R"({"MediaSources":[{"Id":"a","Path":"p","Container":"mkv","Protocol":"File","Type":"Default","Name":"n"}]})"));
        _server.onPrefix("*", "/emby/Users/u-carol/PlayedItems", FakeResponse::json(R"({"Played":true})"));
        _server.onPrefix("*", "/emby/Users/u-carol/FavoriteItems", FakeResponse::json(R"({"IsFavorite":true})"));
        _server.onPrefix("GET", "/Videos/", FakeResponse::of(200, "video"));
        _server.onPrefix("*", "/", FakeResponse::json(itemsBody()));

        // Server calls: the server reads the id back from its path as it was.
        const EmbyServer s = _emby;
        const CacheMode m = CacheMode::networkOnly;
        auto done = [](auto task) { return runVoid([](auto t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task))); };
        const QList<std::pair<QString, std::function<Result<bool>()>>> calls{
            {"/emby/Users/u-carol/Items/" + id, [&] { return done(Repository::getItemInfo(s, m, id)); }},
            {"/emby/Items/" + id + "/Similar", [&] { return done(Repository::getSimilar(s, m, id)); }},
            {"/emby/Shows/" + id + "/Seasons", [&] { return done(Repository::getSeasons(s, m, id)); }},
            {"/emby/Shows/" + id + "/Episodes", [&] { return done(Repository::getEpisodes(s, m, id)); }},
            {"/emby/Videos/" + id + "/AdditionalParts", [&] { return done(Repository::getAdditionalParts(s, m, id)); }},
            {"/emby/Items/" + id + "/PlaybackInfo", [&] { return done(Repository::getPlaybackInfo(s, id)); }},
            {"/emby/Users/u-carol/PlayedItems/" + id, [&] { return done(Repository::updatePlayedStatus(s, id, true)); }},
            {"/emby/Users/u-carol/FavoriteItems/" + id, [&] { return done(Repository::updateFavoriteStatus(s, id, true)); }},
            {"/emby/Users/u-carol/Items/" + id + "/HideFromResume", [&] { return runVoid(Repository::deleteResumeItem(s, id)); }},
        };
        for (const auto &[path, call] : calls) {
            _server.clearRequests();
            const Result<bool> result = call();
            QVERIFY2(result.ok(), qPrintable(path + ": " + result.errorText()));
            QVERIFY2(_server.requestCount() >= 1, qPrintable(path));
            QCOMPARE(_server.lastRequest().path, path);
            QCOMPARE(_server.lastRequest().queryItem(QStringLiteral("X-Emby-Token")), QStringLiteral("tok-emby"));
        }

        // Addresses handed to players and pictures: the id stays in its segment or item, the token
        // in the query.
        const MediaSource source = MediaSource::fromJson(json::parse(
            QJsonDocument(QJsonObject{{"Id", id}, {"Container", "mkv"}, {"Path", "/media/film.mkv"}, {"Protocol", "File"}, {"Type", "Default"}, {"Name", "n"}, {"ETag", id}})
                .toJson()));
        const QString play = EmbyUrls::getPlayUrl(_emby, id, source, false);
        const QUrl playUrl(play, QUrl::StrictMode);
        QVERIFY2(playUrl.isValid() && !playUrl.hasFragment(), qPrintable(play));
        QCOMPARE(playUrl.path(QUrl::FullyDecoded), "/Videos/" + id + "/stream.mkv");
        const QUrlQuery playQuery(playUrl);
        QCOMPARE(playQuery.queryItemValue(QStringLiteral("mediaSourceId"), QUrl::FullyDecoded), id);
        QCOMPARE(playQuery.queryItemValue(QStringLiteral("Tag"), QUrl::FullyDecoded), id);
        QCOMPARE(playQuery.queryItemValue(QStringLiteral("api_key")), QStringLiteral("tok-emby"));
        // As a player asks for it.
        _server.clearRequests();
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(QNetworkRequest(playUrl));
        QTRY_VERIFY2_WITH_TIMEOUT(reply->isFinished(), "the play address was not answered", 20000);
        reply->deleteLater();
        QCOMPARE(_server.lastRequest().path, "/Videos/" + id + "/stream.mkv");
        QCOMPARE(_server.lastRequest().queryItem(QStringLiteral("mediaSourceId")), id);
        QCOMPARE(_server.lastRequest().queryItem(QStringLiteral("api_key")), QStringLiteral("tok-emby"));

        const Item item = Item::fromJson(json::parse(
            QJsonDocument(QJsonObject{{"Id", id}, {"Name", "x"}, {"Type", "Movie"}, {"ImageTags", QJsonObject{{"Primary", id}}}})
                .toJson()));
        for (const std::optional<QString> &image : {EmbyUrls::getPrimaryImageUrl(_emby, item), EmbyUrls::getAvatarUrl(_emby, id)}) {
            QVERIFY(image);
            const QUrl url(*image, QUrl::StrictMode);
            QVERIFY2(url.isValid() && !url.hasFragment(), qPrintable(*image));
            QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("tag"), QUrl::FullyDecoded), id);
        }
        QCOMPARE(QUrl(*EmbyUrls::getPrimaryImageUrl(_emby, item)).path(QUrl::FullyDecoded), "/emby/Items/" + id + "/Images/Primary");
    }

    // ---- Jellyfin servers without the "/emby" prefix, and Emby servers unchanged

    // The server moved: its old address answers the login with a redirect. To another address
    // (here another port) the user name and password are not sent; the user reads where the
    // server says it went. On the same server the login follows the redirect, body and all.
    void loginRedirected_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("307 to another address") << 307 << true;
        QTest::newRow("308 to another address") << 308 << true;
        QTest::newRow("307 on the same server") << 307 << false;
    }
    void loginRedirected()
    {
        QFETCH(int, status);
        QFETCH(bool, elsewhere);
        FakeMediaServer moved;
        moved.install();
        QVERIFY(moved.http.listen());
        FakeHttpServer old;
        QVERIFY(old.listen());
        const QString target = elsewhere ? moved.http.url("/emby/Users/AuthenticateByName").toString()
                                         : QStringLiteral("/new/emby/Users/AuthenticateByName");
        old.on("POST", "/emby/Users/AuthenticateByName", FakeResponse::redirect(status, target.toUtf8()));
        old.on("POST", "/new/emby/Users/AuthenticateByName",
               FakeResponse::json(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-new"})"));

        const Result<Authenticate> login = run(Repository::authenticate("pw-carol", old.baseUrl().toString(), "carol"));
        if (!elsewhere) {
            QVERIFY2(login.ok(), qPrintable(login.errorText()));
            QCOMPARE(old.requestsTo("/new/emby/Users/AuthenticateByName").value(0).jsonObject().value("Pw").toString(),
                     QStringLiteral("pw-carol"));
            return;
        }
        QVERIFY(!login.ok());
        QCOMPARE(moved.http.requestCount(), 0);
        QVERIFY(login.httpError());
        const QString told = ErrorExtension::toastText(*login.httpError()).value_or(QString());
        QVERIFY2(told.startsWith(QStringLiteral("The server answered that it moved to %1;").arg(target)), qPrintable(told));
        QVERIFY(!told.contains(QStringLiteral("pw-carol")));
    }

    void loginAndPlayback_data()
    {
        QTest::addColumn<bool>("modernJellyfin");
        QTest::newRow("Emby") << false;
        QTest::newRow("Jellyfin 12") << true;
    }

    void loginAndPlayback()
    {
        QFETCH(bool, modernJellyfin);
        FakeMediaServer fake;
        fake.modernJellyfin = modernJellyfin;
        fake.install();
        QVERIFY(fake.http.listen());
        const QString address = fake.http.baseUrl().toString();

        const Result<EmbyServerPublicInfo> info = run(Repository::getServerPublicInfo(address));
        QVERIFY2(info.ok(), qPrintable(info.errorText()));
        QCOMPARE(info.value->isJellyfin(), modernJellyfin);
        const Result<Authenticate> login = run(Repository::authenticate("pw-carol", address, "carol"));
        QVERIFY2(login.ok(), qPrintable(login.errorText()));
        QCOMPARE(login.value->accessToken, QStringLiteral("tok-new"));

        EmbyServer::Fields f = server(address).fields();
        f.authenticateJson = QString::fromUtf8(json::dump(login.value->toJson()));
        f.isJellyfin = info.value->isJellyfin();
        const EmbyServer stored = addServer(EmbyServer(f));

        const Result<ItemList> page = run(Repository::getItemList(stored, CacheMode::networkOnly, 60, 0));
        QVERIFY2(page.ok(), qPrintable(page.errorText()));
        QCOMPARE(page.value->items.size(), 1);
        const Result<PlaybackInfo> playback = run(Repository::getPlaybackInfo(stored, "m1"));
        QVERIFY2(playback.ok(), qPrintable(playback.errorText()));
        QCOMPARE(playback.value->mediaSources.size(), 1);

        const QString stream = EmbyUrls::getPlayUrl(stored, "m1", playback.value->mediaSources.first(), false);
        QVERIFY(stream.contains(modernJellyfin ? QStringLiteral("&ApiKey=tok-new") : QStringLiteral("&api_key=tok-new")));
        RequestOptions bare;
        bare.responseType = ResponseType::plain;
        bare.extra.set(extra_keys::ignoreHeaderInterceptor, true);   // the address alone must authorise
        const Result<HttpResponse> fetched = run(HttpUtil::instance().get(stream, ClientType::emby, bare));
        QVERIFY2(fetched.ok(), qPrintable(fetched.errorText()));

        QStringList paths;
        for (const FakeRequest &r : fake.http.requests())
            paths << QString::fromLatin1(r.method) + ' ' + r.path;
        const QStringList expected = modernJellyfin
            ? QStringList{"GET /emby/System/Info/Public", "GET /System/Info/Public",
                          "POST /emby/Users/AuthenticateByName", "POST /Users/AuthenticateByName",
                          "GET /Users/u-carol/Items", "POST /Items/m1/PlaybackInfo", "GET /Videos/m1/stream.mkv"}
            : QStringList{"GET /emby/System/Info/Public", "POST /emby/Users/AuthenticateByName",
                          "GET /emby/Users/u-carol/Items", "POST /emby/Items/m1/PlaybackInfo",
                          "GET /Videos/m1/stream.mkv"};
        QCOMPARE(paths, expected);
    }

    void jellyfinRecognition_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isJellyfin");
        QTest::newRow("Jellyfin 10") << QByteArray(R"({"ServerName":"J","Version":"10.8.13"})") << true;
        QTest::newRow("Jellyfin 12 by product name")
            << QByteArray(R"({"ServerName":"J","Version":"12.0.0","ProductName":"Jellyfin Server"})") << true;
        QTest::newRow("Emby") << QByteArray(R"({"ServerName":"E","Version":"4.8.10.0","ProductName":"Emby Server"})") << false;
        QTest::newRow("Emby without product") << QByteArray(R"({"ServerName":"E","Version":"4.7.0"})") << false;
        QTest::newRow("empty version") << QByteArray(R"({"ServerName":"E"})") << false;
    }

    void jellyfinRecognition()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, isJellyfin);
        QCOMPARE(EmbyServerPublicInfo::fromJson(json::parse(body)).isJellyfin(), isJellyfin);
    }

    void jellyfinSubtitleAddressCarriesApiKey_data()
    {
        QTest::addColumn<QString>("delivery");
        QTest::addColumn<QString>("expectedQuery");
        QTest::newRow("api_key renamed") << "/Videos/m1/src1/Subtitles/2/Stream.srt?api_key=tok-emby"
                                         << "ApiKey=tok-emby";
        QTest::newRow("token added") << "/Videos/m1/src1/Subtitles/2/Stream.srt"
                                     << "ApiKey=tok-emby";
        QTest::newRow("ApiKey kept") << "/Videos/m1/s/Subtitles/2/Stream.srt?ApiKey=other"
                                     << "ApiKey=other";
    }

    void jellyfinSubtitleAddressCarriesApiKey()
    {
        QFETCH(QString, delivery);
        QFETCH(QString, expectedQuery);
        const EmbyServer jelly = addServer(server(_server.baseUrl().toString(), "tok-emby", true, 1));
        MediaStream stream;
        stream.deliveryUrl = delivery;
        const QString address = *EmbyUrls::getMediaStreamUrl(jelly, stream);
        QCOMPARE(QUrl(address).query(), expectedQuery);
        QVERIFY(address.startsWith(_server.baseUrl().toString() + "/Videos/"));
        // Images and the avatar of a Jellyfin server lie under the root too.
        const Item item = Item::fromJson(json::parse(R"({"Id":"i1","Name":"x","Type":"Movie","ImageTags":{"Primary":"pt"}})"));
        QCOMPARE(EmbyUrls::getPrimaryImageUrl(jelly, item), _server.baseUrl().toString() + "/Items/i1/Images/Primary?tag=pt&quality=90");
        QCOMPARE(EmbyUrls::getAvatarUrl(jelly, QStringLiteral("av")),
                 _server.baseUrl().toString() + "/Users/u-carol/Images/Primary?tag=av");
        // Emby addresses stay exactly as delivered.
        QCOMPARE(*EmbyUrls::getMediaStreamUrl(_emby, stream), _server.baseUrl().toString() + delivery);
    }

    // ---- the item-change holder

    void playedSwitchOfItemWithoutUserData()
    {
        _server.on("POST", "/emby/Users/u-carol/PlayedItems/m1", FakeResponse::json(R"({"Played":true,"PlaybackPositionTicks":0})"));
        ItemCubit cubit;
        QList<std::tuple<qint64, Item, bool>> trakt;
        ItemCubit::setTraktHistoryUpdater([&](EmbyServer s, Item i, bool played) { trakt.append({*s.id(), i, played}); });
        QSignalSpy effects(&cubit, &CubitBase::effect);
        const Item item = Item::fromJson(json::parse(R"({"Id":"m1","Name":"F","Type":"Movie"})"));
        QVERIFY(runVoid(cubit.switchPlayedStatus(_emby, item)).ok());
        QCOMPARE(_server.lastRequest().method, QByteArray("POST"));
        QCOMPARE(effects.size(), 1);
        const auto *played = effects.first().first().value<EffectPtr>()->as<UpdateItemPlayedEffect>();
        QVERIFY(played);
        QCOMPARE(played->serverId, *_emby.id());
        QCOMPARE(played->itemId, QStringLiteral("m1"));
        QVERIFY(played->userData.played);
        QCOMPARE(trakt.size(), 1);
        QCOMPARE(std::get<2>(trakt.first()), true);
        ItemCubit::setTraktHistoryUpdater({});
    }

    void rejectedFavouriteSwitchChangesNothing()
    {
        _server.on("POST", "/emby/Users/u-carol/FavoriteItems/m1", FakeResponse::of(500));
        ItemCubit cubit;
        int reported = 0;
        cubit.setErrorReporter([&](std::exception_ptr) { ++reported; });
        QSignalSpy effects(&cubit, &CubitBase::effect);
        const Item item = Item::fromJson(json::parse(R"({"Id":"m1","Name":"F","Type":"Movie","UserData":{"IsFavorite":false}})"));
        QVERIFY(runVoid(cubit.switchFavoriteStatus(_emby, item)).ok());
        QCOMPARE(effects.size(), 0);
        QCOMPARE(reported, 1);
    }

    void effectsApplyToTheirServerOnly_data()
    {
        QTest::addColumn<qint64>("listServer");
        QTest::addColumn<int>("kind");   // 0 played, 1 favourite, 2 removed from resume
        QTest::addColumn<bool>("resumeList");
        QTest::addColumn<bool>("changed");
        QTest::newRow("played, same server") << qint64(2) << 0 << false << true;
        QTest::newRow("played, other server with the same item id") << qint64(3) << 0 << false << false;
        QTest::newRow("favourite, same server") << qint64(2) << 1 << false << true;
        QTest::newRow("removal in a resume row") << qint64(2) << 2 << true << true;
        QTest::newRow("removal elsewhere keeps the item") << qint64(2) << 2 << false << false;
        QTest::newRow("removal, other server") << qint64(3) << 2 << true << false;
    }

    void effectsApplyToTheirServerOnly()
    {
        QFETCH(qint64, listServer);
        QFETCH(int, kind);
        QFETCH(bool, resumeList);
        QFETCH(bool, changed);
        const Item item = Item::fromJson(json::parse(R"({"Id":"m1","Name":"F","Type":"Movie"})"));
        const Item other = Item::fromJson(json::parse(R"({"Id":"m2","Name":"G","Type":"Movie"})"));
        UserData data;
        data.played = true;
        data.isFavorite = true;
        EffectPtr effect;
        if (kind == 0)
            effect = std::make_shared<UpdateItemPlayedEffect>(2, "m1", data);
        else if (kind == 1)
            effect = std::make_shared<UpdateItemFavoriteEffect>(2, "m1", data);
        else
            effect = std::make_shared<DeleteResumeItemEffect>(2, item);
        QList<Item> items{item, other, item};
        QCOMPARE(applyItemEffect(*effect, listServer, items, resumeList), changed);
        if (!changed) {
            QCOMPARE(items, (QList<Item>{item, other, item}));
        } else if (kind == 2) {
            QCOMPARE(items, QList<Item>{other});
        } else {
            QCOMPARE(items.at(0).userData, std::optional<UserData>(data));
            QCOMPARE(items.at(2).userData, std::optional<UserData>(data));
            QVERIFY(!items.at(1).userData);
        }
    }

    void pagedStatesKeepTheirKind()
    {
        const Item item = Item::fromJson(json::parse(R"({"Id":"m1","Name":"F","Type":"Movie"})"));
        const std::exception_ptr error = std::make_exception_ptr(std::runtime_error("down"));
        const ItemRefreshState failed = ItemRefreshState::loadFailure({item}, 61, error);
        const ItemRefreshState updated = failed.copyWith({item, item});
        QCOMPARE(updated.kind(), ItemRefreshState::Kind::loadFailure);
        QCOMPARE(updated.error(), error);
        QCOMPARE(updated.items().size(), 2);
        QCOMPARE(updated.total(), 61);
        const ItemRefreshState success = ItemRefreshState::refreshSuccess({}, 0, true);
        QCOMPARE(success.copyWith({item}, 5).noMore(), true);
        QCOMPARE(success.copyWith({item}, 5).total(), 5);
        // A short page does not end a list; an empty one, or the total reached, does.
        QVERIFY(!ItemRefreshState::isLastPage(59, 59, 1000));
        QVERIFY(!ItemRefreshState::isLastPage(60, 60, 1000));
        QVERIFY(ItemRefreshState::isLastPage(0, 60, 1000));
        QVERIFY(ItemRefreshState::isLastPage(60, 60, 60));
    }

    void paging_data()
    {
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<bool>("noMore");
        QTest::newRow("59 items: a short page, more may follow") << 59 << false;
        QTest::newRow("60 items: more may follow") << 60 << false;
        QTest::newRow("empty library") << 0 << true;
    }

    // Pages come from the server API through the fake server: the first page replaces, further
    // pages append, an empty page leaves the list as it is and says it looks complete; the end of
    // the list asks again all the same.
    void paging()
    {
        QFETCH(int, firstPage);
        QFETCH(bool, noMore);
        _server.on("GET", "/emby/Users/u-carol/Items", [firstPage](const FakeRequest &r) {
            const int start = r.queryItem("StartIndex").toInt();
            const int count = start == 0 ? firstPage : 0;
            QList<QByteArray> items;
            for (int i = 0; i < count; ++i)
                items << "{\"Id\":\"i" + QByteArray::number(start + i) + "\",\"Name\":\"x\",\"Type\":\"Movie\"}";
            return FakeResponse::json(itemsBody(items, 1000));
        });
        const EmbyServer s = _emby;
        PagedItemListCubit list([s](int start, CacheMode mode) { return Repository::getItemList(s, mode, 60, start); },
                                *s.id());
        QCOMPARE(list.state().kind(), ItemRefreshState::Kind::refreshing);
        QVERIFY(runVoid(list.refresh()).ok());
        QCOMPARE(list.state().kind(), ItemRefreshState::Kind::refreshSuccess);
        QCOMPARE(list.state().items().size(), firstPage);
        QCOMPARE(list.state().total(), 1000);
        QCOMPARE(list.state().noMore(), noMore);
        QVERIFY(runVoid(list.loadMore()).ok());
        QCOMPARE(_server.lastRequest().queryItem("StartIndex"), QString::number(firstPage));
        QCOMPARE(list.state().kind(), ItemRefreshState::Kind::loadSuccess);
        QCOMPARE(list.state().items().size(), firstPage);
        QVERIFY(list.state().noMore());
    }

    void pagingFailuresKeepTheList()
    {
        int reported = 0;
        bool fail = false;
        auto loader = [&fail](int start, CacheMode) -> QCoro::Task<ItemList> {
            if (fail)
                throw std::runtime_error("down");
            ItemList page;
            for (int i = 0; i < 60; ++i)
                page.items << Item::fromJson(
                    json::parse("{\"Id\":\"i" + QByteArray::number(start + i) + "\",\"Name\":\"x\",\"Type\":\"Movie\"}"));
            page.totalRecordCount = 120;
            co_return page;
        };
        PagedItemListCubit list(loader, 2);
        list.setErrorReporter([&](std::exception_ptr) { ++reported; });
        QVERIFY(runVoid(list.refresh()).ok());
        fail = true;
        QVERIFY(runVoid(list.loadMore()).ok());
        QCOMPARE(list.state().kind(), ItemRefreshState::Kind::loadFailure);
        QCOMPARE(list.state().items().size(), 60);
        QCOMPARE(reported, 1);

        // An item change keeps the failure and its error.
        UserData played;
        played.played = true;
        list.applyEffect(UpdateItemPlayedEffect(2, "i3", played));
        QCOMPARE(list.state().kind(), ItemRefreshState::Kind::loadFailure);
        QVERIFY(list.state().error());
        QVERIFY(list.state().items().at(3).userData->played);

        QVERIFY(runVoid(list.refresh()).ok());
        QCOMPARE(list.state().kind(), ItemRefreshState::Kind::refreshFailure);
        QCOMPARE(list.state().items().size(), 60);
        QCOMPARE(reported, 2);

        // A closed list takes no answer and reports nothing.
        list.close();
        QVERIFY(runVoid(list.refresh()).ok());
        QCOMPARE(reported, 2);
        QCOMPARE(list.state().kind(), ItemRefreshState::Kind::refreshFailure);
    }

    // A list closed while its page loads (its screen went) gives the request up: the server
    // waits on no connection for it, nothing more is asked, and nothing is reported.
    void closedListGivesItsPageUp()
    {
        const QString gate = QStringLiteral("page");
        _server.on("GET", "/emby/Users/u-carol/Items", FakeResponse::json(itemsBody()).withHold(gate));
        const EmbyServer s = _emby;
        int reported = 0;
        PagedItemListCubit list([s](int start, CacheMode mode) { return Repository::getItemList(s, mode, 60, start); },
                                *s.id());
        list.setErrorReporter([&](std::exception_ptr) { ++reported; });
        bool ended = false;
        auto loading = markEnded(list.refresh(), &ended);
        QTRY_COMPARE_WITH_TIMEOUT(_server.awaitedCount(gate), 1, 10000);
        list.close();
        QTRY_VERIFY2_WITH_TIMEOUT(_server.awaitedCount(gate) == 0, "the closed list's request was not given up", 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        QCOMPARE(_server.release(gate), 0);
        QCOMPARE(_server.requestCount(), 1);
        QCOMPARE(reported, 0);
        QCOMPARE(list.state().kind(), ItemRefreshState::Kind::refreshing);
    }

    void refreshEffectsName_theirPage()
    {
        RefreshCubit refresh;
        QSignalSpy spy(&refresh, &CubitBase::effect);
        refresh.refresh(QStringLiteral("/favorite"));
        refresh.refresh();
        QCOMPARE(spy.size(), 2);
        const auto *favorite = spy.at(0).first().value<EffectPtr>()->as<RefreshEffect>();
        QVERIFY(favorite->appliesTo("/favorite"));
        QVERIFY(!favorite->appliesTo("/"));
        const auto *all = spy.at(1).first().value<EffectPtr>()->as<RefreshEffect>();
        QVERIFY(all->appliesTo("/") && all->appliesTo("/federated"));
    }
};

QTEST_GUILESS_MAIN(TestServerApi)
#include "tst_server_api.moc"
