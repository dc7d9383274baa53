// The season and series pages' holders against the loopback fake server. The library: the series
// "ser1" with season 1 (episodes 1, 2-3 and 4; episode 1 has a saved position) and season 2
// (episodes 1 and 2), one similar series and one collection. Next up answers with nothing unless a
// test says otherwise. The player program is the launcher's fake player.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include "server_test_support.h"
#include "common/global/app_config_cubit.h"
#include "common/network/error_toast.h"
#include "common/router/app_router.h"
#include "common/state/item_cubit.h"
#include "fakehttpserver.h"
#include "generated/l10n.h"
#include "pages/player/qt_player_launcher.h"
#include "pages/season/season_page_holder.h"
#include "pages/series/series_page_holder.h"

using namespace server_test;

namespace {

// Builds one episode as server JSON. Each arg() call fills the lowest-numbered marker still left,
// so the calls must stay in marker order. The %4 text brings its own comma, or is empty when there
// is no end number. episodeJson(1, 2, 3) gives id "e1-2" with IndexNumber 2 and IndexNumberEnd 3.
// A saved position also sets PlayedPercentage to 25.
QString episodeJson(int season, int number, std::optional<int> end = std::nullopt, qint64 positionTicks = 0)
{
    const QString id = QStringLiteral("e%1-%2").arg(season).arg(number);
    return QStringLiteral(R"({"Id":"%1","Name":"Episode %1","Type":"Episode","SeriesId":"ser1","SeriesName":"Show",)"
                          R"("SeasonId":"sea%2","ParentIndexNumber":%2,"IndexNumber":%3,%4"RunTimeTicks":27000000000,)"
                          R"("UserData":{"PlaybackPositionTicks":%5,"PlayedPercentage":%6,"IsFavorite":false,"Played":false}})")
        .arg(id)
        .arg(season)
        .arg(number)
        .arg(end ? QStringLiteral(R"("IndexNumberEnd":%1,)").arg(*end) : QString())
        .arg(positionTicks)
        .arg(positionTicks > 0 ? 25 : 0);
}

// A double episode is a single item, so season 1 has three rows for four episode numbers. Any
// number other than 1 gives season 2. The order matters: tests expect the first entry as the play
// target.
QStringList seasonEpisodes(int season)
{
    if (season == 1)
        return {episodeJson(1, 1, std::nullopt, 1234560), episodeJson(1, 2, 3), episodeJson(1, 4)};
    return {episodeJson(2, 1), episodeJson(2, 2)};
}

// Wraps item texts in the list form of the server's answers; no items give an empty array and a
// count of 0. The second arg() scans the text already filled in, so the items must not contain a
// percent sign followed by a digit.
QByteArray listBody(const QStringList &items)
{
    return QStringLiteral(R"({"Items":[%1],"TotalRecordCount":%2})")
        .arg(items.join(QLatin1Char(',')))
        .arg(items.size())
        .toUtf8();
}

// Goes through the same JSON a route answers with, so an item handed to a page and the one loaded
// later can come from one text.
Item itemOf(const QString &json)
{
    return Item::fromJson(json::parse(json.toUtf8()));
}

// Serves both as the item a test opens the page with and as the fake server's answer for "sea1",
// so a load brings the same season back.
const QString seasonOneJson = QStringLiteral(
    R"({"Id":"sea1","Name":"Season 1","Type":"Season","SeriesId":"ser1","SeriesName":"Show","IndexNumber":1,)"
    R"("Overview":"The first one.","UserData":{"IsFavorite":false,"Played":false}})");
// Has no SeriesId, unlike the episode and season texts: here the item's own Id is the series id.
const QString seriesJson = QStringLiteral(
    R"({"Id":"ser1","Name":"Show","Type":"Series","ChildCount":2,"PremiereDate":"2008-01-20T00:00:00.0000000Z",)"
    R"("EndDate":"2013-09-29T00:00:00.0000000Z","UserData":{"IsFavorite":false,"Played":false}})");

// Names the states so that recorded sequences can be compared as string lists and a mismatch is
// readable in the test output. A value outside the four gives an empty string.
QString kindOf(int status)
{
    switch (LoadStatus::Status(status)) {
    case LoadStatus::Idle:
        return QStringLiteral("idle");
    case LoadStatus::Loading:
        return QStringLiteral("loading");
    case LoadStatus::Success:
        return QStringLiteral("success");
    case LoadStatus::Failure:
        return QStringLiteral("failure");
    }
    return QString();
}

// A file that is missing or cannot be opened reads as empty, which lets a test poll for a file
// that another process has yet to write.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}   // namespace

// Drives real page holders against routes on a local HTTP server. init() runs before every test
// function and every data row and gives each its own URL root, server entry and routes. The route
// handlers read the _fail flags and _nextUp when a request arrives, so a test steers answers by
// setting these members, before or between loads. Checks then look at the holder's state, the
// requests the server recorded and the collected toasts.
class TestSeasonSeriesHolders : public QObject
{
    Q_OBJECT

