// The season and series screens in the page frame against the loopback fake server. The library:
// the series "ser1" (2008 to 2013, two seasons, cast, a tag, a studio, a link) with season 1
// (episodes 1, 2-3 and 4; episode 1 resumes at 12.3456 s) and season 2 (episodes 1 and 2), one
// collection and no similar series. Next up answers with nothing, so the series offers its first
// episodes. The player program is the launcher's fake player.

#include "page_harness.h"

#include "common/state/item_cubit.h"
#include "pages/player/qt_player_launcher.h"
#include "pages/season/season_page_holder.h"
#include "pages/series/series_page_holder.h"
#include "utils/json.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <ctime>

namespace {

// The chained arg calls fill the lowest marker left at each step, so %1 takes the id, both %2 take
// the season, and so on. The double-episode fragment has its own number filled in before it goes
// in at %4, so no stray marker is left. For (1, 2, 3) the id is "e1-2" and the text gains
// "IndexNumberEnd":3; without an end the fragment is empty. The played percentage is a flat 25 for
// any positive position, not worked out from it.
QString episodeJson(int season, int number, std::optional<int> end = std::nullopt, qint64 positionTicks = 0)
{
    const QString id = QStringLiteral("e%1-%2").arg(season).arg(number);
    return QStringLiteral(R"({"Id":"%1","Name":"Night crossing %3","Type":"Episode","SeriesId":"ser1",)"
                          R"("SeriesName":"Harbour Lights","SeasonId":"sea%2","ParentIndexNumber":%2,"IndexNumber":%3,)"
                          R"(%4"RunTimeTicks":27000000000,"ImageTags":{"Primary":"p1"},"Overview":"The ferry leaves late and the fog comes in.",)"
                          R"("UserData":{"PlaybackPositionTicks":%5,"PlayedPercentage":%6,"IsFavorite":false,"Played":false}})")
        .arg(id)
        .arg(season)
        .arg(number)
        .arg(end ? QStringLiteral(R"("IndexNumberEnd":%1,)").arg(*end) : QString())
        .arg(positionTicks)
        .arg(positionTicks > 0 ? 25 : 0);
}

// A number other than 1 gets season 2's pair. Only episode 1 of season 1 has a saved position:
// 123456000 ticks of 100 ns, or 12.3456 s.
QStringList seasonEpisodes(int season)
{
    if (season == 1)
        return {episodeJson(1, 1, std::nullopt, 123456000), episodeJson(1, 2, 3), episodeJson(1, 4)};
    return {episodeJson(2, 1), episodeJson(2, 2)};
}

// Used twice: as the item handed to the season route and as the server's answer for "sea1", so the
// page sees the same data before and after its own load. Both flags start false, which lets the
// favourite test see a change.
const QString seasonJson = QStringLiteral(
    R"({"Id":"sea1","Name":"Season 1","Type":"Season","SeriesId":"ser1","SeriesName":"Harbour Lights",)"
    R"("IndexNumber":1,"Overview":"Autumn on the island.","BackdropImageTags":["b1"],"ImageTags":{"Primary":"p1"},)"
    R"("UserData":{"IsFavorite":false,"Played":false}})");
// The dates are midnight UTC, so a conversion to New York time would show 2007 and 2012. The tests
// expect 2008 and 2013, which holds only if the calendar day is kept as sent.
const QString seriesJson = QStringLiteral(
    R"({"Id":"ser1","Name":"Harbour Lights","Type":"Series","ChildCount":2,"CommunityRating":8.1,)"
    R"("BackdropImageTags":["b1"],"ImageTags":{"Primary":"p1","Logo":"l1"},)"
    R"("PremiereDate":"2008-01-01T00:00:00.0000000Z","EndDate":"2013-01-01T00:00:00.0000000Z",)"
    R"("Genres":["Drama"],"GenreItems":[{"Name":"Drama","Id":"g1"}],"OfficialRating":"TV-14",)"
    R"("Overview":"A ferry town and its long winters.",)"
    R"("People":[{"Name":"Ada Stone","Id":"p1","Role":"Captain","Type":"Actor"}],)"
    R"("TagItems":[{"Name":"coast","Id":"t1"}],"Studios":[{"Name":"Gull & Co","Id":"s8"}],)"
    R"("ExternalUrls":[{"Name":"IMDb","Url":"https://www.imdb.com/title/tt7"}],)"
    R"("UserData":{"IsFavorite":false,"Played":false}})");

// The count is that of the items passed in, so a list already cut by a limit reports its cut size.
// An empty list gives "Items":[] with a count of 0. The items go in first, so their text must not
// hold a marker such as %2, which the second arg call would then fill.
QByteArray listBody(const QStringList &items)
{
    return QStringLiteral(R"({"Items":[%1],"TotalRecordCount":%2})")
        .arg(items.join(QLatin1Char(',')))
        .arg(items.size())
        .toUtf8();
}

// Gives the map form in which the tests pass an item as a route argument. Text that is not a JSON
// object gives an empty map.
QVariantMap mapOf(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object().toVariantMap();
}

// A picture: a dusk sky over the sea, or a word for a logo.
QByteArray picture(QSize size, bool logo)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so it is cleared before painting. The logo stays
    // transparent around its letters.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (logo) {
        QFont font = painter.font();
        font.setPixelSize(size.height() / 3);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0xF5, 0xC5, 0x42));
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("HARBOUR"));
    } else {
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, QColor(0x1B, 0x2A, 0x49));
        sky.setColorAt(1, QColor(0x5F, 0x9E, 0xA0));
        painter.fillRect(image.rect(), sky);
    }
    // Painting has to be finished before the image is saved, and the painter must let go of the
    // image before it goes out of scope.
    painter.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, so the PNG is there once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file that does not exist yet reads as empty, which lets the tests poll for the player's
