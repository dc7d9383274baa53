// The pages that load from a server, each closed while it loads, against the loopback fake server:
// the request a closed page has under way is given up, the requests Qt still queues for it (it
// sends six to a host at a time) never reach the server, and the same page opened again right
// after loads fully through the connection the closed one freed. A page hidden in another branch
// while it loads gives its requests up too, so that the page shown gets the connections, and asks
// again when it is shown again.
//
// Five of the six connections to the fake server wait on held answers of other requests (not a
// page's), so a page gets one connection: its first request runs there and the others queue.

#include <QRegularExpression>
#include <QTest>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <variant>

#include "server_test_support.h"
#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/state/emby_server_cubit.h"
#include "fakehttpserver.h"
#include "common/router/app_router.h"
#include "pages/favorite/favorite_page_holder.h"
#include "pages/federated/federated_page_holder.h"
#include "pages/media_info/box_set_page_holder.h"
#include "pages/media_info/people_page_holder.h"
#include "pages/media_info/playback_info_page_holder.h"
#include "pages/media_info/playback_info_screen.h"
#include "pages/season/season_page_holder.h"
#include "pages/series/series_page_holder.h"
#include "pages/view/view_list_holder.h"
#include "pages/view/view_screen_holder.h"
#include "utils/json.h"

using namespace server_test;

namespace {

const QString kItems = QStringLiteral("/emby/Users/u-carol/Items/");
// Answered at once: the film's item, which the playback page must have before it asks the rest.
const QString kFilm = QStringLiteral("mov1");
// The other requests' paths: held answers that keep five connections busy, and the probe.
const QString kBlocker = QStringLiteral("blocker");
const QString kProbe = QStringLiteral("probe");
constexpr int kBlockers = 5;

QByteArray listBody(const QString &item)
{
    return QStringLiteral(R"({"Items":[%1],"TotalRecordCount":1})").arg(item).toUtf8();
}

QString itemJson(const QString &id)
{
    if (id == QLatin1String("ser1"))
        return QStringLiteral(R"({"Id":"ser1","Name":"Show","Type":"Series"})");
    if (id == QLatin1String("sea1"))
        return QStringLiteral(R"({"Id":"sea1","Name":"Season 1","Type":"Season","SeriesId":"ser1","IndexNumber":1})");
    if (id == QLatin1String("box1"))
        return QStringLiteral(R"({"Id":"box1","Name":"Collection","Type":"BoxSet"})");
    if (id == QLatin1String("per1"))
        return QStringLiteral(R"({"Id":"per1","Name":"Someone","Type":"Person"})");
    if (id == QLatin1String("lib1"))
        return QStringLiteral(R"({"Id":"lib1","Name":"Films","Type":"CollectionFolder","CollectionType":"movies"})");
    return QStringLiteral(R"({"Id":"%1","Name":"Film %1","Type":"Movie","UserData":{"IsFavorite":true,"Played":false}})")
        .arg(id);
}

Item itemOf(const QString &id)
{
    return Item::fromJson(json::parse(itemJson(id).toUtf8()));
}

// Awaits a request that is not a page's; counts its end (answer or failure).
QCoro::Task<void> countEnd(QCoro::Task<Item> task, int *ended)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
    ++*ended;
}

// A page of one kind, opened on the test server: how it closes (as when its screen goes) and
// whether it shows everything it loads.
struct Page
{
    std::shared_ptr<QObject> holder;
    std::function<void()> close;
    std::function<bool()> loaded;
};

template <class Holder>
Page detailPage(qint64 serverId, const QVariant &argument, std::function<bool(Holder &)> loaded)
{
    auto holder = std::make_shared<Holder>();
    holder->open(serverId, argument, nullptr);
    Holder *h = holder.get();
    return Page{holder, [h] { h->close(); }, [h, loaded] { return loaded(*h); }};
}

template <class C>
bool allServersShown(const C *cubit)
{
    const auto &entries = cubit->state().entries;
    return !entries.isEmpty()
        && std::all_of(entries.cbegin(), entries.cend(), [](const auto &entry) { return entry.status == FederatedStatus::success; });
}

