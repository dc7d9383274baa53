// The routing contract between the route table and the screens:
//   - every route's page type is a QML file of the module ZelvoApp that compiles, or the route is
//     on the list of screens not built yet below (and a screen that lands must leave that list);
//   - a route whose screen file is missing is logged once, naming the route and the type;
//   - the typed pushes accept only the argument kind of their route and build the list the page
//     reads, from C++ and from QML alike, leaving every stack as it was when they refuse.
#include "common/router/app_router.h"
#include "common/router/app_shell.h"
#include "models/remote/item_list.h"
#include "utils/json.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QTest>

namespace {

// Routes whose screens the program does not have yet: they show the placeholder. A screen that
// lands takes its route off this list (the test says so when it is forgotten).
const QSet<QString> &notYetBuilt()
{
    static const QSet<QString> routes = {};
    return routes;
}

Item item(const QString &id)
{
    return Item::fromJson(json::parse(QStringLiteral(R"({"Id":"%1"})").arg(id).toUtf8()));
}

QVariantMap routeItemMap(const QString &id)
{
    return {{QStringLiteral("Id"), id}, {QStringLiteral("Type"), QStringLiteral("Movie")}};
}

QList<int> counts(const AppRouter &router)
{
    QList<int> list;
    for (int b = 0; b < kShellBranchCount; ++b)
        list << router.branchStack(b)->rowCount();
    list << router.rootStack()->rowCount();
    return list;
}

}   // namespace