// start-up file with a plain isEmpty check.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}   // namespace

// One harness and one fake server last for all the tests. initTestCase sets up the zone, the
// player and the server's answers once; init then gives each test a new server entry and an empty
// request log. The tests open a route, wait for named items to show, act on them, and check the
// page, the router, the request log or the file the fake player leaves.
class TestSeasonSeriesScreens : public QObject
{
    Q_OBJECT

    PageHarness _h;
    // Removed with its contents when the test object is destroyed, so the scripts and records do
    // not outlive the run.
    QTemporaryDir _scratch;
    // Set anew in init for each test; -1 until then.
    qint64 _serverId = -1;
    // Raised at each arming, so no two player runs in this process share a record or script path.
    int _serial = 0;

    // The log is emptied in init, so counts cover the current test only.
    QList<FakeRequest> requestsTo(const QString &path) { return _h.server().requestsTo(path); }

    // Several items can share an object name, for instance one per row, and findAll returns hidden
    // ones too. This takes the first that is visible, or null if there is none. Visible here is
    // Qt's effective visibility, parents included; an item scrolled out of the window still
    // counts.
    QQuickItem *visible(const QString &name) const
    {
        for (QQuickItem *item : _h.findAll(name))
            if (item->isVisible())
                return item;
        return nullptr;
    }
    bool shown(const QString &name) const { return visible(name) != nullptr; }
    // Gives an empty string when no such item shows, so a comparison with real text fails instead
    // of following a null pointer.
    QString textOf(const QString &name) const
    {
        QQuickItem *item = visible(name);
        return item ? item->property("text").toString() : QString();
    }

    // Waits for a rendered frame first, so the click lands where the item is laid out now. A
    // failed check returns from this helper only; the calling test runs on with the failure
    // recorded.
    void tap(const QString &name)
    {
        QVERIFY(_h.waitForRendering());
        QQuickItem *item = visible(name);
        QVERIFY2(item, qPrintable(name + " is not shown"));
        _h.click(item);
    }

    // The launcher's fake player records into a fresh folder; returns the start-up file's path.
    QString armFakePlayer()
    {
        // The serial is raised here and reused in the next line, so the first call gives run-1 and
        // script-1. The record folder is only named, not created.
        const QString record = _scratch.filePath(QStringLiteral("run-%1").arg(++_serial));
        const QString script = _scratch.filePath(QStringLiteral("script-%1").arg(_serial));
        // The temporary file object creates an empty script and closes it at the end of the
        // statement.
        QFile(script).open(QIODevice::WriteOnly);
        // These go into the test's own environment, so this helper has to run before Play is
        // tapped.
        qputenv("FAKE_PLAYER_SCRIPT", script.toUtf8());
        qputenv("FAKE_PLAYER_RECORD", record.toUtf8());
        qputenv("FAKE_PLAYER_EXIT", "0");
        return QDir(record).filePath(QStringLiteral("startup.json"));
    }