    Environment _env;
    FakeHttpServer _server;
    QTemporaryDir _scratch;
    EmbyServer _emby;
    QString _root;
    // Raised once per test row by init(). It names the URL root and also the player's script and
    // record paths, so one row has room for one recorded player run.
    int _serial = 0;
    // Filled by the connection made in initTestCase() and emptied by init(), so a count covers the
    // current row only.
    QStringList _toasts;
    // Affects the single-item route only. The collection list under ".../Items" and the other
    // lists keep answering while it is set.
    bool _failItems = false;
    bool _failEpisodes = false;
    bool _failNextUp = false;
    QStringList _nextUp;   // what next up answers

    // Counts since the last clearRequests(), under this row's root. The tests need ".../Items" and
    // ".../Items/ser1" to be counted apart.
    int count(const QString &path) const { return int(_server.requestsTo(_root + path).size()); }
    QList<FakeRequest> requests(const QString &path) const { return _server.requestsTo(_root + path); }

    // Installs the routes for one root. The handlers that capture this follow the test's flags;
    // the others are given a fixed answer here and stay the same for the whole row.
    void serveLibrary(const QString &root)
    {
        // The pattern is anchored and allows one segment after "Items/", so the plain list route
        // further down does not fall under it.
        _server.onRegex("GET", QRegularExpression(QStringLiteral("^%1/emby/Users/u-carol/Items/([^/]+)$").arg(root)),
                        [this](const FakeRequest &request) {
                            // Checked before the id, so the series and the season fail alike.
                            if (_failItems)
                                return FakeResponse::of(500, "item broken");
                            const QString id = request.path.section(QLatin1Char('/'), -1);
                            if (id == QLatin1String("ser1"))
                                return FakeResponse::json(seriesJson.toUtf8());
                            if (id == QLatin1String("sea1"))
                                return FakeResponse::json(seasonOneJson.toUtf8());
                            return FakeResponse::of(404);
                        });
        // One route covers two uses: with a SeasonId it answers that season, without one all five
        // items of both seasons. Any season id other than "sea2" gets season 1.
        _server.on("GET", root + "/emby/Shows/ser1/Episodes", [this](const FakeRequest &request) {
            if (_failEpisodes)
                return FakeResponse::of(500, "episodes broken");
            const QString seasonId = request.queryItem(QStringLiteral("SeasonId"));
            QStringList items;
            if (seasonId.isEmpty())
                items = seasonEpisodes(1) + seasonEpisodes(2);
            else
                items = seasonEpisodes(seasonId == QLatin1String("sea2") ? 2 : 1);
            // The limit cuts after the season is chosen. A limit of 30 leaves all five episodes in
            // place, so tests check the limit on the recorded request and not by the number of
            // rows.
            if (request.hasQueryItem(QStringLiteral("Limit")))
                items = items.mid(0, request.queryItem(QStringLiteral("Limit")).toInt());
            return FakeResponse::json(listBody(items));
        });
        _server.on("GET", root + "/emby/Shows/ser1/Seasons", FakeResponse::json(listBody({R"({"Id":"sea1","Name":"Season 1","Type":"Season","SeriesId":"ser1","IndexNumber":1})", R"({"Id":"sea2","Name":"Season 2","Type":"Season","SeriesId":"ser1","IndexNumber":2})"})));
        // Failure and an empty list are separate answers on purpose: the series page must treat
        // them differently, as seriesNextUp() checks.
        _server.on("GET", root + "/emby/Shows/NextUp", [this](const FakeRequest &) {
            if (_failNextUp)
                return FakeResponse::of(500, "next up broken");
            return FakeResponse::json(listBody(_nextUp));
        });
        _server.on("GET", root + "/emby/Items/ser1/Similar",
                   FakeResponse::json(listBody({R"({"Id":"ser9","Name":"Other show","Type":"Series"})"})));
        // Answers the collection whatever the query says; seriesRequests() checks the query
        // parameters themselves.
        _server.on("GET", root + "/emby/Users/u-carol/Items",
                   FakeResponse::json(listBody({R"({"Id":"bs1","Name":"Collection","Type":"BoxSet"})"})));
        // Each answer carries both flags, and the one not being changed is false whatever was set
        // before. A test that sets both must not count on the server remembering the first.
        const auto userData = [](bool played, bool favorite) {
            return FakeResponse::json(QStringLiteral(R"({"PlaybackPositionTicks":0,"Played":%1,"IsFavorite":%2})")
                                          .arg(played ? "true" : "false", favorite ? "true" : "false")
                                          .toUtf8());
        };
        const QRegularExpression played(QStringLiteral("^%1/emby/Users/u-carol/PlayedItems/[^/]+$").arg(root));
        const QRegularExpression favorite(QStringLiteral("^%1/emby/Users/u-carol/FavoriteItems/[^/]+$").arg(root));
        // POST sets the mark and DELETE clears it, for any item id, since the pattern leaves the
        // last segment open.
        _server.onRegex("POST", played, userData(true, false));
        _server.onRegex("DELETE", played, userData(false, false));
        _server.onRegex("POST", favorite, userData(false, true));
        _server.onRegex("DELETE", favorite, userData(false, false));
    }

