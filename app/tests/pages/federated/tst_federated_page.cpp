// The federated page in the real shell against three fake servers: one up, one hidden from
// federated pages, one down whose answers were cached earlier. Hidden servers never show and are
// never asked; the down one shows its cached rows without a toast; hiding a server later removes
// its sections without a request; a pane tap while the reload runs starts nothing; tiles open
// their routes on their own section's server; an unfavourited cover leaves its section. A tab's
// loader asks a long list of servers a few at a time.
#include "page_harness.h"

#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/router/app_shell.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "common/state/item_list_model.h"
#include "pages/federated/federated_cubit.h"
#include "pages/federated/federated_page_holder.h"
#include "pages/federated/federated_section_model.h"
#include "common/state/shared_completion.h"

#include <QCoro/QCoroTask>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray itemsBody(const QList<QByteArray> &items)
{
    QByteArray body = "{\"Items\":[";
    for (int i = 0; i < items.size(); ++i)
        body += (i ? "," : "") + items.at(i);
    return body + "],\"TotalRecordCount\":" + QByteArray::number(items.size()) + "}";
}

// One media server of the federated page: continue watching, favourite movies and series, libraries,
// all named after the server; `down` answers everything with 500; `gate` holds the answers.
struct FederatedServer
{
    FakeHttpServer http;
    QByteArray tag;
    bool down = false;
    QString gate;

    FakeResponse answer(const QByteArray &body) const
    {
        FakeResponse response = down ? FakeResponse::of(500, "down") : FakeResponse::json(body);
        if (!gate.isEmpty())
            response.withHold(gate);
        return response;
    }

    bool listen(const QByteArray &name)
    {
        tag = name;
        if (!http.listen())
            return false;
        // Whatever else the shell's other pages ask is answered empty.
        http.setDefaultResponse(FakeResponse::json(itemsBody({})));
        http.on("GET", "/emby/Users/u-carol/Items/Latest", FakeResponse::json("[]"));
        http.on("GET", "/emby/Users/u-carol/Items/Resume", [this](const FakeRequest &) {
            return answer(itemsBody({"{\"Id\":\"e1\",\"Name\":\"" + tag + " episode\",\"Type\":\"Episode\","
                                                                          "\"SeriesName\":\""
                                     + tag + " show\",\"UserData\":{\"Played\":false,"
                                             "\"PlaybackPositionTicks\":1000,\"IsFavorite\":false}}"}));
        });
        http.on("GET", "/emby/Users/u-carol/Items", [this](const FakeRequest &) {
            return answer(itemsBody({"{\"Id\":\"m1\",\"Name\":\"" + tag + " film\",\"Type\":\"Movie\","
                                                                          "\"PrimaryImageAspectRatio\":0.67,\"UserData\":{\"IsFavorite\":true}}",
                                     "{\"Id\":\"x1\",\"Name\":\"" + tag + " album\",\"Type\":\"MusicAlbum\","
                                                                          "\"UserData\":{\"IsFavorite\":true}}",
                                     "{\"Id\":\"s1\",\"Name\":\"" + tag + " series\",\"Type\":\"Series\","
                                                                          "\"PrimaryImageAspectRatio\":0.67,\"UserData\":{\"IsFavorite\":true}}"}));
        });
        http.on("GET", "/emby/Users/u-carol/Views", [this](const FakeRequest &) {
            return answer(itemsBody({"{\"Id\":\"lib-a\",\"Name\":\"" + tag + " movies\",\"Type\":\"CollectionFolder\","
                                                                             "\"CollectionType\":\"movies\"}",
                                     "{\"Id\":\"lib-b\",\"Name\":\"" + tag + " shows\",\"Type\":\"CollectionFolder\","
                                                                             "\"CollectionType\":\"tvshows\"}"}));
        });
        http.on("DELETE", "/emby/Users/u-carol/FavoriteItems/m1", FakeResponse::json(R"({"Played":false,"IsFavorite":false})"));
        return true;
    }

