// The detail pages' shared frame (DetailHeaderFrame, DetailActionRow, DetailSection and the
// sections on it) shown by a small page of the test's own against the fake server: the header's
// height for the width and the window (the 712 and 572 pixel edges), empty sections taking no room
// (heading included) while the others close up, the tile shape of a row decided over the whole
// list, the action row (the played toggle hidden for a TV channel on the page that asks so, the
// toggles reaching the server for the page item while Play names the play target). Screenshots of
// the probe page in both themes.

#include "page_harness.h"

#include "pages/components/detail_frame.h"
#include "common/global/app_config_cubit.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// Turns a JSON object literal into the map form the page takes for an item. The assert stops a
// debug build on a typo in a literal; where asserts are compiled out, broken JSON would become an
// empty map.
QVariantMap mapOf(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    Q_ASSERT(document.isObject());
    return document.object().toVariantMap();
}

// A film with people and tags, or another kind (`type`) without them.
QVariantMap pageItem(const QString &type = QStringLiteral("Movie"), const QString &id = QStringLiteral("m1"))
{
    // The placeholders are filled as %1 = id and %2 = type, the reverse of the parameter order.
    // The backdrop and logo tags sit beside UserData with every flag off and position 0, so a test
    // starts from an unplayed item that is no favourite.
    return mapOf(QStringLiteral(R"({"Id":"%1","Name":"The Long Film","Type":"%2","ServerId":"srv",)"
                                R"("BackdropImageTags":["b1"],"ImageTags":{"Logo":"l1"},)"
                                R"("People":[{"Name":"Ann Lee","Id":"p1","Role":"Mira","Type":"Actor"}],)"
                                R"("TagItems":[{"Name":"slow","Id":"t1"}],)"
                                R"("UserData":{"PlaybackPositionTicks":0,"IsFavorite":false,"Played":false}})")
                     .arg(id, type));
}

// One list entry. The ratio comes as text and goes into the JSON as a bare number; an empty text
// leaves the whole field out, which is how a tile without a known shape is made.
QVariantMap tile(const QString &id, const QString &ratio)
{
    // The comma belongs to the fragment, so the JSON stays valid either way: "0.67" gives
    // "PrimaryImageAspectRatio":0.67, and an empty ratio gives nothing before ProductionYear.
    const QString shape = ratio.isEmpty() ? QString() : QStringLiteral(R"("PrimaryImageAspectRatio":%1,)").arg(ratio);
    return mapOf(QStringLiteral(R"({"Id":"%1","Name":"Tile %1","Type":"Movie",%2"ProductionYear":2001})").arg(id, shape));
}

// One tile per ratio, in the order given. The ids t0, t1 and so on follow the position, so tiles
// with equal ratios still differ.
QVariantList tiles(const QStringList &ratios)
{
    QVariantList list;
    for (int i = 0; i < ratios.size(); ++i)
        list << tile(QStringLiteral("t%1").arg(i), ratios.at(i));
    return list;
}

// Draws the image the fake server hands out and returns it as PNG bytes: gold lettering on a
// transparent ground for the logo, a vertical gradient filling the whole picture for the backdrop.
QByteArray picture(QSize size, bool logo)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels; the logo leaves most of them untouched, so they
    // have to be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (logo) {
        QFont font = painter.font();
        font.setPixelSize(size.height() / 2);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0xE8, 0xC3, 0x6A));
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("FRAME"));
    } else {
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, QColor(0x23, 0x1E, 0x4A));
        sky.setColorAt(1, QColor(0xC0, 0x6C, 0x84));
        painter.fillRect(image.rect(), sky);
    }
    // Drawing has to be finished before the image is saved below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}   // namespace

// One harness, with its window and fake server, serves all the tests. Qt Test runs initTestCase
// once, then init before each test and each data row; a slot ending in _data supplies the rows for
// the slot of the same name. Most tests show a new probe page through showProbe, then look up its
// parts by object name.
class TestDetailFrame : public QObject
{
    Q_OBJECT

    PageHarness _h;
    // Stays -1 until initTestCase has added the server; showProbe passes it to each page.
    qint64 _serverId = -1;

