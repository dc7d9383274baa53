/*
 * Checks the value functions behind item tiles: badges, captions, routes, menus, play button
 * state, row and grid geometry, arrow scrolling and paging. Most tests come in pairs: a method
 * ending in _data fills a table and QTest runs its partner once per row, fetching the columns by
 * name. Item-based tests build an Item from JSON text and pass it to the function under test,
 * while the geometry and scrolling tests pass plain numbers. The role tests near the end run whole
 * items through the combined maps. Tests share no state; the few stateful objects, such as the
 * click throttle and the paging flags, are created inside the test that uses them, where the order
 * of calls matters.
 */
#include <QTest>

#include "models/extension_covers.h"

// What item tiles show and where they lead, and the arithmetic of tile rows, grids and row arrows.
class TstCoverValues : public QObject
{
    Q_OBJECT

    static Item item(const char *json)
    {
        // Callers often pass a pointer into a temporary QByteArray, which lives only until the end
        // of their full expression, so the text has to be parsed here and the pointer not kept.
        return Item::fromJson(Json::parse(json));
    }

    // A media source of one video stream: width × height, frame rate, video range, bit rate.
    static QByteArray source(int width, int height, double frameRate, const char *range, qint64 bitrate)
    {
        Json stream = {{"Type", "Video"}, {"Index", 0}, {"Width", width}, {"Height", height}, {"AverageFrameRate", frameRate}, {"VideoRange", range}};
        // Json::array states outright that the streams form a list; a bare brace list is turned
        // into an object whenever all its elements look like key and value pairs.
        const Json source = {{"Id", "s"}, {"Bitrate", bitrate}, {"MediaStreams", Json::array({stream})}};
        return QByteArray::fromStdString(source.dump());
    }

private slots:
    // The mark travels as an int, so the enum needs no meta-type of its own. When a row expects no
    // pie, count and fraction must be 0 as well, so leftovers from the item are caught.
    void playedBadge_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<int>("mark");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("fraction");
        const int none = int(CoverBadges::PlayedMark::none);
        const int played = int(CoverBadges::PlayedMark::played);
        const int pie = int(CoverBadges::PlayedMark::unplayedCount);
        // A total alone is not enough: without UserData nothing is known about watching, so no
        // badge appears.
        QTest::newRow("no user data") << R"({"Name":"A","Id":"1","Type":"Series","RecursiveItemCount":10})" << false << none << 0ll << 0.0;
        // Played is checked before the count, so the 4 unplayed items are ignored and the count is
        // reported as 0.
        QTest::newRow("played beats the count")
            << R"({"Name":"A","Id":"1","Type":"Series","RecursiveItemCount":10,"UserData":{"Played":true,"UnplayedItemCount":4}})"
            << false << played << 0ll << 0.0;
        QTest::newRow("hidden: neither mark nor count")
            << R"({"Name":"A","Id":"1","Type":"Series","RecursiveItemCount":10,"UserData":{"Played":true,"UnplayedItemCount":4}})"
            << true << none << 0ll << 0.0;
        QTest::newRow("hidden: no pie")
            << R"({"Name":"A","Id":"1","Type":"Series","RecursiveItemCount":10,"UserData":{"Played":false,"UnplayedItemCount":4}})"
            << true << none << 0ll << 0.0;
        // The slice is the watched share, (10 − 10) / 10 = 0. An exact 0 stays 0 and is not lifted
        // to the 0.05 minimum.
        QTest::newRow("10 of 10 unplayed: no watched slice")
            << R"({"Name":"A","Id":"1","Type":"Series","RecursiveItemCount":10,"UserData":{"UnplayedItemCount":10}})"
            << false << pie << 10ll << 0.0;
        // One of ten is left to watch, so (10 − 1) / 10 = 0.9 of the pie is filled, while the
        // number shown is the 1 that remains.
        QTest::newRow("1 of 10 unplayed: 0.9")
            << R"({"Name":"A","Id":"1","Type":"Series","RecursiveItemCount":10,"UserData":{"UnplayedItemCount":1}})"
            << false << pie << 1ll << 0.9;
        // Nothing left to watch counts as played even though the Played flag is missing, but only
        // because a total is known; the next row drops the total and gets no badge.
        QTest::newRow("0 unplayed with a total: played mark")
            << R"({"Name":"A","Id":"1","Type":"Series","RecursiveItemCount":10,"UserData":{"UnplayedItemCount":0}})"
            << false << played << 0ll << 0.0;
        QTest::newRow("0 unplayed without a total: nothing")
            << R"({"Name":"A","Id":"1","Type":"Series","UserData":{"UnplayedItemCount":0}})" << false << none << 0ll << 0.0;
        // (100 − 99) / 100 = 0.01 is raised to 0.05, so a started series shows a visible slice.
        QTest::newRow("1 of 100 watched: clamped up to 0.05")
            << R"({"Name":"A","Id":"1","Type":"Series","RecursiveItemCount":100,"UserData":{"UnplayedItemCount":99}})"
            << false << pie << 99ll << 0.05;
        // (100 − 1) / 100 = 0.99 is lowered to 0.95, so an unfinished series does not look
        // complete.
        QTest::newRow("99 of 100 watched: clamped down to 0.95")
            << R"({"Name":"A","Id":"1","Type":"Series","RecursiveItemCount":100,"UserData":{"UnplayedItemCount":1}})"
            << false << pie << 1ll << 0.95;
        // A total of 0 is still a total, so the pie appears with its count, but the fraction must
        // be set to 0 without dividing by it.
        QTest::newRow("total 0: no watched slice")
            << R"({"Name":"A","Id":"1","Type":"Series","RecursiveItemCount":0,"UserData":{"UnplayedItemCount":3}})"
            << false << pie << 3ll << 0.0;
        // Compare the row above: a missing total suppresses the badge, whereas a total of 0 does
        // not.
        QTest::newRow("count without total: nothing")
            << R"({"Name":"A","Id":"1","Type":"Series","UserData":{"UnplayedItemCount":3}})" << false << none << 0ll << 0.0;
    }
    void playedBadge()
    {
        QFETCH(QString, json);
        QFETCH(bool, hide);
        QFETCH(int, mark);
        QFETCH(qint64, count);
        QFETCH(double, fraction);
        const CoverBadges::PlayedBadge badge = CoverBadges::playedBadge(item(json.toUtf8().constData()), hide);
        QCOMPARE(int(badge.mark), mark);
        QCOMPARE(badge.unplayedCount, count);
        // An absolute tolerance is used because the fraction comes from a division, and a
        // comparison relative to size is of no use where 0 is expected.
        QVERIFY2(qAbs(badge.watchedFraction - fraction) < 1e-9, qPrintable(QString::number(badge.watchedFraction)));
    }

    // This function takes no hide setting, unlike playedBadge, so an episode keeps its mark
    // whatever that setting is. Missing user data counts as not played.
    void episodePlayedMarkIgnoresHiding()
    {
        const Item played = item(R"({"Name":"E","Id":"1","Type":"Episode","UserData":{"Played":true}})");
        QVERIFY(CoverBadges::episodePlayedMark(played));
        QVERIFY(!CoverBadges::episodePlayedMark(item(R"({"Name":"E","Id":"1","Type":"Episode"})")));
    }

    void rating_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("text");   // empty: no badge
        QTest::newRow("7.5") << R"({"Name":"A","Id":"1","Type":"Movie","CommunityRating":7.5})" << true << "7.5";
        QTest::newRow("whole: one decimal") << R"({"Name":"A","Id":"1","Type":"Movie","CommunityRating":8})" << true << "8.0";
        // 7.25 is exactly representable in binary, so this is a true tie: it must go up to 7.3,
        // where rounding ties to even would give 7.2.
        QTest::newRow("halves up") << R"({"Name":"A","Id":"1","Type":"Movie","CommunityRating":7.25})" << true << "7.3";
        QTest::newRow("setting off") << R"({"Name":"A","Id":"1","Type":"Movie","CommunityRating":7.5})" << false << "";
        QTest::newRow("no rating") << R"({"Name":"A","Id":"1","Type":"Movie"})" << true << "";
    }
    void rating()
    {
        QFETCH(QString, json);
        QFETCH(bool, show);
        QFETCH(QString, text);
        // No badge and an empty text are treated alike here, which lets the table use an empty
        // string for both the switched-off and the unrated row.
        QCOMPARE(CoverBadges::ratingText(item(json.toUtf8().constData()), show).value_or(QString()), text);
    }

    // The expected lists fix the order too: dynamic range, frame rate, resolution, then bit rate.
    // A part that has nothing to say is left out.
    void qualityTags_data()
    {
        QTest::addColumn<QByteArray>("sources");   // the MediaSources array, empty for none
        QTest::addColumn<QStringList>("tags");
        // The product is 12,897,484.8 and loses its fraction in the cast. Divided by 1024 × 1024
        // again it is just under 12.3, so the tag must be rounded to one decimal and not cut off.
        const qint64 mbps12_3 = qint64(12.3 * 1024 * 1024);
        QTest::newRow("no media sources") << QByteArray() << QStringList();
        QTest::newRow("empty media sources") << QByteArray("[]") << QStringList();
        // The tags are gathered over all sources: 60Hz and 4K come from the first, DoVi and the
        // bit rate from the second. DoVi pushes out the HDR tag that the first source would give,
        // and 59.94 is rounded to 60.
        QTest::newRow("DoVi before HDR, 60Hz, 4K, 12.3 Mbps")
            << "[" + source(3840, 2160, 59.94, "HDR10", 0) + "," + source(1920, 1080, 23.976, "DolbyVision", mbps12_3) + "]"
            << QStringList{"DoVi", "60Hz", "4K", "12.3 Mbps"};
        QTest::newRow("HDR alone, 23.976 gives no rate tag")
            << "[" + source(3840, 2160, 23.976, "HDR", 0) + "]" << QStringList{"HDR", "4K"};
        // 119.88 beats 45 and becomes 120Hz, though it belongs to the smaller picture. The bit
        // rate of 1000 rounds to 0 Mbps yet still gets a tag, unlike a bit rate of 0.
        QTest::newRow("45 is high, the largest rate wins, 8K beats 4K")
            << "[" + source(7680, 4320, 45, "SDR", 1000) + "," + source(3840, 2160, 119.88, "SDR", 0) + "]"
            << QStringList{"120Hz", "8K", "0 Mbps"};
        // 44.9 lies just under the limit of 45, so no rate tag appears. A whole bit rate is
        // written as 8, without a decimal, in contrast to 12.3.
        QTest::newRow("1080P, under 45 no rate")
            << "[" + source(1920, 1080, 44.9, "SDR", 8 * 1024 * 1024) + "]" << QStringList{"1080P", "8 Mbps"};
        QTest::newRow("small picture, no bit rate: nothing")
            << "[" + source(720, 480, 25, "SDR", 0) + "]" << QStringList();
    }
    void qualityTags()
    {
        QFETCH(QByteArray, sources);
        QFETCH(QStringList, tags);
        // The JSON is put together as text so that the MediaSources key can be left out
        // altogether. That differs from an empty array, and both cases must give no tags.
        QByteArray json = R"({"Name":"A","Id":"1","Type":"Movie")";
        if (!sources.isEmpty())
            json += R"(,"MediaSources":)" + sources;
        json += "}";
        QCOMPARE(CoverBadges::qualityTags(item(json.constData())), tags);
    }

    // The start year is required for any text. A second part follows only for a continuing series
    // or for an end date in a different year.
    void yearLine_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("line");   // empty: no year line
        QTest::newRow("no production year") << R"({"Name":"A","Id":"1","Type":"Series","Status":"Continuing"})"
                                            << "";
        QTest::newRow("no status") << R"({"Name":"A","Id":"1","Type":"Movie","ProductionYear":2019})"
                                   << "2019";
        // Start and end fall in 2019, so the year is written once and not as 2019-2019.
        QTest::newRow("ends the same year")
            << R"({"Name":"A","Id":"1","Type":"Series","ProductionYear":2019,"Status":"Ended","EndDate":"2019-11-02T00:00:00.0000000Z"})"
            << "2019";
        QTest::newRow("continuing") << R"({"Name":"A","Id":"1","Type":"Series","ProductionYear":2019,"Status":"Continuing"})"
                                    << "2019-Present";
        QTest::newRow("ended later")
            << R"({"Name":"A","Id":"1","Type":"Series","ProductionYear":2019,"Status":"Ended","EndDate":"2023-05-20T00:00:00.0000000Z"})"
            << "2019-2023";
        // Ended with no date must not be shown as still running, nor leave a dangling dash after
        // the year.
        QTest::newRow("ended without end date: the year alone")
            << R"({"Name":"A","Id":"1","Type":"Series","ProductionYear":2019,"Status":"Ended"})"
            << "2019";
    }
    void yearLine()
    {
        QFETCH(QString, json);
        QFETCH(QString, line);
        // The word for a running series is handed in by the caller, so the function itself holds
        // no display language.
        const std::optional<QString> got = CoverCaptions::yearLine(item(json.toUtf8().constData()), QStringLiteral("Present"));
        QCOMPARE(got.value_or(QString()), line);
        // Guards against a missing JSON value being turned into the text null and ending up in the
        // caption.
        QVERIFY(!got.value_or(QString()).contains(QLatin1String("null")));
    }

    // With numbered set, the episode number goes in front of the name and there is no subtitle.
    // Otherwise the series name becomes the title and the subtitle carries season, episode and
    // name.
    void episodeCaption_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("numbered") << R"({"Name":"Pilot","Id":"1","Type":"Episode","IndexNumber":3})" << true << "3.Pilot"
                                  << "";
        QTest::newRow("numbered double")
            << R"({"Name":"Pilot","Id":"1","Type":"Episode","IndexNumber":3,"IndexNumberEnd":4})" << true << "3-4.Pilot"
            << "";
        // Without an episode number the prefix disappears together with its dot, leaving the bare
        // name.
        QTest::newRow("numbered without number") << R"({"Name":"Pilot","Id":"1","Type":"Episode"})" << true << "Pilot"
                                                 << "";
        QTest::newRow("episode")
            << R"({"Name":"Pilot","Id":"1","Type":"Episode","SeriesName":"Voyages","ParentIndexNumber":1,"IndexNumber":3})"
            << false << "Voyages"
            << "S1E3 - Pilot";
        QTest::newRow("double episode")
            << R"({"Name":"Pilot","Id":"1","Type":"Episode","SeriesName":"Voyages","ParentIndexNumber":1,"IndexNumber":3,"IndexNumberEnd":4})"
            << false << "Voyages"
            << "S1E3-4 - Pilot";
        // With no series name the episode name takes its place as title, and it stays in the
        // subtitle as well.
        QTest::newRow("episode without series name")
            << R"({"Name":"Pilot","Id":"1","Type":"Episode","ParentIndexNumber":1,"IndexNumber":3})" << false << "Pilot"
            << "S1E3 - Pilot";
        // Season and episode parts drop out independently: without the episode number S1 remains,
        // without the season E3 remains, and with neither the dash goes too, leaving the bare
        // name.
        QTest::newRow("no episode number")
            << R"({"Name":"Pilot","Id":"1","Type":"Episode","SeriesName":"V","ParentIndexNumber":1})" << false << "V"
            << "S1 - Pilot";
        QTest::newRow("no season number")
            << R"({"Name":"Pilot","Id":"1","Type":"Episode","SeriesName":"V","IndexNumber":3})" << false << "V"
            << "E3 - Pilot";
        QTest::newRow("no numbers") << R"({"Name":"Pilot","Id":"1","Type":"Episode","SeriesName":"V"})" << false << "V"
                                    << "Pilot";
        // A movie has no series or episode parts, so its name is the title and the production
        // year, if there is one, the subtitle.
        QTest::newRow("movie with year") << R"({"Name":"Film","Id":"1","Type":"Movie","ProductionYear":2001})" << false << "Film"
                                         << "2001";
        QTest::newRow("movie without year") << R"({"Name":"Film","Id":"1","Type":"Movie"})" << false << "Film"
                                            << "";
    }
    void episodeCaption()
    {
        QFETCH(QString, json);
        QFETCH(bool, numbered);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        const CoverCaptions::EpisodeCaption caption = CoverCaptions::episodeCaption(item(json.toUtf8().constData()), numbered);
        QCOMPARE(caption.title, title);
        QCOMPARE(caption.subtitle, subtitle);
        QVERIFY(!caption.subtitle.contains(QLatin1String("null")));
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");   // empty: nothing
        QTest::addColumn<int>("argument");
        QTest::addColumn<QString>("filter");   // the filter's JSON text for /view/filter
        // The enumerators are turned into ints for the table column. This local name hides the
        // static item helper inside this method, so an Item cannot be built here; the rows hold
        // JSON text instead.
        const int item = int(CoverNavigation::RouteArgument::item);
        const int none = int(CoverNavigation::RouteArgument::none);
        const int text = int(CoverNavigation::RouteArgument::itemId);
        const int filter = int(CoverNavigation::RouteArgument::viewFilter);
        // Every row made this way has a ParentId, so a filter that leaves out parentId does so by
        // rule and not because the value was missing.
        const auto row = [](const char *type) {
            return QStringLiteral(R"({"Name":"N","Id":"7","Type":"%1","ParentId":"lib"})").arg(QLatin1String(type));
        };
        QTest::newRow("series") << row("Series") << "/series" << item << "";
        QTest::newRow("season") << row("Season") << "/season" << item << "";
        for (const char *type : {"Episode", "Movie", "Video", "TvChannel", "MusicVideo"})
            QTest::addRow("%s", type) << row(type) << "/playbackInfo" << item << "";
        // The folder filter uses type 3 and carries no parentId although the item has one; tags
        // and genres below do pass theirs on.
        QTest::newRow("folder: filtered list") << row("Folder") << "/view/filter" << filter << R"({"type":3,"name":"N","id":"7"})";
        QTest::newRow("box set") << row("BoxSet") << "/boxSet" << item << "";
        QTest::newRow("tag") << row("Tag") << "/view/filter" << filter << R"({"type":1,"name":"N","id":"7","parentId":"lib"})";
        QTest::newRow("genre") << row("Genre") << "/view/filter" << filter << R"({"type":2,"name":"N","id":"7","parentId":"lib"})";
        // The parentId key stays in the filter with a null value when the item has no parent. The
        // text comparison in the test would notice if the key were dropped.
        QTest::newRow("genre without parent")
            << R"({"Name":"N","Id":"7","Type":"Genre"})"
            << "/view/filter" << filter
            << R"({"type":2,"name":"N","id":"7","parentId":null})";
        // The people route receives only the item's id, while the other detail routes in this
        // table receive the item itself.
        QTest::newRow("person: by id") << row("Person") << "/people" << text << "";
        QTest::newRow("library: library screen") << row("CollectionFolder") << "/view" << item << "";
        // These types lead nowhere, which the table expresses as an empty path together with the
        // argument kind none.
        for (const char *type : {"Playlist", "MusicAlbum", "Audio", "Photo", "Game", "Studio"})
            QTest::addRow("%s: nothing", type) << row(type) << "" << none << "";
        // A user view opens only when its CollectionType is livetv. The next two rows limit the
        // rule from both sides: another collection type gives nothing, and neither does livetv on
        // a Studio.
        QTest::newRow("live tv user view")
            << R"({"Name":"TV","Id":"7","Type":"UserView","CollectionType":"livetv"})"
            << "/view" << item << "";
        QTest::newRow("other kind: nothing") << R"({"Name":"X","Id":"7","Type":"UserView","CollectionType":"movies"})"
                                             << "" << none << "";
        QTest::newRow("studio with livetv stays nothing")
            << R"({"Name":"X","Id":"7","Type":"Studio","CollectionType":"livetv"})"
            << "" << none << "";
    }
    void navigation()
    {
        QFETCH(QString, json);
        QFETCH(QString, path);
        QFETCH(int, argument);
        QFETCH(QString, filter);
        const CoverNavigation::CoverRoute route = CoverNavigation::itemCoverRoute(item(json.toUtf8().constData()));
        QCOMPARE(route.path, path);
        // The isNone answer has to agree with the path, so callers may test either one.
        QCOMPARE(route.isNone(), path.isEmpty());
        QCOMPARE(int(route.argument), argument);
        // The filter is compared as dumped text, so the order of keys and an explicit null count
        // as well. Rows without a filter skip this check.
        if (!filter.isEmpty())
            QCOMPARE(QString::fromStdString(route.viewFilter.dump()), filter);
    }

    // The item's type has no influence on episode tiles: Series, which an item tile sends to its
    // own screen, and even an unknown type open the playback info here.
    void episodeTilesOpenPlaybackInfo_data()
    {
        QTest::addColumn<QString>("type");
        for (const char *type : {"Episode", "Movie", "Series", "Studio", "Audio", "Unknown"})
            QTest::newRow(type) << QString::fromLatin1(type);
    }
    void episodeTilesOpenPlaybackInfo()
    {
        QFETCH(QString, type);
        const CoverNavigation::CoverRoute route = CoverNavigation::episodeCoverRoute(
            item(QStringLiteral(R"({"Name":"N","Id":"7","Type":"%1"})").arg(type).toUtf8().constData()));
        QCOMPARE(route.path, QStringLiteral("/playbackInfo"));
        QCOMPARE(route.argument, CoverNavigation::RouteArgument::item);
    }

    // The lists are compared in order, so favourite must come before played wherever both are
    // offered.
    void menus_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<int>>("entries");
        const int fav = int(CoverNavigation::MenuEntry::favorite);
        const int played = int(CoverNavigation::MenuEntry::played);
        for (const char *type : {"Episode", "Movie", "Series", "Season", "Video"})
            QTest::newRow(type) << QString::fromLatin1(type) << QList<int>{fav, played};
        // Box sets and persons can be favourites but have no played state to switch, hence the
        // single entry.
        QTest::newRow("BoxSet") << "BoxSet" << QList<int>{fav};
        QTest::newRow("Person") << "Person" << QList<int>{fav};
        for (const char *type : {"Genre", "Studio", "Folder", "Playlist", "TvChannel", "Unknown"})
            QTest::addRow("%s: none", type) << QString::fromLatin1(type) << QList<int>{};
    }
    void menus()
    {
        QFETCH(QString, type);
        QFETCH(QList<int>, entries);
        QList<int> got;
        for (CoverNavigation::MenuEntry e :
             CoverNavigation::itemCoverMenu(item(QStringLiteral(R"({"Name":"N","Id":"7","Type":"%1"})").arg(type).toUtf8().constData())))
            got << int(e);
        QCOMPARE(got, entries);
    }

    // The remove entry needs both conditions: the tile sits in a resume row and the server is not
    // Jellyfin. It is then the third entry; otherwise two remain.
    void episodeMenus_data()
    {
        QTest::addColumn<bool>("showRemove");
        QTest::addColumn<bool>("jellyfin");
        QTest::addColumn<int>("count");
        QTest::newRow("emby resume row") << true << false << 3;
        QTest::newRow("jellyfin resume row: no remove") << true << true << 2;
        QTest::newRow("not a resume row") << false << false << 2;
    }
    void episodeMenus()
    {
        QFETCH(bool, showRemove);
        QFETCH(bool, jellyfin);
        QFETCH(int, count);
        const QList<CoverNavigation::MenuEntry> entries = CoverNavigation::episodeCoverMenu(showRemove, jellyfin);
        QCOMPARE(entries.size(), count);
        // This ties the entry to its place as well as to the count: deleteResume comes first
        // exactly when there are three entries, and the check below keeps played last in every
        // case.
        QCOMPARE(entries.first() == CoverNavigation::MenuEntry::deleteResume, count == 3);
        QCOMPARE(entries.last(), CoverNavigation::MenuEntry::played);
    }

    // The text key names what a click will do, not the present state, so a played item offers
    // markUnplayed. The filled icon, on the other hand, shows the present state.
    void menuLooks_data()
    {
        QTest::addColumn<QString>("userData");   // empty: none
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("critical");
        const int played = int(CoverNavigation::MenuEntry::played);
        const int fav = int(CoverNavigation::MenuEntry::favorite);
        QTest::newRow("no user data: mark played") << "" << played << "markPlayed" << false << false;
        QTest::newRow("no user data: add to favourites") << "" << fav << "addToFavorites" << false << false;
        QTest::newRow("played: mark unplayed") << R"({"Played":true})" << played << "markUnplayed" << true << false;
        // Only a set favourite is marked critical; a set played entry is filled but keeps its
        // normal colour, and removing from the resume list is not critical either.
        QTest::newRow("favourite: red filled heart") << R"({"IsFavorite":true})" << fav << "removeFromFavorites" << true << true;
        QTest::newRow("remove from resume") << "" << int(CoverNavigation::MenuEntry::deleteResume) << "removeFromContinueWatching"
                                            << false << false;
    }
    void menuLooks()
    {
        QFETCH(QString, userData);
        QFETCH(int, entry);
        QFETCH(QString, key);
        QFETCH(bool, filled);
        QFETCH(bool, critical);
        QString json = QStringLiteral(R"({"Name":"N","Id":"7","Type":"Movie")");
        // UserData is left out completely when the row gives none, so those rows test an absent
        // object and not an empty one.
        if (!userData.isEmpty())
            json += QStringLiteral(R"(,"UserData":)") + userData;
        json += u'}';
        const CoverNavigation::MenuEntryLook look =
            CoverNavigation::menuEntryLook(CoverNavigation::MenuEntry(entry), item(json.toUtf8().constData()));
        QCOMPARE(look.textKey, key);
        QCOMPARE(look.filled, filled);
        QCOMPARE(look.critical, critical);
        // Only the presence of an icon is checked, so the glyph can be changed without touching
        // this test.
        QVERIFY(look.icon > 0);
    }

    // Resume and fill are decided separately: the position decides whether the button resumes, the
    // percentage alone decides how far it is filled.
    void playButton_data()
    {
        QTest::addColumn<QString>("userData");
        QTest::addColumn<bool>("resume");
        QTest::addColumn<double>("fill");
        QTest::newRow("40 % with a position: Resume")
            << R"({"PlaybackPositionTicks":36000000000,"PlayedPercentage":40})" << true << 0.4;
        QTest::newRow("played, no percentage: Play, plain") << R"({"Played":true})" << false << 0.0;
        // Without a position the button starts from the beginning, yet the 40 percent still fills
        // it to 0.4.
        QTest::newRow("position 0 with a percentage: Play, filled") << R"({"PlayedPercentage":40})" << false << 0.4;
        QTest::newRow("no user data") << "" << false << 0.0;
        // 130 / 100 would be 1.3, so the fill is capped at 1. A position of 1 tick is already
        // enough to resume.
        QTest::newRow("percentage over 100 is full") << R"({"PlaybackPositionTicks":1,"PlayedPercentage":130})" << true << 1.0;
    }
    void playButton()
    {
        QFETCH(QString, userData);
        QFETCH(bool, resume);
        QFETCH(double, fill);
        QString json = QStringLiteral(R"({"Name":"N","Id":"7","Type":"Movie")");
        if (!userData.isEmpty())
            json += QStringLiteral(R"(,"UserData":)") + userData;
        json += u'}';
        const PlayButtonValues::PlayButtonState state = PlayButtonValues::playButton(item(json.toUtf8().constData()));
        QCOMPARE(state.resume, resume);
        QVERIFY(qAbs(state.fill - fill) < 1e-9);
    }

    // The bar is stricter than the play button: without a position there is no bar at all, even
    // when a percentage is known.
    void resumeBar_data()
    {
        QTest::addColumn<QString>("userData");
        QTest::addColumn<double>("progress");   // −1: no bar
        QTest::newRow("position 0 with a percentage: no bar") << R"({"PlayedPercentage":40})" << -1.0;
        QTest::newRow("position and percentage") << R"({"PlaybackPositionTicks":5,"PlayedPercentage":40})" << 0.4;
        // An empty bar at 0.0 is not the same as no bar, so the test compares has_value before it
        // looks at the number.
        QTest::newRow("position without percentage: empty bar") << R"({"PlaybackPositionTicks":5})" << 0.0;
    }
    void resumeBar()
    {
        QFETCH(QString, userData);
        QFETCH(double, progress);
        const Item it = item((QStringLiteral(R"({"Name":"N","Id":"7","Type":"Movie","UserData":)") + userData + u'}').toUtf8().constData());
        const std::optional<double> got = CoverBadges::resumeProgress(it);
        QCOMPARE(got.has_value(), progress >= 0);
        if (got)
            QVERIFY(qAbs(*got - progress) < 1e-9);
    }

    // The row loses 32 for its insets before tiles are counted, and n tiles need n − 1 gaps
    // between them.
    void rowTiles_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("minWidth");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");
        // 500 − 32 = 468 and (468 + 16) / (144 + 16) = 3.025, so 3 tiles fit. They share the width
        // left after two gaps: (468 − 32) / 3 = 145.33.
        QTest::newRow("500/144/16: 3 of 145.33") << 500.0 << 144.0 << 16.0 << 1.0 << 3 << (468.0 - 32) / 3;
        // The scale is applied after the tiles are counted, so there are still 3 tiles, now 174.4
        // wide, and together they are wider than the view.
        QTest::newRow("scaled 1.2") << 500.0 << 144.0 << 16.0 << 1.2 << 3 << (468.0 - 32) / 3 * 1.2;
        // (68 + 16) / 160 rounds down to 0, but at least one tile is kept. It shrinks below the
        // minimum width to the 68 available.
        QTest::newRow("narrower than one tile: one per view") << 100.0 << 144.0 << 16.0 << 1.0 << 1 << 68.0;
        // The available 462 is exactly four tiles of 100 with three gaps of 10 and the insets. An
        // exact fit must count as 4 and not lose a tile to the comparison.
        QTest::newRow("exactly 4") << 32.0 + 4 * 100 + 3 * 10 << 100.0 << 10.0 << 1.0 << 4 << 100.0;
        // 20 − 32 is negative, so the width is held at 0 and the count at 1, which keeps negative
        // sizes out of the layout.
        QTest::newRow("narrower than the insets") << 20.0 << 144.0 << 16.0 << 1.0 << 1 << 0.0;
    }
    void rowTiles()
    {
        QFETCH(double, available);
        QFETCH(double, minWidth);
        QFETCH(double, spacing);
        QFETCH(double, scale);
        QFETCH(int, count);
        QFETCH(double, width);
        const CoverGeometry::RowTiles tiles = CoverGeometry::rowTiles(available, minWidth, spacing, scale);
        QCOMPARE(tiles.count, count);
        QVERIFY2(qAbs(tiles.width - width) < 1e-9, qPrintable(QString::number(tiles.width)));
    }

    // The numbers fit 28 per caption line plus 20 when the flag is true: 28 + 20 = 48 and 2 × 28 =
    // 56. The grid values match two lines: 56 + 20 = 76, and 56 × 1.5 = 84 with the scale applied.
    void captionHeights()
    {
        QCOMPARE(CoverGeometry::itemCoverCaptionHeight(1, true), 48.0);
        QCOMPARE(CoverGeometry::itemCoverCaptionHeight(2, false), 56.0);
        QCOMPARE(CoverGeometry::itemCoverGridExtra(true), 76.0);
        QCOMPARE(CoverGeometry::itemCoverGridExtra(false, 1.5), 84.0);
        QCOMPARE(CoverGeometry::episodeCaptionHeight(true), 28.0);
        QCOMPARE(CoverGeometry::episodeCaptionHeight(false), 44.0);
    }

    void gridLayout_data()
    {
        QTest::addColumn<double>("extent");
        QTest::addColumn<double>("maxCross");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("extra");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("cross");   // tile cross extent
        QTest::addColumn<double>("main");    // tile main extent
        QTest::addColumn<double>("scrollOffset");
        QTest::addColumn<double>("crossOffset");
        // Spacing 16 main, 24 cross in every row.
        // 1000 wide, at most 184: floor(1024 / 208) = 4 columns of (1000 − 72) / 4 = 232.
        QTest::newRow("4 columns, tile 0") << 1000.0 << 184.0 << 16.0 / 9 << 44.0 << 0 << 4 << 232.0 << 232 * 9.0 / 16 + 44 << 0.0 << 0.0;
        // Tile 6 of 4 columns is in row 1, column 2. A tile is 232 × 9 / 16 + 44 = 174.5 high, so
        // it starts at 174.5 + 16 = 190.5 down and 2 × 256 = 512 across.
        QTest::newRow("4 columns, tile 6")
            << 1000.0 << 184.0 << 16.0 / 9 << 44.0 << 6 << 4 << 232.0 << 232 * 9.0 / 16 + 44 << (232 * 9.0 / 16 + 44 + 16) << 2 * (232.0 + 24);
        // floor(624 / 144) = 4 columns of 132. The height is 132 × 1.5 + 76 = 274, so tile 5, in
        // row 1 and column 1, starts at 290 down and 156 across.
        QTest::newRow("posters 2/3, tile 5 in row 1")
            << 600.0 << 120.0 << 2.0 / 3 << 76.0 << 5 << 4 << (600.0 - 72) / 4 << (600.0 - 72) / 4 * 1.5 + 76
            << ((600.0 - 72) / 4 * 1.5 + 76 + 16) << 1 * ((600.0 - 72) / 4 + 24);
        // floor(124 / 208) is 0 and is raised to one column, which takes the full 100. Tile 3 is
        // therefore in row 3, at 3 × (100 + 16) = 348.
        QTest::newRow("narrow: one column") << 100.0 << 184.0 << 1.0 << 0.0 << 3 << 1 << 100.0 << 100.0 << 3 * 116.0 << 0.0;
    }
    void gridLayout()
    {
        QFETCH(double, extent);
        QFETCH(double, maxCross);
        QFETCH(double, ratio);
        QFETCH(double, extra);
        QFETCH(int, index);
        QFETCH(int, columns);
        QFETCH(double, cross);
        QFETCH(double, main);
        QFETCH(double, scrollOffset);
        QFETCH(double, crossOffset);
        // The fixed values are the 16 between rows and the 24 between columns. The ratio is width
        // over height of the picture alone; extra is added to the height afterwards.
        const CoverGeometry::SliverGridDelegate delegate{maxCross, ratio, 16, 24, extra};
        const CoverGeometry::GridLayout layout = delegate.layout(extent);
        QCOMPARE(layout.columns, columns);
        QVERIFY(qAbs(layout.tileCrossAxisExtent - cross) < 1e-9);
        QVERIFY(qAbs(layout.tileMainAxisExtent - main) < 1e-9);
        const CoverGeometry::TileGeometry g = layout.geometryForChildIndex(index);
        QVERIFY2(qAbs(g.scrollOffset - scrollOffset) < 1e-9, qPrintable(QString::number(g.scrollOffset)));
        QVERIFY2(qAbs(g.crossAxisOffset - crossOffset) < 1e-9, qPrintable(QString::number(g.crossAxisOffset)));
        // Every tile of a grid has the same size, so the geometry must hand out the layout's own
        // extents unchanged, also in the last column.
        QCOMPARE(g.mainAxisExtent, layout.tileMainAxisExtent);
        QCOMPARE(g.crossAxisExtent, layout.tileCrossAxisExtent);
    }

    // Rows of 3 tiles 100 high, 10 apart (stride 110).
    void gridVisibleRange()
    {
        // The indices follow from whole rows: the first visible one is the number of full strides
        // scrolled past, times 3; the last one closes the row that the offset reaches into.
        const CoverGeometry::GridLayout layout{3, 100, 50, 10, 5};
        QCOMPARE(layout.firstChildIndexForScrollOffset(0), 0);
        // Offset 109 is already in the gap under row 0, but that row still counts as visible until
        // the full stride of 110 is passed.
        QCOMPARE(layout.firstChildIndexForScrollOffset(109), 0);
        QCOMPARE(layout.firstChildIndexForScrollOffset(110), 3);
        // Even at offset 0 the whole first row is included, so the last index is 2 and the range
        // is not empty.
        QCOMPARE(layout.lastChildIndexForScrollOffset(0, 10), 2);
        // 220 is exactly two strides, so row 2 has not begun and the last index is 5. One pixel
        // further, at 221, it has, and the index becomes 8.
        QCOMPARE(layout.lastChildIndexForScrollOffset(220, 10), 5);
        QCOMPARE(layout.lastChildIndexForScrollOffset(221, 10), 8);
        // The result is limited to the last existing tile, 10 − 1 = 9. With no tiles the same
        // limit gives −1, an empty range.
        QCOMPARE(layout.lastChildIndexForScrollOffset(1000, 10), 9);
        QCOMPARE(layout.lastChildIndexForScrollOffset(100, 0), -1);
        // No rows means an extent of 0, without the subtracted gap making it negative.
        QCOMPARE(layout.scrollExtent(0), 0.0);
        QCOMPARE(layout.scrollExtent(3), 100.0);
        // 10 tiles fill 4 rows, the last one only partly. There are 3 gaps between the rows and
        // none after the last: 400 + 30 = 430.
        QCOMPARE(layout.scrollExtent(10), 4 * 100.0 + 3 * 10);
    }

    void jumpToIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("tileWidth");
        QTest::addColumn<double>("viewport");
        QTest::addColumn<double>("offset");   // −1: nothing happens
        // Three tiles of 300, two gaps and the insets come to 964, less than the 1920 in view. The
        // largest offset is therefore 0 and there is nothing to scroll.
        QTest::newRow("whole row fits: 0") << 2 << 3 << 300.0 << 1920.0 << 0.0;
        // Tile 10 starts at 16 + 10 × (200 + 16) = 2176. Centring a tile of 200 in 1000 leaves 400
        // on its left, so the offset is 2176 − 400 = 1776.
        QTest::newRow("tile 10 centred: 1776") << 10 << 20 << 200.0 << 1000.0 << 1776.0;
        // Centring would need 4120 − 400 = 3720, but the content is 4000 + 304 + 32 = 4336 wide,
        // which ends scrolling at 4336 − 1000 = 3336.
        QTest::newRow("last tile stops at the end: 3336") << 19 << 20 << 200.0 << 1000.0 << 3336.0;
        QTest::newRow("first tile stops at the start") << 0 << 20 << 200.0 << 1000.0 << 0.0;
        // An index outside 0 to count − 1, or a tile width of 0, gives no offset at all. That
        // differs from offset 0, which would move the row to its start.
        QTest::newRow("index = count: nothing") << 20 << 20 << 200.0 << 1000.0 << -1.0;
        QTest::newRow("index −1: nothing") << -1 << 20 << 200.0 << 1000.0 << -1.0;
        QTest::newRow("width unknown: nothing") << 3 << 20 << 0.0 << 1000.0 << -1.0;
    }
    void jumpToIndex()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(double, tileWidth);
        QFETCH(double, viewport);
        QFETCH(double, offset);
        const std::optional<double> got = CoverGeometry::jumpToIndexOffset(index, count, tileWidth, 16, 16, 16, viewport);
        QCOMPARE(got.has_value(), offset >= 0);
        if (got)
            QCOMPARE(*got, offset);
    }

    // Each arrow hides within about a pixel of its end, so small leftovers after an animation do
    // not keep it on screen: 0.5 away hides it, 1.5 away shows it.
    void arrows_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("at the start") << 0.0 << false << true;
        QTest::newRow("0.5: previous hidden") << 0.5 << false << true;
        QTest::newRow("1.5: previous shown") << 1.5 << true << true;
        QTest::newRow("999.5 of 1000: next hidden") << 999.5 << true << false;
        QTest::newRow("998.5: next shown") << 998.5 << true << true;
        // While the row springs back from beyond its end the offset is larger than the maximum;
        // next must stay hidden then as well.
        QTest::newRow("overshot end") << 1080.0 << true << false;
    }
    void arrows()
    {
        QFETCH(double, offset);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        QCOMPARE(RowScroll::canScrollPrevious(offset, 0), previous);
        QCOMPARE(RowScroll::canScrollNext(offset, 1000), next);
    }

    // Maximum 1000, viewport 800.
    void arrowTargets_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("settled");
        // One step is 0.6 of the viewport, 0.6 × 800 = 480, so 50 + 480 = 530. That is inside the
        // range and needs no correction.
        QTest::newRow("next from 50: 530") << true << 50.0 << 530.0 << 530.0;
        QTest::newRow("next from 600: end + 80, settles on the end") << true << 600.0 << 1080.0 << 1000.0;
        // 520 + 480 is exactly the maximum of 1000, and reaching it already counts as passing it:
        // the target becomes 1000 + 80 and the row springs back.
        QTest::newRow("next from 520 lands on the end: overshoots") << true << 520.0 << 1080.0 << 1000.0;
        // 300 − 480 would be −180, but the overshoot is always 80 past the end, however far the
        // step would have gone.
        QTest::newRow("previous from 300: −80, settles on the start") << false << 300.0 << -80.0 << 0.0;
        QTest::newRow("previous from 900: 420") << false << 900.0 << 420.0 << 420.0;
    }
    void arrowTargets()
    {
        QFETCH(bool, forward);
        QFETCH(double, offset);
        QFETCH(double, target);
        QFETCH(double, settled);
        // The limits differ by direction: forward needs the maximum of 1000, backward the minimum
        // of 0.
        const double got = forward ? RowScroll::nextTarget(offset, 1000, 800) : RowScroll::previousTarget(offset, 0, 800);
        QCOMPARE(got, target);
        // The overshoot belongs to the animation only; where the row comes to rest must be back
        // inside 0 to 1000.
        QCOMPARE(RowScroll::settledOffset(got, 0, 1000), settled);
    }

    void throttle_data()
    {
        QTest::addColumn<QList<qint64>>("clicks");
        QTest::addColumn<QList<bool>>("accepted");
        QTest::newRow("two clicks 200 ms apart scroll once") << QList<qint64>{1000, 1200} << QList<bool>{true, false};
        // Exactly 300 ms later is already accepted, so the blocked time covers less than 300 ms
        // after an accepted click.
        QTest::newRow("300 ms apart: both") << QList<qint64>{1000, 1300} << QList<bool>{true, true};
        // The refused clicks at 1200 and 1299 do not restart the wait, otherwise steady clicking
        // would block the row for good. 1300 is 300 after 1000 and passes; 1500 is only 200 after
        // 1300 and does not.
        QTest::newRow("measured from the last accepted click")
            << QList<qint64>{1000, 1200, 1299, 1300, 1500} << QList<bool>{true, false, false, true, false};
        // A fresh throttle must not take time 0 for an earlier click. The refusal at 299 shows
        // that the accepted click at 0 was really remembered.
        QTest::newRow("first click at time 0") << QList<qint64>{0, 299} << QList<bool>{true, false};
    }
    void throttle()
    {
        QFETCH(QList<qint64>, clicks);
        QFETCH(QList<bool>, accepted);
        // The throttle keeps the time of the last accepted click, so each row gets a new one and
        // feeds it the clicks in order.
        RowScroll::ClickThrottle throttle;
        QList<bool> got;
        for (qint64 at : clicks)
            got << throttle.accept(at);
        QCOMPARE(got, accepted);
    }

    void loadMore_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("asks");
        QTest::newRow("at the end") << 500.0 << 500.0 << false << true;
        QTest::newRow("at the end while loading") << 500.0 << 500.0 << true << false;
        QTest::newRow("before the end") << 499.0 << 500.0 << false << false;
        // Offset and maximum are equal here too, but content that does not scroll must not trigger
        // a load this way; loadToFillView handles that case.
        QTest::newRow("content shorter than the view: offset 0") << 0.0 << 0.0 << false << false;
    }
    void loadMore()
    {
        QFETCH(double, offset);
        QFETCH(double, max);
        QFETCH(bool, loading);
        QFETCH(bool, asks);
        QCOMPARE(LoadMore::loadOnScroll(offset, max, loading), asks);
    }

    // A first page that fits the view never scrolls: the list asks for the next page itself.
    void loadToFillView_data()
    {
        QTest::addColumn<bool>("canScroll");
        QTest::addColumn<bool>("brought");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<bool>("asks");
        // All four conditions have to hold: no scrolling possible, the last page brought items,
        // and neither a load nor a refresh is running. Each later row breaks exactly one of them.
        QTest::newRow("fits, page brought items") << false << true << false << false << true;
        QTest::newRow("scrolls: the scroll asks") << true << true << false << false << false;
        // An empty page ends the chain. Without this condition a short list would go on asking for
        // pages after the last one.
        QTest::newRow("last page empty: the end") << false << false << false << false << false;
        QTest::newRow("a page is loading") << false << true << true << false << false;
        QTest::newRow("refreshing") << false << true << false << true << false;
    }
    void loadToFillView()
    {
        QFETCH(bool, canScroll);
        QFETCH(bool, brought);
        QFETCH(bool, loading);
        QFETCH(bool, refreshing);
        QFETCH(bool, asks);
        QCOMPARE(LoadMore::loadToFillView(canScroll, brought, loading, refreshing), asks);
    }

    // What a list model hands a poster delegate: the same values, and the filter in the map form the
    // router takes.
    void posterRoles()
    {
        // One genre carries a value for every role, so a single map shows that the separate
        // functions are wired to the right keys. 1 of 10 is unplayed, which gives the pie with
        // count 1.
        const Item genre = item(R"({"Name":"Drama","Id":"g7","Type":"Genre","ParentId":"lib","CommunityRating":7.5,"ProductionYear":2019,"Status":"Continuing","RecursiveItemCount":10,"UserData":{"UnplayedItemCount":1,"IsFavorite":true}})");
        // The two flags are hide played marks and show rating, in that order. Swapping them would
        // lose both the pie and the rating checked below.
        const QVariantMap roles = CoverRoles::posterRoles(genre, {false, true}, QStringLiteral("Present"));
        QCOMPARE(roles.value("playedMark").toInt(), int(CoverBadges::PlayedMark::unplayedCount));
        QCOMPARE(roles.value("unplayedCount").toLongLong(), 1);
        QCOMPARE(roles.value("rating").toString(), QStringLiteral("7.5"));
        QCOMPARE(roles.value("yearLine").toString(), QStringLiteral("2019-Present"));
        QCOMPARE(roles.value("routePath").toString(), QStringLiteral("/view/filter"));
        // For a map consumer the argument kind is a word rather than the enum's number, and the
        // filter is a nested map under its own key.
        QCOMPARE(roles.value("routeArgumentKind").toString(), QStringLiteral("viewFilter"));
        const QVariantMap filter = roles.value("viewFilter").toMap();
        QCOMPARE(filter.value("type").toInt(), 2);
        QCOMPARE(filter.value("name").toString(), QStringLiteral("Drama"));
        QCOMPARE(filter.value("id").toString(), QStringLiteral("g7"));
        QCOMPARE(filter.value("parentId").toString(), QStringLiteral("lib"));
        QVERIFY2(roles.value("menuEntries").toList().isEmpty(), "genres have no menu");

        const Item movie = item(R"({"Name":"Film","Id":"m1","Type":"Movie","UserData":{"IsFavorite":true,"Played":true}})");
        // The flags are reversed here: the film is played but its mark is hidden, and the rating
        // is switched off.
        const QVariantMap hidden = CoverRoles::posterRoles(movie, {true, false}, QStringLiteral("Present"));
        QCOMPARE(hidden.value("playedMark").toInt(), int(CoverBadges::PlayedMark::none));
        QCOMPARE(hidden.value("rating").toString(), QString());
        const QVariantList menu = hidden.value("menuEntries").toList();
        QCOMPARE(menu.size(), 2);
        QCOMPARE(menu.at(0).toMap().value("textKey").toString(), QStringLiteral("removeFromFavorites"));
        QCOMPARE(menu.at(0).toMap().value("critical").toBool(), true);
        // Hiding the played mark affects the badge only. The menu still knows that the film is
        // played and offers to undo it.
        QCOMPARE(menu.at(1).toMap().value("textKey").toString(), QStringLiteral("markUnplayed"));
    }

    void episodeRoles()
    {
        const Item episode = item(R"({"Name":"Pilot","Id":"e1","Type":"Episode","SeriesName":"Voyages","ParentIndexNumber":1,"IndexNumber":3,"UserData":{"PlaybackPositionTicks":5,"PlayedPercentage":40}})");
        // The flags are numbered caption, resume row and Jellyfin server, in that order. A resume
        // row on another server keeps the remove entry, hence three menu entries.
        const QVariantMap roles = CoverRoles::episodeRoles(episode, false, true, false);
        QCOMPARE(roles.value("title").toString(), QStringLiteral("Voyages"));
        QCOMPARE(roles.value("subtitle").toString(), QStringLiteral("S1E3 - Pilot"));
        QCOMPARE(roles.value("resumeProgress").toDouble(), 0.4);
        QCOMPARE(roles.value("routePath").toString(), QStringLiteral("/playbackInfo"));
        QCOMPARE(roles.value("menuEntries").toList().size(), 3);
        // With the numbered caption the title switches from the series name to the number and
        // episode name, and the Jellyfin flag takes away the remove entry.
        const QVariantMap jellyfin = CoverRoles::episodeRoles(episode, true, true, true);
        QCOMPARE(jellyfin.value("title").toString(), QStringLiteral("3.Pilot"));
        QCOMPARE(jellyfin.value("menuEntries").toList().size(), 2);
        const Item unstarted = item(R"({"Name":"Film","Id":"m1","Type":"Movie","UserData":{"PlayedPercentage":40}})");
        // The map has no optional values, so a missing resume bar is passed on as −1. That keeps
        // it apart from 0, an empty bar.
        QCOMPARE(CoverRoles::episodeRoles(unstarted, false, false, false).value("resumeProgress").toDouble(), -1.0);
    }

    // The dash stands for a field that is not set, because an empty string is a case of its own.
    // Both must drop the source from the chain, and the logo always closes it.
    void avatarSources_data()
    {
        QTest::addColumn<QString>("iconUrl");     // "-": none
        QTest::addColumn<QString>("avatarTag");   // "-": none
        QTest::addColumn<QList<int>>("chain");
        const int icon = int(ServerAvatar::Source::icon);
        const int avatar = int(ServerAvatar::Source::avatar);
        const int logo = int(ServerAvatar::Source::logo);
        QTest::newRow("icon, then avatar, then logo") << "http://icons/a.png"
                                                      << "tag1" << QList<int>{icon, avatar, logo};
        // An address that cannot be reached still stays in the chain: the list gives only the
        // order in which to try, and building it does not check whether an image loads.
        QTest::newRow("unreachable icon, no avatar: logo") << "http://unreachable/a.png"
                                                           << "-" << QList<int>{icon, logo};
        QTest::newRow("empty icon address is none") << ""
                                                    << "tag1" << QList<int>{avatar, logo};
        QTest::newRow("empty avatar tag is none") << "-"
                                                  << "" << QList<int>{logo};
        QTest::newRow("nothing: logo") << "-"
                                       << "-" << QList<int>{logo};
    }
    void avatarSources()
    {
        QFETCH(QString, iconUrl);
        QFETCH(QString, avatarTag);
        QFETCH(QList<int>, chain);
        EmbyServer::Fields fields;
        // The field is assigned only when the row has a value, so the dash leaves it at its unset
        // default and never reaches the server object.
        if (iconUrl != QLatin1String("-"))
            fields.iconUrl = iconUrl;
        if (avatarTag != QLatin1String("-"))
            fields.avatarTag = avatarTag;
        QList<int> got;
        for (ServerAvatar::Source s : ServerAvatar::sources(EmbyServer(fields)))
            got << int(s);
        QCOMPARE(got, chain);
        QCOMPARE(ServerAvatar::logoUrl(true), QStringLiteral("qrc:/res/icon/jellyfin.png"));
        QCOMPARE(ServerAvatar::logoUrl(false), QStringLiteral("qrc:/res/icon/emby.png"));
    }

    // The paging contract: callbacks run on a flag's off → on only.
    void loadMoreFlags()
    {
        // Flags holds the current state and refuses repeated calls, while FlagEdges remembers the
        // last state it was shown and reports a callback only when a flag has just gone on.
        LoadMore::Flags flags;
        LoadMore::FlagEdges edges;
        int refreshes = 0;
        int loads = 0;
        // Stands in for a change notification: it shows the current flags to the edge detector and
        // adds the resulting actions, true counting as 1, to the two counters.
        const auto notify = [&] {
            const LoadMore::FlagEdges::Actions actions = edges.update(flags.isRefreshing(), flags.isLoadingMore());
            refreshes += actions.runRefresh;
            loads += actions.runLoad;
        };
        QVERIFY(flags.callRefresh());
        notify();
        QVERIFY2(!flags.callRefresh(), "a second call while refreshing changes nothing");
        // Nothing changed since the last notification, so the detector must stay quiet; the
        // counter below would otherwise be 2.
        notify();
        QCOMPARE(refreshes, 1);
        QVERIFY(flags.finishRefresh());
        // The detector has to see the flag go off, even though that runs no callback. Without this
        // call the next switch to on would not look like a change.
        notify();
        QVERIFY2(!flags.finishRefresh(), "finishing without a running refresh does nothing");
        QCOMPARE(refreshes, 1);
        QVERIFY(flags.callLoad());
        notify();
        QVERIFY(!flags.callLoad());
        notify();
        QCOMPARE(loads, 1);
        QVERIFY(flags.finishLoad());
        notify();
        QCOMPARE(loads, 1);
        QCOMPARE(refreshes, 1);
        // A finished load can be started again and is counted a second time, so the refusal of
        // repeated calls lasts only while one is running.
        QVERIFY(flags.callLoad());
        notify();
        QCOMPARE(loads, 2);
    }

    // The first argument is the unplayed count and the second the total. 0 of 10 unplayed would be
    // 1.0 and is lowered to 0.95, while 0 of 0 gives 0 without a division.
    void watchedFraction()
    {
        QCOMPARE(CoverBadges::watchedFraction(10, 10), 0.0);
        QCOMPARE(CoverBadges::watchedFraction(0, 0), 0.0);
        QCOMPARE(CoverBadges::watchedFraction(0, 10), 0.95);
        QCOMPARE(CoverBadges::watchedFraction(5, 10), 0.5);
    }
};

// The tests deal only in values, without windows or a QML engine, so a core application is enough.
// The moc include after it supplies the meta-object code for the Q_OBJECT class defined in this
// .cpp file.
QTEST_GUILESS_MAIN(TstCoverValues)
#include "tst_cover_values.moc"