    // Opens a season page and waits for its episodes.
    void openSeason(SeasonPageHolder &holder, AppRouter *router = nullptr, RoutePage *page = nullptr)
    {
        // Tests that do not navigate leave router and page null. Those that check reloading on
        // return must pass the page that pushItem() gave them.
        holder.open(*_emby.id(), itemOf(seasonOneJson), router, page);
        QTRY_VERIFY2_WITH_TIMEOUT(holder.episodes()->count() == 3, "the season's episodes", 10000);
    }

    // Waits for at least one next episode, so it suits an empty _nextUp, where the fall-back fills
    // the list, but not a failed next up, which leaves the list empty. seriesNextUp() opens its
    // page by hand for that reason.
    void openSeries(SeriesPageHolder &holder, const Item &item, AppRouter *router = nullptr, RoutePage *page = nullptr)
    {
        holder.open(*_emby.id(), item, router, page);
        QTRY_VERIFY2_WITH_TIMEOUT(holder.status() == LoadStatus::Success && holder.nextUp()->count() > 0
                                      && holder.seasons()->count() == 2 && holder.boxSets()->count() == 1,
                                  "the series and its lists", 10000);
    }

    // Where the fake player puts the start-up file it gets on its next start.
    QString recordNextPlayerRun()
    {
        // The record path is a directory of its own for each row, so a start-up file from an
        // earlier row cannot be mistaken for this one.
        const QString record = _scratch.filePath(QStringLiteral("run-%1").arg(_serial));
        const QString script = _scratch.filePath(QStringLiteral("script-%1").arg(_serial));
        // Opening for writing creates an empty script file; the temporary closes it at the end of
        // the statement.
        QFile(script).open(QIODevice::WriteOnly);
        // A child process gets its environment when it starts, so this has to run before play().
        // The values stay set until the next call replaces them.
        qputenv("FAKE_PLAYER_SCRIPT", script.toUtf8());
        qputenv("FAKE_PLAYER_RECORD", record.toUtf8());
        qputenv("FAKE_PLAYER_EXIT", "0");
        return QDir(record).filePath(QStringLiteral("startup.json"));
    }

private slots:
    void initTestCase()
    {
        // The expected texts, such as "45min" and "S1:E1", are English, so the language is fixed
        // before a page is made.
        S::load(Locale::english());
        // A failed check in this function makes Qt Test skip all the test functions, so they can
        // take the environment and the listening server for granted.
        QVERIFY(_env.setUp());
        QVERIFY(_scratch.isValid());
        QVERIFY(_server.listen());
        const QString support = QDir(_env.path()).filePath(QStringLiteral("support"));
        // waitFor() runs an event loop until the coroutine is done. The configuration lives below
        // the test environment's own directory.
        QVERIFY(QCoro::waitFor(AppConfigCubit::init(support)));
        // Waits for the start-up work to end, so that it does not run alongside the first test.
        AppConfigCubit::startupMaintenance().waitForFinished();
        // FAKE_PLAYER is a macro holding the program's path, set at build time.
        ZelvoPlayer::setProgramPath(QStringLiteral(FAKE_PLAYER));
        // An empty function takes the updater's place for the whole run, so marking an episode as
        // played does nothing towards Trakt.
        ItemCubit::setTraktHistoryUpdater([](EmbyServer, Item, bool) {});
        // Connected once here and not in init(): the toast object is shared by the whole run, and
        // a further connection for each row would record every toast several times.
        connect(&ToastUtil::instance(), &ToastUtil::toastRequested, this,
                [this](const QString &text, ToastSeverity) { _toasts << text; });
    }

    void init()
    {
        // The old servers, routes and requests go before the new ones are set up, and the flags go
        // back to false, so a row starts with everything answering.
        removeAllServers();
        _server.clearRoutes();
        _server.clearRequests();
        _toasts.clear();
        _failItems = _failEpisodes = _failNextUp = false;
        _nextUp.clear();
        // A server address of its own for each test and row, so nothing is left in the response cache.
        _root = QStringLiteral("/s%1").arg(++_serial);
        // The root is part of the server address, so each request path starts with it:
        // "/s3/emby/..." in the third row. count() and requests() add the same prefix.
        _emby = addServer(server(_server.baseUrl().toString() + _root));
        // Needs the new _root, or the routes would sit under the previous row's paths.
        serveLibrary(_root);
    }

    // ---- season

