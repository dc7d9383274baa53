// The collection page in the page frame against the loopback fake server: cover, name, official
// rating, genres, heart, overview, the members' grid (the first 100, asked with Limit=100, upright or
// wide tiles by the members' pictures), the links; parts without data take no room; a page the
// response cache fills shows without the loading indicator; coming back from a member reloads the
// collection without a toast, and a failed reload keeps the page; the heart follows a favourite
// click; another server's change leaves the page alone. Screenshots in both themes.

#include "page_harness.h"

#include "common/network/error_toast.h"
#include "common/state/item_cubit.h"
#include "pages/media_info/box_set_page_holder.h"
#include "s.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// Builds the answer of a list request from finished JSON objects. The total is the number of
// objects passed in, so a body never announces more than it holds; an empty list gives "Items":[]
// with a total of 0. The objects must not contain a percent sign followed by a digit, because the
// second arg() would fill that in as well.
QByteArray boxSetListBody(const QStringList &items)
{
    return QStringLiteral(R"({"Items":[%1],"TotalRecordCount":%2})")
        .arg(items.join(QLatin1Char(',')))
        .arg(items.size())
        .toUtf8();
}

// Members m1..mN; `wide` of them with 16:9 pictures, the rest upright.
QStringList members(int count, int wide)
{
    QStringList items;
    // Ids count from 1 while the grid's tiles count from 0: m1 is itemCover_0. The wide members
    // come first, so members(4, 3) gives m1 to m3 the ratio 1.7778 and m4 0.6667. Every %1 in the
    // text takes the same i, which ties the id, the name and the picture tag of a member together.
    for (int i = 1; i <= count; ++i)
        items << QStringLiteral(R"({"Id":"m%1","Name":"Part %1","Type":"Movie","ProductionYear":%2,)"
                                R"("PrimaryImageAspectRatio":%3,"ImageTags":{"Primary":"t%1"},)"
                                R"("UserData":{"Played":false,"IsFavorite":false,"PlaybackPositionTicks":0}})")
                     .arg(i)
                     .arg(1980 + i)
                     .arg(i <= wide ? 1.7778 : 0.6667);
    return items;
}

// Turns JSON text into the map form in which a route takes its item. Text that does not parse, or
// is not an object, gives an empty map and no error.
QVariantMap mapOf(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object().toVariantMap();
}

// Draws a plain picture with a lighter bar in its lower part and returns it as PNG bytes. The bar
// is placed by shares of the size: at 200x300 it starts at 30,180 and is 140 wide and 75 high.
QByteArray boxSetPicture(QSize size, QColor ground)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground.lighter(150));
    painter.drawRect(QRectF(size.width() * 0.15, size.height() * 0.6, size.width() * 0.7, size.height() * 0.25));
    painter.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array holds the whole PNG once save() returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}   // namespace

// Each test sets the fields that describe the server's answers, opens the page through open() and
// waits for what it shows. The handlers installed by serve() read those fields when a request
// arrives, so a field changed in the middle of a test takes effect at the page's next load. init()
// puts the fields back and gives each test its own address on the one fake server; the picture
// handler and the toast listener are set up once for all tests.
class TestBoxSetScreen : public QObject
{
    Q_OBJECT

    PageHarness _h;
    qint64 _serverId = -1;
    int _serial = 0;
    QString _root;
    // What the server answers right now.
    QString _name;
    int _memberCount = 3;
    int _wideMembers = 0;
    // Makes requests for a single item answer 500; the members' list and the pictures are still
    // served.
    bool _failItem = false;
    // Texts of the toasts requested since init(), in order.
    QStringList _toasts;

    // Knows two collections: b1 with every part filled, and any other id with a name alone. _name
    // goes into the JSON as it is, so it must hold no quotes or backslashes.
    QString collectionJson(const QString &id) const
    {
        if (id == QLatin1String("b1"))
            return QStringLiteral(R"({"Id":"b1","Name":"%1","Type":"BoxSet","OfficialRating":"PG-13",)"
                                  R"("Genres":["Adventure","Family"],"GenreItems":[{"Name":"Adventure","Id":"g1"},{"Name":"Family","Id":"g2"}],)"
                                  R"("Overview":"Every film of the long voyage, in the order they were made.",)"
                                  R"("PrimaryImageAspectRatio":0.6667,"ImageTags":{"Primary":"pb1"},)"
                                  R"("ExternalUrls":[{"Name":"TheMovieDb","Url":"https://www.themoviedb.org/collection/1"}],)"
                                  R"("UserData":{"IsFavorite":false,"Played":false,"PlaybackPositionTicks":0}})")
                .arg(_name);
        // Nothing but a name.
        return QStringLiteral(R"({"Id":"%1","Name":"Bare Collection","Type":"BoxSet"})").arg(id);
    }