    // Called once, so the routes serve every test. The answers are fixed: a POST that marks an
    // item played or favourite does not change what a later GET returns, so a state seen on a page
    // after a POST does not come from reloaded data.
    void serve()
    {
        FakeHttpServer &server = _h.server();
        // The pattern takes exactly one segment after Items. The plain listing and longer paths
        // such as images do not match it and have routes of their own.
        server.onRegex("GET", QRegularExpression(QStringLiteral("^/emby/Users/u-carol/Items/([^/]+)$")),
                       [](const FakeRequest &request) {
                           // Section -1 is the part after the last slash: ".../Items/sea1" gives
                           // "sea1". Unknown ids get a 404.
                           const QString id = request.path.section(QLatin1Char('/'), -1);
                           if (id == QLatin1String("ser1"))
                               return FakeResponse::json(seriesJson.toUtf8());
                           if (id == QLatin1String("sea1"))
                               return FakeResponse::json(seasonJson.toUtf8());
                           return FakeResponse::of(404);
                       });
        // Without a season the answer holds all five episodes, season 1 first. With one, "sea2"
        // gives two episodes and any other id gives season 1's three.
        server.on("GET", "/emby/Shows/ser1/Episodes", [](const FakeRequest &request) {
            const QString seasonId = request.queryItem(QStringLiteral("SeasonId"));
            QStringList items = seasonId.isEmpty() ? seasonEpisodes(1) + seasonEpisodes(2)
                                                   : seasonEpisodes(seasonId == QLatin1String("sea2") ? 2 : 1);
            // A limit above the size leaves the list whole: 30 keeps all five, while 2 would keep
            // e1-1 and e1-2. A limit that is not a number reads as 0 and empties the list.
            if (request.hasQueryItem(QStringLiteral("Limit")))
                items = items.mid(0, request.queryItem(QStringLiteral("Limit")).toInt());
            return FakeResponse::json(listBody(items));
        });
        server.on("GET", "/emby/Shows/ser1/Seasons", FakeResponse::json(listBody({R"({"Id":"sea1","Name":"Season 1","Type":"Season","SeriesId":"ser1","IndexNumber":1,"PrimaryImageAspectRatio":0.67})", R"({"Id":"sea2","Name":"Season 2","Type":"Season","SeriesId":"ser1","IndexNumber":2,"PrimaryImageAspectRatio":0.67})"})));
        // The empty answer is what makes the series page fall back to its first episodes.
        server.on("GET", "/emby/Shows/NextUp", FakeResponse::json(listBody({})));
        server.on("GET", "/emby/Items/ser1/Similar", FakeResponse::json(listBody({})));
        server.on("GET", "/emby/Users/u-carol/Items",
                  FakeResponse::json(listBody({R"({"Id":"bs1","Name":"Island stories","Type":"BoxSet"})"})));
        // The same body goes back for any item: played, with the position at 0.
        server.onRegex("POST", QRegularExpression(QStringLiteral("^/emby/Users/u-carol/PlayedItems/[^/]+$")),
                       FakeResponse::json(R"({"PlaybackPositionTicks":0,"Played":true,"IsFavorite":false})"));
        server.onRegex("POST", QRegularExpression(QStringLiteral("^/emby/Users/u-carol/FavoriteItems/[^/]+$")),
                       FakeResponse::json(R"({"PlaybackPositionTicks":0,"Played":false,"IsFavorite":true})"));
        // Drawn once here and captured by value, because the handler is still called after this
        // function has returned.
        const QByteArray backdrop = picture(QSize(1280, 720), false);
        const QByteArray logo = picture(QSize(480, 160), true);
        server.onRegex("GET", QRegularExpression(QStringLiteral(".*/Images/.*")), [backdrop, logo](const FakeRequest &request) {
            return FakeResponse::text(request.path.contains(QLatin1String("/Logo")) ? logo : backdrop, 200, "image/png");
        });
    }