    void seasonFirstVisit()
    {
        SeasonPageHolder holder;
        QStringList kinds;
        // Connected before open(), so that the first "loading" is recorded too.
        connect(&holder, &SeasonPageHolder::statusChanged, this, [&] { kinds << kindOf(int(holder.status())); });
        holder.open(*_emby.id(), itemOf(seasonOneJson), nullptr);
        QTRY_VERIFY2_WITH_TIMEOUT(holder.episodes()->count() == 3, "the season's episodes", 10000);
        // The cache held nothing: no state from it, no toast.
        QCOMPARE(kinds, (QStringList{"loading", "success"}));
        QCOMPARE(_toasts.size(), 0);

        // One unlimited request for the season: a page that cut the list or asked twice would fail
        // here even though the rows look right.
        const QList<FakeRequest> asked = requests(QStringLiteral("/emby/Shows/ser1/Episodes"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().queryItem(QStringLiteral("SeasonId")), QStringLiteral("sea1"));
        QVERIFY(!asked.first().hasQueryItem(QStringLiteral("Limit")));

        QCOMPARE(holder.values().name, QStringLiteral("Season 1"));
        QCOMPARE(holder.values().seriesName, QStringLiteral("Show"));
        QCOMPARE(holder.playTarget().value<Item>().id, QStringLiteral("e1-1"));
        ItemListModel *rows = holder.episodes();
        // Looks the role number up by its name. An unknown name gives 0, which is Qt::DisplayRole,
        // so a renamed role shows up as a wrong value and not as an error.
        const int title = rows->roleNames().key("title");
        const int runTime = rows->roleNames().key("runTime");
        const int progress = rows->roleNames().key("progress");
        QCOMPARE(rows->data(rows->index(0), title).toString(), QStringLiteral("1. Episode e1-1"));
        QCOMPARE(rows->data(rows->index(1), title).toString(), QStringLiteral("2-3. Episode e1-2"));
        // 27,000,000,000 ticks of 100 ns are 2,700 seconds, which is 45 minutes.
        QCOMPARE(rows->data(rows->index(1), runTime).toString(), QStringLiteral("45min"));
        // The server's PlayedPercentage of 25 comes out as a fraction of 1.
        QCOMPARE(rows->data(rows->index(0), progress).toDouble(), 0.25);
        QCOMPARE(rows->data(rows->index(1), progress).toDouble(), -1.0);   // no saved position
    }

    // The first holder is destroyed at the end of its block, so only the response cache can carry
    // the page over to the second one.
    void seasonFromCacheThenNetwork()
    {
        {
            SeasonPageHolder first;
            openSeason(first);   // fills the cache
        }
        // Forgets the first visit's requests, so the count of 1 awaited below can only come from
        // the second holder.
        _server.clearRequests();
        SeasonPageHolder holder;
        QStringList kinds;
        connect(&holder, &SeasonPageHolder::statusChanged, this, [&] { kinds << kindOf(int(holder.status())); });
        holder.open(*_emby.id(), itemOf(seasonOneJson), nullptr);
        QTRY_VERIFY2_WITH_TIMEOUT(count(QStringLiteral("/emby/Shows/ser1/Episodes")) == 1, "the network pass", 10000);
        QTRY_COMPARE(holder.episodes()->count(), 3);
        QCOMPARE(kinds, QStringList{"success"});   // the cached page stays during the network pass
    }

    void seasonFailures_data()
    {
        QTest::addColumn<bool>("cachedFirst");
        QTest::addColumn<bool>("failItem");
        QTest::addColumn<bool>("failEpisodes");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("episodes");
        QTest::addColumn<int>("toasts");

        // The episodes route still answers in this row; none are expected because the season
        // itself failed.
        QTest::newRow("season fails, nothing shown: failure page and a toast")
            << false << true << false << int(LoadStatus::Failure) << 0 << 1;
        QTest::newRow("season fails after a cached page: page kept, a toast")
            << true << true << false << int(LoadStatus::Success) << 3 << 1;
        QTest::newRow("episodes fail: the season without episodes, silently")
            << false << false << true << int(LoadStatus::Success) << 0 << 0;
        // Differs from the row above only in the earlier visit: a failed refresh must not empty a
        // list that is already filled.
        QTest::newRow("episodes fail after a cached page: the list keeps its rows")
            << true << false << true << int(LoadStatus::Success) << 3 << 0;
    }

    void seasonFailures()
    {
        QFETCH(bool, cachedFirst);
        QFETCH(bool, failItem);
        QFETCH(bool, failEpisodes);
        QFETCH(int, status);
        QFETCH(int, episodes);
        QFETCH(int, toasts);

        if (cachedFirst) {
            SeasonPageHolder first;
            openSeason(first);
        }
        // Set only after the first visit, which must succeed to fill the cache.
        _failItems = failItem;
        _failEpisodes = failEpisodes;
        _server.clearRequests();
        SeasonPageHolder holder;
        holder.open(*_emby.id(), itemOf(seasonOneJson), nullptr);
        // Both requests are expected in every row, so a failing season does not keep the episodes
        // from being asked for.
        QTRY_VERIFY2_WITH_TIMEOUT(count(QStringLiteral("/emby/Shows/ser1/Episodes")) == 1
                                      && count(QStringLiteral("/emby/Users/u-carol/Items/sea1")) == 1,
                                  "the network pass", 10000);
        // In the rows with a cached page these values can hold before the failure has been
        // handled. The pause and the second round of checks below are what catch a late change.
        QTRY_COMPARE(int(holder.status()), status);
        QTRY_COMPARE(_toasts.size(), toasts);
        QTest::qWait(100);   // nothing more arrives
        QCOMPARE(int(holder.status()), status);
        QCOMPARE(holder.episodes()->count(), episodes);
        QCOMPARE(_toasts.size(), toasts);
        // Without episodes there is nothing to play.
        QCOMPARE(holder.playTarget().isValid(), episodes > 0);
    }

    void seasonRetryAfterFailure()
    {
        _failItems = true;
        SeasonPageHolder holder;
        holder.open(*_emby.id(), itemOf(seasonOneJson), nullptr);
        QTRY_COMPARE(holder.status(), LoadStatus::Failure);
        _failItems = false;
        // Takes no arguments: the holder must still know the server and the item from open().
        holder.retry();
        QTRY_COMPARE(holder.status(), LoadStatus::Success);
        QTRY_COMPARE(holder.episodes()->count(), 3);
    }

    // The toggles change the season; a played change of the first episode reaches its row and the
    // play target; neither reloads anything.
    void seasonUserDataChanges()
    {
        SeasonPageHolder holder;
        openSeason(holder);
        // The baseline is taken after the page has loaded, so the later difference counts only
        // what the changes caused.
        const int asked = _server.requestCount();
        QSignalSpy items(&holder, &SeasonPageHolder::itemChanged);
        holder.toggleFavorite();
        QTRY_VERIFY(holder.values().isFavorite);
        QVERIFY(!holder.values().played);
        QCOMPARE(_server.requestsTo(_root + QStringLiteral("/emby/Users/u-carol/FavoriteItems/sea1")).size(), 1);
        holder.togglePlayed();
        QTRY_VERIFY(holder.values().played);
        // One itemChanged for each of the two toggles.
        QCOMPARE(items.size(), 2);

        const Item first = holder.playTarget().value<Item>();
        // Goes through the shared ItemCubit and not through the holder, as a change made elsewhere
        // in the app would. The page has to pick it up by itself.
        QCoro::waitFor(ItemCubit::instance().switchPlayedStatus(_emby, first));
        QTRY_VERIFY(holder.playTarget().value<Item>().userData->played);
        const int played = holder.episodes()->roleNames().key("played");
        QVERIFY(holder.episodes()->data(holder.episodes()->index(0), played).toBool());
        QCOMPARE(holder.cubit()->episodes()->first().userData->played, true);   // the kept list too
        QCOMPARE(_server.requestCount(), asked + 3);                            // the three changes, no reload

        // Another server's change of the same id changes nothing.
        holder.cubit()->updateItemIfNeed(*_emby.id() + 100, QStringLiteral("e1-1"), UserData());
        QVERIFY(holder.playTarget().value<Item>().userData->played);
    }

    // Coming back to the page (a pop, a branch switch) reloads item and episodes from the network;
    // leaving it or covering it does not.
    void seasonReloadsOnReturn()
    {
        AppRouter router;
        // The holder needs this very page object: a second "/season" page is pushed later, and the
        // path alone would not tell the two apart.
        RoutePage *page = router.pushItem(QStringLiteral("/season"), *_emby.id(), itemOf(seasonOneJson));
        SeasonPageHolder holder;
        openSeason(holder, &router, page);
        // Pairs the season loads with the episode loads, so each comparison shows that both were
        // reloaded, or neither.
        const auto loads = [this] {
            return QPair<int, int>(count(QStringLiteral("/emby/Users/u-carol/Items/sea1")),
                                   count(QStringLiteral("/emby/Shows/ser1/Episodes")));
        };
        QTRY_COMPARE(loads(), (QPair<int, int>(1, 1)));

        router.pushItem(QStringLiteral("/playbackInfo"), *_emby.id(), itemOf(episodeJson(1, 1)));
        router.pushItem(QStringLiteral("/season"), *_emby.id(), itemOf(seasonOneJson));   // another season page
        // Uncovers "/playbackInfo" and not this page, so both counts have to stay at 1.
        router.pop();
        QTest::qWait(100);
        QCOMPARE(loads(), (QPair<int, int>(1, 1)));
        QSignalSpy statuses(&holder, &SeasonPageHolder::statusChanged);
        router.pop();   // back on this page
        QTRY_COMPARE(loads(), (QPair<int, int>(2, 2)));
        router.goBranch(0);
        QTest::qWait(50);
        QCOMPARE(loads(), (QPair<int, int>(2, 2)));
        router.goBranch(page->branch());
        QTRY_COMPARE(loads(), (QPair<int, int>(3, 3)));
        QTRY_COMPARE(holder.episodes()->count(), 3);
        QCOMPARE(statuses.size(), 0);   // the page stayed shown through the reloads

        // After close() a return to the branch must no longer load anything.
        holder.close();
        router.goBranch(0);
        router.goBranch(page->branch());
        QTest::qWait(100);
        QCOMPARE(loads(), (QPair<int, int>(3, 3)));
    }

    // ---- series

    // Next episodes: the server's next up, else the first 30 episodes of the series (never after a
    // failed next up).
    void seriesNextUp_data()
    {
        QTest::addColumn<QStringList>("nextUp");
        QTest::addColumn<bool>("failNextUp");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("fallbacks");

        // Five ids stand for six episode numbers, because "e1-2" covers episodes 2 and 3.
        QTest::newRow("next up empty: the first episodes")
            << QStringList{} << false
            << QStringList{"e1-1", "e1-2", "e1-4", "e2-1", "e2-2"} << 1;
        QTest::newRow("next up given: taken as it is")
            << QStringList{episodeJson(2, 1)} << false << QStringList{"e2-1"} << 0;
        QTest::newRow("next up failed: no fall-back, no section")
            << QStringList{} << true << QStringList{} << 0;
    }

    void seriesNextUp()
    {
        QFETCH(QStringList, nextUp);
        QFETCH(bool, failNextUp);
        QFETCH(QStringList, shown);
        QFETCH(int, fallbacks);

        _nextUp = nextUp;
        _failNextUp = failNextUp;
        SeriesPageHolder holder;
        holder.open(*_emby.id(), itemOf(seriesJson), nullptr);
        // Leaves next up out of the wait, because one row expects it to stay empty.
        QTRY_VERIFY2_WITH_TIMEOUT(holder.status() == LoadStatus::Success && holder.seasons()->count() == 2
                                      && holder.boxSets()->count() == 1 && holder.similar()->count() == 1,
                                  "the series and its lists", 10000);
        QTRY_COMPARE(holder.nextUp()->count(), int(shown.size()));
        // Gives an unwanted fall-back time to arrive; in the failed row the count of 0 is true
        // from the start.
        QTest::qWait(100);
        QStringList ids;
        for (const Item &item : holder.nextUp()->items())
            ids << item.id;
        QCOMPARE(ids, shown);
        QCOMPARE(holder.playTarget().isValid(), !shown.isEmpty());
        QCOMPARE(_toasts.size(), 0);   // list failures are silent

        const QList<FakeRequest> next = requests(QStringLiteral("/emby/Shows/NextUp"));
        QCOMPARE(next.size(), 1);
        QCOMPARE(next.first().queryItem(QStringLiteral("SeriesId")), QStringLiteral("ser1"));
        QCOMPARE(next.first().queryItem(QStringLiteral("Limit")), QStringLiteral("30"));
        const QList<FakeRequest> episodes = requests(QStringLiteral("/emby/Shows/ser1/Episodes"));
        QCOMPARE(episodes.size(), fallbacks);
        for (const FakeRequest &request : episodes) {
            QCOMPARE(request.queryItem(QStringLiteral("Limit")), QStringLiteral("30"));
            // Without a SeasonId the fall-back runs across the seasons, which is why "e2-1"
            // follows "e1-4".
            QVERIFY(!request.hasQueryItem(QStringLiteral("SeasonId")));
        }
    }

    void seriesRequests()
    {
        SeriesPageHolder holder;
        openSeries(holder, itemOf(seriesJson));
        const QList<FakeRequest> boxSets = requests(QStringLiteral("/emby/Users/u-carol/Items"));
        QCOMPARE(boxSets.size(), 1);
        QCOMPARE(boxSets.first().queryItem(QStringLiteral("ListItemIds")), QStringLiteral("ser1"));
        QCOMPARE(boxSets.first().queryItem(QStringLiteral("IncludeItemTypes")), QStringLiteral("BoxSet"));
        QCOMPARE(boxSets.first().queryItem(QStringLiteral("Limit")), QStringLiteral("20"));
        QCOMPARE(boxSets.first().queryItem(QStringLiteral("StartIndex")), QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("/emby/Items/ser1/Similar")), 1);
        // Called without an item, it describes the page's next episode; the static form below
        // takes any item and shows the range of a double episode.
        QCOMPARE(holder.episodeLine(), QStringLiteral("S1:E1 - Episode e1-1"));
        QCOMPARE(SeriesPageHolder::episodeLine(itemOf(episodeJson(1, 2, 3))), QStringLiteral("S1:E2-3 - Episode e1-2"));
    }