    // Installs the handlers for one test under its own root. The patterns are anchored at the
    // start and go on with /emby after the root, so the handlers for /b1 do not answer for /b12.
    void serve(const QString &root)
    {
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^%1/emby/Users/u-carol/Items/([^/]+)$").arg(root)),
                            [this](const FakeRequest &request) {
                                // Read at each request, so a test can let one load succeed and the
                                // next one fail.
                                if (_failItem)
                                    return FakeResponse::of(500, "collection broken");
                                // The id is the last part of the path: a request ending in
                                // /Items/b1 is answered with the JSON of b1. Member ids come
                                // through here too and get the bare answer under their own id.
                                return FakeResponse::json(collectionJson(request.path.section(QLatin1Char('/'), -1)).toUtf8());
                            });
        // A server that sends all members, whatever the limit.
        _h.server().on("GET", root + "/emby/Users/u-carol/Items", [this](const FakeRequest &request) {
            // Only b1 has members; a request for the children of b2, or one without a ParentId,
            // gets an empty list.
            if (request.queryItem(QStringLiteral("ParentId")) != QLatin1String("b1"))
                return FakeResponse::json(boxSetListBody({}));
            return FakeResponse::json(boxSetListBody(members(_memberCount, _wideMembers)));
        });
        // One handler for both directions: DELETE answers that the item is no favourite, any other
        // method that it is. Nothing is remembered, so loading b1 again still reports IsFavorite
        // false.
        _h.server().onRegex("*", QRegularExpression(QStringLiteral("^%1/emby/Users/u-carol/FavoriteItems/.*").arg(root)),
                            [](const FakeRequest &request) {
                                return FakeResponse::json(request.method == "DELETE" ? R"({"IsFavorite":false,"Played":false})"
                                                                                     : R"({"IsFavorite":true,"Played":false})");
                            });
        // Answers Played true whatever the method, so these tests can mark an item as played but
        // not take the mark back.
        _h.server().onRegex("*", QRegularExpression(QStringLiteral("^%1/emby/Users/u-carol/PlayedItems/.*").arg(root)),
                            FakeResponse::json(R"({"IsFavorite":false,"Played":true})"));
    }

    QQuickItem *visible(const QString &name) const { return _h.findVisible(name); }

    // Brings the page to rest before a screenshot. The pictures come first because their fade
    // starts when they are loaded; the pointer leaves next, so that no tile is left in its hover
    // state; the second wait for rendering takes in the last frame of both animations.
    void settle()
    {
        QTRY_VERIFY2(_h.picturesLoaded(), "pictures still loading");
        _h.moveMouseAway();
        QVERIFY(_h.waitForRendering());
        QTest::qWait(150);   // the 100 ms fade-in of the last picture and hover scale-down
        QVERIFY(_h.waitForRendering());
    }

    QString textOf(const QString &name) const { return _h.visibleText(name); }

    // Looks the holder up afresh at each call, so it belongs to the page shown now. Gives nullptr
    // when there is no collection page.
    BoxSetPageHolder *holder() const
    {
        QQuickItem *screen = _h.find(QStringLiteral("boxSetScreen"));
        return screen ? screen->property("holder").value<BoxSetPageHolder *>() : nullptr;
    }

    // Opens the collection page for an id and returns its screen, or null if the route did not
    // show. With a list given, it also records the load statuses the page goes through.
    QQuickItem *open(const QString &id, QList<int> *statuses = nullptr)
    {
        // The item handed to the route has the name "x", so a test that reads the real name on the
        // page knows it came from the server or the cache.
        QQuickItem *screen = _h.showRoute(QStringLiteral("/boxSet"),
                                          QVariantList{_serverId, mapOf(QStringLiteral(R"({"Id":"%1","Name":"x","Type":"BoxSet"})").arg(id))});
        BoxSetPageHolder *h = screen ? screen->property("holder").value<BoxSetPageHolder *>() : nullptr;
        // The present status is noted first, since the page has already started by now and that
        // change would be missed. After it each change is added unless it repeats the last entry.
        if (h && statuses) {
            *statuses << int(h->status());
            connect(h, &BoxSetPageHolder::statusChanged, this, [h, statuses] {
                if (statuses->isEmpty() || statuses->last() != int(h->status()))
                    *statuses << int(h->status());
            });
        }
        return screen;
    }

    // Counts the requests to a path under this test's root. The root is new for every test, so
    // requests of earlier tests are not in the count; tests take a count before an action and
    // compare with it afterwards.
    int requestsFor(const QString &path) { return int(_h.server().requestsTo(_root + path).size()); }

    // The view inside the visible members' grid, or nullptr while there is none, which is why
    // tests wait for grid() before they use it. The number of members is the count property of its
    // parent item, not of the view.
    QQuickItem *grid() const
    {
        QQuickItem *members = visible(QStringLiteral("membersGrid"));
        return members ? PageHarness::findIn(members, QStringLiteral("itemCoverGrid")) : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(1000, 900)));
        const QByteArray cover = boxSetPicture(QSize(200, 300), QColor(0x2E, 0x6B, 0x5E));
        const QByteArray member = boxSetPicture(QSize(200, 300), QColor(0x6B, 0x4E, 0x2E));
        // Matches picture paths under any root, so it serves every test without being installed
        // again. The slash after b1 keeps the cover to that one id; every other picture is the
        // brown member one.
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral(".*/Images/.*")), [cover, member](const FakeRequest &request) {
            return FakeResponse::text(request.path.contains(QLatin1String("/Items/b1/")) ? cover : member, 200, "image/png");
        });
        // Connected once for the whole run; init() empties the list between tests.
        connect(&ToastUtil::instance(), &ToastUtil::toastRequested, this,
                [this](const QString &text, ToastSeverity) { _toasts << text; });
    }

    void init()
    {
        // The page goes before the servers it was opened for.
        _h.clear();
        _h.removeAllServers();
        // A server address of its own for every test, so the response cache starts empty.
        _root = QStringLiteral("/b%1").arg(++_serial);
        // The handlers must stand before a page is opened, and they need the new _root.
        serve(_root);
        EmbyServer::Fields fields = _h.serverFields(QStringLiteral("Living room"));
        fields.serverUrl = _h.server().baseUrl().toString() + _root;
        _serverId = _h.addServer(fields);
        _h.setShellServer(_serverId);
        _name = QStringLiteral("The Voyage Collection");
        _memberCount = 3;
        _wideMembers = 0;
        _failItem = false;
        _toasts.clear();
    }

    void collectionPage()
    {
        // Set before open(), because the list is built when the page asks for it.
        _memberCount = 7;
        QVERIFY(open(QStringLiteral("b1")));
        QTRY_COMPARE(textOf(QStringLiteral("boxSetName")), QStringLiteral("The Voyage Collection"));
        QCOMPARE(textOf(QStringLiteral("officialRatingText")), QStringLiteral("PG-13"));
        // Links are numbered from 0, so number 1 is the second genre, Family.
        QVERIFY(visible(QStringLiteral("genreLink_1")));
        QCOMPARE(textOf(QStringLiteral("genreLink_1")), QStringLiteral("Family"));
        QCOMPARE(textOf(QStringLiteral("overviewText")),
                 QStringLiteral("Every film of the long voyage, in the order they were made."));
        QVERIFY(visible(QStringLiteral("membersSection")));
        QTRY_VERIFY(grid());
        // All seven members from the list answer must reach the grid.
        QTRY_COMPARE(grid()->parentItem()->property("count").toInt(), 7);
        QVERIFY(visible(QStringLiteral("externalUrl_0")));
        QQuickItem *cover = visible(QStringLiteral("boxSetCover"));
        QVERIFY(cover);
        QCOMPARE(cover->width(), 232.0);
        QTRY_COMPARE(PageHarness::findIn(cover, QStringLiteral("zelvoImagePicture"))->property("status").toInt(), 1);

        settle();
        _h.setDark(true);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("collection-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("collection-light"));
    }

    // The members are asked with Limit=100, from index 0, under the collection, not recursive; a
    // server that sends more still shows 100, all laid out in the page.
    void atMostHundredMembers()
    {
        // The fake server ignores Limit and sends all 150, so the 100 checked below can only come
        // from a cut on the page's side.
        _memberCount = 150;
        QVERIFY(open(QStringLiteral("b1")));
        QTRY_VERIFY(grid());
        QTRY_COMPARE(holder()->members()->count(), 100);
        QTRY_COMPARE(grid()->parentItem()->property("count").toInt(), 100);
        const QList<FakeRequest> asked = _h.server().requestsTo(_root + QStringLiteral("/emby/Users/u-carol/Items"));
        // Without this the loop below would pass on an empty list, having checked nothing.
        QVERIFY(!asked.isEmpty());
        for (const FakeRequest &request : asked) {
            QCOMPARE(request.queryItem(QStringLiteral("Limit")), QStringLiteral("100"));
            QCOMPARE(request.queryItem(QStringLiteral("StartIndex")), QStringLiteral("0"));
            QCOMPARE(request.queryItem(QStringLiteral("ParentId")), QStringLiteral("b1"));
            QCOMPARE(request.queryItem(QStringLiteral("Recursive")), QStringLiteral("false"));
        }
        // The grid does not scroll by itself: it is as tall as its rows, inside the page's scroll.
        QQuickItem *view = grid();
        // One pixel of slack for rounding between the view's height and that of its content.
        QTRY_VERIFY(view->height() >= view->property("contentHeight").toDouble() - 1);
        QCOMPARE(view->property("interactive").toBool(), false);
        QQuickItem *page = visible(QStringLiteral("boxSetPage"));
        // The page's scrolled content holds the whole grid and the parts above it, so it must be
        // the taller of the two.
        QVERIFY(page->property("contentHeight").toDouble() > view->property("contentHeight").toDouble());
        // Every tile is made: the grid is as tall as its rows, so all of them are in its view.
        QTRY_VERIFY(PageHarness::findIn(view, QStringLiteral("itemCover_99")));
    }

    // Upright tiles (144, 2:3) unless most members have wide pictures (184, 16:9).
    void memberTileShape_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("wide");
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<double>("aspectRatio");
        // The rows set the wide members against half of the count: 3 of 4 is more than half and
        // gives wide tiles, 2 of 4 is not and stays upright.
        QTest::newRow("all upright") << 4 << 0 << 144.0 << 2.0 / 3.0;
        QTest::newRow("most wide") << 4 << 3 << 184.0 << 16.0 / 9.0;
        QTest::newRow("a tie counts as upright") << 4 << 2 << 144.0 << 2.0 / 3.0;
    }

    void memberTileShape()
    {
        QFETCH(int, count);
        QFETCH(int, wide);
        QFETCH(double, maxWidth);
        QFETCH(double, aspectRatio);
        _memberCount = count;
        _wideMembers = wide;
        QVERIFY(open(QStringLiteral("b1")));
        QTRY_VERIFY(grid());
        // The shape depends on the members' pictures, so it is read once they have all arrived.
        QTRY_COMPARE(grid()->parentItem()->property("count").toInt(), count);
        QQuickItem *members = visible(QStringLiteral("membersGrid"));
        QCOMPARE(members->property("maxItemWidth").toDouble(), maxWidth);
        QCOMPARE(members->property("aspectRatio").toDouble(), aspectRatio);
    }

    // A collection without rating, genres, overview, links or members shows none of them.
    void emptyPartsTakeNoRoom()
    {
        // b2 gets the answer with a name alone, and its list of members is empty.
        QVERIFY(open(QStringLiteral("b2")));
        // Waits for the name first: before the load is done the parts could be missing for that
        // reason alone.
        QTRY_COMPARE(textOf(QStringLiteral("boxSetName")), QStringLiteral("Bare Collection"));
        QVERIFY(_h.waitForRendering());
        for (const QString &name : {QStringLiteral("boxSetRating"), QStringLiteral("boxSetGenres"),
                                    QStringLiteral("boxSetOverview"), QStringLiteral("membersSection"),
                                    QStringLiteral("externalUrlsSection")}) {
            // Looks among hidden items as well. The part has to exist and be hidden, so a renamed
            // item fails here and does not pass as "not shown".
            QQuickItem *part = _h.find(name);
            QVERIFY2(part, qPrintable(name));
            QVERIFY2(!part->isVisible(), qPrintable(name + " is shown"));
        }
        // Hiding an item does not by itself take away its height, so the two sections are checked
        // for that separately.
        QCOMPARE(_h.find(QStringLiteral("membersSection"))->height(), 0.0);
        QCOMPARE(_h.find(QStringLiteral("externalUrlsSection"))->height(), 0.0);
        QVERIFY(visible(QStringLiteral("coverPlaceholder")));
        settle();
        _h.screenshot(QStringLiteral("collection-empty-light"));
    }

    // With the cache filled the page shows at once, never the loading indicator; without, the
    // indicator shows until the server answers.
    void cacheFirst_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::newRow("cache filled") << true;
        QTest::newRow("cache empty") << false;
    }

    void cacheFirst()
    {
        QFETCH(bool, cached);
        // Fills the cache with a complete first visit, then drops that page so the next open()
        // starts a new one.
        if (cached) {
            QVERIFY(open(QStringLiteral("b1")));
            QTRY_COMPARE(textOf(QStringLiteral("boxSetName")), QStringLiteral("The Voyage Collection"));
            _h.clear();
        }
        // A new name on the server tells the two sources apart: the old one can come only from the
        // cache, the one with "(remastered)" only from the answer held below.
        _name = QStringLiteral("The Voyage Collection (remastered)");
        // Answers b1 in place of the general handler from serve(), and holds the answer until
        // release() is called with the same word.
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^%1/emby/Users/u-carol/Items/b1$").arg(_root)),
                            [this](const FakeRequest &) {
                                return FakeResponse::json(collectionJson(QStringLiteral("b1")).toUtf8()).withHold(QStringLiteral("collection"));
                            });
        QList<int> statuses;
        QVERIFY(open(QStringLiteral("b1"), &statuses));
        // The request has reached the server and is still unanswered, so whatever shows between
        // here and the release does not come from it.
        QTRY_COMPARE(_h.server().heldCount(QStringLiteral("collection")), 1);
        if (cached) {
            QTRY_COMPARE(textOf(QStringLiteral("boxSetName")), QStringLiteral("The Voyage Collection"));
            QVERIFY(!visible(QStringLiteral("loadingView")));
        } else {
            QTRY_VERIFY(visible(QStringLiteral("loadingView")));
        }
        _h.server().release(QStringLiteral("collection"));
        QTRY_COMPARE(textOf(QStringLiteral("boxSetName")), QStringLiteral("The Voyage Collection (remastered)"));
        // The recorded list also catches a Loading too short to be seen on screen. It must be
        // there with the cache empty and absent with the cache filled.
        QCOMPARE(statuses.contains(int(LoadStatus::Loading)), !cached);
        QVERIFY(!statuses.contains(int(LoadStatus::Failure)));
    }

    // Back from a member's page the collection is loaded again from the server; a failure of that
    // reload keeps the page and shows no toast.
    void comingBackFromAMemberReloads()
    {
        QVERIFY(open(QStringLiteral("b1")));
        QTRY_VERIFY(grid());
        QTRY_VERIFY(PageHarness::findIn(grid(), QStringLiteral("itemCover_0")));
        // The number of loads so far; each return below must add exactly one.
        const int loads = requestsFor(QStringLiteral("/emby/Users/u-carol/Items/b1"));
        QVERIFY(_h.waitForRendering());
        _h.click(PageHarness::findIn(grid(), QStringLiteral("itemCover_0")));
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/playbackInfo"));

        // Changed while the member's page is open, since the pop is what starts the reload.
        _name = QStringLiteral("The Voyage Collection (updated)");
        _memberCount = 4;
        _h.router()->pop();
        QTRY_COMPARE(textOf(QStringLiteral("boxSetName")), QStringLiteral("The Voyage Collection (updated)"));
        QTRY_COMPARE(grid()->parentItem()->property("count").toInt(), 4);
        // One request more, so the return does not load the collection twice.
        QCOMPARE(requestsFor(QStringLiteral("/emby/Users/u-carol/Items/b1")), loads + 1);

        // Once more, with the server failing: the page stays, quietly.
        _h.click(PageHarness::findIn(grid(), QStringLiteral("itemCover_1")));
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/playbackInfo"));
        // Set before the pop so that the reload meets the 500; the two loads before it had to
        // succeed.
        _failItem = true;
        _h.router()->pop();
        // The count shows that the reload was asked for, not that the page has dealt with its
        // failure; the pause below leaves time for that.
        QTRY_COMPARE(requestsFor(QStringLiteral("/emby/Users/u-carol/Items/b1")), loads + 2);
        // Nothing more happens: no failure view, no toast.
        QTest::qWait(300);
        // The status stays at Success, which keeps the loaded page in place of the failure view.
        QCOMPARE(int(holder()->status()), int(LoadStatus::Success));
        QCOMPARE(textOf(QStringLiteral("boxSetName")), QStringLiteral("The Voyage Collection (updated)"));
        QVERIFY(_toasts.isEmpty());
    }

    // The heart follows the click, the members follow a played change, and another server's
    // change of the same ids changes nothing.
    void favoriteAndEffects()
    {
        // A second server with the same address: its calls reach the same handlers and carry the
        // same item ids, so the page has to tell the two apart by the server.
        EmbyServer::Fields otherFields = _h.serverFields(QStringLiteral("Attic"));
        otherFields.serverUrl = _h.server().baseUrl().toString() + _root;
        const qint64 otherId = _h.addServer(otherFields);
        QVERIFY(open(QStringLiteral("b1")));
        QTRY_COMPARE(holder()->members()->count(), 3);
        // Taken after the first load, to show at the end that none of the changes caused another
        // one.
        const int loads = requestsFor(QStringLiteral("/emby/Users/u-carol/Items/b1"));
        QVERIFY(!visible(QStringLiteral("favoriteFilled")));
        QVERIFY(_h.waitForRendering());
        _h.click(visible(QStringLiteral("favoriteButton")));
        QTRY_VERIFY(visible(QStringLiteral("favoriteFilled")));
        // The text is taken from S, as the page's own texts are, and not written out here.
        QCOMPARE(textOf(QStringLiteral("favoriteButton")), S::current().removeFromFavorites());
        settle();
        _h.screenshot(QStringLiteral("collection-favourite-light"));

        // The third member, m3; its played mark is followed through the rest of the test.
        const Item member = holder()->members()->items().at(2);
        const std::optional<EmbyServer> other = embyServerByIdMaybe(otherId);
        QVERIFY(other);
        // Both changes run to their end before the checks. Were they matched by item id alone, m3
        // would now be marked as played on this page.
        QCoro::waitFor(ItemCubit::instance().switchPlayedStatus(*other, member));
        QCoro::waitFor(ItemCubit::instance().switchFavoriteStatus(*other, holder()->itemValue().value<Item>()));
        QVERIFY(holder()->isFavorite());
        QVERIFY(!holder()->members()->items().at(2).userData->played);

        // This server's played mark of a member: its tile changes in place, the collection part
        // is not redrawn and nothing is reloaded.
        QSignalSpy collectionRedrawn(holder(), &BoxSetPageHolder::itemChanged);
        // The spies start after the click on the heart, so they count the played change alone. A
        // reset would mean that the rows were built anew and not changed in place.
        QSignalSpy rowsReset(holder()->members(), &QAbstractItemModel::modelReset);
        const std::optional<EmbyServer> own = embyServerByIdMaybe(_serverId);
        QCoro::waitFor(ItemCubit::instance().switchPlayedStatus(*own, member));
        QTRY_VERIFY(holder()->members()->items().at(2).userData->played);
        QCOMPARE(collectionRedrawn.count(), 0);
        QCOMPARE(rowsReset.count(), 0);
        QCOMPARE(requestsFor(QStringLiteral("/emby/Users/u-carol/Items/b1")), loads);
    }

    // A failed first load: the failure view and a toast; the retry shows the collection.
    void failureAndRetry()
    {
        // Set before open() so that the very first load fails. The test's own address means that
        // no cached answer can stand in for it.
        _failItem = true;
        QVERIFY(open(QStringLiteral("b1")));
        QTRY_VERIFY(visible(QStringLiteral("errorView")));
        QTRY_COMPARE(_toasts.size(), 1);
        // The server has to work again before the click, because the retry sends its request at
        // once.
        _failItem = false;
        QVERIFY(_h.waitForRendering());
        _h.click(visible(QStringLiteral("retryButton")));
        QTRY_COMPARE(textOf(QStringLiteral("boxSetName")), QStringLiteral("The Voyage Collection"));
        QVERIFY(!visible(QStringLiteral("errorView")));
    }
};

// The class is declared in this .cpp, so the moc output for its Q_OBJECT has to be included below
// it.
QTEST_MAIN(TestBoxSetScreen)
#include "tst_box_set_screen.moc"
