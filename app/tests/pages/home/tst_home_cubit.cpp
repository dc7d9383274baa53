// The home screen's loader and page holder against the loopback fake server: which requests each
// pass sends and when, the cache pass, the single-flight network pass and its one failure report,
// Jellyfin's next up, item changes, library order and visibility, the recommendation filter and
// the rows the page shows.

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include "short_answer_limits.h"
#include "server_test_support.h"
#include "common/network/error_toast.h"
#include "common/network/http_util.h"
#include "common/network/network_context.h"
#include "common/router/app_router.h"
#include "common/router/app_shell.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "home_fake_server.h"
#include "pages/home/home_cubit.h"
#include "pages/home/home_page_holder.h"
#include "pages/home/home_row_model.h"

using namespace server_test;
using namespace home_test;

Q_DECLARE_METATYPE(QList<Item>)

namespace {

bool g_cacheOn = true;

Item item(const QString &id, std::optional<QString> rating = std::nullopt, std::optional<QStringList> genres = std::nullopt)
{
    Item value;
    value.id = id;
    value.name = id;
    value.officialRating = std::move(rating);
    value.genres = std::move(genres);
    return value;
}

QStringList ids(const QList<Item> &items)
{
    QStringList out;
    for (const Item &value : items)
        out << value.id;
    return out;
}

QStringList viewIds(const QList<UserView> &views)
{
    QStringList out;
    for (const UserView &view : views)
        out << view.view.id + (view.isHidden ? QStringLiteral("(hidden)") : QString());
    return out;
}

const UserView *findView(const HomeState &state, const QString &id)
{
    for (const UserView &view : state.views)
        if (view.view.id == id)
            return &view;
    return nullptr;
}

UserData playedData(bool played, bool favorite = false)
{
    UserData data;
    data.played = played;
    data.isFavorite = favorite;
    return data;
}

// A loader with the filter "pg-13\nHorror" and a failure counter.
struct Loader
{
    explicit Loader(const EmbyServer &server)
        : cubit(server)
    {
        cubit.setRatingFilterSource([] { return QStringLiteral("  pg-13\nHorror \n"); });
        cubit.setErrorReporter([this](std::exception_ptr) { ++failures; });
    }
    HomeCubit cubit;
    int failures = 0;
};

// The answer of a server listing `count` libraries of one kind: l0, l1, ...
FakeResponse libraryList(int count, const QByteArray &kind)
{
    QList<QByteArray> libraries;
    for (int i = 0; i < count; ++i)
        libraries << "{\"Id\":\"l" + QByteArray::number(i) + "\",\"Name\":\"L\",\"CollectionType\":\"" + kind + "\"}";
    return FakeResponse::json(itemsBody(libraries));
}

QCoro::Task<void> markDone(QCoro::Task<void> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

}   // namespace

class TestHomeCubit : public QObject
{
    Q_OBJECT

private:
    Environment _env;

    EmbyServer saved(const HomeFakeServer &fake)
    {
        return addServer(server(fake.http.baseUrl().toString(), QStringLiteral("tok-emby"), fake.jellyfin));
    }