    // The route may carry any item of the series: the page shows its series.
    void seriesFromAnEpisode_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("the series") << seriesJson;
        // The episode and the season have ids of their own and name the series in SeriesId, so the
        // page has to take "ser1" from there.
        QTest::newRow("an episode") << episodeJson(2, 2);
        QTest::newRow("a season") << seasonOneJson;
    }

    void seriesFromAnEpisode()
    {
        QFETCH(QString, json);
        SeriesPageHolder holder;
        openSeries(holder, itemOf(json));
        QCOMPARE(holder.itemValue().value<Item>().id, QStringLiteral("ser1"));
        QCOMPARE(count(QStringLiteral("/emby/Users/u-carol/Items/ser1")), 1);
    }

    void seriesFailureThenRetry()
    {
        // Only the item route fails, so the lists are still answered while the page shows its
        // failure.
        _failItems = true;
        SeriesPageHolder holder;
        holder.open(*_emby.id(), itemOf(seriesJson), nullptr);
        QTRY_COMPARE(holder.status(), LoadStatus::Failure);
        QTRY_COMPARE(_toasts.size(), 1);
        _failItems = false;
        holder.retry();
        QTRY_COMPARE(holder.status(), LoadStatus::Success);
        // The lists that arrived meanwhile are on the page at once.
        QCOMPARE(holder.seasons()->count(), 2);
    }

