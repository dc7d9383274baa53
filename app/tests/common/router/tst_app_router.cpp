// The router: argument lists read into their types (or refused with "extra error!" / a type
// error, leaving every stack as it was), independent pages for every push, four branches that
// keep their stacks, the full-window player stack, the back mouse button and the shell's first
// current server.
#include "common/router/app_router.h"
#include "common/router/route_observer.h"
#include "models/remote/item_list.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The JSON object form of an item, as a QML caller would pass it. The name is derived from the id,
// so i1 is called "Name of i1".
QVariantMap itemMap(const QString &id, const QString &type = QStringLiteral("Movie"))
{
    return {{QStringLiteral("Id"), id}, {QStringLiteral("Name"), QStringLiteral("Name of ") + id}, {QStringLiteral("Type"), type}};
}

// Lets a test write mixed types in one brace list, such as args({1, "p"}); each element becomes a
// QVariant of its own type, which matters because the router checks those types.
QVariantList args(std::initializer_list<QVariant> items)
{
    return QVariantList(items);
}

// Works for pages whose argument was read into an Item. For an argument that does not convert,
// value gives a default Item, so a comparison with the expected id fails instead of crashing.
QString itemId(const RoutePage *page)
{
    return page->argument().value<Item>().id;
}

// A snapshot for "nothing moved" checks: the shown branch, the height of each stack and the
// full-window state. It compares counts and not page identities, so tests that care which page is
// on top compare the page or path too.
struct StackShape
{
    int branch;
    QList<int> counts;
    bool fullWindow;
    bool operator==(const StackShape &) const = default;
};

// The counts run over the shell branches in order, with the full-window stack last. Including the
// branches that are not shown catches a failed push that left a page on a hidden stack.
StackShape shape(const AppRouter &router)
{
    QList<int> counts;
    for (int b = 0; b < kShellBranchCount; ++b)
        counts.append(router.branchStack(b)->rowCount());
    counts.append(router.rootStack()->rowCount());
    return {router.currentBranch(), counts, router.isFullWindow()};
}

}   // namespace

// Each test builds its own router, so stacks never carry over. The one thing shared between
// routers here is the observer returned by appRouteObserver, which a test must leave as it found
// it.
class TestAppRouter : public QObject
{
    Q_OBJECT

private slots:
    void startsOnHomeWithNothingToPop()
    {
        AppRouter router;
        QCOMPARE(router.currentBranch(), 0);
        QCOMPARE(router.currentPath(), QStringLiteral("/"));
        QVERIFY(!router.canPop());
        QVERIFY(!router.isFullWindow());
        // Branch roots read the shell's server: they have no holder of their own.
        QCOMPARE(router.currentPage()->serverHolder(), nullptr);
    }

    void wrongArgumentListsFail_data()
    {
        // The message column holds just the start of the expected error text: "extra error!" when
        // the extra is no list, "type error" when an item in the list is missing or wrong, and "no
        // route" for an unknown path.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QString>("message");

        const QVariant item = itemMap("i1");
        // The extra value must be a list.
        QTest::newRow("no extra") << "/view" << QVariant() << "extra error!";
        QTest::newRow("text extra") << "/series" << QVariant("1") << "extra error!";
        QTest::newRow("map extra") << "/season" << QVariant(itemMap("i1")) << "extra error!";
        QTest::newRow("number extra") << "/people" << QVariant(1) << "extra error!";
        // Item 0 is an integer server id.
        QTest::newRow("server id as text") << "/view" << QVariant(args({"1", item})) << "type error";
        // A fraction is refused rather than rounded. The whole number 4.0 is accepted, as
        // argumentListsAreRead shows.
        QTest::newRow("server id with fraction") << "/view" << QVariant(args({1.5, item})) << "type error";
        QTest::newRow("server id missing") << "/boxSet" << QVariant(QVariantList()) << "type error";
        // Item 1 has the page's argument type.
        QTest::newRow("item as text") << "/series" << QVariant(args({1, "i1"})) << "type error";
        QTest::newRow("item missing") << "/series" << QVariant(args({1})) << "type error";
        // The container is right here, a map, but its Id is a list, so reading it as an item
        // fails. That has to surface as the same type error and not as some other exception.
        QTest::newRow("item of the wrong form") << "/view"
                                                << QVariant(args({1, QVariantMap{{"Id", QVariantList{1}}}}))
                                                << "type error";
        QTest::newRow("person id as number") << "/people" << QVariant(args({1, 42})) << "type error";
        QTest::newRow("filter as text") << "/view/filter" << QVariant(args({1, "genre"})) << "type error";
        QTest::newRow("playback data as number") << "/player" << QVariant(args({1, 3})) << "type error";
        // The optional items of "/playbackInfo", when present, have their types too.
        QTest::newRow("source id as number") << "/playbackInfo" << QVariant(args({1, item, 5})) << "type error";
        // The text "7" could be converted to a number, yet it is refused: the items are checked by
        // type and not coerced.
        QTest::newRow("other-sources key as text")
            << "/playbackInfo" << QVariant(args({1, item, "ms1", "7"})) << "type error";
        QTest::newRow("unknown path") << "/nowhere" << QVariant(args({1})) << "no route";
    }