    // Waits until the answers of a network pass are in the response cache (they are written
    // without the answer waiting for the disk).
    bool cacheFilled(const EmbyServer &server)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            Loader probe(server);
            QCoro::waitFor(probe.cubit.getDataFromCache());
            const HomeState &s = probe.cubit.state();
            const UserView *movies = findView(s, QStringLiteral("lib-movies"));
            const UserView *live = findView(s, QStringLiteral("lib-live"));
            if (!s.recommend.isEmpty() && !s.resume.isEmpty() && movies && !movies->latestItems.isEmpty() && live
                && !live->latestItems.isEmpty())
                return true;
            QTest::qWait(20);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_env.setUp());
        network_context::setSettingsProvider([] {
            NetworkSettings settings;
            settings.enableResponseCache = g_cacheOn;
            return settings;
        });
    }

    void init() { g_cacheOn = true; }

    // First start: the cache pass sends nothing; the network pass sends one of each home call,
    // Latest only for the two libraries with latest items, no NextUp for Emby; a second getData
    // while it runs sends nothing and ends with it.
    void firstStartRequests()
    {
        HomeFakeServer fake;
        fake.delayMs = 100;
        QVERIFY(fake.listen());
        const EmbyServer server = saved(fake);
        Loader loader(server);

        QCoro::waitFor(loader.cubit.getDataFromCache());
        QCOMPARE(fake.http.requestCount(), 0);
        QCOMPARE(loader.cubit.state(), HomeState{});

        bool firstDone = false;
        auto first = markDone(loader.cubit.getData(), &firstDone);
        QVERIFY(loader.cubit.isLoading());
        QVERIFY(fake.http.waitForRequests(1));
        QCoro::waitFor(loader.cubit.getData());   // the running pass
        QVERIFY(firstDone);
        QVERIFY(!loader.cubit.isLoading());

        const QList<FakeRequest> recommend = fake.to(QStringLiteral("/Users/u-carol/Items"));
        QCOMPARE(recommend.size(), 1);
        QCOMPARE(recommend.first().queryItem(QStringLiteral("SortBy")), QStringLiteral("Random"));
        QCOMPARE(recommend.first().queryItem(QStringLiteral("Filters")), QStringLiteral("IsUnplayed"));
        QCOMPARE(recommend.first().queryItem(QStringLiteral("Limit")), QStringLiteral("20"));
        const QList<FakeRequest> resume = fake.to(QStringLiteral("/Users/u-carol/Items/Resume"));
        QCOMPARE(resume.size(), 1);
        QCOMPARE(resume.first().queryItem(QStringLiteral("Limit")), QStringLiteral("50"));
        QCOMPARE(fake.countTo(QStringLiteral("/Users/u-carol/Views")), 1);
        QStringList latestParents;
        for (const FakeRequest &r : fake.to(QStringLiteral("/Users/u-carol/Items/Latest")))
            latestParents << r.queryItem(QStringLiteral("ParentId"));
        latestParents.sort();
        QCOMPARE(latestParents, (QStringList{"lib-movies", "lib-tv"}));
        QCOMPARE(fake.countTo(QStringLiteral("/LiveTv/Channels")), 1);
        QCOMPARE(fake.countTo(QStringLiteral("/Shows/NextUp")), 0);
        QCOMPARE(fake.http.requestCount(), 6);

        const HomeState &state = loader.cubit.state();
        QCOMPARE(state.recommend.size(), 10);
        for (const char *dropped : {"r3", "r7", "r11", "r15"})
            QVERIFY(!ids(state.recommend).contains(dropped));
        QCOMPARE(ids(state.resume), (QStringList{"e1", "e2"}));
        QCOMPARE(viewIds(state.views), (QStringList{"lib-movies", "lib-tv", "lib-box", "lib-live"}));
        QCOMPARE(ids(findView(state, "lib-live")->latestItems), QStringList{"c1"});
        QVERIFY(findView(state, "lib-box")->latestItems.isEmpty());
        QVERIFY(state.nextUp.isEmpty());
        QCOMPARE(loader.failures, 0);

        // A pass after the first has ended is a new pass.
        QCoro::waitFor(loader.cubit.getData());
        QCOMPARE(fake.countTo(QStringLiteral("/Users/u-carol/Views")), 2);
    }

    // The page holder: the network pass starts only after the cache pass; a refresh for "/" while
    // it runs scrolls up and sends nothing more; "/favorite" is not for this page.
    void holderStartAndRefresh()
    {
        HomeFakeServer fake;
        fake.delayMs = 150;
        QVERIFY(fake.listen());
        const EmbyServer server = saved(fake);
        AppRouter router;
        HomePageHolder holder;
        holder.setSettings(false, false, 1.0);
        QSignalSpy scrolls(&holder, &HomePageHolder::scrollToTopRequested);
        QVERIFY(holder.open(*server.id(), QVariant(), &router));
        holder.cubit()->setRatingFilterSource([] { return QString(); });
        int failures = 0;
        holder.cubit()->setErrorReporter([&](std::exception_ptr) { ++failures; });
        QCOMPARE(fake.http.requestCount(), 0);   // the cache pass is still reading
        QVERIFY(fake.http.waitForRequests(1));
        QVERIFY(holder.cubit()->isLoading());

        QVERIFY(holder.onRefresh(QStringLiteral("/")));
        QCOMPARE(scrolls.size(), 1);
        QCOMPARE(scrolls.first().first().toInt(), 300);
        QVERIFY(!holder.onRefresh(QStringLiteral("/favorite")));
        QCOMPARE(scrolls.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!holder.cubit()->isLoading(), 10000);
        QCOMPARE(fake.http.requestCount(), 6);
        QCOMPARE(holder.cubit()->state().recommend.size(), 10);

        // A refresh with no location once the pass has ended: a new pass, the day's recommendation
        // from the cache.
        QVERIFY(holder.onRefresh(std::nullopt));
        QTRY_COMPARE_WITH_TIMEOUT(fake.http.requestCount(), 11, 10000);
        QTRY_VERIFY(!holder.cubit()->isLoading());
        QCOMPARE(fake.countTo(QStringLiteral("/Users/u-carol/Items")), 1);

        // Coming back to "/" reloads continue watching and next up only (Emby: no next up).
        router.goBranch(1);
        router.goBranch(0);
        QTRY_COMPARE_WITH_TIMEOUT(fake.countTo(QStringLiteral("/Users/u-carol/Items/Resume")), 3, 10000);
        // A change that stays on "/" is no return.
        emit router.changed();
        QTest::qWait(300);
        QCOMPARE(fake.http.requestCount(), 12);

        // Not shown: a refresh does nothing.
        holder.setShown(false);
        QVERIFY(!holder.onRefresh(QStringLiteral("/")));
        holder.close();
        QVERIFY(holder.cubit()->isClosed());
        QCOMPARE(failures, 0);
    }

    // A second start the same day: the rows come from the cache before any answer and no
    // recommendation is requested (cached till midnight); with the response cache off the cache
    // pass finds nothing and the recommendation is requested again.
    void secondStartFromCache()
    {
        HomeFakeServer fake;
        QVERIFY(fake.listen());
        const EmbyServer server = saved(fake);
        {
            Loader loader(server);
            QCoro::waitFor(loader.cubit.getData());
        }
        QVERIFY(cacheFilled(server));
        fake.http.clearRequests();
        fake.delayMs = 200;

        // Through the holder: the first request leaves after the cached rows are painted.
        AppRouter router;
        HomePageHolder holder;
        holder.setSettings(false, false, 1.0);
        std::optional<HomeState> atFirstRequest;
        connect(&fake.http, &FakeHttpServer::requestReceived, this, [&](const FakeRequest &) {
            if (!atFirstRequest)
                atFirstRequest = holder.cubit()->state();
        });
        QVERIFY(holder.open(*server.id(), QVariant(), &router));
        QTRY_VERIFY_WITH_TIMEOUT(atFirstRequest.has_value(), 10000);
        QCOMPARE(atFirstRequest->resume.size(), 2);
        QVERIFY(!atFirstRequest->recommend.isEmpty());
        QVERIFY(!findView(*atFirstRequest, "lib-movies")->latestItems.isEmpty());
        QVERIFY(!holder.rows().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!holder.cubit()->isLoading(), 10000);
        QCOMPARE(fake.countTo(QStringLiteral("/Users/u-carol/Items")), 0);
        QCOMPARE(fake.countTo(QStringLiteral("/Users/u-carol/Items/Resume")), 1);
        QCOMPARE(fake.countTo(QStringLiteral("/Users/u-carol/Views")), 1);
        holder.close();

        g_cacheOn = false;
        fake.http.clearRequests();
        Loader uncached(server);
        QCoro::waitFor(uncached.cubit.getDataFromCache());
        QCOMPARE(uncached.cubit.state(), HomeState{});
        QCOMPARE(fake.http.requestCount(), 0);
        QCoro::waitFor(uncached.cubit.getData());
        QCOMPARE(fake.countTo(QStringLiteral("/Users/u-carol/Items")), 1);
        QCOMPARE(uncached.cubit.state().recommend.size(), 10);
    }

    // Jellyfin: next up without "/emby", with EnableResumable false, and its row on the page.
    void jellyfinNextUp()
    {
        HomeFakeServer fake;
        fake.jellyfin = true;
        QVERIFY(fake.listen());
        const EmbyServer server = saved(fake);
        AppRouter router;
        HomePageHolder holder;
        holder.setSettings(false, false, 1.0);
        QVERIFY(holder.open(*server.id(), QVariant(), &router));
        QTRY_VERIFY_WITH_TIMEOUT(fake.countTo(QStringLiteral("/Shows/NextUp")) == 1, 10000);
        QTRY_VERIFY(!holder.cubit()->isLoading());
        const FakeRequest nextUp = fake.to(QStringLiteral("/Shows/NextUp")).first();
        QCOMPARE(nextUp.queryItem(QStringLiteral("EnableResumable")), QStringLiteral("false"));
        QCOMPARE(nextUp.queryItem(QStringLiteral("StartIndex")), QStringLiteral("0"));
        QCOMPARE(fake.http.requestsTo(QStringLiteral("/emby/Shows/NextUp")).size(), 0);
        QCOMPARE(ids(holder.cubit()->state().nextUp), QStringList{"n1"});
        const QList<HomeRow> rows = holder.rows();
        QVERIFY(rows.size() >= 2);
        QCOMPARE(rows.at(1).kind, HomeRow::Kind::nextUp);
        holder.close();
    }

    // A server listing 100,000 libraries: the list is read to its bound of 10,000 (the first ones
    // the server listed), built and sorted on a worker thread (the window goes on answering
    // meanwhile), in display order, and the pass ends with every row.
    void manyLibraries()
    {
        HomeFakeServer fake;
        QVERIFY(fake.listen());
        fake.views = libraryList(100000, "boxsets");
        const EmbyServer ordered = saved(fake).copyWith(
            {.hideLibraryList = QStringList{"l7"}, .libraryOrderIndexList = QStringList{"l99999", "l9999", "l5"}});
        const int sortedBefore = HomeCubit::backgroundSorts();
        Loader loader(ordered);
        QCoro::waitFor(loader.cubit.getData());
        QCOMPARE(loader.failures, 0);
        const QList<UserView> &views = loader.cubit.state().views;
        QCOMPARE(views.size(), 10000);
        QCOMPARE(views.at(0).view.id, QStringLiteral("l9999"));
        QCOMPARE(views.at(1).view.id, QStringLiteral("l5"));
        QCOMPARE(views.at(2).view.id, QStringLiteral("l0"));
        QCOMPARE(views.at(8).view.id, QStringLiteral("l7"));
        QVERIFY(views.at(8).isHidden);
        QCOMPARE(views.last().view.id, QStringLiteral("l9998"));
        QCOMPARE(HomeCubit::backgroundSorts() - sortedBefore, 1);
        QCOMPARE(fake.countTo(QStringLiteral("/Users/u-carol/Items/Latest")), 0);
    }

    // A server listing 300 libraries of films: one answer asks for the rows of the first hundred
    // in display order (hidden ones included), no more; a loader closed while its rows load gives
    // up those under way and asks for no other, not even those the HTTP stack still queues (it
    // sends six requests to a host at a time).
    void rowsOfALongLibraryList()
    {
        HomeFakeServer fake;
        QVERIFY(fake.listen());
        fake.views = libraryList(300, "movies");
        const EmbyServer server = saved(fake).copyWith(
            {.hideLibraryList = QStringList{"l250"}, .libraryOrderIndexList = QStringList{"l299", "l250"}});
        Loader loader(server);
        QCoro::waitFor(loader.cubit.getData());
        QCOMPARE(loader.failures, 0);
        QStringList asked;
        for (const FakeRequest &request : fake.to(QStringLiteral("/Users/u-carol/Items/Latest")))
            asked << request.queryItem(QStringLiteral("ParentId"));
        QCOMPARE(asked.size(), 100);
        QVERIFY(asked.contains(QStringLiteral("l299")));
        QVERIFY(asked.contains(QStringLiteral("l250")));
        QVERIFY(asked.contains(QStringLiteral("l97")));
        QVERIFY(!asked.contains(QStringLiteral("l98")));
        const QList<UserView> &views = loader.cubit.state().views;
        QCOMPARE(views.size(), 300);
        QCOMPARE(std::count_if(views.cbegin(), views.cend(), [](const UserView &v) { return !v.latestItems.isEmpty(); }),
                 100);

        fake.http.clearRequests();
        fake.holdGate = QStringLiteral("rows");
        Loader closing(server);
        auto pass = closing.cubit.getData();
        QTRY_VERIFY2_WITH_TIMEOUT(fake.http.heldCount(QStringLiteral("rows")) > 0 && fake.countTo(QStringLiteral("/Users/u-carol/Items/Latest")) > 0,
                                  "the first rows asked for", 10000);
        // All six connections wait for held answers (continue watching and rows); the other rows
        // wait in the HTTP stack's queue.
        QTRY_COMPARE_WITH_TIMEOUT(fake.http.awaitedCount(QStringLiteral("rows")), 6, 10000);
        const int askedBeforeClose = fake.countTo(QStringLiteral("/Users/u-carol/Items/Latest"));
        closing.cubit.close();
        QTRY_VERIFY2_WITH_TIMEOUT(fake.http.awaitedCount(QStringLiteral("rows")) == 0,
                                  "the closed loader's requests under way were not given up", 10000);
        fake.holdGate.clear();
        bool done = false;
        auto watching = markDone(std::move(pass), &done);
        QTRY_VERIFY2_WITH_TIMEOUT((fake.http.release(QStringLiteral("rows")), done), "the closed loader's pass ends", 10000);
        QVERIFY2(fake.countTo(QStringLiteral("/Users/u-carol/Items/Latest")) <= 16,
                 qPrintable(QString::number(fake.countTo(QStringLiteral("/Users/u-carol/Items/Latest")))));
        // Whatever was still queued would have gone out once a connection was free.
        QTest::qWait(300);
        QCOMPARE(fake.countTo(QStringLiteral("/Users/u-carol/Items/Latest")), askedBeforeClose);
    }

    // A library list that never ends or never arrives fails the pass within the (here short)
    // limits, with a text that says so; the other lists arrive, nothing of it is cached, and the
    // next pass fills the page.
    void libraryListThatNeverEnds_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QStringList>("texts");   // the reported text begins with one of them
        const QString tooLarge = QStringLiteral("The answer is larger than 1 MiB");
        const QString silent = QStringLiteral("No data for 1 s");
        // Given up by its size, or, where Qt's network thread keeps an endless answer to itself, by
        // the silence; a trickle by the whole-answer limit (or the silence on a stalled machine).
        QTest::newRow("endless")
            << FakeResponse::endless("{\"Id\":\"x\",\"Name\":\"" + QByteArray(1000, 'n') + "\"},",
                                     "application/json", R"({"Items":[)")
            << QStringList{tooLarge, silent};
        QTest::newRow("trickling") << FakeResponse::json(QByteArray(100000, ' ')).withStream(1, 50)
                                   << QStringList{QStringLiteral("The answer was still coming after 3 s"), silent};
    }
    void libraryListThatNeverEnds()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QStringList, texts);
        const ShortAnswerLimits limits;
        HomeFakeServer fake;
        QVERIFY(fake.listen());
        fake.views = answer;
        const EmbyServer server = saved(fake);
        HomeCubit cubit(server);
        QStringList reported;
        cubit.setErrorReporter([&reported](std::exception_ptr error) {
            reported << ErrorExtension::toastText(error).value_or(QString());
        });
        QCoro::waitFor(cubit.getData());
        QCOMPARE(reported.size(), 1);
        const QString shown = reported.first();
        QVERIFY2(std::any_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return shown.startsWith(t); }),
                 qPrintable(shown));
        QVERIFY(cubit.state().views.isEmpty());
        QCOMPARE(cubit.state().resume.size(), 2);
        Loader cached(server);
        QCoro::waitFor(cached.cubit.getDataFromCache());
        QVERIFY(cached.cubit.state().views.isEmpty());

        fake.views.reset();
        QCoro::waitFor(cubit.getData());
        QCOMPARE(reported.size(), 1);
        QCOMPARE(cubit.state().views.size(), 4);
    }

    // The earliest failure of a network pass is reported once, after every load has ended; the
    // lists that did arrive stay; a loader closed before the end reports nothing; the cache pass
    // and refreshData never report.
    void failureReportedOnce()
    {
        HomeFakeServer fake;
        QVERIFY(fake.listen());
        fake.failing = {QStringLiteral("/emby/Users/u-carol/Views"), QStringLiteral("/emby/LiveTv/Channels"),
                        QStringLiteral("/emby/Users/u-carol/Items/Resume")};
        const EmbyServer server = saved(fake);
        Loader loader(server);
        QCoro::waitFor(loader.cubit.getData());
        QCOMPARE(loader.failures, 1);
        QCOMPARE(loader.cubit.state().recommend.size(), 10);
        QCoro::waitFor(loader.cubit.refreshData());
        QCoro::waitFor(loader.cubit.getDataFromCache());
        QCOMPARE(loader.failures, 1);

        // A failing row fails the pass while the other rows still arrive.
        fake.failing = {QStringLiteral("/emby/LiveTv/Channels")};
        Loader rows(server);
        QCoro::waitFor(rows.cubit.getData());
        QCOMPARE(rows.failures, 1);
        QCOMPARE(ids(findView(rows.cubit.state(), "lib-movies")->latestItems), (QStringList{"m1", "e1"}));

        fake.delayMs = 200;
        Loader closing(server);
        auto pass = closing.cubit.getData();
        QVERIFY(fake.http.waitForRequests(fake.http.requestCount() + 1));
        closing.cubit.close();
        QCoro::waitFor(std::move(pass));
        QCOMPARE(closing.failures, 0);
        // Answers after closing change nothing (the recommendation came from the cache before).
        QVERIFY(closing.cubit.state().resume.isEmpty());
        QVERIFY(closing.cubit.state().views.isEmpty());
    }

    // Each row publishes on its own: while one row reloads it keeps its items, and the rows that
    // answered first are shown already.
    void rowsPublishAlone()
    {
        HomeFakeServer fake;
        QVERIFY(fake.listen());
        const EmbyServer server = saved(fake);
        Loader loader(server);
        QCoro::waitFor(loader.cubit.getData());
        QCOMPARE(ids(findView(loader.cubit.state(), "lib-movies")->latestItems), (QStringList{"m1", "e1"}));

        fake.http.on("GET", "/emby/Users/u-carol/Items/Latest", [](const FakeRequest &r) {
            if (r.queryItem(QStringLiteral("ParentId")) == QLatin1String("lib-movies"))
                return FakeResponse::json(arrayBody({R"({"Id":"m9","Name":"New film","Type":"Movie"})"})).withDelay(400);
            return FakeResponse::json(arrayBody({R"({"Id":"s9","Name":"New show","Type":"Series"})"}));
        });
        auto pass = loader.cubit.getData();
        QTRY_COMPARE_WITH_TIMEOUT(ids(findView(loader.cubit.state(), "lib-tv")->latestItems), QStringList{"s9"}, 10000);
        QCOMPARE(ids(findView(loader.cubit.state(), "lib-movies")->latestItems), (QStringList{"m1", "e1"}));
        QVERIFY(loader.cubit.isLoading());
        QCoro::waitFor(std::move(pass));
        QCOMPARE(ids(findView(loader.cubit.state(), "lib-movies")->latestItems), QStringList{"m9"});
        QCOMPARE(loader.failures, 0);
    }

    // Item changes: a played change patches continue watching and the rows at once and fetches
    // continue watching again; a favourite change only patches; another server's change and
    // removal change nothing; a removal drops the item from continue watching.
    void itemChanges()
    {
        HomeFakeServer fake;
        QVERIFY(fake.listen());
        const EmbyServer server = saved(fake);
        AppRouter router;
        HomePageHolder holder;
        holder.setSettings(false, false, 1.0);
        QVERIFY(holder.open(*server.id(), QVariant(), &router));
        QTRY_VERIFY_WITH_TIMEOUT(fake.http.requestCount() == 6 && !holder.cubit()->isLoading(), 10000);
        HomeCubit *cubit = holder.cubit();
        const qint64 id = *server.id();

        const HomeState before = cubit->state();
        holder.onItemEffect(UpdateItemPlayedEffect(id + 1000, QStringLiteral("e1"), playedData(true)));
        QCOMPARE(cubit->state(), before);
        holder.onItemEffect(DeleteResumeItemEffect(id + 1000, item(QStringLiteral("e1"))));
        QCOMPARE(cubit->state(), before);

        holder.onItemEffect(UpdateItemFavoriteEffect(id, QStringLiteral("m1"), playedData(false, true)));
        QVERIFY(findView(cubit->state(), "lib-movies")->latestItems.first().userData->isFavorite);
        QTest::qWait(100);
        QCOMPARE(fake.countTo(QStringLiteral("/Users/u-carol/Items/Resume")), 1);

        fake.resume = {{QStringLiteral("e2"), false}};
        holder.onItemEffect(UpdateItemPlayedEffect(id, QStringLiteral("e1"), playedData(true)));
        // Patched at once, in continue watching and in the movie row that also holds it.
        QVERIFY(cubit->state().resume.first().userData->played);
        QVERIFY(findView(cubit->state(), "lib-movies")->latestItems.at(1).userData->played);
        QTRY_COMPARE_WITH_TIMEOUT(fake.countTo(QStringLiteral("/Users/u-carol/Items/Resume")), 2, 10000);
        QTRY_COMPARE(ids(cubit->state().resume), QStringList{"e2"});

        holder.onItemEffect(DeleteResumeItemEffect(id, item(QStringLiteral("e2"))));
        QVERIFY(cubit->state().resume.isEmpty());
        holder.close();
    }

    // With the response cache off, hiding and moving libraries reaches the page at once without a
    // request: the hidden library's rows go, the order follows the new list.
    void libraryChangesWithoutCache()
    {
        g_cacheOn = false;
        HomeFakeServer fake;
        QVERIFY(fake.listen());
        const EmbyServer server = saved(fake);
        AppRouter router;
        HomePageHolder holder;
        holder.setSettings(true, false, 1.0);
        QVERIFY(holder.open(*server.id(), QVariant(), &router));
        QTRY_VERIFY_WITH_TIMEOUT(fake.http.requestCount() == 6 && !holder.cubit()->isLoading(), 10000);
        auto latestRows = [&] {
            QStringList out;
            for (const HomeRow &row : holder.rows())
                if (row.kind == HomeRow::Kind::latest)
                    out << row.libraryId;
            return out;
        };
        QCOMPARE(latestRows(), (QStringList{"lib-movies", "lib-tv", "lib-live"}));

        // The list as it was when the page opened: the first change passes and changes nothing.
        QList<EmbyServer> list{server};
        holder.onServerListChanged(list);
        QCOMPARE(viewIds(holder.cubit()->state().views), (QStringList{"lib-movies", "lib-tv", "lib-box", "lib-live"}));

        const int requestsBefore = fake.http.requestCount();
        const EmbyServer changed = server.copyWith(
            {.hideLibraryList = QStringList{"lib-tv"}, .libraryOrderIndexList = QStringList{"lib-live", "lib-movies"}});
        holder.onServerListChanged(QList<EmbyServer>{changed});
        QCOMPARE(viewIds(holder.cubit()->state().views),
                 (QStringList{"lib-live", "lib-movies", "lib-tv(hidden)", "lib-box"}));
        QCOMPARE(latestRows(), (QStringList{"lib-live", "lib-movies"}));
        // The hidden library keeps its items: showing it again needs no request either.
        QVERIFY(!findView(holder.cubit()->state(), "lib-tv")->latestItems.isEmpty());
        QTest::qWait(200);
        QCOMPARE(fake.http.requestCount(), requestsBefore);

        // Back to the server's order and nothing hidden.
        holder.onServerListChanged(QList<EmbyServer>{server});
        QCOMPARE(latestRows(), (QStringList{"lib-movies", "lib-tv", "lib-live"}));
        QTest::qWait(100);
        QCOMPARE(fake.http.requestCount(), requestsBefore);
        holder.close();
    }

    // The holder follows the application's holders: a confirmed played change, a refresh request
    // and a hidden library; after disposal none of them reaches it.
    void applicationHolders()
    {
        HomeFakeServer fake;
        QVERIFY(fake.listen());
        fake.http.on("POST", "/emby/Users/u-carol/PlayedItems/e1",
                     FakeResponse::json(R"({"Played":true,"IsFavorite":false})"));
        const EmbyServer server = saved(fake);
        ItemCubit::setTraktHistoryUpdater([](EmbyServer, Item, bool) {});
        ItemCubit &items = ItemCubit::instance();
        RefreshCubit &refresh = *MyAppState::instance()->refreshCubit();
        EmbyServerCubit &servers = EmbyServerCubit::instance();
        runVoid(servers.getServerList());
        AppRouter router;
        HomePageHolder holder;
        holder.setSettings(false, false, 1.0);
        QSignalSpy scrolls(&holder, &HomePageHolder::scrollToTopRequested);
        QVERIFY(holder.open(*server.id(), QVariant(), &router));
        QTRY_VERIFY_WITH_TIMEOUT(fake.http.requestCount() == 6 && !holder.cubit()->isLoading(), 10000);

        fake.resume = {{QStringLiteral("e2"), false}};
        runVoid(items.switchPlayedStatus(server, holder.cubit()->state().resume.first()));
        QTRY_COMPARE_WITH_TIMEOUT(ids(holder.cubit()->state().resume), QStringList{"e2"}, 10000);
        QCOMPARE(fake.countTo(QStringLiteral("/Users/u-carol/Items/Resume")), 2);

        refresh.refresh(QStringLiteral("/"));
        QCOMPARE(scrolls.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(fake.countTo(QStringLiteral("/Users/u-carol/Views")), 2, 10000);
        QTRY_VERIFY(!holder.cubit()->isLoading());

        EmbyServer listed;
        for (const EmbyServer &candidate : *servers.state().servers)
            if (candidate.id() == server.id())
                listed = candidate;
        runVoid(servers.toggleLibraryVisible(listed, QStringLiteral("lib-tv")));
        QVERIFY(findView(holder.cubit()->state(), "lib-tv")->isHidden);

        holder.close();
        refresh.refresh(QStringLiteral("/"));
        QCOMPARE(scrolls.size(), 1);
        ItemCubit::setTraktHistoryUpdater({});
    }

    // Coming back to "/" from a detail page reloads continue watching and next up (Jellyfin);
    // going to the detail page reloads nothing.
    void routerBackHome()
    {
        HomeFakeServer fake;
        fake.jellyfin = true;
        QVERIFY(fake.listen());
        const EmbyServer server = saved(fake);
        AppRouter router;
        HomePageHolder holder;
        holder.setSettings(false, false, 1.0);
        QVERIFY(holder.open(*server.id(), QVariant(), &router));
        QTRY_VERIFY_WITH_TIMEOUT(fake.http.requestCount() == 7 && !holder.cubit()->isLoading(), 10000);

        const QVariantMap series{{QStringLiteral("Id"), QStringLiteral("s1")}, {QStringLiteral("Name"), QStringLiteral("Show")}, {QStringLiteral("Type"), QStringLiteral("Series")}};
        router.push(QStringLiteral("/series"), QVariantList{*server.id(), series});
        QTest::qWait(200);
        QCOMPARE(fake.http.requestCount(), 7);
        router.pop();
        QTRY_COMPARE_WITH_TIMEOUT(fake.countTo(QStringLiteral("/Shows/NextUp")), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(fake.countTo(QStringLiteral("/Users/u-carol/Items/Resume")), 2, 10000);
        QTest::qWait(200);
        QCOMPARE(fake.http.requestCount(), 9);
        holder.close();
    }

    void serverListFilter()
    {
        const EmbyServer a = server(QStringLiteral("http://a")).copyWith({});
        EmbyServer::Fields fields = a.fields();
        fields.id = 7;
        const EmbyServer seven(fields);
        const EmbyServer renamed = seven.copyWith({.remark = QStringLiteral("new remark")});
        const EmbyServer hidden = seven.copyWith({.hideLibraryList = QStringList{"x"}});
        const EmbyServer ordered = hidden.copyWith({.libraryOrderIndexList = QStringList{"y", "x"}});

        HomeServerListFilter filter(7);
        QVERIFY(filter.passes(QList<EmbyServer>{seven}));      // the first change
        QVERIFY(!filter.passes(QList<EmbyServer>{renamed}));   // other fields
        QVERIFY(filter.passes(QList<EmbyServer>{hidden}));
        QVERIFY(filter.passes(QList<EmbyServer>{ordered}));
        QVERIFY(!filter.passes(QList<EmbyServer>{ordered}));
        QVERIFY(filter.passes(QList<EmbyServer>{}));   // gone: no lists
        QVERIFY(!filter.passes(std::nullopt));
        QVERIFY(filter.passes(QList<EmbyServer>{seven}));   // back, with empty lists
    }

    void recommendFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<QStringList>("kept");

        const QList<Item> mixed{item("a", "PG-13"), item("b", "R", QStringList{"horror"}), item("c"),
                                item("d", "", QStringList{}), item("e", "R", QStringList{"Drama"})};
        QTest::newRow("rating and genre ignoring case") << "pg-13\nHorror" << mixed << QStringList{"c", "d", "e"};
        QTest::newRow("outer spaces trimmed") << "  pg-13\nHorror  " << mixed << QStringList{"c", "d", "e"};
        QTest::newRow("inner line keeps its space")
            << "PG-13\n R" << QList<Item>{item("a", "R"), item("b", "PG-13")} << QStringList{"a"};
        QTest::newRow("line ending with a space") << "Horror \nPG-13" << mixed << QStringList{"b", "c", "d", "e"};
        QTest::newRow("empty filter keeps all") << "" << mixed << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("blank filter keeps all") << " \n " << mixed << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("no rating and no genres never dropped")
            << "\nR" << QList<Item>{item("a"), item("b", "R")} << QStringList{"a"};

        QList<Item> twenty;
        QStringList firstTen;
        for (int i = 0; i < 20; ++i) {
            twenty << item(QString::number(i), "R");
            if (i < 10)
                firstTen << QString::number(i);
        }
        QTest::newRow("first 10 of 20") << "PG" << twenty << firstTen;
        QList<Item> seven;
        QStringList sevenIds;
        for (int i = 0; i < 10; ++i) {
            seven << item(QString::number(i), i < 3 ? "X" : "R");
            if (i >= 3)
                sevenIds << QString::number(i);
        }
        QTest::newRow("7 left: all 7") << "x" << seven << sevenIds;
    }

    void recommendFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QList<Item>, items);
        QFETCH(QStringList, kept);
        QCOMPARE(ids(HomeCubit::filterRecommend(items, filter)), kept);
    }

    void sortViews_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("empty list: server order") << QStringList{} << QStringList{"a", "b", "c", "d"};
        QTest::newRow("b, a") << QStringList{"b", "a"} << QStringList{"b", "a", "c", "d"};
        QTest::newRow("unknown ids ignored") << QStringList{"zz", "d"} << QStringList{"d", "a", "b", "c"};
        QTest::newRow("all listed") << QStringList{"d", "c", "b", "a"} << QStringList{"d", "c", "b", "a"};
    }

    void sortViews()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, sorted);
        QList<UserView> views;
        for (const char *id : {"a", "b", "c", "d"})
            views << UserView{item(id), {}, false};
        QCOMPARE(viewIds(HomeCubit::sortViews(views, order, {"a", "b", "c", "d"})), sorted);
        // Unlisted libraries follow the server's order even when the held list was sorted otherwise.
        QList<UserView> shuffled{views.at(3), views.at(1), views.at(0), views.at(2)};
        QCOMPARE(viewIds(HomeCubit::sortViews(shuffled, order, {"a", "b", "c", "d"})), sorted);
    }

    void rows_data()
    {
        QTest::addColumn<bool>("hideRecommend");
        QTest::addColumn<bool>("hideResume");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("default") << false << false << QStringList{"resume", "nextUp", "library", "latest:lib-p", "latest:lib-w"};
        QTest::newRow("no carousel: libraries first")
            << true << false << QStringList{"library", "resume", "nextUp", "latest:lib-p", "latest:lib-w"};
        QTest::newRow("no resume") << false << true << QStringList{"library", "latest:lib-p", "latest:lib-w"};
        QTest::newRow("neither") << true << true << QStringList{"library", "latest:lib-p", "latest:lib-w"};
    }

    void rows()
    {
        QFETCH(bool, hideRecommend);
        QFETCH(bool, hideResume);
        QFETCH(QStringList, kinds);
        Item portrait = item("p1");
        portrait.primaryImageAspectRatio = 0.67;
        Item wide = item("w1");
        wide.primaryImageAspectRatio = 1.78;
        Item boxLibrary = item("lib-box");
        boxLibrary.collectionType = QStringLiteral("boxsets");
        HomeState state;
        state.recommend = {item("r")};
        state.resume = {item("e1")};
        state.nextUp = {item("n1")};
        state.views = {UserView{item("lib-p"), {portrait}, false}, UserView{item("lib-hidden"), {wide}, true},
                       UserView{boxLibrary, {}, false}, UserView{item("lib-w"), {wide}, false}};
        const QList<HomeRow> rows = homeRows(state, hideRecommend, hideResume, 1.5);
        QStringList got;
        for (const HomeRow &row : rows) {
            switch (row.kind) {
            case HomeRow::Kind::resume:
                got << "resume";
                QCOMPARE(row.tileWidth, 216 * 1.5);
                QVERIFY(row.thumbFirst);
                QVERIFY(row.showRemoveFromResume);
                QCOMPARE(row.aspectRatio, 16.0 / 9.0);
                break;
            case HomeRow::Kind::nextUp:
                got << "nextUp";
                QCOMPARE(row.tileWidth, 216 * 1.5);
                QVERIFY(row.thumbFirst);
                QVERIFY(!row.showRemoveFromResume);
                break;
            case HomeRow::Kind::library:
                got << "library";
                QCOMPARE(row.tileWidth, 200 * 1.5);
                QCOMPARE(row.titleLines, 1);
                QVERIFY(!row.yearLine);
                break;
            case HomeRow::Kind::latest:
                got << "latest:" + row.libraryId;
                QCOMPARE(row.titleRoute, QStringLiteral("/view"));
                QVERIFY(row.yearLine);
                QCOMPARE(state.views.at(row.viewIndex).view.id, row.libraryId);
                if (row.libraryId == "lib-p") {
                    QCOMPARE(row.tileWidth, 144 * 1.5);
                    QCOMPARE(row.aspectRatio, 2.0 / 3.0);
                } else {
                    QCOMPARE(row.tileWidth, 216 * 1.5);
                    QCOMPARE(row.aspectRatio, 16.0 / 9.0);
                }
                break;
            }
        }
        QCOMPARE(got, kinds);
        QCOMPARE(homeShowsHeader(state, hideRecommend), !hideRecommend);
        QVERIFY(!homeShowsHeader(HomeState{}, false));

        // Only hidden libraries: no library row.
        HomeState hiddenOnly;
        hiddenOnly.views = {UserView{item("x"), {wide}, true}};
        QVERIFY(homeRows(hiddenOnly, hideRecommend, hideResume).isEmpty());
    }

    // The rows follow reorders, hidden libraries and new items row by row: no reset, every row
    // that stays keeps its tiles model, whose items change in place.
    void rowModelChangesInPlace()
    {
        Item wide = item("w1");
        wide.primaryImageAspectRatio = 1.78;
        HomeState state;
        state.resume = {item("e1"), item("e2")};
        state.views = {UserView{item("a"), {wide}, false}, UserView{item("b"), {item("b1")}, false}};
        HomeRowListModel model;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        auto keys = [&model] {
            QStringList out;
            for (int row = 0; row < model.rowCount(); ++row)
                out << model.data(model.index(row), HomeRowListModel::KeyRole).toString();
            return out;
        };

        model.update(homeRows(state, false, false), state);
        QCOMPARE(keys(), (QStringList{"resume", "library", "latest:a", "latest:b"}));
        ItemListModel *latestA = model.itemsOf("latest:a");
        ItemListModel *resume = model.itemsOf("resume");
        QVERIFY(latestA && resume);
        QCOMPARE(model.data(model.index(2), HomeRowListModel::ItemsRole).value<ItemListModel *>(), latestA);
        QCOMPARE(model.data(model.index(2), HomeRowListModel::TitleRole).toString(), QStringLiteral("a"));

        // b before a; recommendations off: libraries first.
        state.views = {state.views.at(1), state.views.at(0)};
        model.update(homeRows(state, true, false), state);
        QCOMPARE(keys(), (QStringList{"library", "resume", "latest:b", "latest:a"}));
        QVERIFY(moves.count() > 0);
        QCOMPARE(model.itemsOf("latest:a"), latestA);
        QCOMPARE(ids(model.itemsOf("library")->items()), (QStringList{"b", "a"}));

        // One more item in a's row: the same model, one row inserted.
        QSignalSpy inserted(latestA, &QAbstractItemModel::rowsInserted);
        QSignalSpy tileResets(latestA, &QAbstractItemModel::modelReset);
        state.views[1] = state.views.at(1).copyWith(QList<Item>{wide, item("w2")});
        model.update(homeRows(state, true, false), state);
        QCOMPARE(ids(latestA->items()), (QStringList{"w1", "w2"}));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(tileResets.count(), 0);

        // b hidden: its latest row and its library tile go; continue watching keeps its model.
        state.views[0].isHidden = true;
        model.update(homeRows(state, true, false), state);
        QCOMPARE(keys(), (QStringList{"library", "resume", "latest:a"}));
        QCOMPARE(ids(model.itemsOf("library")->items()), QStringList{"a"});
        QCOMPARE(model.itemsOf("resume"), resume);
        QVERIFY(removals.count() > 0);
        QCOMPARE(resets.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHomeCubit)
#include "tst_home_cubit.moc"