Page openPage(const QString &kind, qint64 serverId, const EmbyServer &server)
{
    if (kind == QLatin1String("series"))
        return detailPage<SeriesPageHolder>(serverId, QVariant::fromValue(itemOf(QStringLiteral("ser1"))), [](SeriesPageHolder &h) {
            const auto *shown = std::get_if<SeriesSuccessState>(&h.cubit()->state());
            return shown && shown->seasons && shown->similar && shown->boxSets && shown->nextUp;
        });
    if (kind == QLatin1String("season"))
        return detailPage<SeasonPageHolder>(serverId, QVariant::fromValue(itemOf(QStringLiteral("sea1"))), [](SeasonPageHolder &h) {
            const auto *shown = std::get_if<SeasonSuccessState>(&h.cubit()->state());
            return shown && shown->items;
        });
    if (kind == QLatin1String("collection"))
        return detailPage<BoxSetPageHolder>(serverId, QVariant::fromValue(itemOf(QStringLiteral("box1"))), [](BoxSetPageHolder &h) {
            const auto *shown = std::get_if<BoxSetSuccessState>(&h.cubit()->state());
            return shown && shown->items.size() == 1;
        });
    if (kind == QLatin1String("person"))
        // The person's page takes the person's id.
        return detailPage<PeoplePageHolder>(serverId, QStringLiteral("per1"), [](PeoplePageHolder &h) {
            const auto *shown = std::get_if<PeopleSuccessState>(&h.cubit()->state());
            return shown && shown->movies && shown->series && shown->episodes;
        });
    if (kind == QLatin1String("playback"))
        return detailPage<PlaybackInfoPageHolder>(serverId, QVariant::fromValue(itemOf(kFilm)), [](PlaybackInfoPageHolder &h) {
            const PlaybackInfoCubit *cubit = h.model() ? h.model()->cubit() : nullptr;
            const auto *shown = cubit ? std::get_if<PlaybackInfoSuccessState>(&cubit->state()) : nullptr;
            return shown && shown->similar && shown->boxSets && cubit->getPlaybackInfoFromCache(kFilm);
        });
    if (kind == QLatin1String("federated")) {
        auto holder = std::make_shared<FederatedPageHolder>();
        holder->start(&EmbyServerCubit::instance(), nullptr, nullptr);
        FederatedPageHolder *h = holder.get();
        return Page{holder, [h] { h->dispose(); }, [h] { return allServersShown(h->resumeCubit()) && allServersShown(h->favoriteCubit())
                                                             && allServersShown(h->libraryCubit()); }};
    }
    // The library screen's shuffle: the screen goes with its holder.
    auto holder = std::make_shared<ViewScreenHolder>();
    holder->setUp(server, itemOf(QStringLiteral("lib1")));
    auto played = std::make_shared<QString>();
    ShufflePlayer player;
    player.playProgram = [played](QtPlaybackData) { *played = QStringLiteral("program"); };
    player.playerType = [] { return qint64(0); };
    player.enableSecondarySubtitle = [] { return false; };
    holder->cubit()->setPlayer(player);
    holder->shuffle();
    auto kept = std::make_shared<std::shared_ptr<ViewScreenHolder>>(std::move(holder));
    return Page{nullptr, [kept] { kept->reset(); }, [played] { return !played->isEmpty(); }};
}

}   // namespace

class TestPageRequests : public QObject
{
    Q_OBJECT

    Environment _env;
    FakeHttpServer _server;
    EmbyServer _emby;
    QString _root;
    int _serial = 0;
    QString _gate;   // non-empty: the pages' answers are held there
    QStringList _toasts;
    int _blockersEnded = 0;
    bool _blockersStarted = false;

    // The requests of pages that reached the server (blockers and probes left out), by path.
    QStringList pageRequests() const
    {
        QStringList paths;
        for (const FakeRequest &request : _server.requests()) {
            const QString path = request.path.mid(_root.size());
            if (request.path.startsWith(_root) && !path.startsWith(kItems + kBlocker) && !path.startsWith(kItems + kProbe))
                paths << path;
        }
        return paths;
    }

    // A request that is not a page's, sent on the page server's connections.
    QCoro::Task<void> other(const QString &id, int *ended)
    {
        return countEnd(Repository::getItemInfo(_emby, CacheMode::networkOnly, id), ended);
    }