    void wrongArgumentListsFail()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, extra);
        QFETCH(QString, message);

        AppRouter router;
        // Starts with a page already pushed, so that a failed push which removed, replaced or
        // covered it would show in the comparison.
        router.push(QStringLiteral("/series"), args({1, itemMap("s1", "Series")}));
        const StackShape before = shape(router);
        // Counts change signals from here on, so the successful push above is not included.
        QSignalSpy changed(&router, &AppRouter::changed);
        // Catches RouteError alone. Another exception type would leave the function and fail the
        // test, and QFAIL does so when nothing is thrown.
        try {
            router.push(path, extra);
            QFAIL("the push should have failed");
        } catch (const RouteError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).startsWith(message), error.what());
        }
        // Nothing moved: the page below is still shown.
        QVERIFY(shape(router) == before);
        // The shape could match even if the router had moved and come back; the missing signal
        // shows that it did not announce any change.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(router.currentPath(), QStringLiteral("/series"));
        // The form for QML reports the failure instead of throwing.
        QVERIFY(!router.pushRoute(path, extra));
        // pushRoute goes through the same bad list a second time, so the stacks must have survived
        // both forms of the call.
        QVERIFY(shape(router) == before);
    }

    void argumentListsAreRead_data()
    {
        // An invalid QVariant in the last two columns means that the page holds no such value.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<qint64>("serverId");
        QTest::addColumn<QVariant>("mediaSourceId");
        QTest::addColumn<QVariant>("otherSourcesKey");

        const QVariant item = itemMap("i1");
        QTest::newRow("playback info with two items: no source, nothing restored")
            << "/playbackInfo" << QVariant(args({7, item})) << qint64(7) << QVariant() << QVariant();
        // The key goes in as an int and is expected back as a 64-bit integer with the same value,
        // 12.
        QTest::newRow("playback info with a source and a key")
            << "/playbackInfo" << QVariant(args({7, item, "ms2", 12})) << qint64(7) << QVariant("ms2")
            << QVariant(qint64(12));
        // A null in the third place counts as no source, the same as leaving it out. It has to be
        // passed, though, because the items are read by position and the key is the fourth.
        QTest::newRow("playback info with null source and a key")
            << "/playbackInfo" << QVariant(args({7, item, QVariant::fromValue(nullptr), 3})) << qint64(7)
            << QVariant() << QVariant(qint64(3));
        // Numbers from JavaScript can arrive as doubles, so 4.0 must be read as the server id 4.
        QTest::newRow("server id as a whole JS number") << "/view" << QVariant(args({4.0, item})) << qint64(4)
                                                        << QVariant() << QVariant();
        // 1 shifted by 40 is 1099511627776. Cut to 32 bits it would become 0, so this row fails if
        // the id passes through an int anywhere.
        QTest::newRow("server id above 32 bits") << "/season" << QVariant(args({qint64(1) << 40, item}))
                                                 << (qint64(1) << 40) << QVariant() << QVariant();
        // A caller in C++ may hand over the Item itself instead of its map form; both end up as
        // the same page argument.
        QTest::newRow("item as the record itself")
            << "/boxSet" << QVariant(args({2, QVariant::fromValue(Item::fromJson(json::parse(R"({"Id":"i1"})")))}))
            << qint64(2) << QVariant() << QVariant();
    }

    void argumentListsAreRead()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, extra);
        QFETCH(qint64, serverId);
        QFETCH(QVariant, mediaSourceId);
        QFETCH(QVariant, otherSourcesKey);

        AppRouter router;
        RoutePage *page = router.push(path, extra);
        // The pointer returned by push is the page now shown. It stays usable only while that page
        // is on a stack, since popping deletes it.
        QCOMPARE(router.currentPage(), page);
        QCOMPARE(itemId(page), QStringLiteral("i1"));
        QVERIFY(page->serverHolder());
        // The id from item 0 becomes the state of a holder that belongs to this page, which is how
        // a page can show another server than the shell does.
        QCOMPARE(page->serverHolder()->state(), std::optional<qint64>(serverId));
        // The server look-ups of the page's screens read this holder.
        QCOMPARE(embyServerIdMaybe(page->serverHolder()), std::optional<qint64>(serverId));
        QCOMPARE(page->mediaSourceIdValue(), mediaSourceId);
        QCOMPARE(page->otherSourcesKeyValue(), otherSourcesKey);
    }

    void otherArgumentKindsArePassedOn()
    {
        AppRouter router;
        // For this path item 1 is a plain text id and stays one; it is not turned into an Item.
        RoutePage *people = router.push(QStringLiteral("/people"), args({1, "person-9"}));
        QCOMPARE(people->argument(), QVariant("person-9"));
        // Records of later screens travel in their JSON object form.
        const QVariantMap filter{{"type", "genre"}, {"id", "g1"}};
        // The filter comes back as the same map that went in, so the screen behind this route does
        // its own reading of it.
        RoutePage *filtered = router.push(QStringLiteral("/view/filter"), args({1, filter}));
        QCOMPARE(filtered->argument().toMap(), filter);
        QCOMPARE(filtered->name(), QStringLiteral("ViewFilterScreen"));
        // "/search" and "/settings" take no arguments and read the shell's server.
        RoutePage *search = router.push(QStringLiteral("/search"));
        // A push without extra is valid for this path. The missing holder is the sign that the
        // page follows the shell's server, as the branch roots do.
        QCOMPARE(search->serverHolder(), nullptr);
        QCOMPARE(search->name(), QStringLiteral("SearchScreen"));
    }

    void samePathTwiceGivesIndependentPages()
    {
        AppRouter router;
        RoutePage *first = router.push(QStringLiteral("/series"), args({1, itemMap("a", "Series")}));
        RoutePage *second = router.push(QStringLiteral("/series"), args({2, itemMap("b", "Series")}));
        // Neither the path nor the page name may identify a page, because both are equal here. The
        // key is what tells the two apart.
        QVERIFY(first != second);
        QVERIFY(first->key() != second->key());
        // Branch indexes start at 0, so 3 is the fourth branch, where pushed pages go. The second
        // push came from that branch, so it stacks on top instead of replacing.
        QCOMPARE(router.branchStack(3)->rowCount(), 2);
        // Each page has its own current server.
        second->serverHolder()->emitServerId(5);
        // The second page was switched to server 5, and the first must still be on the 1 it was
        // pushed with.
        QCOMPARE(first->serverHolder()->state(), std::optional<qint64>(1));

        // Popping deletes the holder, so a plain pointer would dangle. The QPointer turns null
        // instead, and the spy keeps its count after the object is gone.
        QPointer<CurrentServerHolder> secondHolder = second->serverHolder();
        QSignalSpy closed(secondHolder.data(), &CubitBase::closed);
        router.pop();
        // The popped page's holder closes with its route; the first page is as it was.
        QCOMPARE(closed.count(), 1);
        // Both checks come straight after pop, with no event loop in between: the holder has
        // announced its closing and been deleted by the time pop returns.
        QVERIFY(!secondHolder);
        QCOMPARE(router.currentPage(), first);
        QCOMPARE(itemId(first), QStringLiteral("a"));
    }

    void branchSwitchingKeepsEveryStack()
    {
        AppRouter router;
        // A page pushed from home shows in the fourth branch; popping it returns home.
        RoutePage *view = router.push(QStringLiteral("/view"), args({1, itemMap("lib")}));
        QCOMPARE(router.currentBranch(), 3);
        QVERIFY(router.canPop());

        // canPop looks at the shown branch alone. It becomes false here although the view page is
        // still on the fourth branch.
        router.goBranch(1);
        QCOMPARE(router.currentPath(), QStringLiteral("/favorite"));
        QVERIFY(!router.canPop());
        router.goBranch(0);
        QCOMPARE(router.currentPath(), QStringLiteral("/"));

        // The page left on the fourth branch is kept while another branch shows.
        QCOMPARE(router.branchStack(3)->pages(), (QList<RoutePage *>{view}));

        // From favourites, the next page takes the place of the one left there (popping it returns
        // to favourites, so nothing could show that one again) and returns to favourites.
        router.goBranch(1);
        // Watches the page that is about to be replaced, to prove that it is deleted and not
        // merely taken off the stack.
        QPointer<RoutePage> left(view);
        RoutePage *series = router.push(QStringLiteral("/series"), args({1, itemMap("s", "Series")}));
        // One page and not two: a push that comes from another branch clears what was left on the
        // fourth one. A push made while the fourth branch is shown adds to it, as the search and
        // people pages do below.
        QCOMPARE(router.branchStack(3)->pages(), (QList<RoutePage *>{series}));
        QVERIFY(!left);
        router.pop();
        QCOMPARE(router.currentBranch(), 1);
        // Popping the last page leaves the fourth branch empty and shows the branch it was pushed
        // from.
        QVERIFY(router.branchStack(3)->isEmpty());

        // Pages pushed on the fourth branch return to it, the first one to where it came from.
        router.goBranch(0);
        router.push(QStringLiteral("/search"));
        router.push(QStringLiteral("/people"), args({1, "p"}));
        router.pop();
        // The people page was pushed from the fourth branch, so popping it stays there. The search
        // page beneath was pushed from home, so the next pop leaves the branch for index 0.
        QCOMPARE(router.currentPath(), QStringLiteral("/search"));
        router.pop();
        QCOMPARE(router.currentBranch(), 0);
        QCOMPARE(router.currentPath(), QStringLiteral("/"));
    }

    // Showing the empty fourth branch directly, without a push, gives it the settings page as its
    // root. There is no page to return to, so it cannot be popped.
    void theFourthBranchShownFirstStartsOnSettings()
    {
        AppRouter router;
        router.goBranch(3);
        QCOMPARE(router.currentPath(), QStringLiteral("/settings"));
        QVERIFY(!router.canPop());
    }

    void replacePutsANewPageInPlaceOfTheTop()
    {
        AppRouter router;
        router.push(QStringLiteral("/playbackInfo"), args({1, itemMap("e1", "Episode")}));
        RoutePage *other = router.replace(QStringLiteral("/playbackInfo"), args({2, itemMap("e2", "Episode"), "ms"}));
        // The height stays 1, so the first page was really replaced and not covered.
        QCOMPARE(router.branchStack(3)->rowCount(), 1);
        QCOMPARE(router.currentPage(), other);
        QCOMPARE(other->serverHolder()->state(), std::optional<qint64>(2));
        // It returns where the replaced page would have.
        router.pop();
        // The new page takes over the return branch of the old one. If it had recorded the branch
        // shown at the time of the replacement, this pop would lead to 3 and not to 0.
        QCOMPARE(router.currentBranch(), 0);

        // A replacement that cannot be built leaves the page in place.
        RoutePage *kept = router.push(QStringLiteral("/series"), args({1, itemMap("s", "Series")}));
        // The text "x" is no argument list, so building the new page fails. The old page must not
        // be removed until the new one exists, or this failure would leave the stack without a
        // page.
        QVERIFY_THROWS_EXCEPTION(RouteError, router.replace(QStringLiteral("/series"), QVariant("x")));
        QCOMPARE(router.currentPage(), kept);
    }

    void playerFillsTheWindowOutsideTheShell()
    {
        AppRouter router;
        router.goBranch(2);
        // The player goes on the root stack instead of the fourth branch. That is why the current
        // branch remains 2 and only the full-window state changes.
        RoutePage *player = router.push(QStringLiteral("/player"), args({3, QVariantMap{{"itemId", "x"}}}));
        QVERIFY(router.isFullWindow());
        QCOMPARE(router.currentPage(), player);
        QCOMPARE(router.currentBranch(), 2);
        QCOMPARE(router.rootStack()->rowCount(), 1);
        QVERIFY(router.canPop());
        // The back button works for the full-window page too, and the true result says that the
        // press was used.
        QVERIFY(router.handlePointerPress(int(Qt::BackButton)));
        QVERIFY(!router.isFullWindow());
        // The path comes from the branch beneath, which was not touched while the player covered
        // it.
        QCOMPARE(router.currentPath(), QStringLiteral("/federated"));
    }

    void backMouseButton_data()
    {
        // The buttons column is the whole mask of pressed buttons, and the pops column is both the
        // expected return value and whether a page should go.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("pushFirst");
        QTest::addColumn<bool>("pops");

        QTest::newRow("back alone with a page to pop") << int(Qt::BackButton) << true << true;
        // Back is 8 and left is 1, so the mask is 9. Only a mask equal to the back button pops;
        // testing just its bit would wrongly pop here.
        QTest::newRow("back with the left button held") << int(Qt::BackButton | Qt::LeftButton) << true << false;
        QTest::newRow("forward button") << int(Qt::ForwardButton) << true << false;
        QTest::newRow("left button") << int(Qt::LeftButton) << true << false;
        // Without a page to pop the press is reported as unused, and the branch root stays.
        QTest::newRow("back on the first page of a branch") << int(Qt::BackButton) << false << false;
    }

    void backMouseButton()
    {
        QFETCH(int, buttons);
        QFETCH(bool, pushFirst);
        QFETCH(bool, pops);

        AppRouter router;
        // One page on the fourth branch gives the button something to pop, and popping it leads
        // back to home at "/".
        if (pushFirst)
            router.push(QStringLiteral("/search"));
        const StackShape before = shape(router);
        QCOMPARE(router.handlePointerPress(buttons), pops);
        if (pops)
            QCOMPARE(router.currentPath(), QStringLiteral("/"));
        else
            QVERIFY(shape(router) == before);
    }

    void initialShellServer_data()
    {
        QTest::addColumn<std::optional<qint64>>("lastUsed");
        QTest::addColumn<QList<qint64>>("servers");
        QTest::addColumn<std::optional<qint64>>("expected");

        QTest::newRow("last used is in the list") << std::optional<qint64>(5) << QList<qint64>{3, 5} << std::optional<qint64>(5);
        // The id 9 is no longer among 3 and 5, so the first entry, 3, is taken. A remembered id is
        // used only after it has been found in the list.
        QTest::newRow("last used was deleted: first of the list")
            << std::optional<qint64>(9) << QList<qint64>{3, 5} << std::optional<qint64>(3);
        QTest::newRow("nothing used yet") << std::optional<qint64>() << QList<qint64>{4} << std::optional<qint64>(4);
        // With an empty list there is no server, even though 7 is remembered. The result has no
        // value, and the shell's holder must accept that as its state.
        QTest::newRow("no servers") << std::optional<qint64>(7) << QList<qint64>{} << std::optional<qint64>();
    }

    void initialShellServer()
    {
        QFETCH(std::optional<qint64>, lastUsed);
        QFETCH(QList<qint64>, servers);
        QFETCH(std::optional<qint64>, expected);
        // The choice is a static function and can be checked without a router. The lines after it
        // check that initShellServer puts the same answer into the shell's holder.
        QCOMPARE(AppRouter::initialShellServerId(lastUsed, servers), expected);
        AppRouter router;
        router.initShellServer(lastUsed, servers);
        QCOMPARE(router.shellServer()->state(), expected);
    }

    void observersHearPushesAndPops()
    {
        AppRouter router;
        RoutePage *home = router.currentPage();
        // These are declared after the router, so they are destroyed before it and never outlive
        // the pages they watch.
        ZelvoRouteAware onHome, onView, onApp;
        QSignalSpy homePush(&onHome, &ZelvoRouteAware::didPush), homePushNext(&onHome, &ZelvoRouteAware::didPushNext),
            homePopNext(&onHome, &ZelvoRouteAware::didPopNext);
        // The page is already on show at this point, so attaching to it has to signal didPush at
        // once. An observer attached late would otherwise never learn that its page is visible.
        onHome.setPage(home);
        QCOMPARE(homePush.count(), 1);   // subscribing while shown

        // Both observers of the router are told.
        QSignalSpy appPushNext(&onApp, &ZelvoRouteAware::didPushNext);
        // This observer is subscribed by hand to the same home page, so one push must reach both
        // onHome and onApp.
        appRouteObserver()->subscribe(&onApp, home);

        RoutePage *view = router.push(QStringLiteral("/view"), args({1, itemMap("v")}));
        // Home hears didPushNext although the view page went to another branch: what counts is
        // that home is no longer shown, not which stack has changed.
        QCOMPARE(homePushNext.count(), 1);
        QCOMPARE(appPushNext.count(), 1);
        QSignalSpy viewPop(&onView, &ZelvoRouteAware::didPop), viewPushNext(&onView, &ZelvoRouteAware::didPushNext),
            viewPopNext(&onView, &ZelvoRouteAware::didPopNext);
        onView.setPage(view);

        // A page over the view and back: the view is covered, then shown again.
        router.push(QStringLiteral("/people"), args({1, "p"}));
        // Only the page directly covered is told. The people page lies over the view, so the view
        // gets this one.
        QCOMPARE(viewPushNext.count(), 1);
        router.pop();
        QCOMPARE(viewPopNext.count(), 1);
        // Still zero, because the first pop revealed the view and not home.
        QCOMPARE(homePopNext.count(), 0);

        // Popping the view returns to home, in another branch.
        router.pop();
        // The view itself hears didPop before its page is deleted, and home then hears didPopNext
        // across the branch change.
        QCOMPARE(viewPop.count(), 1);
        QCOMPARE(homePopNext.count(), 1);
        QCOMPARE(onView.page(), nullptr);   // its page is gone
        // The observer lives on after this function while onApp is a local object, so leaving it
        // subscribed would keep a pointer to a dead object.
        appRouteObserver()->unsubscribe(&onApp);
    }

    void anotherShellServerGivesFreshHomeAndFavourites()
    {
        AppRouter router;
        router.initShellServer(1, {1, 2});
        // Keys are stored rather than page pointers, because the old pages are replaced below and
        // their pointers would no longer be valid to compare.
        const int home = router.branchStack(0)->top()->key();
        const int favourites = router.branchStack(1)->top()->key();
        const int federated = router.branchStack(2)->top()->key();
        router.shellServer()->emitServerId(2);
        // Home and favourites show one server's content, so a new server id gives them new root
        // pages with new keys. The page at index 2 keeps its key and whatever it was showing.
        QVERIFY(router.branchStack(0)->top()->key() != home);
        QVERIFY(router.branchStack(1)->top()->key() != favourites);
        QCOMPARE(router.branchStack(2)->top()->key(), federated);
        // The same server again changes nothing.
        const int newHome = router.branchStack(0)->top()->key();
        // Server 2 is already the state, so this must not rebuild home, which would lose what the
        // page shows for no reason.
        router.shellServer()->emitServerId(2);
        QCOMPARE(router.branchStack(0)->top()->key(), newHome);
    }
};

// The router is exercised through its C++ objects without a window, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestAppRouter)
#include "tst_app_router.moc"
