// The search page over several servers ("federated"), in the page harness against three fake
// servers: "Living room" answers at once, "Cellar" holds its first pages until the test releases
// them (a slow server), "Attic" answers 503 while it is down.
//   - typing "ab" then "abc" within the pause sends one SearchTerm=abc to each server;
//   - the fast server's section shows while the slow one loads; the down one has no section in
//     "All" and shows the error view on its tab, whose Retry asks it alone;
//   - "x" goes as "x."; clearing empties the page at once and late answers change nothing;
//   - a server's tab searches only that server; "All" searches again every server it misses;
//   - the federated toggle stores the setting and shows the current server's list alone;
//   - scrolling a server's list to its end asks for StartIndex=50; a failed further page is silent
//     and asked again by a later scroll;
//   - a favourite set elsewhere reaches the shown items of that server;
//   - without a current server the page is federated only, without the toggle;
//   - a server deleted while the page shows it loses its tab and section, without a crash;
//   - screenshots of "All" with two servers, dark and light.
#include "page_harness.h"

#include "common/global/app_config_cubit.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "pages/home/my_home_page.h"
#include "pages/search/search_screen_holder.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

class TestSearchFederated : public QObject
{
    Q_OBJECT

    PageHarness _h;
    FakeHttpServer _slow;
    FakeHttpServer _down;
    bool _isDown = true;
    bool _holdSlow = true;
    // The next further page of "Living room" fails once.
    bool _failFurtherPage = false;
    qint64 _living = -1, _cellar = -1, _attic = -1;
    MyHomePageState *_home = nullptr;

    static QJsonObject movie(const QString &id, int year)
    {
        return {{"Id", id}, {"Name", id}, {"Type", "Movie"}, {"ProductionYear", year}};
    }

    // Films named after the server and the term; "many" has 52 (a full page of 50, then 2).
    static FakeResponse answer(const QString &prefix, const FakeRequest &request)
    {
        const QString term = request.queryItem(QStringLiteral("SearchTerm"));
        const int start = request.queryItem(QStringLiteral("StartIndex")).toInt();
        const int total = term == QLatin1String("many") ? 52 : (term == QLatin1String("none") ? 0 : 3);
        QJsonArray items;
        for (int i = start; i < qMin(total, start + 50); ++i)
            items << movie(QStringLiteral("%1 %2 %3").arg(prefix, term).arg(i), 2000 + i);
        return FakeResponse::json(QJsonObject{{"Items", items}, {"TotalRecordCount", total}});
    }

    EmbyServer::Fields fieldsAt(const QString &name, const FakeHttpServer &server) const
    {
        EmbyServer::Fields fields = _h.serverFields(name);
        fields.serverUrl = server.baseUrl().toString();
        return fields;
    }

    // First-page searches a server was asked, by term.
    static QStringList terms(const FakeHttpServer &server)
    {
        QStringList found;
        for (const FakeRequest &request : server.requests()) {
            if (request.hasQueryItem(QStringLiteral("SearchTerm"))
                && request.queryItem(QStringLiteral("StartIndex")) == QLatin1String("0"))
                found << request.queryItem(QStringLiteral("SearchTerm"));
        }
        return found;
    }
    static bool asked(const FakeHttpServer &server, const QString &startIndex)
    {
        for (const FakeRequest &request : server.requests()) {
            if (request.queryItem(QStringLiteral("StartIndex")) == startIndex)
                return true;
        }
        return false;
    }
    void clearRequests()
    {
        _h.server().clearRequests();
        _slow.clearRequests();
        _down.clearRequests();
    }