    // Shows the probe page with the given properties plus the server id, which replaces any
    // serverId the caller put in. Returns null when the page could not be shown, so callers check
    // the result before going on.
    QQuickItem *showProbe(const QVariantMap &properties)
    {
        QVariantMap all = properties;
        all.insert(QStringLiteral("serverId"), _serverId);
        QQuickItem *probe = _h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/DetailProbe.qml")), all);
        // The page gets the window's full height here; its width is left for a test to change.
        if (probe)
            probe->setHeight(_h.window()->height());
        return probe;
    }

    // Finds the first item of that name that is really visible. isVisible() is also false when a
    // parent is hidden, so a button inside a hidden row does not count. Null means none is shown,
    // which the tests use to check that a button is absent.
    QQuickItem *shown(const QString &name) const
    {
        for (QQuickItem *item : _h.findAll(name))
            if (item->isVisible())
                return item;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(1000, 700)));
        const QByteArray backdrop = picture(QSize(1280, 720), false);
        const QByteArray logo = picture(QSize(400, 160), true);
        // One route answers every image request, choosing by the path: one containing "/Logo" gets
        // the logo, any other the backdrop. The lambda holds copies of both pictures because it is
        // called long after this function has returned.
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral(".*/Images/.*")), [backdrop, logo](const FakeRequest &request) {
            return FakeResponse::text(request.path.contains(QLatin1String("/Logo")) ? logo : backdrop, 200, "image/png");
        });
        // Both POST routes give the same answer whatever the item id, so a toggle used on the
        // wrong item would still look successful. The tests have to check the id in the recorded
        // request path.
        _h.server().onRegex("POST", QRegularExpression(QStringLiteral("^/emby/Users/u-carol/FavoriteItems/.*")),
                            FakeResponse::json(R"({"PlaybackPositionTicks":0,"IsFavorite":true,"Played":false})"));
        _h.server().onRegex("POST", QRegularExpression(QStringLiteral("^/emby/Users/u-carol/PlayedItems/.*")),
                            FakeResponse::json(R"({"PlaybackPositionTicks":0,"IsFavorite":false,"Played":true})"));
        _serverId = _h.addServer(QStringLiteral("Den"));
        _h.setShellServer(_serverId);
    }

    // Runs before every data row too, so request counts and "no request" checks see only what the
    // current row caused.
    void init() { _h.server().clearRequests(); }

    // W × 9 / 16 between 400 and max(400, 0.7 × H): below 712 wide the minimum, below 572 high
    // always 400; the same rule the header item draws with.
    void headerHeight_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("windowHeight");
        QTest::addColumn<double>("expected");
        // 711 × 9 / 16 is 399.94, just under the minimum, so 400 wins; one pixel more gives 400.5.
        QTest::newRow("711 wide: minimum") << 711.0 << 1000.0 << 400.0;
        QTest::newRow("712 wide: 16:9 meets the minimum") << 712.0 << 1000.0 << 400.5;
        QTest::newRow("800 wide: 16:9") << 800.0 << 1000.0 << 450.0;
        // 1200 × 9 / 16 is 675, still under the cap of 0.7 × 1000 = 700.
        QTest::newRow("wide in a tall window: 16:9") << 1200.0 << 1000.0 << 675.0;
        // 1600 × 9 / 16 would be 900; the cap is 0.7 × 800 = 560.
        QTest::newRow("wide: capped at 70 % of the window") << 1600.0 << 800.0 << 560.0;
        // 0.7 × 571 is 399.7, so the upper limit falls back to 400 and meets the lower one,
        // whatever the width.
        QTest::newRow("571 high: always 400") << 1600.0 << 571.0 << 400.0;
        QTest::newRow("572 high: the cap is 400.4") << 1600.0 << 572.0 << 400.4;
        QTest::newRow("no window height yet") << 1600.0 << 0.0 << 400.0;
        QTest::newRow("no width yet") << 0.0 << 900.0 << 400.0;
    }
    void headerHeight()
    {
        QFETCH(double, width);
        QFETCH(double, windowHeight);
        QFETCH(double, expected);
        // The rule is checked first on its own, then on the header drawn in the page. The
        // comparison allows for rounding, since a value such as 0.7 × 572 has no exact binary
        // form.
        QVERIFY(qFuzzyCompare(DetailFrameRules::headerHeight(width, windowHeight), expected));

        QQuickItem *probe = showProbe({{QStringLiteral("item"), pageItem()}});
        QVERIFY(probe);
        QQuickItem *header = _h.find(QStringLiteral("probeHeader"));
        QVERIFY(header);
        // The row's window height goes in through the header's property, so the real window need
        // not be resized. The width is set on the whole page, and the header has to follow it.
        header->setProperty("windowHeight", windowHeight);
        probe->setWidth(width);
        QTRY_VERIFY2(qFuzzyCompare(header->height(), expected), qPrintable(QString::number(header->height())));
    }

    // Without an item the header takes no room and shows nothing.
    void headerWithoutItemTakesNoRoom()
    {
        // No item is passed at all, only the server id that showProbe adds.
        QVERIFY(showProbe({}));
        QQuickItem *header = _h.find(QStringLiteral("probeHeader"));
        QVERIFY(header);
        QCOMPARE(header->height(), 0.0);
        QVERIFY(!header->isVisible());
        QVERIFY(_h.server().requestsTo(QStringLiteral("/emby/Items/m1/Images/Backdrop/0")).isEmpty());
    }

    // The fade's stop is 288 pixels of the frame's height.
    void fadeStop_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("stop");
        // 288 / 576 = 0.5, and in the next row 288 / 400 = 0.72.
        QTest::newRow("576 high") << 576.0 << 0.5;
        QTest::newRow("400 high") << 400.0 << 0.72;
        // 288 / 200 would be 1.44; a gradient stop ends at 1, so the result is capped there. A
        // height of 0 gives 1 as well.
        QTest::newRow("lower than 288") << 200.0 << 1.0;
        QTest::newRow("no height") << 0.0 << 1.0;
    }
    void fadeStop()
    {
        QFETCH(double, height);
        QFETCH(double, stop);
        QVERIFY(qFuzzyCompare(DetailFrameRules::fadeStop(height), stop));
    }

    // Sections with an empty list or an item without people or tags take no room, heading included;
    // the sections around them close up.
    void emptySectionsTakeNoRoom_data()
    {
        QTest::addColumn<QVariantList>("middle");
        QTest::addColumn<bool>("withDetails");
        // The rows cross the two conditions, middle list filled or empty and details present or
        // missing, so hidden sections occur singly, side by side and not at all.
        QTest::newRow("all shown") << tiles({QStringLiteral("0.67")}) << true;
        QTest::newRow("middle list empty") << QVariantList() << true;
        QTest::newRow("no people and no tags") << tiles({QStringLiteral("0.67")}) << false;
        QTest::newRow("only the outer rows") << QVariantList() << false;
    }
    void emptySectionsTakeNoRoom()
    {
        QFETCH(QVariantList, middle);
        QFETCH(bool, withDetails);
        QVariantMap item = pageItem();
        // pageItem puts in both keys, so the case without details takes them out again.
        if (!withDetails) {
            item.remove(QStringLiteral("People"));
            item.remove(QStringLiteral("TagItems"));
        }
        // The first and last lists are filled in every row, so there is a shown section on both
        // sides of the ones that may vanish.
        QVERIFY(showProbe({{QStringLiteral("item"), item},
                           {QStringLiteral("firstList"), tiles({QStringLiteral("0.67"), QStringLiteral("0.67")})},
                           {QStringLiteral("middleList"), middle},
                           {QStringLiteral("lastList"), tiles({QStringLiteral("1.78")})}}));
        // The positions are read once, without retrying, so the layout has to be finished first.
        QVERIFY(_h.waitForRendering());
        // Top to bottom as on the page; the loop below depends on this order.
        const QStringList order{QStringLiteral("firstSection"), QStringLiteral("middleSection"),
                                QStringLiteral("peopleSection"), QStringLiteral("tagsSection"),
                                QStringLiteral("lastSection")};
        const QMap<QString, bool> expectShown{{order[0], true},
                                              {order[1], !middle.isEmpty()},
                                              {order[2], withDetails},
                                              {order[3], withDetails},
                                              {order[4], true}};
        QQuickItem *header = _h.find(QStringLiteral("probeHeader"));
        // The lower edge of the last thing shown, starting with the header. A hidden section
        // leaves it unchanged: with only the outer rows shown, lastSection must start exactly
        // where firstSection ends.
        double bottom = header->y() + header->height();
        for (const QString &name : order) {
            QQuickItem *section = _h.find(name);
            QVERIFY2(section, qPrintable(name));
            QQuickItem *heading = _h.find(name + QStringLiteral("_title"));
            QVERIFY2(heading, qPrintable(name));
            QCOMPARE(section->isVisible(), expectShown.value(name));
            QCOMPARE(heading->isVisible(), expectShown.value(name));
            if (!expectShown.value(name)) {
                QCOMPARE(section->height(), 0.0);
                continue;
            }
            // Each shown section starts where the shown one before ends: no gap for a hidden one.
            QCOMPARE(section->y(), bottom);
            // Heading, 8, content, 16.
            QVERIFY2(section->height() > heading->height() + 24, qPrintable(name));
            bottom = section->y() + section->height();
        }
        // The titles are checked in every row, also where their sections are hidden.
        QCOMPARE(_h.find(QStringLiteral("peopleSection_title"))->property("text").toString(), QStringLiteral("Cast & Crew"));
        QCOMPARE(_h.find(QStringLiteral("tagsSection_title"))->property("text").toString(), QStringLiteral("Tags"));
    }

    // The tile shape is decided over the whole list: no ratios or a tie give portrait tiles.
    void coverRowShape_data()
    {
        QTest::addColumn<QStringList>("ratios");
        QTest::addColumn<bool>("portrait");
        QTest::newRow("no ratios: portrait") << QStringList{QString(), QString(), QString()} << true;
        QTest::newRow("all upright") << QStringList{QStringLiteral("0.67"), QStringLiteral("0.68")} << true;
        QTest::newRow("all wide") << QStringList{QStringLiteral("1.78"), QStringLiteral("1.78")} << false;
        // One wide against one upright; the tile without a ratio does not tip the balance, so the
        // tie gives portrait.
        QTest::newRow("as many wide as upright: portrait")
            << QStringList{QStringLiteral("1.78"), QStringLiteral("0.67"), QString()} << true;
        // Two wide against one upright: deciding by the first tile alone would give the wrong
        // shape here.
        QTest::newRow("mostly wide, the first upright")
            << QStringList{QStringLiteral("0.67"), QStringLiteral("1.78"), QStringLiteral("1.5")} << false;
        QTest::newRow("a square counts upright") << QStringList{QStringLiteral("1"), QStringLiteral("1")} << true;
    }
    void coverRowShape()
    {
        QFETCH(QStringList, ratios);
        QFETCH(bool, portrait);
        const QVariantList list = tiles(ratios);
        // Asks the rule directly, before the page is involved. The cast names the constructor
        // parameter's type; the shape is worked out from the list with no settings object given.
        QCOMPARE(DetailFrame(static_cast<AppConfigCubit *>(nullptr)).isVerticalImage(list), portrait);

        QVERIFY(showProbe({{QStringLiteral("item"), pageItem()}, {QStringLiteral("firstList"), list}}));
        QQuickItem *section = _h.find(QStringLiteral("firstSection"));
        QVERIFY(section);
        QCOMPARE(section->property("portrait").toBool(), portrait);
        QQuickItem *row = _h.find(QStringLiteral("firstSection_row"));
        QVERIFY(row);
        // Upright tiles are 144 wide at 2:3, wide ones 216 at 16:9.
        QCOMPARE(row->property("itemWidth").toDouble(), portrait ? 144.0 : 216.0);
        QVERIFY(qFuzzyCompare(row->property("aspectRatio").toDouble(), portrait ? 2.0 / 3 : 16.0 / 9));
        // coverScale is 1 by default.
        QVERIFY(qFuzzyCompare(row->property("tileWidth").toDouble(), portrait ? 144.0 : 216.0));
        // The last tile, for example itemCover_2 for three ratios, shows that the row was filled
        // to its end. It is waited for because it may be made later than the row.
        QTRY_VERIFY(_h.findIn(row, QStringLiteral("itemCover_%1").arg(ratios.size() - 1)));
    }

    // The played toggle is hidden only for a TV channel on a page that asks so (the
    // playback-information page); the favourite toggle always shows.
    void playedToggleForChannels_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("channelHidesPlayed");
        QTest::addColumn<bool>("playedShown");
        // The only row in which both conditions hold, and so the only one that hides the toggle;
        // the others each break at least one.
        QTest::newRow("channel on the playback page") << QStringLiteral("TvChannel") << true << false;
        QTest::newRow("film on the playback page") << QStringLiteral("Movie") << true << true;
        QTest::newRow("channel elsewhere") << QStringLiteral("TvChannel") << false << true;
        QTest::newRow("series elsewhere") << QStringLiteral("Series") << false << true;
    }
    void playedToggleForChannels()
    {
        QFETCH(QString, type);
        QFETCH(bool, channelHidesPlayed);
        QFETCH(bool, playedShown);
        QVERIFY(showProbe({{QStringLiteral("item"), pageItem(type)},
                           {QStringLiteral("channelHidesPlayed"), channelHidesPlayed}}));
        QCOMPARE(shown(QStringLiteral("playedButton")) != nullptr, playedShown);
        QVERIFY(shown(QStringLiteral("favoriteButton")));
        // showOtherSources is not passed here, so the button has to be absent by default.
        QVERIFY(!shown(QStringLiteral("otherSourcesButton")));
    }

    // Play names the play target (its resume state), the toggles act on the page item on the
    // server; Play and mpv hand the player type to the page; no target, no Play.
    void actionRowActsOnThePageItem()
    {
        // The target's id e7 differs from the page item's s1, so a request path tells which of the
        // two was acted on. Its nonzero position is what turns the label into "Resume"; the page
        // item has position 0.
        QVariantMap target = mapOf(QStringLiteral(R"({"Id":"e7","Name":"Next","Type":"Episode",)"
                                                  R"("UserData":{"PlaybackPositionTicks":9000000000,"PlayedPercentage":40,)"
                                                  R"("IsFavorite":false,"Played":false}})"));
        QQuickItem *probe = showProbe({{QStringLiteral("item"), pageItem(QStringLiteral("Series"), QStringLiteral("s1"))},
                                       {QStringLiteral("playTarget"), target},
                                       {QStringLiteral("showOtherSources"), true}});
        QVERIFY(probe);
        QVERIFY(_h.waitForRendering());
        QQuickItem *play = shown(QStringLiteral("playButton"));
        QVERIFY(play);
        QCOMPARE(play->property("text").toString(), QStringLiteral("Resume"));
        QVERIFY(play->width() <= 256);
        _h.click(play);
        // The probe page collects the player type of each play request in its `plays` list; the
        // plain Play button has to give 0.
        QTRY_COMPARE(probe->property("plays").toList().size(), 1);
        QCOMPARE(probe->property("plays").toList().at(0).toInt(), 0);

        _h.click(shown(QStringLiteral("otherSourcesButton")));
        QTRY_COMPARE(probe->property("otherSourceClicks").toInt(), 1);

        _h.click(shown(QStringLiteral("favoriteButton")));
        QTRY_COMPARE(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/FavoriteItems/s1")).size(), 1);
        _h.click(shown(QStringLiteral("playedButton")));
        QTRY_COMPARE(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/PlayedItems/s1")).size(), 1);
        // These come after both s1 requests have arrived, so they do not pass merely because
        // nothing has been sent yet.
        QVERIFY(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/FavoriteItems/e7")).isEmpty());
        QVERIFY(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/PlayedItems/e7")).isEmpty());

        // Without a play target there is no Play.
        probe->setProperty("playTarget", QVariant());
        QTRY_VERIFY(!shown(QStringLiteral("playButton")));
        QVERIFY(shown(QStringLiteral("favoriteButton")));
    }

    // The mpv button shows only while the setting is on, with its drawn picture, and plays with
    // player type 2.
    void mpvButtonFollowsTheSetting()
    {
        QVERIFY(AppConfigCubit::instance());
        QQuickItem *probe = showProbe({{QStringLiteral("item"), pageItem()}});
        QVERIFY(probe);
        // The setting has not been switched on yet, so the button must be missing at first.
        QVERIFY(!shown(QStringLiteral("mpvButton")));
        // Waits until the update has finished before going on. The button then has to appear on
        // the open page, without the page being shown again.
        QCoro::waitFor(AppConfigCubit::instance()->update({.enableExternalMpv = true}));
        QTRY_VERIFY(shown(QStringLiteral("mpvButton")));
        QTRY_COMPARE(_h.find(QStringLiteral("mpvPicture"))->property("status").toInt(), 1);   // Image.Ready
        QVERIFY(_h.waitForRendering());
        _h.click(shown(QStringLiteral("mpvButton")));
        QTRY_COMPARE(probe->property("plays").toList().size(), 1);
        QCOMPARE(probe->property("plays").toList().at(0).toInt(), 2);
        // Turning the setting off checks that the button goes again, and leaves the shared
        // settings object as the tests after this one expect it.
        QCoro::waitFor(AppConfigCubit::instance()->update({.enableExternalMpv = false}));
        QTRY_VERIFY(!shown(QStringLiteral("mpvButton")));
    }

    // A narrow frame: Play shrinks first, the toggles keep their size.
    void playShrinksFirst()
    {
        QQuickItem *probe = showProbe({{QStringLiteral("item"), pageItem()}, {QStringLiteral("showOtherSources"), true}});
        QVERIFY(probe);
        // Too narrow for Play at its full 256 beside the toggles, so something in the row has to
        // give way.
        probe->setWidth(520);
        QVERIFY(_h.waitForRendering());
        QQuickItem *play = shown(QStringLiteral("playButton"));
        QQuickItem *favorite = shown(QStringLiteral("favoriteButton"));
        QVERIFY(play && favorite);
        QVERIFY2(play->width() < 256, qPrintable(QString::number(play->width())));
        QCOMPARE(favorite->width(), 30.0);
        // Play's right edge must lie left of the favourite button's left edge. Both are mapped to
        // the scene, since their own x values count from their parents.
        QVERIFY(play->mapToScene(QPointF(play->width(), 0)).x() < favorite->mapToScene(QPointF()).x());
    }

    // The header over a drawn backdrop and logo, with the sections below; dark and light.
    void screenshots()
    {
        // Two upright ratios and one missing give a portrait row, the two wide ones a wide row, so
        // both tile shapes are in the picture.
        QVERIFY(showProbe({{QStringLiteral("item"), pageItem()},
                           {QStringLiteral("firstList"), tiles({QStringLiteral("0.67"), QStringLiteral("0.67"), QString()})},
                           {QStringLiteral("lastList"), tiles({QStringLiteral("1.78"), QStringLiteral("1.78")})},
                           {QStringLiteral("showOtherSources"), true}}));
        // Both pictures must be loaded (status 1, Image.Ready) before the capture; the longer
        // limit leaves time for fetching and decoding them.
        QTRY_COMPARE_WITH_TIMEOUT(_h.find(QStringLiteral("backdrop"))->property("status").toInt(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(_h.find(QStringLiteral("logo"))->property("status").toInt(), 1, 10000);
        QTest::qWait(300);   // the pictures' fade-in
        // Keeps hover effects out of the pictures.
        _h.moveMouseAway();
        _h.setDark(true);
        // The theme change has to be drawn before the capture, or the picture could still show the
        // previous theme.
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("detail-frame-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("detail-frame-light"));
    }
};

// Supplies main() for this test program. The class is declared in a .cpp file, so the moc output
// has to be included after it for its Q_OBJECT code to be built.
QTEST_MAIN(TestDetailFrame)
#include "tst_detail_frame.moc"
