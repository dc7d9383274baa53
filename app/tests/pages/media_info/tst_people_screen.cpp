// The person page in the page frame against the loopback fake server: the portrait, name, born
// line (a calendar day, whatever the local zone: this test runs in New York), biography, the
// movie, series and episode rows with headings that open the person's whole lists, the links; parts
// without data take no room; a page the response cache fills shows without the loading indicator;
// the heart follows a favourite click; another server's change leaves the page alone; coming back
// to the page reloads it; the failure view and its retry. Screenshots in both themes.

#include "page_harness.h"

#include "common/network/error_toast.h"
#include "common/state/item_cubit.h"
#include "models/local/view_filter.h"
#include "pages/media_info/people_page_holder.h"
#include "pages/media_info/people_page_rules.h"
#include "s.h"
#include "utils/json.h"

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

QByteArray listBody(const QStringList &items)
{
    return QStringLiteral(R"({"Items":[%1],"TotalRecordCount":%2})")
        .arg(items.join(QLatin1Char(',')))
        .arg(items.size())
        .toUtf8();
}

QStringList works(const QString &prefix, const QString &type, int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items << QStringLiteral(R"({"Id":"%1%2","Name":"%3 %2","Type":"%3","ProductionYear":%4,)"
                                R"("PrimaryImageAspectRatio":%5,"ImageTags":{"Primary":"t%2"},)"
                                R"("UserData":{"Played":false,"IsFavorite":false,"PlaybackPositionTicks":0}})")
                     .arg(prefix)
                     .arg(i)
                     .arg(type)
                     .arg(1990 + i)
                     .arg(type == QLatin1String("Episode") ? 1.7778 : 0.6667);
    return items;
}

// A portrait: a figure on a coloured ground, PNG bytes.
QByteArray picture(QSize size, QColor ground)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground.lighter(160));
    painter.drawEllipse(QPointF(size.width() / 2.0, size.height() * 0.38), size.width() * 0.2, size.width() * 0.2);
    painter.drawEllipse(QPointF(size.width() / 2.0, size.height() * 0.95), size.width() * 0.4, size.height() * 0.3);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}   // namespace

class TestPeopleScreen : public QObject
{
    Q_OBJECT

    PageHarness _h;
    qint64 _serverId = -1;
    int _serial = 0;
    QString _root;
    // What the server answers for the person "p1" right now.
    QString _name;
    bool _failPerson = false;
    bool _favorite = false;
    QStringList _toasts;

    QString personJson(const QString &id) const
    {
        if (id == QLatin1String("p1"))
            return QStringLiteral(R"({"Id":"p1","Name":"%1","Type":"Person","PremiereDate":"1970-05-03T00:00:00.0000000Z",)"
                                  R"("ProductionLocations":["Leeds, England","UK"],"PrimaryImageAspectRatio":0.6667,)"
                                  R"("ImageTags":{"Primary":"pp1"},"Overview":"Stage actor turned film director.",)"
                                  R"("ExternalUrls":[{"Name":"IMDb","Url":"https://www.imdb.com/name/nm1"},)"
                                  R"({"Name":"TheMovieDb","Url":"https://www.themoviedb.org/person/1"}],)"
                                  R"("UserData":{"IsFavorite":%2,"Played":false,"PlaybackPositionTicks":0}})")
                .arg(_name, _favorite ? "true" : "false");
        if (id == QLatin1String("p3"))   // a birth day without a place
            return QStringLiteral(R"({"Id":"p3","Name":"Noor Vale","Type":"Person","PremiereDate":"1981-01-01T00:00:00.0000000Z"})");
        // Nothing but a name: no birth day, biography, picture, links or works.
        return QStringLiteral(R"({"Id":"%1","Name":"Quiet Person","Type":"Person"})").arg(id);
    }