    QQuickItem *open(const QString &text = {})
    {
        _home->setSearchText(text);
        QQuickItem *screen = _h.showRoute(QStringLiteral("/search"));
        if (screen)
            screen->setProperty("homeState", QVariant::fromValue(static_cast<QObject *>(_home)));
        return screen;
    }
    SearchScreenHolder *holder() const
    {
        QQuickItem *screen = _h.find(QStringLiteral("searchScreen"));
        return screen ? screen->findChild<SearchScreenHolder *>() : nullptr;
    }
    bool visible(const QString &name, qint64 server = -1) const
    {
        QQuickItem *item = server < 0 ? _h.find(name)
                                      : PageHarness::findIn(_h.find(QStringLiteral("searchResultList_%1").arg(server)), name);
        return item && item->isVisible();
    }
    bool sectionShown(qint64 server) const { return visible(QStringLiteral("searchSection_%1").arg(server)); }
    QStringList sectionOrder() const
    {
        QStringList names;
        if (SearchScreenHolder *h = holder()) {
            for (qint64 id : h->sections()->serverIds())
                names << QString::number(id);
        }
        return names;
    }
    int tabCount() const
    {
        QQuickItem *tabs = _h.find(QStringLiteral("searchTabs"));
        return tabs ? tabs->property("count").toInt() : -1;
    }
    void clickTab(int index)
    {
        QQuickItem *tabs = _h.find(QStringLiteral("searchTabs"));
        QVERIFY(tabs);
        QVERIFY(_h.waitForRendering());   // the row has placed its tabs
        QVariant tab;
        QVERIFY(QMetaObject::invokeMethod(tabs, "tabAt", Q_RETURN_ARG(QVariant, tab), Q_ARG(QVariant, index)));
        QQuickItem *item = tab.value<QQuickItem *>();
        QVERIFY(item);
        _h.click(item);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(1100, 760)));
        QVERIFY(_slow.listen());
        QVERIFY(_down.listen());
        const QString items = QStringLiteral("/emby/Users/u-carol/Items");
        _h.server().onPrefix("GET", items, [this](const FakeRequest &request) {
            if (_failFurtherPage && request.queryItem(QStringLiteral("StartIndex")) != QLatin1String("0")) {
                _failFurtherPage = false;
                return FakeResponse::json(R"({"error":"busy"})", 500);
            }
            return answer(QStringLiteral("living"), request);
        });
        _slow.onPrefix("GET", items, [this](const FakeRequest &request) {
            FakeResponse response = answer(QStringLiteral("cellar"), request);
            if (_holdSlow && request.queryItem(QStringLiteral("StartIndex")) == QLatin1String("0"))
                response.withHold(QStringLiteral("slow"));
            return response;
        });
        _down.onPrefix("GET", items, [this](const FakeRequest &request) {
            return _isDown ? FakeResponse::json(R"({"error":"down"})", 503) : answer(QStringLiteral("attic"), request);
        });
        _living = _h.addServer(QStringLiteral("Living room"));
        _cellar = _h.addServer(fieldsAt(QStringLiteral("Cellar"), _slow));
        _attic = _h.addServer(fieldsAt(QStringLiteral("Attic"), _down));
        QVERIFY(_living > 0 && _cellar > 0 && _attic > 0);
        _h.setShellServer(_living);
        _home = new MyHomePageState(_h.router(), this);
    }

    void init()
    {
        _h.clear();
        _slow.release(QStringLiteral("slow"));
        clearRequests();
        _isDown = true;
        _holdSlow = true;
        _failFurtherPage = false;
        _h.setDark(true);
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.enableFederatedSearch = true})));
    }

    // One request per server for the text typed last; the fast one shows while the slow one loads;
    // the down one fails alone and its Retry asks it alone.
    void typedTextSearchesEveryServer()
    {
        QVERIFY(open());
        QTRY_COMPARE(tabCount(), 4);   // "All" and the three servers, current first
        QVERIFY(!visible(QStringLiteral("federatedLoading")));
        _home->setSearchText(QStringLiteral("ab"));
        _home->setSearchText(QStringLiteral("abc"));
        QTRY_VERIFY_WITH_TIMEOUT(_slow.heldCount(QStringLiteral("slow")) == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(sectionShown(_living), 10000);
        QTRY_COMPARE(terms(_down), QStringList{QStringLiteral("abc")});
        QCOMPARE(terms(_h.server()), QStringList{QStringLiteral("abc")});
        QCOMPARE(terms(_slow), QStringList{QStringLiteral("abc")});
        QTRY_VERIFY(holder()->serverResults().at(2)->status() == QLatin1String("failure"));
        QVERIFY(!sectionShown(_cellar));
        QVERIFY(!sectionShown(_attic));
        QCOMPARE(holder()->serverResults().at(1)->status(), QStringLiteral("loading"));

        // The down server's tab: the error view; Retry asks that server alone.
        clickTab(3);
        QTRY_VERIFY(visible(QStringLiteral("errorView"), _attic));
        QVERIFY(!visible(QStringLiteral("federatedSections")));
        _h.moveMouseAway();
        _h.screenshot(QStringLiteral("search-server-error-dark"));
        _isDown = false;
        clearRequests();
        _h.click(PageHarness::findIn(_h.find(QStringLiteral("searchResultList_%1").arg(_attic)), QStringLiteral("retryButton")));
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("itemCover_0"), _attic), 10000);
        QCOMPARE(terms(_down), QStringList{QStringLiteral("abc")});
        QVERIFY(terms(_h.server()).isEmpty());
        QVERIFY(terms(_slow).isEmpty());

        // Back on "All": every server has an entry, so nothing is asked; the slow one comes in.
        clickTab(0);
        QTRY_VERIFY(visible(QStringLiteral("federatedSections")));
        QCOMPARE(_slow.release(QStringLiteral("slow")), 1);
        QTRY_VERIFY_WITH_TIMEOUT(sectionShown(_cellar), 10000);
        QCOMPARE(sectionOrder(), (QStringList{QString::number(_living), QString::number(_cellar), QString::number(_attic)}));
        QVERIFY(terms(_h.server()).isEmpty());
        QVERIFY(terms(_slow).isEmpty());
    }

    // "All" with two servers that found items, in both themes.
    void screenshotsOfAll()
    {
        _holdSlow = false;
        QVERIFY(open(QStringLiteral("dune")));
        QTRY_VERIFY_WITH_TIMEOUT(sectionShown(_living) && sectionShown(_cellar), 10000);
        QTRY_VERIFY(holder()->serverResults().at(2)->status() == QLatin1String("failure"));
        QVERIFY(!sectionShown(_attic));
        _h.moveMouseAway();
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("search-all-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("search-all-light"));

        // Clicking a section's header selects that server's tab and asks nothing.
        clearRequests();
        _h.click(_h.find(QStringLiteral("searchSectionHeader_%1").arg(_cellar)));
        QTRY_COMPARE(holder()->tabIndex(), 2);
        // The tab's grid lays out its tiles at the next polish, later on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("itemCover_0"), _cellar), 10000);
        QTest::qWait(200);
        QVERIFY(terms(_slow).isEmpty() && terms(_h.server()).isEmpty());
    }

    void oneCharacterGetsADot()
    {
        QVERIFY(open());
        _home->setSearchText(QStringLiteral("x"));
        QTRY_VERIFY_WITH_TIMEOUT(_slow.heldCount(QStringLiteral("slow")) == 1 && !terms(_down).isEmpty(), 10000);
        QCOMPARE(terms(_h.server()), QStringList{QStringLiteral("x.")});
        QCOMPARE(terms(_slow), QStringList{QStringLiteral("x.")});
        QCOMPARE(terms(_down), QStringList{QStringLiteral("x.")});
    }

    // Clearing empties the page at once; the late answer of the cleared search changes nothing.
    void clearingEmptiesThePage()
    {
        QVERIFY(open(QStringLiteral("alien")));
        QTRY_VERIFY_WITH_TIMEOUT(sectionShown(_living) && _slow.heldCount(QStringLiteral("slow")) == 1, 10000);
        _home->setSearchText(QString());
        QTRY_VERIFY(!visible(QStringLiteral("federatedSections")));
        QCOMPARE(holder()->federatedStatus(), QStringLiteral("none"));
        QVERIFY(!visible(QStringLiteral("federatedLoading")));
        QVERIFY(!visible(QStringLiteral("federatedEmpty")));
        QCOMPARE(_slow.release(QStringLiteral("slow")), 1);
        QTest::qWait(500);
        QCOMPARE(holder()->federatedStatus(), QStringLiteral("none"));
        QCOMPARE(holder()->sections()->count(), 0);
        for (SearchServerResult *result : holder()->serverResults())
            QCOMPARE(result->status(), QStringLiteral("none"));
    }

    // A server's tab searches that server only; "All" then searches again every server.
    void tabsSearchWhatTheyMiss()
    {
        QVERIFY(open());
        clickTab(2);
        QTRY_COMPARE(holder()->tabIndex(), 2);
        _holdSlow = false;
        _home->setSearchText(QStringLiteral("heat"));
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("itemCover_0"), _cellar), 10000);
        QVERIFY(terms(_h.server()).isEmpty());
        QVERIFY(terms(_down).isEmpty());
        clickTab(1);
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("itemCover_0"), _living), 10000);
        QCOMPARE(terms(_h.server()), QStringList{QStringLiteral("heat")});
        QCOMPARE(terms(_slow), QStringList{QStringLiteral("heat")});
        clickTab(0);
        // Sections drawn before may still stand while "All" searches again: its search is over once
        // the holder lists both servers, in their order.
        QTRY_VERIFY_WITH_TIMEOUT(sectionShown(_living) && sectionShown(_cellar), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(sectionOrder(), (QStringList{QString::number(_living), QString::number(_cellar)}), 10000);
        QCOMPARE(terms(_h.server()), (QStringList{QStringLiteral("heat"), QStringLiteral("heat")}));
        QCOMPARE(terms(_slow), (QStringList{QStringLiteral("heat"), QStringLiteral("heat")}));
        QCOMPARE(terms(_down), QStringList{QStringLiteral("heat")});
    }

    // Turning federated search off stores it and shows the current server alone; on again: "All".
    void federatedToggle()
    {
        QVERIFY(open());
        _holdSlow = false;
        _home->setSearchText(QStringLiteral("ring"));
        QTRY_VERIFY_WITH_TIMEOUT(sectionShown(_living) && sectionShown(_cellar), 10000);
        clearRequests();
        QQuickItem *toggle = _h.find(QStringLiteral("federatedSearchToggle"));
        QVERIFY(toggle && toggle->isVisible() && toggle->property("checked").toBool());
        _h.click(toggle);
        QTRY_VERIFY(!visible(QStringLiteral("searchTabs")));
        QVERIFY(!AppConfigCubit::instance()->state().enableFederatedSearch);
        QVERIFY(!toggle->property("checked").toBool());
        QCOMPARE(holder()->tabIndex(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("itemCover_0"), _living), 10000);   // the results it had
        QVERIFY(terms(_h.server()).isEmpty());
        _h.click(toggle);
        QTRY_VERIFY(visible(QStringLiteral("searchTabs")));
        QVERIFY(AppConfigCubit::instance()->state().enableFederatedSearch);
        QCOMPARE(holder()->tabIndex(), 0);
        QTRY_VERIFY(visible(QStringLiteral("federatedSections")));
    }

    // A favourite set elsewhere reaches the shown cover of that server, in its section and its tab.
    void favouriteChangeReachesShownItems()
    {
        _holdSlow = false;
        QVERIFY(open(QStringLiteral("fav")));
        QTRY_VERIFY_WITH_TIMEOUT(sectionShown(_living) && sectionShown(_cellar), 10000);
        SearchServerResult *living = holder()->serverResults().at(0);
        const Item shown = living->model()->items().at(1);
        QVERIFY(!shown.userData || !shown.userData->isFavorite);
        _h.server().onPrefix("POST", QStringLiteral("/emby/Users/u-carol/FavoriteItems/"),
                             FakeResponse::json(R"({"IsFavorite":true,"Played":false,"PlaybackPositionTicks":0})"));
        const std::optional<EmbyServer> server = embyServerByIdMaybe(_living);
        QVERIFY(server);
        QCoro::waitFor(ItemCubit::instance().switchFavoriteStatus(*server, shown));
        QTRY_VERIFY(living->model()->items().at(1).userData && living->model()->items().at(1).userData->isFavorite);
        QCOMPARE(living->model()->data(living->model()->index(1), ItemListModel::IsFavoriteRole), QVariant(true));
        QVERIFY(!living->model()->items().at(0).userData || !living->model()->items().at(0).userData->isFavorite);
        const Item other = holder()->serverResults().at(1)->model()->items().at(1);
        QVERIFY(!other.userData || !other.userData->isFavorite);
    }

    // Without a current server the page is federated whatever the setting, with no toggle.
    void withoutCurrentServerFederatedOnly()
    {
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.enableFederatedSearch = false})));
        _h.setShellServer(std::nullopt);
        QVERIFY(open(QStringLiteral("solo")));
        _h.setShellServer(_living);
        QTRY_VERIFY_WITH_TIMEOUT(sectionShown(_living), 10000);
        QVERIFY(visible(QStringLiteral("searchTabs")));
        QVERIFY(!visible(QStringLiteral("federatedSearchToggle")));
        QCOMPARE(holder()->tabIndex(), 0);
        QTRY_COMPARE(terms(_down), QStringList{QStringLiteral("solo")});
    }

    // The end of a server's list asks for the page after the 50 it holds. A failed further page is
    // silent (the items stay, no error view); scrolling to the end again, once the paging is
    // released, asks again.
    void scrollingAsksTheNextPage()
    {
        QVERIFY(open());
        clickTab(1);
        QTRY_COMPARE(holder()->tabIndex(), 1);
        _failFurtherPage = true;
        _home->setSearchText(QStringLiteral("many"));
        SearchServerResult *living = holder()->serverResults().at(0);
        QTRY_VERIFY_WITH_TIMEOUT(living->model()->count() == 50 && visible(QStringLiteral("loadMoreListener"), _living), 10000);
        QQuickItem *grid = PageHarness::findIn(_h.find(QStringLiteral("searchResultList_%1").arg(_living)),
                                               QStringLiteral("itemCoverGrid"));
        QVERIFY(grid);
        QVERIFY(_h.waitForRendering());
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QTRY_VERIFY_WITH_TIMEOUT(living->loadMoreStatus() == QLatin1String("failure"), 10000);
        QVERIFY(asked(_h.server(), QStringLiteral("50")));
        QCOMPARE(living->model()->count(), 50);
        QVERIFY(visible(QStringLiteral("loadMoreListener"), _living));
        QVERIFY(!visible(QStringLiteral("errorView"), _living));
        // Scrolled back and to the end again until the released paging asks once more.
        QTRY_VERIFY2_WITH_TIMEOUT(
            (QMetaObject::invokeMethod(grid, "positionViewAtBeginning"), QMetaObject::invokeMethod(grid, "positionViewAtEnd"),
             living->model()->count() == 52),
            "the next page is asked again after the failed one", 15000);
        QCOMPARE(living->model()->items().last().name, QStringLiteral("living many 51"));
        QVERIFY(!asked(_slow, QStringLiteral("50")));
    }

    // Last: a server deleted while the page shows it loses its tab and its section.
    void deletedServerLosesItsTab()
    {
        _holdSlow = false;
        QVERIFY(open(QStringLiteral("deep")));
        QTRY_VERIFY_WITH_TIMEOUT(sectionShown(_living) && sectionShown(_cellar), 10000);
        clickTab(2);
        QTRY_VERIFY(visible(QStringLiteral("itemCover_0"), _cellar));
        const std::optional<EmbyServer> cellar = embyServerByIdMaybe(_cellar);
        QVERIFY(cellar);
        QCoro::waitFor(EmbyServerCubit::instance().deleteServer(*cellar));
        QTRY_COMPARE(tabCount(), 3);
        QCOMPARE(holder()->tabIndex(), 0);   // its tab was shown: "All" takes over
        QVERIFY(!_h.find(QStringLiteral("searchResultList_%1").arg(_cellar)));
        QTRY_VERIFY(!_h.find(QStringLiteral("searchSection_%1").arg(_cellar)));
        QVERIFY(sectionShown(_living));
        QCOMPARE(sectionOrder(), QStringList{QString::number(_living)});
        // The other tabs still work, numbered afresh.
        clickTab(2);
        QTRY_VERIFY(visible(QStringLiteral("errorView"), _attic));
        clickTab(0);
        _h.click(_h.find(QStringLiteral("searchSectionHeader_%1").arg(_living)));
        QTRY_COMPARE(holder()->tabIndex(), 1);
        // A search now asks only the servers that remain.
        clearRequests();
        clickTab(0);
        _home->setSearchText(QStringLiteral("deeper"));
        QTRY_VERIFY_WITH_TIMEOUT(sectionShown(_living), 10000);
        QVERIFY(terms(_slow).isEmpty());
    }
};

QTEST_MAIN(TestSearchFederated)
#include "tst_search_federated.moc"