    // A played change of the next episode reaches its tile and the play target; the list itself
    // changes only with the next reload, which coming back to the page brings.
    void seriesChangesAndReturn()
    {
        AppRouter router;
        RoutePage *page = router.pushItem(QStringLiteral("/series"), *_emby.id(), itemOf(seriesJson));
        SeriesPageHolder holder;
        openSeries(holder, itemOf(seriesJson), &router, page);
        QCOMPARE(holder.playTarget().value<Item>().id, QStringLiteral("e1-1"));

        holder.toggleFavorite();
        QTRY_VERIFY(holder.isFavorite());
        QCoro::waitFor(ItemCubit::instance().switchPlayedStatus(_emby, holder.playTarget().value<Item>()));
        QTRY_VERIFY(holder.playTarget().value<Item>().userData->played);
        QCOMPARE(holder.nextUp()->items().first().userData->played, true);
        // The episode is now played but stays the target, since only a reload asks next up again.
        QCOMPARE(holder.playTarget().value<Item>().id, QStringLiteral("e1-1"));
        QVERIFY(!holder.played());   // the toggles' item is the series

        const int similar = count(QStringLiteral("/emby/Items/ser1/Similar"));
        const int boxSets = count(QStringLiteral("/emby/Users/u-carol/Items"));
        // Changed before the return, so the reload has something new to bring: until now the empty
        // answer led to the fall-back and "e1-1".
        _nextUp = QStringList{episodeJson(1, 2, 3)};
        router.pushItem(QStringLiteral("/season"), *_emby.id(), itemOf(seasonOneJson));
        router.pop();
        QTRY_COMPARE(holder.playTarget().value<Item>().id, QStringLiteral("e1-2"));
        QCOMPARE(holder.episodeLine(), QStringLiteral("S1:E2-3 - Episode e1-2"));
        // Two loads: one from opening the page and one from coming back.
        QCOMPARE(count(QStringLiteral("/emby/Users/u-carol/Items/ser1")), 2);
        QCOMPARE(count(QStringLiteral("/emby/Shows/ser1/Seasons")), 2);
        // Similar series and collections are not asked again.
        QCOMPARE(count(QStringLiteral("/emby/Items/ser1/Similar")), similar);
        QCOMPARE(count(QStringLiteral("/emby/Users/u-carol/Items")), boxSets);
    }