    // Takes the dark picture, then the light one, and leaves the page in the light theme. The
    // pointer is moved away first so that no hover effect shows.
    void screenshots(const QString &name)
    {
        QTest::qWait(300);   // the pictures' fade-in
        _h.setDark(true);
        _h.moveMouseAway();
        QVERIFY(_h.waitForRendering());
        _h.screenshot(name + QStringLiteral("-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(name + QStringLiteral("-light"));
    }

private slots:
    void initTestCase()
    {
        // West of UTC: a calendar day sent as midnight UTC must keep its own year.
        qputenv("TZ", "America/New_York");
        // Makes the C library read the new TZ value. Midnight UTC on 1 January 2008 is then 19:00
        // on 31 December 2007, hence the 2007 in the check below.
        tzset();
        // The zone is in effect: shown in local time, that midnight falls in the year before.
        QCOMPARE(QDateTime(QDate(2008, 1, 1), QTime(0, 0), Qt::UTC).toLocalTime().date().year(), 2007);
        QVERIFY(_scratch.isValid());
        QVERIFY(_h.setUp(QSize(1100, 760)));
        // Set before any test can press Play, so the launcher starts the fake program and not a
        // real player.
        ZelvoPlayer::setProgramPath(QStringLiteral(FAKE_PLAYER));
        // Replaces the updater with one that does nothing, so marking an episode played sends no
        // history to Trakt.
        ItemCubit::setTraktHistoryUpdater([](EmbyServer, Item, bool) {});
        serve();
    }

    void init()
    {
        // Pages go before the servers they were opened with. The request log is emptied last, so
        // anything asked during this set-up is not counted by the test.
        _h.clear();
        _h.removeAllServers();
        _serverId = _h.addServer(QStringLiteral("Living room"));
        _h.setShellServer(_serverId);
        _h.server().clearRequests();
    }

    // The season's episodes in the server's order; Play starts the first one in the player
    // program with nothing chosen and its saved position.
    void seasonPlaysItsFirstEpisode()
    {
        QQuickItem *screen = _h.showRoute(QStringLiteral("/season"), QVariantList{_serverId, mapOf(seasonJson)});
        QVERIFY(screen);
        // Rows count from 0, so row 2 is the last of the three episodes and the whole list is
        // there once it shows.
        QTRY_VERIFY2_WITH_TIMEOUT(shown(QStringLiteral("episodeRow_2")), "the season's episodes", 10000);
        QVERIFY(_h.waitForRendering());
        QCOMPARE(textOf(QStringLiteral("seriesName")), QStringLiteral("Harbour Lights"));
        QCOMPARE(textOf(QStringLiteral("seasonName")), QStringLiteral("Season 1"));
        QStringList titles;
        for (QQuickItem *title : _h.findAll(QStringLiteral("episodeTitle")))
            if (title->isVisible())
                titles << title->property("text").toString();
        // The double episode shows its range, "2-3.", from the number and end number.
        QCOMPARE(titles, (QStringList{"1. Night crossing 1", "2-3. Night crossing 2", "4. Night crossing 4"}));
        // 27000000000 ticks are 2700 seconds, which is 45 minutes.
        QCOMPARE(textOf(QStringLiteral("episodeRunTime")), QStringLiteral("45min"));
        QVERIFY(shown(QStringLiteral("resumeBar")));   // episode 1 only
        // Each row owns a bar, hidden when there is nothing to resume. The total of three proves
        // that hidden bars are found as well, so the count of visible ones below means something.
        QCOMPARE(_h.findAll(QStringLiteral("resumeBar")).size(), 3);
        int resumeBars = 0;
        for (QQuickItem *bar : _h.findAll(QStringLiteral("resumeBar")))
            resumeBars += bar->isVisible() ? 1 : 0;
        QCOMPARE(resumeBars, 1);
        // Status 1 is Image.Ready in Qt Quick. Waiting for it keeps a half-loaded backdrop out of
        // the screenshots.
        QTRY_COMPARE_WITH_TIMEOUT(visible(QStringLiteral("backdrop"))->property("status").toInt(), 1, 10000);
        screenshots(QStringLiteral("season"));

        const QString startup = armFakePlayer();
        tap(QStringLiteral("playButton"));
        QTRY_VERIFY2_WITH_TIMEOUT(!readFile(startup).isEmpty(), "the player program's start", 20000);
        const Json data = json::parse(readFile(startup))["playbackData"];
        QCOMPARE(json::toQString(data["item"]["Id"]), QStringLiteral("e1-1"));
        // A null means that no source or stream was chosen; the secondary subtitle uses -1
        // instead.
        QVERIFY(data["sourceId"].is_null());
        QVERIFY(data["audioStreamIndex"].is_null());
        QVERIFY(data["subtitleStreamIndex"].is_null());
        QCOMPARE(data["secondarySubtitleStreamIndex"].get<qint64>(), -1);
        QCOMPARE(data["position"].get<qint64>(), 12345600);   // ticks / 10: microseconds
    }

    // The favourite toggle acts on the season, not on the episode Play starts.
    void seasonToggleActsOnTheSeason()
    {
        QQuickItem *screen = _h.showRoute(QStringLiteral("/season"), QVariantList{_serverId, mapOf(seasonJson)});
        QVERIFY(screen);
        QTRY_VERIFY2_WITH_TIMEOUT(shown(QStringLiteral("favoriteButton")), "the action row", 10000);
        tap(QStringLiteral("favoriteButton"));
        auto *holder = screen->property("holder").value<SeasonPageHolder *>();
        QVERIFY(holder);
        // The POST is answered asynchronously, so the state is polled first and the requests are
        // counted after it has changed.
        QTRY_VERIFY(holder->values().isFavorite);
        QCOMPARE(requestsTo(QStringLiteral("/emby/Users/u-carol/FavoriteItems/sea1")).size(), 1);
        QCOMPARE(requestsTo(QStringLiteral("/emby/Users/u-carol/FavoriteItems/e1-1")).size(), 0);
    }

    // Marking the first episode played from its row's menu changes its row and the Play button
    // (no saved position any more: "Play"), without a reload.
    void seasonRowMenuMarksPlayed()
    {
        QQuickItem *screen = _h.showRoute(QStringLiteral("/season"), QVariantList{_serverId, mapOf(seasonJson)});
        QVERIFY(screen);
        QTRY_VERIFY2_WITH_TIMEOUT(shown(QStringLiteral("episodeRow_2")), "the season's episodes", 10000);
        QVERIFY(_h.waitForRendering());
        // Nothing is marked at first, so a mark seen later must come from the menu.
        QVERIFY(!shown(QStringLiteral("playedMark")));
        // The baseline for the last check: an equal count at the end shows that the episodes were
        // not fetched again.
        const qsizetype loads = requestsTo(QStringLiteral("/emby/Shows/ser1/Episodes")).size();
        // The first visible click area belongs to episode 1, as the request for e1-1 below
        // confirms.
        QQuickItem *area = visible(QStringLiteral("episodeClickArea"));
        QVERIFY(area);
        _h.click(area, Qt::RightButton);
        QTRY_VERIFY2(shown(QStringLiteral("menuEntry_markPlayed")), "the row's menu");
        QVERIFY(shown(QStringLiteral("menuEntry_addToFavorites")));
        // The menu has just opened, so a frame is awaited to have its entry in place before the
        // click.
        QVERIFY(_h.waitForRendering());
        _h.click(visible(QStringLiteral("menuEntry_markPlayed")));
        QTRY_VERIFY2(shown(QStringLiteral("playedMark")), "the played mark of the first row");
        auto *holder = screen->property("holder").value<SeasonPageHolder *>();
        QVERIFY(holder);
        // Play's target must carry the new state too, not just the row.
        QTRY_VERIFY(holder->playTarget().value<Item>().userData->played);
        QCOMPARE(requestsTo(QStringLiteral("/emby/Users/u-carol/PlayedItems/e1-1")).size(), 1);
        QCOMPARE(requestsTo(QStringLiteral("/emby/Shows/ser1/Episodes")).size(), loads);
    }

    // The series name opens the series page; an episode row opens its playback-information page.
    void seasonLinks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("itemId");
        // The series page receives the season itself as its argument, so the expected id is "sea1"
        // and not "ser1".
        QTest::newRow("series name") << "seriesNameArea"
                                     << "/series"
                                     << "sea1";
        QTest::newRow("episode row") << "episodeClickArea"
                                     << "/playbackInfo"
                                     << "e1-1";
    }

    void seasonLinks()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFETCH(QString, itemId);
        QQuickItem *screen = _h.showRoute(QStringLiteral("/season"), QVariantList{_serverId, mapOf(seasonJson)});
        QVERIFY(screen);
        QTRY_VERIFY2_WITH_TIMEOUT(shown(QStringLiteral("episodeRow_2")), "the season's episodes", 10000);
        tap(target);
        QTRY_COMPARE(_h.router()->currentPath(), path);
        QCOMPARE(_h.router()->currentPage()->argument().value<Item>().id, itemId);
        _h.router()->pop();
    }