    // Holds five of the six connections Qt opens to the page server with requests that are not a
    // page's, so that a page gets one: one of its requests runs, the others queue.
    std::vector<QCoro::Task<void>> holdAllConnectionsButOne()
    {
        std::vector<QCoro::Task<void>> blockers;
        _blockersStarted = true;
        for (int i = 0; i < kBlockers; ++i)
            blockers.push_back(other(kBlocker + QString::number(i), &_blockersEnded));
        [&] { QTRY_COMPARE_WITH_TIMEOUT(_server.awaitedCount(kBlocker), kBlockers, 10000); }();
        return blockers;
    }

    void pageKinds()
    {
        QTest::addColumn<QString>("kind");
        // How many requests the page has asked for when the first of them waits: all of them
        // (one runs, the others queue), the playback page's after its item arrived.
        QTest::addColumn<int>("asked");
        QTest::newRow("series: item, seasons, similar, collections, next up") << QStringLiteral("series") << 5;
        QTest::newRow("season: item, episodes") << QStringLiteral("season") << 2;
        QTest::newRow("collection: item, children") << QStringLiteral("collection") << 2;
        QTest::newRow("person: item, films, series, episodes") << QStringLiteral("person") << 4;
        QTest::newRow("playback: similar, collections, playback information") << QStringLiteral("playback") << 3;
        QTest::newRow("federated: continue watching, favourites, libraries") << QStringLiteral("federated") << 3;
        QTest::newRow("library shuffle: the draw") << QStringLiteral("view") << 1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_env.setUp());
        QVERIFY(_server.listen());
        connect(&ToastUtil::instance(), &ToastUtil::toastRequested, this,
                [this](const QString &text, ToastSeverity) { _toasts << text; });
    }

    void init()
    {
        removeAllServers();
        _server.clearRoutes();
        _server.clearRequests();
        _toasts.clear();
        _gate.clear();
        _blockersEnded = 0;
        _blockersStarted = false;
        // A server address of its own per row: nothing is left in the response cache from another.
        _root = QStringLiteral("/s%1").arg(++_serial);
        _emby = addServer(server(_server.baseUrl().toString() + _root));
        const QString root = _root;
        _server.onPrefix("*", root, [this, root](const FakeRequest &request) {
            const QString path = request.path.mid(root.size());
            FakeResponse answer = FakeResponse::json(listBody(itemJson(QStringLiteral("x1"))));
            static const QRegularExpression item(QStringLiteral("^/emby/Users/u-carol/Items/([^/]+)$"));
            const QRegularExpressionMatch match = item.match(path);
            const QString id = match.hasMatch() ? match.captured(1) : QString();
            if (path.endsWith(QLatin1String("/PlaybackInfo")))
                answer = FakeResponse::json(R"({"MediaSources":[{"Id":"src1","Name":"main","Protocol":"File"}],"PlaySessionId":"ps1"})");
            else if (path.endsWith(QLatin1String("/Views")))
                answer = FakeResponse::json(listBody(itemJson(QStringLiteral("lib1"))));
            else if (!id.isEmpty() && id != QLatin1String("Resume") && id != QLatin1String("Latest"))
                answer = FakeResponse::json(itemJson(id).toUtf8());
            if (id.startsWith(kBlocker))
                answer.withHold(kBlocker);
            else if (!_gate.isEmpty() && !id.startsWith(kProbe) && id != kFilm)
                answer.withHold(_gate);
            return answer;
        });
    }

    void cleanup()
    {
        _gate.clear();
        _server.release(kBlocker);
        _server.release(QStringLiteral("page"));
        if (_blockersStarted)
            QTRY_COMPARE_WITH_TIMEOUT(_blockersEnded, kBlockers, 10000);
    }

    // Closed while it loads, a page gives up its request under way and never sends those still
    // queued: a request queued after them goes out on the one connection the page had, and none
    // of the page's follows. Nothing is reported.
    void closedPageSendsNothingMore_data() { pageKinds(); }
    void closedPageSendsNothingMore()
    {
        QFETCH(QString, kind);
        QFETCH(int, asked);
        const std::vector<QCoro::Task<void>> blockers = holdAllConnectionsButOne();
        QVERIFY(!QTest::currentTestFailed());

        _gate = QStringLiteral("page");
        Page page = openPage(kind, *_emby.id(), _emby);
        QTRY_COMPARE_WITH_TIMEOUT(_server.awaitedCount(_gate), 1, 10000);
        const QStringList sent = pageRequests();
        // The page's requests beyond the one under way (and the film's item) wait in Qt's queue.
        const int queued = asked - 1;
        QCOMPARE(sent.size(), kind == QLatin1String("playback") ? 2 : 1);
        int probed = 0;
        auto probe = other(kProbe, &probed);
        Q_UNUSED(probe);

        page.close();
        QTRY_VERIFY2_WITH_TIMEOUT(_server.awaitedCount(_gate) == 0, "the closed page's request under way was not given up",
                                  10000);
        QTRY_VERIFY2_WITH_TIMEOUT(probed == 1, "a request queued after the closed page's waits behind them", 10000);
        QVERIFY2(pageRequests() == sent,
                 qPrintable(QStringLiteral("of %1 queued requests, these were sent after the page closed: %2")
                                .arg(queued)
                                .arg(pageRequests().mid(sent.size()).join(QLatin1String(", ")))));
        QCOMPARE(_server.release(_gate), 0);
        QCOMPARE(_toasts, QStringList());
    }

    // The same page opened again right after one closed mid-load loads fully, on the one
    // connection the closed page had: neither the closed page's requests nor its end stand in the
    // way of the new one's.
    void reopenedPageLoadsFully_data() { pageKinds(); }
    void reopenedPageLoadsFully()
    {
        QFETCH(QString, kind);
        const std::vector<QCoro::Task<void>> blockers = holdAllConnectionsButOne();
        QVERIFY(!QTest::currentTestFailed());

        _gate = QStringLiteral("page");
        Page closing = openPage(kind, *_emby.id(), _emby);
        QTRY_COMPARE_WITH_TIMEOUT(_server.awaitedCount(_gate), 1, 10000);
        closing.close();
        _gate.clear();

        Page reopened = openPage(kind, *_emby.id(), _emby);
        QTRY_VERIFY2_WITH_TIMEOUT(reopened.loaded(), "the page opened again did not load fully", 10000);
        QVERIFY(!closing.loaded());
        QCOMPARE(_toasts, QStringList());
    }

    // The favourites wait on a slow server, their six requests on all six connections Qt opens
    // to it, the other two queued. The user goes to the home branch and opens a library there:
    // its list goes out and comes at once, not behind the favourites (nor 15 s later, when the
    // silence limit would end theirs). Back on the favourites, the page asks again and fills.
    // Nothing is told as a failure.
    void hiddenPageGivesWayToTheShownOne()
    {
        AppRouter *router = AppRouter::instance();
        router->goBranch(1);
        RoutePage *shown = router->currentPage();
        QVERIFY(shown);
        QCOMPARE(shown->path(), QStringLiteral("/favorite"));
        _gate = QStringLiteral("page");
        FavoritePageHolder favorites;
        QVERIFY(favorites.open(*_emby.id(), QVariant(), router, shown));
        QTRY_COMPARE_WITH_TIMEOUT(_server.awaitedCount(_gate), 6, 10000);
        const int asked = int(pageRequests().size());
        _gate.clear();

        router->goBranch(0);
        QVERIFY(router->pushItem(QStringLiteral("/view"), *_emby.id(), itemOf(QStringLiteral("lib1"))));
        ViewListHolder library(_emby, ViewListHolder::libraryTab(view_queries::ListKind::all, QStringLiteral("lib1"), QStringLiteral("movies")));
        auto starting = library.start();
        QTRY_VERIFY2_WITH_TIMEOUT(library.controller()->model()->count() == 1,
                                  "the library's list waits behind the hidden favourites", 10000);
        QTRY_COMPARE_WITH_TIMEOUT(_server.awaitedCount(QStringLiteral("page")), 0, 10000);
        QVERIFY(!favorites.isLoading());

        // Back on the favourites: every section asked again and shown.
        const int before = int(pageRequests().size());
        router->goBranch(1);
        QTRY_VERIFY2_WITH_TIMEOUT(!favorites.isLoading() && favorites.sectionModel(0)->count() == 1,
                                  "the favourites asked again", 10000);
        QVERIFY(pageRequests().size() - before >= 8);
        QVERIFY(asked >= 6);
        QCOMPARE(_toasts, QStringList());
        router->goBranch(0);
    }
};

QTEST_MAIN(TestPageRequests)
#include "tst_page_requests.moc"