    // The federated page's requests: continue watching, favourites, libraries.
    int asked() const
    {
        int n = 0;
        for (const FakeRequest &request : http.requests()) {
            n += request.path.endsWith(QLatin1String("/Items/Resume")) || request.path.endsWith(QLatin1String("/Views"))
                    || request.queryItem(QStringLiteral("Filters")) == QLatin1String("IsFavorite")
                ? 1
                : 0;
        }
        return n;
    }
};

Item view(const QString &id)
{
    return Item::fromJson(json::parse(QStringLiteral(R"({"Id":"%1","Name":"%1"})").arg(id).toUtf8()));
}
Item typed(const QString &id, const QString &type)
{
    return Item::fromJson(json::parse(QStringLiteral(R"({"Id":"%1","Type":"%2"})").arg(id, type).toUtf8()));
}
QStringList ids(const QList<Item> &items)
{
    QStringList list;
    for (const Item &item : items)
        list << item.id;
    return list;
}

// A loader of a federated tab whose request waits for the test: which servers it asked, and when.
class GatedFederatedCubit : public FederatedCubit<int>
{
public:
    std::shared_ptr<SharedCompletion> gate = std::make_shared<SharedCompletion>();
    QList<qint64> asked;

protected:
    QCoro::Task<int> request(EmbyServer server, CacheMode) override
    {
        asked << *server.id();
        const std::shared_ptr<SharedCompletion> waiting = gate;
        if (!waiting->isFinished())
            co_await qCoro(waiting.get(), &SharedCompletion::finished);
        co_return 1;
    }
};

}   // namespace

class TestFederatedPage : public QObject
{
    Q_OBJECT

    PageHarness _h;
    FederatedServer _alpha;
    FederatedServer _hidden;
    FederatedServer _down;
    FederatedServer _shell;   // the shell's current server (its home page asks it), hidden here
    qint64 _shellId = -1;
    qint64 _alphaId = -1;
    qint64 _hiddenId = -1;
    qint64 _downId = -1;

    qint64 addServer(const QString &name, FederatedServer &server, bool hideFederated)
    {
        EmbyServer::Fields fields = _h.serverFields(name);
        fields.serverUrl = server.http.baseUrl().toString();
        fields.hideFederated = hideFederated;
        return _h.addServer(fields);
    }

    // Stores a changed record of `id` and reloads the list, as a restored backup does.
    void setHidden(qint64 id, bool hidden)
    {
        EmbyServer::Fields fields = embyServerById(id).fields();
        fields.hideFederated = hidden;
        QVERIFY(QCoro::waitFor(Repository::saveServer(EmbyServer(fields))) == id);
        QCoro::waitFor(EmbyServerCubit::instance().getServerList());
    }

    // The shell on the federated branch; gives the page's holder.
    FederatedPageHolder *showFederated()
    {
        _h.clear();
        _h.setShellServer(_shellId);
        _h.showComponent(QStringLiteral("MyHomePage"));
        _h.router()->goBranch(2);
        FederatedPageHolder *holder = nullptr;
        if (!QTest::qWaitFor([&] {
                QQuickItem *page = _h.find(QStringLiteral("federatedPage"));
                holder = page && page->isVisible() ? page->findChild<FederatedPageHolder *>() : nullptr;
                return holder != nullptr;
            },
                             10000))
            qWarning() << "no federated page shown";
        return holder;
    }

    static bool settled(FederatedPageHolder *holder)
    {
        return !holder->resumeCubit()->isNetworkLoading() && !holder->favoriteCubit()->isNetworkLoading()
            && !holder->libraryCubit()->isNetworkLoading() && !holder->libraryCubit()->state().entries.isEmpty();
    }

    static QList<qint64> sectionIds(const FederatedSectionModel *model)
    {
        QList<qint64> list;
        for (const FederatedSection &section : model->sections())
            list << section.serverId;
        return list;
    }