    // ---- play

    // The player program: no source or track choice, secondary -1 while secondary subtitles are
    // off, the saved position in microseconds.
    void playWithPlayerProgram_data()
    {
        QTest::addColumn<bool>("series");
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<qint64>("position");
        // The saved position of 1,234,560 ticks of 100 ns is 123,456 microseconds.
        QTest::newRow("season: its first episode, resumed") << false << "e1-1" << qint64(123456);
        QTest::newRow("series, empty next up: the first episode") << true << "e1-1" << qint64(123456);
    }

    void playWithPlayerProgram()
    {
        QFETCH(bool, series);
        QFETCH(QString, itemId);
        QFETCH(qint64, position);

        // Both holders exist in every row, but only the one the row names is opened and played.
        SeasonPageHolder seasonPage;
        SeriesPageHolder seriesPage;
        if (series)
            openSeries(seriesPage, itemOf(seriesJson));
        else
            openSeason(seasonPage);
        // Has to come before play(), which starts the process that reads these settings.
        const QString file = recordNextPlayerRun();
        if (series)
            seriesPage.play(0);
        else
            seasonPage.play(0);
        // A real process has to start and write its file, hence the longer limit.
        QTRY_VERIFY2_WITH_TIMEOUT(!readFile(file).isEmpty(), "the player program's start", 20000);
        const QByteArray startup = readFile(file);
        const Json data = json::parse(startup)["playbackData"];
        QCOMPARE(json::toQString(data["item"]["Id"]), itemId);
        QVERIFY(data["sourceId"].is_null());
        QVERIFY(data["audioStreamIndex"].is_null());
        QVERIFY(data["subtitleStreamIndex"].is_null());
        QVERIFY(data["playbackInfo"].is_null());
        QCOMPARE(data["secondarySubtitleStreamIndex"].get<qint64>(), -1);
        QCOMPARE(data["position"].get<qint64>(), position);
        // The address includes the row's root, so the player would reach the same routes as the
        // page.
        QCOMPARE(json::toQString(data["embyServerUrl"]), _server.baseUrl().toString() + _root);
    }