    // No next up: the first episodes of the series (asked without a season, 30 at most) under
    // "Continue Watching", and Play starts the first of them.
    void seriesOffersItsFirstEpisodes()
    {
        QQuickItem *screen = _h.showRoute(QStringLiteral("/series"), QVariantList{_serverId, mapOf(seriesJson)});
        QVERIFY(screen);
        // All three headings are awaited because their contents come from separate requests that
        // can finish in any order.
        QTRY_VERIFY2_WITH_TIMEOUT(shown(QStringLiteral("nextUpSection_title")) && shown(QStringLiteral("seasonsSection_title"))
                                      && shown(QStringLiteral("boxSetsSection_title")),
                                  "the series' sections", 10000);
        QCOMPARE(textOf(QStringLiteral("nextUpSection_title")), QStringLiteral("Continue Watching"));
        auto *holder = screen->property("holder").value<SeriesPageHolder *>();
        QVERIFY(holder);
        // Three episodes of season 1 plus two of season 2; the double episode counts as one entry.
        QCOMPARE(holder->nextUp()->count(), 5);
        const QList<FakeRequest> asked = requestsTo(QStringLiteral("/emby/Shows/ser1/Episodes"));
        // Without this check an empty log would let the loop below pass with nothing tested.
        QVERIFY(!asked.isEmpty());
        for (const FakeRequest &request : asked) {
            QCOMPARE(request.queryItem(QStringLiteral("Limit")), QStringLiteral("30"));
            QVERIFY(!request.hasQueryItem(QStringLiteral("SeasonId")));
        }
        QCOMPARE(textOf(QStringLiteral("nextEpisodeLine")), QStringLiteral("S1:E1 - Night crossing 1"));
        QCOMPARE(textOf(QStringLiteral("seriesTitle")), QStringLiteral("Harbour Lights"));
        // Calendar days, whatever the local zone.
        QCOMPARE(textOf(QStringLiteral("seriesYears")), QStringLiteral("2008-2013"));
        QCOMPARE(textOf(QStringLiteral("seriesSeasonCount")), QStringLiteral("2 Season"));
        QVERIFY(shown(QStringLiteral("peopleSection_title")));
        QVERIFY(shown(QStringLiteral("tagsSection_title")));
        QVERIFY(shown(QStringLiteral("studiosSection_title")));
        QVERIFY(shown(QStringLiteral("externalUrlsSection_title")));
        // No similar series: the section takes no room, heading included.
        QQuickItem *similar = _h.find(QStringLiteral("similarSection"));
        // The section is fetched with find because visible() gives null for a hidden item, and its
        // height could then not be checked.
        QVERIFY(similar);
        QVERIFY(!similar->isVisible());
        QCOMPARE(similar->height(), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(visible(QStringLiteral("seriesBackdrop"))->property("status").toInt(), 1, 10000);
        screenshots(QStringLiteral("series"));

        const QString startup = armFakePlayer();
        tap(QStringLiteral("playButton"));
        QTRY_VERIFY2_WITH_TIMEOUT(!readFile(startup).isEmpty(), "the player program's start", 20000);
        const Json data = json::parse(readFile(startup))["playbackData"];
        QCOMPARE(json::toQString(data["item"]["Id"]), QStringLiteral("e1-1"));
        QVERIFY(data["sourceId"].is_null());
        QCOMPARE(data["secondarySubtitleStreamIndex"].get<qint64>(), -1);
        QCOMPARE(data["position"].get<qint64>(), 12345600);
    }

    // A vertical wheel over the next-up row scrolls the page: the row's five tiles fit its width,
    // and the row takes no step it cannot follow.
    void wheelOverNextUpScrollsThePage()
    {
        QVERIFY(_h.showRoute(QStringLiteral("/series"), QVariantList{_serverId, mapOf(seriesJson)}));
        // Tile 4 is the fifth and last, so the row has its full content before the wheel is
        // turned.
        QTRY_VERIFY2_WITH_TIMEOUT(shown(QStringLiteral("episodeCover_4")), "the next-up row", 10000);
        QQuickItem *nextUp = visible(QStringLiteral("nextUpRow"));
        QVERIFY(nextUp);
        QQuickItem *row = PageHarness::findIn(nextUp, QStringLiteral("episodeCoverRow"));
        QQuickItem *page = visible(QStringLiteral("seriesPage"));
        QVERIFY(row && page);
        QVERIFY(_h.waitForRendering());

        // The wheel turns over the row while the movement is measured on the page. The result is
        // optional and is checked before it is read.
        const std::optional<QPointF> moved = _h.wheelMoves(row, page, 2);
        QVERIFY(moved);
        QVERIFY2(moved->y() > 0, qPrintable(QStringLiteral("the page moved by %1").arg(moved->y())));
        QCOMPARE(moved->x(), 0.0);
    }

    // A season tile opens the season page; coming back reloads the series.
    void seriesSeasonTileAndReturn()
    {
        QQuickItem *screen = _h.showRoute(QStringLiteral("/series"), QVariantList{_serverId, mapOf(seriesJson)});
        QVERIFY(screen);
        QTRY_VERIFY2_WITH_TIMEOUT(shown(QStringLiteral("seasonsSection_title")), "the seasons", 10000);
        QVERIFY(_h.waitForRendering());
        QQuickItem *row = visible(QStringLiteral("seasonsSection_row"));
        QVERIFY(row);
        // Waits up to 5 seconds for the tile, then looks it up again, or gives null for the check
        // below. The search stays inside the seasons row because other rows may hold a tile of the
        // same name.
        QQuickItem *tile = QTest::qWaitFor([&] { return PageHarness::findIn(row, QStringLiteral("itemCover_0")) != nullptr; }, 5000)
            ? PageHarness::findIn(row, QStringLiteral("itemCover_0"))
            : nullptr;
        QVERIFY(tile);
        // Scrolled so that the tile shows in the window.
        QQuickItem *scroller = visible(QStringLiteral("seriesPage"));
        QVERIFY(scroller);
        auto *content = scroller->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        // The furthest the page can scroll. The floor of 0 covers content shorter than the window;
        // std::clamp needs its upper bound to be no less than its lower one.
        const double most = std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height());
        // The position is taken relative to the content, so the current scroll does not affect it,
        // and 100 pixels are left above the tile. With a tile at 900, content of 1500 and a height
        // of 760, the wanted 800 is cut to 740.
        scroller->setProperty("contentY", std::clamp(tile->mapToItem(content, QPointF(0, 0)).y() - 100, 0.0, most));
        QVERIFY(_h.waitForRendering());
        screenshots(QStringLiteral("series-sections"));
        // Counted after the first load and before leaving, so the check at the end sees exactly
        // the one request made on return.
        const int before = int(requestsTo(QStringLiteral("/emby/Users/u-carol/Items/ser1")).size());
        _h.click(tile);
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/season"));
        QCOMPARE(_h.router()->currentPage()->argument().value<Item>().id, QStringLiteral("sea1"));
        _h.router()->pop();
        QTRY_COMPARE(int(requestsTo(QStringLiteral("/emby/Users/u-carol/Items/ser1")).size()), before + 1);
    }
};

// Qt Test's main creates the application object that the painting and the windows need. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestSeasonSeriesScreens)
#include "tst_season_series_screens.moc"