    QQuickItem *paneEntry(const QString &text) const
    {
        QQuickItem *pane = _h.find(QStringLiteral("navigationView"));
        return pane ? findText(pane, text) : nullptr;
    }
    static QQuickItem *findText(QQuickItem *root, const QString &text)
    {
        if (root->property("text").toString() == text && root->isVisible())
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = findText(child, text))
                return found;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(1200, 860)));
        QVERIFY(_alpha.listen("Alpha"));
        QVERIFY(_hidden.listen("Hidden"));
        QVERIFY(_down.listen("Down"));
        QVERIFY(_shell.listen("Shell"));
        _shellId = addServer(QStringLiteral("Shell"), _shell, true);
        _alphaId = addServer(QStringLiteral("Alpha"), _alpha, false);
        _hiddenId = addServer(QStringLiteral("Hidden"), _hidden, true);
        _downId = addServer(QStringLiteral("Down"), _down, false);
        QCOMPARE(getAvailableFederatedServerIds(), (QList<qint64>{_alphaId, _downId}));

        // The down server answered once before it went down: its answers are in the cache.
        const EmbyServer down = embyServerById(_downId);
        QCoro::waitFor(Repository::getResume(down, CacheMode::networkOnlyAndUpdate, 50, 0));
        QCoro::waitFor(Repository::getViews(down, CacheMode::networkOnlyAndUpdate));
        _down.down = true;
    }

    void init()
    {
        for (FederatedServer *server : {&_alpha, &_hidden, &_down, &_shell})
            server->http.clearRequests();
    }

    // The pure rules of the loaders: favourites split by type, libraries hidden and ordered by the
    // server record.
    void favouritesSplitByType()
    {
        const FederatedFavoriteLists lists = FederatedFavoriteCubit::split(
            {typed("s1", "Series"), typed("m1", "Movie"), typed("a1", "MusicAlbum"), typed("m2", "Movie")});
        QCOMPARE(ids(lists.movies), (QStringList{"m1", "m2"}));
        QCOMPARE(ids(lists.series), QStringList{"s1"});
    }

    // A long list of servers (a restored backup of many): a tab asks sixteen of them at a time,
    // each once, in list order; a loader closed meanwhile asks no more.
    void manyServersAreAskedAFewAtATime()
    {
        QList<EmbyServer> servers;
        QList<qint64> ids;
        for (int i = 0; i < 40; ++i) {
            EmbyServer::Fields fields = _h.serverFields(QStringLiteral("S%1").arg(i));
            fields.id = 1000 + i;
            servers << EmbyServer(fields);
            ids << 1000 + i;
        }
        GatedFederatedCubit loader;
        loader.setServerSource([servers] { return std::optional<QList<EmbyServer>>(servers); });
        auto load = loader.getData(ids);
        QCOMPARE(loader.asked, ids.mid(0, 16));
        loader.gate->finish();
        QCoro::waitFor(std::move(load));
        QCOMPARE(loader.asked, ids);
        QCOMPARE(loader.state().entries.size(), 40);
        QVERIFY(std::all_of(loader.state().entries.cbegin(), loader.state().entries.cend(),
                            [](const FederatedResult<int> &entry) { return entry.status == FederatedStatus::success; }));

        GatedFederatedCubit closing;
        closing.setServerSource([servers] { return std::optional<QList<EmbyServer>>(servers); });
        auto closed = closing.getData(ids);
        QCOMPARE(closing.asked.size(), 16);
        closing.close();
        closing.gate->finish();
        QCoro::waitFor(std::move(closed));
        QCOMPARE(closing.asked.size(), 16);
    }

    void librariesShown_data()
    {
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("as received") << QStringList() << QStringList() << QStringList{"a", "b", "c", "d"};
        QTest::newRow("hidden left out") << QStringList{"b", "d"} << QStringList() << QStringList{"a", "c"};
        QTest::newRow("ordered first, others in reply order")
            << QStringList() << QStringList{"c", "a"} << QStringList{"c", "a", "b", "d"};
        QTest::newRow("ids the server no longer has are ignored")
            << QStringList{"a"} << QStringList{"gone", "d", "a", "b"} << QStringList{"d", "b", "c"};
        QTest::newRow("all hidden") << QStringList{"a", "b", "c", "d"} << QStringList{"a"} << QStringList();
    }
    void librariesShown()
    {
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, order);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(FederatedLibraryCubit::shownViews({view("a"), view("b"), view("c"), view("d")}, hidden, order)),
                 expected);
    }

    // Hidden absent and never asked; the down server shows its cached rows, without a toast.
    void hiddenAbsentDownShowsCache()
    {
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        FederatedPageHolder *holder = showFederated();
        QVERIFY(holder);
        QTRY_VERIFY2(settled(holder), "the loads did not end");

        QCOMPARE(sectionIds(holder->resumeSections()), (QList<qint64>{_alphaId, _downId}));
        QCOMPARE(sectionIds(holder->librarySections()), (QList<qint64>{_alphaId, _downId}));
        // Nothing of the down server's favourites was cached: no section.
        QCOMPARE(sectionIds(holder->favoriteSections()), QList<qint64>{_alphaId});
        const FederatedResumeResult *down = holder->resumeCubit()->state().entryOf(_downId);
        QVERIFY(down);
        QCOMPARE(down->status, FederatedStatus::failure);
        QCOMPARE(holder->resumeSections()->itemsOf(_downId)->items().first().name, QStringLiteral("Down episode"));
        QCOMPARE(_hidden.asked(), 0);
        QCOMPARE(toasts.size(), 0);

        // The sections are on screen, titled by their servers.
        QTRY_VERIFY(_h.find(QStringLiteral("federatedResumeTiles_%1").arg(_downId)));
        QTRY_VERIFY(_h.find(QStringLiteral("federatedResumeTiles_%1").arg(_alphaId)));
        QVERIFY(!_h.find(QStringLiteral("federatedSection_resume_%1").arg(_hiddenId)));
        QVERIFY(!_h.find(QStringLiteral("federatedEmpty_resume"))->isVisible());
        // Favourites: movies and series apart, other kinds dropped.
        QCOMPARE(holder->favoriteSections()->itemsOf(_alphaId)->count(), 1);
        QCOMPARE(holder->favoriteSections()->secondOf(_alphaId)->count(), 1);

        // Each tab by its tab row; tabs keep their data.
        QQuickItem *tabs = _h.find(QStringLiteral("federatedTabs"));
        QVERIFY(tabs);
        QVariant found;
        QMetaObject::invokeMethod(tabs, "tabAt", Q_RETURN_ARG(QVariant, found), Q_ARG(QVariant, 2));
        QQuickItem *libraryTab = found.value<QQuickItem *>();
        QVERIFY(libraryTab);
        _h.click(libraryTab);
        QTRY_COMPARE(holder->currentTab(), 2);
        QTRY_VERIFY(_h.find(QStringLiteral("federatedLibraryTiles_%1").arg(_downId))
                    && _h.find(QStringLiteral("federatedLibraryTiles_%1").arg(_downId))->isVisible());
        QVERIFY(!_h.find(QStringLiteral("federatedTab_resume"))->isVisible());
        QCOMPARE(_h.router()->currentPath(), QStringLiteral("/federated"));
        QCOMPARE(_alpha.asked(), 3);
    }

    // A server that becomes hidden leaves all three tabs at once, without a request; a server
    // whose flag is cleared shows from the next load on.
    void hidingRemovesSectionsWithoutRequest()
    {
        FederatedPageHolder *holder = showFederated();
        QVERIFY(holder);
        QTRY_VERIFY2(settled(holder), "the loads did not end");
        QCOMPARE(sectionIds(holder->resumeSections()), (QList<qint64>{_alphaId, _downId}));
        init();

        setHidden(_alphaId, true);
        QCOMPARE(sectionIds(holder->resumeSections()), QList<qint64>{_downId});
        QCOMPARE(sectionIds(holder->favoriteSections()), QList<qint64>());
        QCOMPARE(sectionIds(holder->librarySections()), QList<qint64>{_downId});
        QVERIFY(holder->favoriteEmpty());
        QVERIFY(!holder->resumeEmpty());
        QTest::qWait(100);
        QCOMPARE(_alpha.asked() + _hidden.asked() + _down.asked(), 0);
        QTRY_VERIFY(!_h.find(QStringLiteral("federatedResumeTiles_%1").arg(_alphaId)));

        setHidden(_hiddenId, false);
        QCOMPARE(sectionIds(holder->resumeSections()), QList<qint64>{_downId});
        holder->refresh();
        QTRY_VERIFY2(settled(holder) && sectionIds(holder->resumeSections()) == (QList<qint64>{_hiddenId, _downId}),
                     "the server shown again did not come with the next load");
        QCOMPARE(_alpha.asked(), 0);

        setHidden(_alphaId, false);
        setHidden(_hiddenId, true);
    }

    // A tap on the shown branch reloads all three tabs; further taps while that runs start nothing.
    void paneTapWhileReloadingStartsNothing()
    {
        FederatedPageHolder *holder = showFederated();
        QVERIFY(holder);
        QTRY_VERIFY2(settled(holder), "the loads did not end");
        init();

        _alpha.gate = QStringLiteral("alpha");
        QQuickItem *entry = paneEntry(QStringLiteral("Federated Vision"));
        QVERIFY(entry);
        _h.click(entry);
        QTRY_VERIFY2(_alpha.asked() == 3, "the tap did not reload the three tabs");
        QTRY_COMPARE(holder->resumeCubit()->state().entryOf(_alphaId)->status, FederatedStatus::loading);
        // The section keeps its data while it reloads.
        QCOMPARE(sectionIds(holder->resumeSections()).first(), _alphaId);
        _h.click(entry);
        MyAppState::instance()->refreshCubit()->refresh(std::nullopt);
        MyAppState::instance()->refreshCubit()->refresh(QStringLiteral("/favorite"));
        QTest::qWait(200);
        QCOMPARE(_alpha.asked(), 3);
        QCOMPARE(_down.asked(), 3);
        _alpha.gate.clear();
        QCOMPARE(_alpha.http.release(QStringLiteral("alpha")), 3);
        QTRY_VERIFY2(settled(holder), "the reload did not end");
        QCOMPARE(holder->resumeCubit()->state().entryOf(_alphaId)->status, FederatedStatus::success);
    }

    // Tiles open their pages on their own section's server.
    void tilesOpenOnTheirServer()
    {
        FederatedPageHolder *holder = showFederated();
        QVERIFY(holder);
        QTRY_VERIFY2(settled(holder), "the loads did not end");
        holder->setCurrentTab(0);

        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = _h.find(QStringLiteral("federatedResumeTiles_%1").arg(_downId))));
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = PageHarness::findIn(row, QStringLiteral("episodeCover_0"))));
        _h.click(tile);
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/playbackInfo"));
        QCOMPARE(_h.router()->currentPage()->serverHolder()->state(), std::optional<qint64>(_downId));
        _h.router()->pop();
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/federated"));

        holder->setCurrentTab(2);
        QTRY_VERIFY((row = _h.find(QStringLiteral("federatedLibraryTiles_%1").arg(_alphaId))) && row->isVisible());
        QTRY_VERIFY((tile = PageHarness::findIn(row, QStringLiteral("itemCover_1"))));
        _h.click(tile);
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/view"));
        QCOMPARE(_h.router()->currentPage()->serverHolder()->state(), std::optional<qint64>(_alphaId));
        _h.router()->pop();
        holder->setCurrentTab(0);
    }

    // Unfavouriting a cover removes it from its server's favourites section at once.
    void unfavouritedCoverLeaves()
    {
        FederatedPageHolder *holder = showFederated();
        QVERIFY(holder);
        QTRY_VERIFY2(settled(holder), "the loads did not end");
        holder->setCurrentTab(1);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = _h.find(QStringLiteral("federatedFavoriteTiles_movies_%1").arg(_alphaId))) && row->isVisible());
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = PageHarness::findIn(row, QStringLiteral("itemCover_0"))) && tile->isVisible()
                    && tile->width() > 0);
        QVERIFY(_h.waitForRendering());
        _h.click(tile, Qt::RightButton);
        QTRY_VERIFY(_h.find(QStringLiteral("menuEntry_removeFromFavorites"))
                    && _h.find(QStringLiteral("menuEntry_removeFromFavorites"))->isVisible());
        _h.click(_h.find(QStringLiteral("menuEntry_removeFromFavorites")));
        QTRY_COMPARE(holder->favoriteSections()->itemsOf(_alphaId)->count(), 0);
        QCOMPARE(_alpha.http.requestsTo(QStringLiteral("/emby/Users/u-carol/FavoriteItems/m1")).size(), 1);
        // The series of that server stay, so does its section.
        QCOMPARE(sectionIds(holder->favoriteSections()), QList<qint64>{_alphaId});
        QCOMPARE(holder->favoriteSections()->secondOf(_alphaId)->count(), 1);
        holder->setCurrentTab(0);
    }

    // Item changes reach only their own server's entries: a played mark updates the tile and then
    // reloads that server's continue watching alone; a removal from continue watching drops the
    // item there only; entries that are not `success` are left to their load.
    void itemChangesFollowPerServer()
    {
        FederatedPageHolder *holder = showFederated();
        QVERIFY(holder);
        QTRY_VERIFY2(settled(holder), "the loads did not end");
        init();
        UserData played;
        played.played = true;
        holder->onItemEffect(UpdateItemPlayedEffect(_alphaId, QStringLiteral("e1"), played));
        QVERIFY(holder->resumeSections()->itemsOf(_alphaId)->items().first().userData->played);
        QTRY_COMPARE(_alpha.http.requestsTo(QStringLiteral("/emby/Users/u-carol/Items/Resume")).size(), 1);
        QCOMPARE(_down.asked(), 0);
        // The down server's entry failed: the effect changes nothing there.
        holder->onItemEffect(UpdateItemPlayedEffect(_downId, QStringLiteral("e1"), played));
        QVERIFY(!holder->resumeSections()->itemsOf(_downId)->items().first().userData->played);

        QTRY_COMPARE(holder->resumeCubit()->state().entryOf(_alphaId)->status, FederatedStatus::success);
        const Item removed = holder->resumeSections()->itemsOf(_alphaId)->items().first();
        holder->onItemEffect(DeleteResumeItemEffect(_alphaId, removed));
        QCOMPARE(sectionIds(holder->resumeSections()), QList<qint64>{_downId});
        QVERIFY(!holder->resumeEmpty());
    }

    // A server deleted while the page shows it: its sections go, nothing asks for it.
    void deletedServerLeaves()
    {
        const qint64 extraId = addServer(QStringLiteral("Extra"), _hidden, false);
        FederatedPageHolder *holder = showFederated();
        QVERIFY(holder);
        QTRY_VERIFY2(settled(holder) && sectionIds(holder->resumeSections()).contains(extraId), "the loads did not end");
        QCoro::waitFor(EmbyServerCubit::instance().deleteServer(embyServerById(extraId)));
        QVERIFY(!sectionIds(holder->resumeSections()).contains(extraId));
        QVERIFY(!sectionIds(holder->librarySections()).contains(extraId));
        _h.clear();
        holder = showFederated();
        QVERIFY(holder);
        holder->refresh();
        QTRY_VERIFY2(settled(holder), "the reload did not end");
        QVERIFY(!sectionIds(holder->resumeSections()).contains(extraId));
    }

    void screenshots()
    {
        FederatedPageHolder *holder = showFederated();
        QVERIFY(holder);
        QTRY_VERIFY2(settled(holder), "the loads did not end");
        const char *names[] = {"resume", "favorites", "library"};
        for (int tab = 0; tab < 3; ++tab) {
            holder->setCurrentTab(tab);
            for (bool dark : {true, false}) {
                _h.setDark(dark);
                _h.moveMouseAway();
                QVERIFY(_h.waitForRendering());
                QVERIFY(!_h.screenshot(QStringLiteral("federated-%1-%2").arg(QLatin1String(names[tab]), dark ? "dark" : "light")).isEmpty());
            }
        }
        _h.setDark(true);
        holder->setCurrentTab(0);
    }
};

QTEST_MAIN(TestFederatedPage)
#include "tst_federated_page.moc"