    void playInAppAndOthers()
    {
        AppRouter router;
        RoutePage *page = router.pushItem(QStringLiteral("/season"), *_emby.id(), itemOf(seasonOneJson));
        SeasonPageHolder holder;
        openSeason(holder, &router, page);

        // An unknown player type starts nothing.
        holder.play(7);
        QCOMPARE(router.currentPath(), QStringLiteral("/season"));

        // Type 1 opens the player inside the app: a "/player" route whose argument carries the
        // playback data.
        holder.play(1);
        QCOMPARE(router.currentPath(), QStringLiteral("/player"));
        const PlaybackData data = router.currentPage()->argument().value<PlaybackData>();
        QCOMPARE(data.item.id, QStringLiteral("e1-1"));
        QCOMPARE(data.startPosition, std::optional<std::chrono::microseconds>(123456));
        QCOMPARE(data.secondarySubtitleStreamIndex, std::optional<qint64>(-1));
        QVERIFY(!data.sourceId && !data.audioStreamIndex && !data.subtitleStreamIndex && !data.playbackInfo);

        // Back from the player: reloaded.
        const int episodes = count(QStringLiteral("/emby/Shows/ser1/Episodes"));
        router.pop();
        QTRY_COMPARE(count(QStringLiteral("/emby/Shows/ser1/Episodes")), episodes + 1);
    }

    void playExternalBehindLoading_data()
    {
        QTest::addColumn<bool>("series");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("episodes");
        QTest::newRow("season: the season's episodes") << false << false << 3;
        QTest::newRow("season, mpv fails: the dialog closes too") << false << true << 3;
        // Next up is empty here, so the five episodes come from the fall-back and span both
        // seasons.
        QTest::newRow("series: the next episodes") << true << false << 5;
    }

    void playExternalBehindLoading()
    {
        QFETCH(bool, series);
        QFETCH(bool, fails);
        QFETCH(int, episodes);

        SeasonPageHolder seasonPage;
        SeriesPageHolder seriesPage;
        if (series)
            openSeries(seriesPage, itemOf(seriesJson));
        else
            openSeason(seasonPage);
        SeasonPlayOperations *operations = series ? seriesPage.playOperations() : seasonPage.playOperations();
        QList<bool> loading;
        // Records each change of the flag, so that a dialog opened twice or never closed shows up
        // in the sequence.
        connect(operations, &SeasonPlayOperations::externalLoadingChanged, this,
                [&] { loading << operations->externalLoading(); });
        std::optional<PlaybackData> handed;
        bool loadingWhileStarting = false;
        // Replaces the real external start. The coroutine reaches its captured variables through
        // this function object, so the object must live until the coroutine ends; waiting for the
        // flag to go back to false sees to that.
        operations->services().playExternal = [&](EmbyServer, PlaybackData data) -> QCoro::Task<void> {
            handed = data;
            loadingWhileStarting = operations->externalLoading();
            // Thrown inside a coroutine, the error reaches whoever awaits the task and not this
            // call site.
            if (fails)
                throw std::runtime_error("mpv missing");
            // Makes the lambda a coroutine, also on the path that does not throw.
            co_return;
        };
        if (series)
            seriesPage.play(2);
        else
            seasonPage.play(2);
        QTRY_VERIFY(handed);
        // The same sequence is expected with and without the failure: shown once, then closed.
        QTRY_COMPARE(loading, (QList<bool>{true, false}));
        QVERIFY(loadingWhileStarting);
        QCOMPARE(handed->item.id, QStringLiteral("e1-1"));
        QCOMPARE(handed->episodes->size(), episodes);
        QCOMPARE(handed->startPosition, std::optional<std::chrono::microseconds>(123456));
    }
};

// Runs with a QCoreApplication only, so the tests need no display. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSeasonSeriesHolders)
#include "tst_season_series_holders.moc"