class TestRouteContract : public QObject
{
    Q_OBJECT

private slots:
    void everyRouteHasItsScreen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pageType");
        for (const RouteDefinition &route : routeTable())
            QTest::newRow(qPrintable(route.path)) << route.path << route.page;
    }

    // Renaming or removing a screen file fails the row of its route.
    void everyRouteHasItsScreen()
    {
        QFETCH(QString, path);
        QFETCH(QString, pageType);
        const QUrl url = MyAppState::findComponent(pageType);
        if (notYetBuilt().contains(path)) {
            QVERIFY2(url.isEmpty(), qPrintable(QStringLiteral("the route %1 has its screen %2 now: take it off the "
                                                              "not-yet-built list of this test")
                                                   .arg(path, url.toString())));
            return;
        }
        QVERIFY2(!url.isEmpty(), qPrintable(QStringLiteral("the route %1 has no screen file %2.qml in the module "
                                                           "ZelvoApp")
                                                .arg(path, pageType)));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, url);
        QVERIFY2(!component.isError(), qPrintable(QStringLiteral("the screen of the route %1 does not compile: %2").arg(path, component.errorString())));
    }

    void notYetBuiltNamesRealRoutes()
    {
        for (const QString &path : notYetBuilt())
            QVERIFY2(findRoute(path), qPrintable(QStringLiteral("%1 is not a route").arg(path)));
    }

    void missingScreenIsLoggedOncePerRoute()
    {
        MyAppState shell;
        // A screen type the module lacks (a route's page file missing or misspelt).
        const QString message = QStringLiteral(
            "The route /people has no screen file for its type NoSuchScreen: showing the placeholder");
        QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
        QVERIFY(shell.routePageUrl(QStringLiteral("/people"), QStringLiteral("NoSuchScreen")).isEmpty());
        QTest::failOnWarning(QRegularExpression(QStringLiteral("/people")));
        QVERIFY(shell.routePageUrl(QStringLiteral("/people"), QStringLiteral("NoSuchScreen")).isEmpty());
        // A screen the module has gives its file and no warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        const QUrl home = shell.routePageUrl(QStringLiteral("/shell"), QStringLiteral("MyHomePage"));
        QCOMPARE(home.toString(), QStringLiteral("qrc:/qt/qml/ZelvoApp/pages/home/MyHomePage.qml"));
    }

    void typedPushesBuildTheArgumentList()
    {
        AppRouter router;
        RoutePage *view = router.pushItem(QStringLiteral("/view"), 7, item(QStringLiteral("i1")));
        QCOMPARE(view->argument().value<Item>().id, QStringLiteral("i1"));
        QCOMPARE(view->serverHolder()->serverIdValue(), QVariant(qint64(7)));

        RoutePage *info = router.pushItem(QStringLiteral("/playbackInfo"), 7, item(QStringLiteral("i2")),
                                          QStringLiteral("ms-1"), 3);
        QCOMPARE(info->mediaSourceId(), std::optional<QString>(QStringLiteral("ms-1")));
        QCOMPARE(info->otherSourcesKey(), std::optional<qint64>(3));

        RoutePage *people = router.pushText(QStringLiteral("/people"), 7, QStringLiteral("p-9"));
        QCOMPARE(people->argument().toString(), QStringLiteral("p-9"));

        RoutePage *filter = router.pushViewFilter(QStringLiteral("/view/filter"), 7, {{QStringLiteral("a"), 1}});
        QCOMPARE(filter->argument().toMap().value(QStringLiteral("a")).toInt(), 1);

        RoutePage *search = router.pushPage(QStringLiteral("/search"));
        QCOMPARE(router.currentPage(), search);

        PlaybackData data;
        data.item = item(QStringLiteral("i3"));
        RoutePage *player = router.pushPlaybackData(QStringLiteral("/player"), 7, data);
        QVERIFY(router.isFullWindow());
        QCOMPARE(player->argument().value<PlaybackData>().item.id, QStringLiteral("i3"));
    }

    void typedPushRefusesAnotherKind_data()
    {
        QTest::addColumn<int>("call");   // 0 page, 1 item, 2 text, 3 view filter, 4 playback data, 5 item with source
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("item to a text route") << 1 << "/people"
                                              << "the route /people takes a text, not an item";
        QTest::newRow("text to an item route") << 2 << "/series"
                                               << "the route /series takes an item, not a text";
        QTest::newRow("page to an item route") << 0 << "/view"
                                               << "the route /view takes an item, not no argument";
        QTest::newRow("filter to the player") << 3 << "/player"
                                              << "the route /player takes playback data, not a view filter";
        QTest::newRow("playback data to a filter route")
            << 4 << "/view/filter"
            << "the route /view/filter takes a view filter, not playback data";
        QTest::newRow("media source where none is taken") << 5 << "/view"
                                                          << "the route /view takes no media source";
        QTest::newRow("unknown route") << 1 << "/nowhere"
                                       << "unknown route /nowhere";
    }

    void typedPushRefusesAnotherKind()
    {
        QFETCH(int, call);
        QFETCH(QString, path);
        QFETCH(QString, error);
        AppRouter router;
        const QList<int> before = counts(router);
        try {
            switch (call) {
            case 0:
                router.pushPage(path);
                break;
            case 1:
                router.pushItem(path, 1, item(QStringLiteral("i")));
                break;
            case 2:
                router.pushText(path, 1, QStringLiteral("t"));
                break;
            case 3:
                router.pushViewFilter(path, 1, {});
                break;
            case 4:
                router.pushPlaybackData(path, 1, PlaybackData());
                break;
            case 5:
                router.pushItem(path, 1, item(QStringLiteral("i")), QStringLiteral("ms"));
                break;
            }
            QFAIL("the push was accepted");
        } catch (const RouteError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
        QCOMPARE(counts(router), before);
    }

    // What QML calls: JS objects for records, numbers for ids; a refusal is logged and gives false.
    void qmlTypedPushes()
    {
        AppRouter router;
        QVERIFY(router.pushItemRoute(QStringLiteral("/season"), 4.0, routeItemMap(QStringLiteral("s1"))));
        QCOMPARE(router.currentPage()->argument().value<Item>().id, QStringLiteral("s1"));
        QVERIFY(router.pushItemRoute(QStringLiteral("/playbackInfo"), 4, routeItemMap(QStringLiteral("e1")),
                                     QStringLiteral("ms-2"), QVariant()));
        QCOMPARE(router.currentPage()->mediaSourceId(), std::optional<QString>(QStringLiteral("ms-2")));
        QVERIFY(router.pushTextRoute(QStringLiteral("/people"), 4, QStringLiteral("p1")));
        QVERIFY(router.pushViewFilterRoute(QStringLiteral("/view/filter"), 4, QVariantMap()));
        QVERIFY(router.pushPlaybackDataRoute(QStringLiteral("/player"), 4,
                                             QVariantMap{{QStringLiteral("item"), routeItemMap(QStringLiteral("e1"))}}));

        AppRouter other;
        const QList<int> before = counts(other);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot open \"/people\"")));
        QVERIFY(!other.pushItemRoute(QStringLiteral("/people"), 4, routeItemMap(QStringLiteral("x"))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot open \"/view\"")));
        QVERIFY(!other.pushItemRoute(QStringLiteral("/view"), 4, routeItemMap(QStringLiteral("x")), QStringLiteral("ms")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot open \"/series\"")));
        QVERIFY(!other.pushItemRoute(QStringLiteral("/series"), QStringLiteral("not an id"), routeItemMap(QStringLiteral("x"))));
        QCOMPARE(counts(other), before);
    }
};

QTEST_MAIN(TestRouteContract)
#include "tst_route_contract.moc"
