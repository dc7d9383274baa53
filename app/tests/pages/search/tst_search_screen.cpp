// The search page ("/search") of the current server alone (federated search off), in the page
// harness, against the fake server:
//   - the shell's search text, debounced, asks the server (SearchTerm, sorted by name, 50 from 0,
//     the toggled types; one character gets ".") and shows its results as covers;
//   - a newer query's answer wins over an older one that arrives later;
//   - a text already there when the page opens is searched at once; clearing empties the page;
//   - an empty answer shows the empty view; a failed one the error view, whose retry searches again;
//   - a type toggle searches again with its types; the last type on stays on;
//   - scrolling to the end of the grid asks for the next page from the number of items held;
//   - clicking a result opens its route;
//   - screenshots in the dark and the light theme.
#include "page_harness.h"

#include "common/global/app_config_cubit.h"
#include "common/state/emby_server_cubit.h"
#include "pages/home/my_home_page.h"
#include "pages/search/search_screen_holder.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

class TestSearchScreen : public QObject
{
    Q_OBJECT

    PageHarness _h;
    qint64 _serverId = -1;
    MyHomePageState *_home = nullptr;
    // SearchTerm -> answer status (200 unless listed); "slow" is held until released.
    QHash<QString, int> _status;

    static QJsonObject movie(const QString &id, const QString &name, int year)
    {
        return {{"Id", id}, {"Name", name}, {"Type", "Movie"}, {"ProductionYear", year}};
    }

    // The search answer: for "none" nothing; otherwise three films named after the term (all on
    // the first page; a further page is empty).
    FakeResponse answer(const FakeRequest &request) const
    {
        const QString term = request.queryItem(QStringLiteral("SearchTerm"));
        const bool firstPage = request.queryItem(QStringLiteral("StartIndex")) == QLatin1String("0");
        const int status = _status.value(term, 200);
        if (status != 200)
            return FakeResponse::json(R"({"error":"boom"})", status);
        QJsonArray items;
        if (term == QLatin1String("many")) {
            // 52 films: a full page of 50, then 2.
            const int start = request.queryItem(QStringLiteral("StartIndex")).toInt();
            for (int i = start; i < qMin(52, start + 50); ++i)
                items << movie(QStringLiteral("many-%1").arg(i), QStringLiteral("many film %1").arg(i), 2000);
            return FakeResponse::json(QJsonObject{{"Items", items}, {"TotalRecordCount", 52}});
        }
        if (term != QLatin1String("none") && firstPage) {
            for (int i = 0; i < 3; ++i)
                items << movie(QStringLiteral("%1-%2").arg(term).arg(i), QStringLiteral("%1 film %2").arg(term).arg(i),
                               2000 + i);
        }
        FakeResponse response = FakeResponse::json(QJsonObject{{"Items", items}, {"TotalRecordCount", firstPage ? items.size() : 3}});
        if (term == QLatin1String("slow") && firstPage)
            response.withHold(QStringLiteral("slow"));
        return response;
    }