    // Serves the persons and their works under the address `root`.
    void serve(const QString &root)
    {
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^%1/emby/Users/u-carol/Items/([^/]+)$").arg(root)),
                            [this](const FakeRequest &request) {
                                const QString id = request.path.section(QLatin1Char('/'), -1);
                                if (_failPerson)
                                    return FakeResponse::of(500, "person broken");
                                return FakeResponse::json(personJson(id).toUtf8());
                            });
        _h.server().on("GET", root + "/emby/Users/u-carol/Items", [](const FakeRequest &request) {
            if (request.queryItem(QStringLiteral("PersonIds")) != QLatin1String("p1"))
                return FakeResponse::json(listBody({}));
            const QString type = request.queryItem(QStringLiteral("IncludeItemTypes"));
            const int count = type == QLatin1String("Movie") ? 3 : (type == QLatin1String("Series") ? 1 : 2);
            return FakeResponse::json(listBody(works(type.left(1).toLower(), type, count)));
        });
        _h.server().onRegex("*", QRegularExpression(QStringLiteral("^%1/emby/Users/u-carol/FavoriteItems/.*").arg(root)),
                            [](const FakeRequest &request) {
                                return FakeResponse::json(request.method == "DELETE" ? R"({"IsFavorite":false,"Played":false})"
                                                                                     : R"({"IsFavorite":true,"Played":false})");
                            });
        _h.server().onRegex("*", QRegularExpression(QStringLiteral("^%1/emby/Users/u-carol/PlayedItems/.*").arg(root)),
                            FakeResponse::json(R"({"IsFavorite":false,"Played":true})"));
    }

    QQuickItem *visible(const QString &name) const { return _h.findVisible(name); }

    void settle()
    {
        QTRY_VERIFY2(_h.picturesLoaded(), "pictures still loading");
        _h.moveMouseAway();
        QVERIFY(_h.waitForRendering());
        QTest::qWait(150);   // the 100 ms fade-in of the last picture and hover scale-down
        QVERIFY(_h.waitForRendering());
    }

    QString textOf(const QString &name) const { return _h.visibleText(name); }

    PeoplePageHolder *holder() const
    {
        QQuickItem *screen = _h.find(QStringLiteral("peopleScreen"));
        return screen ? screen->property("holder").value<PeoplePageHolder *>() : nullptr;
    }

    // Opens the person's page and records every status the page goes through.
    QQuickItem *open(const QString &personId, QList<int> *statuses = nullptr)
    {
        QQuickItem *screen = _h.showRoute(QStringLiteral("/people"), QVariantList{_serverId, personId});
        PeoplePageHolder *h = screen ? screen->property("holder").value<PeoplePageHolder *>() : nullptr;
        if (h && statuses) {
            *statuses << int(h->status());
            connect(h, &PeoplePageHolder::statusChanged, this, [h, statuses] {
                if (statuses->isEmpty() || statuses->last() != int(h->status()))
                    *statuses << int(h->status());
            });
        }
        return screen;
    }

    int requestsFor(const QString &path) { return int(_h.server().requestsTo(_root + path).size()); }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(1000, 900)));
        const QByteArray portrait = picture(QSize(200, 300), QColor(0x3B, 0x5B, 0x7A));
        const QByteArray work = picture(QSize(200, 300), QColor(0x7A, 0x4B, 0x3B));
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral(".*/Images/.*")), [portrait, work](const FakeRequest &request) {
            return FakeResponse::text(request.path.contains(QLatin1String("/Items/p1/")) ? portrait : work, 200, "image/png");
        });
        connect(&ToastUtil::instance(), &ToastUtil::toastRequested, this,
                [this](const QString &text, ToastSeverity) { _toasts << text; });
    }

    void init()
    {
        _h.clear();
        _h.removeAllServers();
        // A server address of its own for every test, so the response cache starts empty.
        _root = QStringLiteral("/p%1").arg(++_serial);
        serve(_root);
        EmbyServer::Fields fields = _h.serverFields(QStringLiteral("Living room"));
        fields.serverUrl = _h.server().baseUrl().toString() + _root;
        _serverId = _h.addServer(fields);
        _h.setShellServer(_serverId);
        _name = QStringLiteral("Ada Marlow");
        _failPerson = false;
        _favorite = false;
        _toasts.clear();
    }

    // The whole page from the server: every part in its place.
    void personPage()
    {
        QVERIFY(open(QStringLiteral("p1")));
        QTRY_COMPARE(textOf(QStringLiteral("peopleName")), QStringLiteral("Ada Marlow"));
        // The birth day as the server wrote it, in New York too (where local time is 2 May).
        QCOMPARE(textOf(QStringLiteral("bornLine")), QStringLiteral("Born: 1970/05/03 in Leeds, England, UK"));
        QCOMPARE(textOf(QStringLiteral("overviewText")), QStringLiteral("Stage actor turned film director."));
        QTRY_VERIFY(visible(QStringLiteral("moviesSection")));
        QTRY_VERIFY(visible(QStringLiteral("episodesSection")));
        QVERIFY(visible(QStringLiteral("seriesSection")));
        QCOMPARE(holder()->movies()->count(), 3);
        QCOMPARE(holder()->series()->count(), 1);
        QCOMPARE(holder()->episodes()->count(), 2);
        QTRY_VERIFY(PageHarness::findIn(visible(QStringLiteral("moviesSection")), QStringLiteral("itemCover_2")));
        QTRY_VERIFY(PageHarness::findIn(visible(QStringLiteral("episodesSection")), QStringLiteral("episodeCover_1")));
        QVERIFY(visible(QStringLiteral("externalUrlsSection")));
        QVERIFY(visible(QStringLiteral("externalUrl_1")));
        // The lists are the person's, sorted by name, at most 20 each.
        for (const FakeRequest &request : _h.server().requestsTo(_root + QStringLiteral("/emby/Users/u-carol/Items"))) {
            QCOMPARE(request.queryItem(QStringLiteral("PersonIds")), QStringLiteral("p1"));
            QCOMPARE(request.queryItem(QStringLiteral("Limit")), QStringLiteral("20"));
        }
        // The portrait: upright, 232 wide in this window, with its picture.
        QQuickItem *cover = visible(QStringLiteral("peopleCover"));
        QVERIFY(cover);
        QCOMPARE(cover->width(), 232.0);
        QTRY_COMPARE(PageHarness::findIn(cover, QStringLiteral("zelvoImagePicture"))->property("status").toInt(), 1);

        settle();
        _h.setDark(true);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("person-dark"));
        // The end of the page: episodes and links.
        QQuickItem *page = visible(QStringLiteral("peoplePage"));
        page->setProperty("contentY", page->property("contentHeight").toDouble() - page->height());
        settle();
        _h.screenshot(QStringLiteral("person-end-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("person-end-light"));
        page->setProperty("contentY", 0);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("person-light"));
    }

    // A part without data takes no room: no headings over nothing, no born line, no gap.
    void emptyPartsTakeNoRoom()
    {
        QVERIFY(open(QStringLiteral("p2")));
        QTRY_COMPARE(textOf(QStringLiteral("peopleName")), QStringLiteral("Quiet Person"));
        // Wait for the three (empty) lists to have come.
        QTRY_COMPARE(requestsFor(QStringLiteral("/emby/Users/u-carol/Items")), 3);
        QVERIFY(_h.waitForRendering());
        for (const QString &name : {QStringLiteral("bornLine"), QStringLiteral("peopleOverview"),
                                    QStringLiteral("moviesSection"), QStringLiteral("seriesSection"),
                                    QStringLiteral("episodesSection"), QStringLiteral("externalUrlsSection")}) {
            QQuickItem *part = _h.find(name);
            QVERIFY2(part, qPrintable(name));
            QVERIFY2(!part->isVisible(), qPrintable(name + " is shown"));
        }
        for (const QString &name : {QStringLiteral("moviesSection"), QStringLiteral("seriesSection"),
                                    QStringLiteral("episodesSection"), QStringLiteral("externalUrlsSection")})
            QCOMPARE(_h.find(name)->height(), 0.0);
        // Without a picture: the placeholder, at 2:3.
        QQuickItem *cover = visible(QStringLiteral("peopleCover"));
        QVERIFY(visible(QStringLiteral("coverPlaceholder")));
        QCOMPARE(qRound(cover->height() - 32), qRound(cover->width() * 3 / 2));
        settle();
        _h.screenshot(QStringLiteral("person-empty-light"));
    }

    void bornLineOnThePage_data()
    {
        QTest::addColumn<QString>("personId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("day and places") << "p1"
                                        << "Born: 1970/05/03 in Leeds, England, UK";
        QTest::newRow("day without a place: the place is empty") << "p3"
                                                                 << "Born: 1981/01/01 in ";
    }

    void bornLineOnThePage()
    {
        QFETCH(QString, personId);
        QFETCH(QString, expected);
        QVERIFY(open(personId));
        QTRY_VERIFY(visible(QStringLiteral("bornLine")));
        QCOMPARE(textOf(QStringLiteral("bornLine")), expected);
    }

    // The server's day is shown as written; local time would give the day before west of UTC.
    void calendarDates_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("birth day at midnight UTC") << "1970-05-03T00:00:00.0000000Z"
                                                   << "1970/05/03";
        QTest::newRow("new year's day keeps its year") << "2000-01-01T00:00:00.0000000Z"
                                                       << "2000/01/01";
        QTest::newRow("late in the UTC day") << "1999-12-31T23:30:00Z"
                                             << "1999/12/31";
        QTest::newRow("a day without a zone") << "1985-07-09T00:00:00"
                                              << "1985/07/09";
    }

    void calendarDates()
    {
        QFETCH(QString, sent);
        QFETCH(QString, expected);
        // This process runs west of UTC, where the day would otherwise be wrong.
        QCOMPARE(QDateTime::fromString(QStringLiteral("1970-05-03T00:00:00Z"), Qt::ISODate).toLocalTime().date().day(), 2);
        const std::optional<DateTime> day = DateTime::parse(sent);
        QVERIFY(day);
        QCOMPARE(PeoplePageRules::calendarDate(*day), expected);
    }

    void coverWidth_data()
    {
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("coverScale");
        QTest::addColumn<QVariant>("ratio");
        QTest::addColumn<double>("expected");
        QTest::newRow("upright in a wide window") << 1600.0 << 1.0 << QVariant(0.6667) << 232.0;
        QTest::newRow("no ratio counts as upright") << 1600.0 << 1.0 << QVariant() << 232.0;
        QTest::newRow("wide picture") << 1600.0 << 1.0 << QVariant(1.7778) << 320.0;
        QTest::newRow("square is wide") << 1600.0 << 1.0 << QVariant(1.0) << 320.0;
        QTest::newRow("cover scale") << 1600.0 << 1.5 << QVariant(0.6667) << 348.0;
        QTest::newRow("narrow window: 35 %") << 600.0 << 1.0 << QVariant(0.6667) << 210.0;
        QTest::newRow("narrow window, wide picture") << 800.0 << 1.0 << QVariant(1.7778) << 280.0;
    }

    void coverWidth()
    {
        QFETCH(double, windowWidth);
        QFETCH(double, coverScale);
        QFETCH(QVariant, ratio);
        QFETCH(double, expected);
        const std::optional<double> value = ratio.isValid() ? std::optional<double>(ratio.toDouble()) : std::nullopt;
        QCOMPARE(PeoplePageRules::coverWidth(windowWidth, coverScale, value), expected);
    }

    // With the response cache holding the person, the page shows the cached person at once, never
    // the loading indicator, and then the server's answer. Without it, the indicator shows.
    void cacheFirst_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::newRow("cache filled") << true;
        QTest::newRow("cache empty") << false;
    }

    void cacheFirst()
    {
        QFETCH(bool, cached);
        if (cached) {
            QVERIFY(open(QStringLiteral("p1")));
            QTRY_COMPARE(holder()->episodes()->count(), 2);
            QTRY_COMPARE(textOf(QStringLiteral("peopleName")), QStringLiteral("Ada Marlow"));
            _h.clear();
        }
        // The person's network answer is held until the test lets it go.
        _name = QStringLiteral("Ada Marlow-Reyes");
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^%1/emby/Users/u-carol/Items/p1$").arg(_root)),
                            [this](const FakeRequest &) {
                                return FakeResponse::json(personJson(QStringLiteral("p1")).toUtf8()).withHold(QStringLiteral("person"));
                            });
        QList<int> statuses;
        QVERIFY(open(QStringLiteral("p1"), &statuses));
        QTRY_COMPARE(_h.server().heldCount(QStringLiteral("person")), 1);
        if (cached) {
            QTRY_COMPARE(textOf(QStringLiteral("peopleName")), QStringLiteral("Ada Marlow"));
            QVERIFY(!visible(QStringLiteral("loadingView")));
        } else {
            QTRY_VERIFY(visible(QStringLiteral("loadingView")));
        }
        _h.server().release(QStringLiteral("person"));
        QTRY_COMPARE(textOf(QStringLiteral("peopleName")), QStringLiteral("Ada Marlow-Reyes"));
        QCOMPARE(statuses.contains(int(LoadStatus::Loading)), !cached);
        QVERIFY(!statuses.contains(int(LoadStatus::Failure)));
    }

    // A click on the heart sets the favourite on the server and the heart fills; a second click
    // clears it. Nothing is reloaded for it.
    void favoriteClickShowsInTheHeart()
    {
        QVERIFY(open(QStringLiteral("p1")));
        QTRY_COMPARE(textOf(QStringLiteral("peopleName")), QStringLiteral("Ada Marlow"));
        QTRY_COMPARE(holder()->episodes()->count(), 2);
        QVERIFY(!visible(QStringLiteral("favoriteFilled")));
        QCOMPARE(textOf(QStringLiteral("favoriteButton")), S::current().addToFavorites());
        const int personLoads = requestsFor(QStringLiteral("/emby/Users/u-carol/Items/p1"));
        QVERIFY(_h.waitForRendering());
        _h.click(visible(QStringLiteral("favoriteButton")));
        QTRY_VERIFY(visible(QStringLiteral("favoriteFilled")));
        const QString favorites = _root + QStringLiteral("/emby/Users/u-carol/FavoriteItems/p1");
        QCOMPARE(_h.server().requestsTo(favorites).size(), 1);
        QCOMPARE(_h.server().requestsTo(favorites).last().method, QByteArray("POST"));
        QCOMPARE(textOf(QStringLiteral("favoriteButton")), S::current().removeFromFavorites());
        settle();
        _h.screenshot(QStringLiteral("person-favourite-light"));
        _h.click(visible(QStringLiteral("favoriteButton")));
        QTRY_VERIFY(!visible(QStringLiteral("favoriteFilled")));
        QCOMPARE(_h.server().requestsTo(favorites).last().method, QByteArray("DELETE"));
        QCOMPARE(requestsFor(QStringLiteral("/emby/Users/u-carol/Items/p1")), personLoads);
    }

    // A played change of a work on this server shows in its tile; a change of the same ids on
    // another server changes nothing.
    void effectsOfThisServerOnly()
    {
        EmbyServer::Fields otherFields = _h.serverFields(QStringLiteral("Attic"));
        otherFields.serverUrl = _h.server().baseUrl().toString() + _root;
        const qint64 otherId = _h.addServer(otherFields);
        QVERIFY(open(QStringLiteral("p1")));
        QTRY_COMPARE(holder()->movies()->count(), 3);
        QTRY_COMPARE(textOf(QStringLiteral("peopleName")), QStringLiteral("Ada Marlow"));
        const Item person = holder()->itemValue().value<Item>();
        const Item movie = holder()->movies()->items().at(1);

        // Another server's favourite of an item with the person's id.
        const std::optional<EmbyServer> other = embyServerByIdMaybe(otherId);
        QVERIFY(other);
        QCoro::waitFor(ItemCubit::instance().switchFavoriteStatus(*other, person));
        QCoro::waitFor(ItemCubit::instance().switchPlayedStatus(*other, movie));
        QVERIFY(!holder()->isFavorite());
        QVERIFY(!holder()->movies()->items().at(1).userData->played);

        // This server's played mark of the second movie: the row changes, the person part does not.
        QSignalSpy personRedrawn(holder(), &PeoplePageHolder::itemChanged);
        QSignalSpy rowsReset(holder()->movies(), &QAbstractItemModel::modelReset);
        const std::optional<EmbyServer> own = embyServerByIdMaybe(_serverId);
        QCoro::waitFor(ItemCubit::instance().switchPlayedStatus(*own, movie));
        QTRY_VERIFY(holder()->movies()->items().at(1).userData->played);
        QCOMPARE(personRedrawn.count(), 0);
        QCOMPARE(rowsReset.count(), 0);
        QVERIFY(!holder()->movies()->items().at(0).userData->played);
        QCOMPARE(holder()->movies()->data(holder()->movies()->index(1), ItemListModel::PlayedRole).toBool(), true);
    }

    // Each heading opens the person's whole list of that kind, by click or by key.
    void headingsOpenTheWholeList_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("itemType");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("movies, click") << "moviesSection"
                                       << "Movie" << false;
        QTest::newRow("series, click") << "seriesSection"
                                       << "Series" << false;
        QTest::newRow("episodes, Return key") << "episodesSection"
                                              << "Episode" << true;
    }

    void headingsOpenTheWholeList()
    {
        QFETCH(QString, section);
        QFETCH(QString, itemType);
        QFETCH(bool, byKey);
        QVERIFY(open(QStringLiteral("p1")));
        QTRY_VERIFY(visible(section + QStringLiteral("_heading")));
        QVERIFY(_h.waitForRendering());
        QQuickItem *heading = visible(section + QStringLiteral("_heading"));
        if (byKey) {
            heading->forceActiveFocus(Qt::TabFocusReason);
            _h.key(Qt::Key_Return);
        } else {
            _h.click(heading);
        }
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/view/filter"));
        RoutePage *page = _h.router()->currentPage();
        QCOMPARE(page->serverHolder()->state(), std::optional<qint64>(_serverId));
        const ViewFilter filter = ViewFilter::fromVariant(page->argument());
        QCOMPARE(int(filter.type()), int(ViewFilter::Kind::people));
        QCOMPARE(filter.peopleId(), QStringLiteral("p1"));
        QCOMPARE(filter.name(), QStringLiteral("Ada Marlow"));
        QVERIFY(filter.itemType());
        QCOMPARE(ItemTypes::itemType(*filter.itemType()), itemType);
        _h.router()->pop();
    }

    // Back on the page from a work's page, the person is asked for again.
    void comingBackReloads()
    {
        QVERIFY(open(QStringLiteral("p1")));
        QTRY_VERIFY(PageHarness::findIn(visible(QStringLiteral("moviesSection")), QStringLiteral("itemCover_0")));
        QTRY_COMPARE(requestsFor(QStringLiteral("/emby/Users/u-carol/Items")), 3);
        const int loads = requestsFor(QStringLiteral("/emby/Users/u-carol/Items/p1"));
        QVERIFY(_h.waitForRendering());
        _h.click(PageHarness::findIn(visible(QStringLiteral("moviesSection")), QStringLiteral("itemCover_0")));
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/playbackInfo"));
        QTest::qWait(50);
        QCOMPARE(requestsFor(QStringLiteral("/emby/Users/u-carol/Items/p1")), loads);
        _name = QStringLiteral("Ada Marlow (returned)");
        _h.router()->pop();
        QTRY_COMPARE(textOf(QStringLiteral("peopleName")), QStringLiteral("Ada Marlow (returned)"));
        QCOMPARE(requestsFor(QStringLiteral("/emby/Users/u-carol/Items/p1")), loads + 1);
    }

    // A failed load shows the failure view and a toast; the retry loads again.
    void failureAndRetry()
    {
        _failPerson = true;
        QVERIFY(open(QStringLiteral("p1")));
        QTRY_VERIFY(visible(QStringLiteral("errorView")));
        QVERIFY(!visible(QStringLiteral("peoplePage")));
        QTRY_COMPARE(_toasts.size(), 1);
        _failPerson = false;
        QVERIFY(_h.waitForRendering());
        _h.click(visible(QStringLiteral("retryButton")));
        QTRY_COMPARE(textOf(QStringLiteral("peopleName")), QStringLiteral("Ada Marlow"));
        QVERIFY(!visible(QStringLiteral("errorView")));
    }
};

QTEST_MAIN(TestPeopleScreen)
#include "tst_people_screen.moc"