    // The searches asked (first pages; a list that fits its view also asks for the page after).
    QList<FakeRequest> searches()
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : _h.server().requests()) {
            if (request.hasQueryItem(QStringLiteral("SearchTerm"))
                && request.queryItem(QStringLiteral("StartIndex")) == QLatin1String("0"))
                found << request;
        }
        return found;
    }

    bool asked(const QString &term, const QString &startIndex)
    {
        const QList<FakeRequest> requests = _h.server().requests();
        for (const FakeRequest &request : requests) {
            if (request.queryItem(QStringLiteral("SearchTerm")) == term
                && request.queryItem(QStringLiteral("StartIndex")) == startIndex)
                return true;
        }
        return false;
    }

    SearchScreenHolder *holder() const
    {
        QQuickItem *screen = _h.find(QStringLiteral("searchScreen"));
        return screen ? screen->findChild<SearchScreenHolder *>() : nullptr;
    }
    QStringList shownNames() const
    {
        QStringList names;
        SearchScreenHolder *h = holder();
        if (h && h->currentResult()) {
            for (const Item &item : h->currentResult()->model()->items())
                names << item.name;
        }
        return names;
    }
    // The shown server's list: its empty and error views, not the page frame's.
    QQuickItem *shownList() const
    {
        SearchScreenHolder *h = holder();
        return h && h->currentResult()
            ? _h.find(QStringLiteral("searchResultList_%1").arg(h->currentResult()->serverId()))
            : nullptr;
    }
    bool visible(const QString &name) const
    {
        QQuickItem *item = PageHarness::findIn(shownList(), name);
        if (!item)
            item = _h.find(name);
        return item && item->isVisible();
    }

    QQuickItem *open(const QString &text = {})
    {
        _home->setSearchText(text);
        QQuickItem *screen = _h.showRoute(QStringLiteral("/search"));
        if (screen)
            screen->setProperty("homeState", QVariant::fromValue(static_cast<QObject *>(_home)));
        return screen;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(1100, 760)));
        _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol/Items"),
                             [this](const FakeRequest &request) { return answer(request); });
        // The current server's search alone (federated search has its own test).
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.enableFederatedSearch = false})));
        _serverId = _h.addServer(QStringLiteral("Living room"));
        QVERIFY(_serverId > 0);
        _h.setShellServer(_serverId);
        _home = new MyHomePageState(_h.router(), this);
    }

    void init()
    {
        _h.clear();
        _status.clear();
        _h.server().clearRequests();
        _h.setDark(true);
    }

    // Typing searches once, after the pause, and shows the server's results.
    void typedQueryShowsResults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::newRow("word") << "alien"
                              << "alien";
        QTest::newRow("one character gets a dot") << "x"
                                                  << "x.";
        QTest::newRow("a space, untrimmed") << " "
                                            << " .";
    }
    void typedQueryShowsResults()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QVERIFY(open());
        _home->setSearchText(text.left(1) + QStringLiteral("q"));   // replaced within the pause
        _home->setSearchText(text);
        QTRY_VERIFY_WITH_TIMEOUT(_h.find(QStringLiteral("itemCover_0")) && visible(QStringLiteral("itemCover_0")), 10000);
        QCOMPARE(shownNames().first(), sent + QStringLiteral(" film 0"));
        const QList<FakeRequest> sentRequests = searches();
        QCOMPARE(sentRequests.size(), 1);
        const FakeRequest &request = sentRequests.first();
        QCOMPARE(request.queryItem(QStringLiteral("SearchTerm")), sent);
        QCOMPARE(request.queryItem(QStringLiteral("SortBy")), QStringLiteral("SortName"));
        QCOMPARE(request.queryItem(QStringLiteral("StartIndex")), QStringLiteral("0"));
        QCOMPARE(request.queryItem(QStringLiteral("Limit")), QStringLiteral("50"));
        QCOMPARE(request.queryItem(QStringLiteral("IncludeItemTypes")), QStringLiteral("Movie,Series"));
        QVERIFY(!visible(QStringLiteral("emptyView")));
        QVERIFY(!visible(QStringLiteral("errorView")));

        // The same text again asks nothing; clearing empties the page at once.
        _home->setSearchText(text + QStringLiteral("z"));
        _home->setSearchText(text);
        QTest::qWait(700);
        QCOMPARE(searches().size(), 1);
        _home->setSearchText(QString());
        QTRY_VERIFY(!visible(QStringLiteral("searchGrid")) && !visible(QStringLiteral("loadMoreListener")));
        QVERIFY(!visible(QStringLiteral("emptyView")));
    }

    // A text already in the box is searched when the page opens; dark and light screenshots.
    void openingWithTextSearches()
    {
        QVERIFY(open(QStringLiteral("dune")));
        QTRY_VERIFY_WITH_TIMEOUT(_h.find(QStringLiteral("itemCover_2")), 10000);
        QCOMPARE(shownNames(), (QStringList{"dune film 0", "dune film 1", "dune film 2"}));
        _h.moveMouseAway();
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("search-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("search-light"));
    }

    // The older query's answer, coming after the newer one's, changes nothing.
    void newerQueryWins()
    {
        QVERIFY(open());
        _home->setSearchText(QStringLiteral("slow"));
        QTRY_VERIFY_WITH_TIMEOUT(_h.server().heldCount(QStringLiteral("slow")) == 1, 10000);
        QVERIFY(visible(QStringLiteral("searchLoading")));
        _home->setSearchText(QStringLiteral("fast"));
        QTRY_VERIFY_WITH_TIMEOUT(_h.find(QStringLiteral("itemCover_0")) && shownNames().size() == 3, 10000);
        QCOMPARE(shownNames().first(), QStringLiteral("fast film 0"));
        QCOMPARE(_h.server().release(QStringLiteral("slow")), 1);
        QTest::qWait(500);
        QCOMPARE(shownNames(), (QStringList{"fast film 0", "fast film 1", "fast film 2"}));
        QVERIFY(visible(QStringLiteral("loadMoreListener")));
        QVERIFY(!visible(QStringLiteral("searchLoading")));

        // Cleared while an answer is held: the late answer shows nothing.
        _home->setSearchText(QStringLiteral("slow"));
        QTRY_VERIFY_WITH_TIMEOUT(_h.server().heldCount(QStringLiteral("slow")) == 1, 10000);
        _home->setSearchText(QString());
        QTRY_VERIFY(!visible(QStringLiteral("searchLoading")));
        QCOMPARE(_h.server().release(QStringLiteral("slow")), 1);
        QTest::qWait(500);
        QVERIFY(!visible(QStringLiteral("loadMoreListener")));
        QVERIFY(!visible(QStringLiteral("searchLoading")));
    }

    // Nothing found: the empty view; a failure: the error view, whose retry searches again.
    void emptyAndErrorViews()
    {
        QVERIFY(open(QStringLiteral("none")));
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("emptyView")), 10000);
        QVERIFY(!visible(QStringLiteral("errorView")));

        _status.insert(QStringLiteral("broken"), 500);
        _home->setSearchText(QStringLiteral("broken"));
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("errorView")), 10000);
        QVERIFY(!visible(QStringLiteral("emptyView")));
        _h.moveMouseAway();
        _h.screenshot(QStringLiteral("search-error-dark"));
        _status.clear();
        _h.server().clearRequests();
        _h.click(PageHarness::findIn(shownList(), QStringLiteral("retryButton")));
        QTRY_VERIFY_WITH_TIMEOUT(_h.find(QStringLiteral("itemCover_0")) && visible(QStringLiteral("itemCover_0")), 10000);
        QVERIFY(!visible(QStringLiteral("errorView")));
        QCOMPARE(searches().size(), 1);
        QCOMPARE(searches().first().queryItem(QStringLiteral("SearchTerm")), QStringLiteral("broken"));
    }

    // A toggle searches again with its types; the last type on cannot be turned off.
    void typeTogglesSearchAgain()
    {
        QVERIFY(open(QStringLiteral("star")));
        QTRY_VERIFY_WITH_TIMEOUT(_h.find(QStringLiteral("itemCover_0")), 10000);
        _h.server().clearRequests();
        _h.click(_h.find(QStringLiteral("searchType_castAndCrew")));
        QTRY_COMPARE(searches().size(), 1);
        QCOMPARE(searches().first().queryItem(QStringLiteral("IncludeItemTypes")), QStringLiteral("Movie,Series,Person"));
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("loadMoreListener")), 10000);
        _h.click(_h.find(QStringLiteral("searchType_movies")));
        _h.click(_h.find(QStringLiteral("searchType_series")));
        QTRY_COMPARE(searches().size(), 3);
        QCOMPARE(searches().last().queryItem(QStringLiteral("IncludeItemTypes")), QStringLiteral("Person"));
        // Person is the last one on: turning it off changes nothing.
        _h.click(_h.find(QStringLiteral("searchType_castAndCrew")));
        QTest::qWait(300);
        QCOMPARE(searches().size(), 3);
        QVERIFY(_h.find(QStringLiteral("searchType_castAndCrew"))->property("checked").toBool());
    }

    // Results scrolled with the wheel stay under the type toggles: a toggle clicked where it is
    // drawn searches again, and no result opens.
    void scrolledResultsLeaveTheToggles()
    {
        QVERIFY(open(QStringLiteral("many")));
        // Anywhere on the toggle: its left, middle and right (the posters' columns and the gaps
        // between them lie at different places under the row), each time over results scrolled
        // down again (a toggle searches anew, and the new results start at their top).
        QQuickItem *movies = _h.find(QStringLiteral("searchType_movies"));
        QVERIFY(movies);
        const QStringList types{QStringLiteral("Series"), QStringLiteral("Movie,Series"), QStringLiteral("Series")};
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(shownNames().size() == 50 && visible(QStringLiteral("loadMoreListener")), 10000);
            QQuickItem *grid = _h.find(QStringLiteral("itemCoverGrid"));
            QVERIFY(grid);
            QVERIFY(_h.wheel(grid, 2));
            QTRY_VERIFY2(grid->property("contentY").toDouble() - grid->property("originY").toDouble() >= 200,
                         "the wheel did not scroll the results");
            _h.server().clearRequests();
            QVERIFY(_h.clickAt(movies, QPointF(movies->width() * (0.2 + 0.3 * i), movies->height() / 2)));
            QTRY_COMPARE(searches().size(), 1);
            QCOMPARE(searches().first().queryItem(QStringLiteral("IncludeItemTypes")), types.at(i));
            QCOMPARE(_h.router()->currentPath(), QStringLiteral("/search"));
        }
    }

    // The end of the grid asks for the next page from the number of items held.
    void endOfGridLoadsNextPage()
    {
        QVERIFY(open(QStringLiteral("many")));
        QTRY_VERIFY_WITH_TIMEOUT(shownNames().size() == 50 && visible(QStringLiteral("loadMoreListener")), 10000);
        QQuickItem *grid = _h.find(QStringLiteral("itemCoverGrid"));
        QVERIFY(grid);
        QVERIFY(_h.waitForRendering());
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QTRY_COMPARE_WITH_TIMEOUT(shownNames().size(), 52, 10000);
        QVERIFY(asked(QStringLiteral("many"), QStringLiteral("50")));
        QCOMPARE(shownNames().last(), QStringLiteral("many film 51"));
    }

    // Clicking a result opens its route for the page's server.
    void clickingAResultPushesItsRoute()
    {
        QVERIFY(open(QStringLiteral("heat")));
        QTRY_VERIFY_WITH_TIMEOUT(_h.find(QStringLiteral("itemCover_1")) && visible(QStringLiteral("itemCover_1")), 10000);
        QVERIFY(_h.waitForRendering());
        _h.click(_h.find(QStringLiteral("itemCover_1")));
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/playbackInfo"));
        QCOMPARE(_h.router()->currentPage()->argument().value<Item>().id, QStringLiteral("heat-1"));
        QCOMPARE(_h.router()->currentPage()->serverHolder()->serverIdValue(), QVariant(_serverId));
        _h.router()->pop();
    }
};

QTEST_MAIN(TestSearchScreen)
#include "tst_search_screen.moc"
