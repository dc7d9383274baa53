// The rules of the playback-information page's sections, without QML.

#include "pages/media_info/playback_info_sections.h"

#include "l10n/locale.h"
#include "s.h"
#include "utils/json.h"

#include <QTest>

#include <ctime>

namespace {

// Builds an Item by handing the UTF-8 bytes of the text to Item::fromJson, so the rules are tested
// on items read from server-style JSON and a test can leave a field out by leaving out its key.
Item itemOf(const QString &json)
{
    return Item::fromJson(json::parse(json.toUtf8()));
}

// The id and series are put into the JSON as they are, so they must hold no quote or backslash.
// The series has a default because only the strip tests vary it.
Item episode(const QString &id, int season, int number, const QString &seriesId = QStringLiteral("ser1"))
{
    // The two-string arg fills %1 and %2 in one pass. The later calls each fill the lowest marker
    // left, so the season must come before the number or the two would trade places. Neither has
    // quotes around it, so both are read as JSON numbers.
    return itemOf(QStringLiteral(R"({"Id":"%1","Name":"E","Type":"Episode","SeriesId":"%2","ParentIndexNumber":%3,"IndexNumber":%4})")
                      .arg(id, seriesId)
                      .arg(season)
                      .arg(number));
}

// Episodes numbered as given, ids "e0", "e1", ... by position.
QList<Item> episodes(const QList<int> &numbers)
{
    // All go into season 1, and position and number can differ: {1, 4, 7} gives e0 with number 1,
    // e1 with 4 and e2 with 7, so a test can tell a match by number from one by position.
    QList<Item> list;
    for (int i = 0; i < numbers.size(); ++i)
        list << episode(QStringLiteral("e%1").arg(i), 1, numbers.at(i));
    return list;
}

}   // namespace

// Each test function calls the functions of PlaybackInfoSections directly and compares plain
// results. Where a function has a partner ending in _data, Qt Test runs it once per row, and
// QFETCH finds a column by its name and type, so both must agree with addColumn. The class keeps
// no fields; what the tests share is the language loaded at the start and, during the date test,
// the time zone of the process.
class TestPlayinfoSections : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the first test function. The stream tests compare English labels
    // such as "Type: Video", so a language must be loaded before they ask for S::current().
    void initTestCase()
    {
        S::load(Locale::english());
    }

    // A release day comes as midnight UTC: it reads as that day west of UTC too; the creation time
    // is local.
    void datesWestOfUtc_data()
    {
        QTest::addColumn<QString>("premiere");
        QTest::addColumn<QString>("shown");
        // Midnight UTC on 3 May is still the evening of 2 May in New York, so converting to local
        // time would show 1970/05/02.
        QTest::newRow("birth day") << QStringLiteral("1970-05-03T00:00:00.0000000Z") << QStringLiteral("1970/05/03");
        // Here a conversion to local time would give 2020/12/31, wrong in the year as well as the
        // day.
        QTest::newRow("1 January keeps its year") << QStringLiteral("2021-01-01T00:00:00.0000000Z") << QStringLiteral("2021/01/01");
        QTest::newRow("no date") << QString() << QString();
    }
    void datesWestOfUtc()
    {
        QFETCH(QString, premiere);
        QFETCH(QString, shown);
        // The zone is set before the item is parsed, so it applies whether a date is converted
        // while parsing or while formatting. tzset makes the C library read TZ again.
        qputenv("TZ", "America/New_York");
        tzset();
        // The fragment carries its own trailing comma, so the JSON stays valid when the row has no
        // date and the key is left out altogether.
        const QString field = premiere.isEmpty() ? QString() : QStringLiteral(R"("PremiereDate":"%1",)").arg(premiere);
        const Item item = itemOf(QStringLiteral(R"({"Id":"m","Name":"M","Type":"Movie",%1)"
                                                R"("DateCreated":"2020-03-01T03:30:00.0000000Z"})")
                                     .arg(field));
        QCOMPARE(PlaybackInfoSections::premiereDate(item), shown);
        // Created at 03:30 UTC: 22:30 the evening before in New York.
        QCOMPARE(PlaybackInfoSections::dateCreated(item), QStringLiteral("2020/02/29 22:30"));
        // TZ belongs to the whole process, so once both checks have passed it is removed and read
        // again before other tests run.
        qunsetenv("TZ");
        tzset();
    }

    // The page item's tile: by Id, else by season and episode number.
    void episodeIndex_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("index");
        // Season 9, number 9 matches no episode in the list, so only the id can lead to position
        // 2.
        QTest::newRow("by id") << QStringLiteral(R"({"Id":"e2","Name":"x","Type":"Episode","ParentIndexNumber":9,"IndexNumber":9})") << 2;
        // The id is not in the list; season 1, number 4 is the second of the episodes 1, 4 and 7,
        // hence position 1.
        QTest::newRow("by numbers") << QStringLiteral(R"({"Id":"other","Name":"x","Type":"Episode","ParentIndexNumber":1,"IndexNumber":4})") << 1;
        // Number 4 exists, but in season 1: the number alone is not enough, the season must match
        // too.
        QTest::newRow("no match") << QStringLiteral(R"({"Id":"other","Name":"x","Type":"Episode","ParentIndexNumber":2,"IndexNumber":4})") << -1;
    }
    void episodeIndex()
    {
        QFETCH(QString, json);
        QFETCH(int, index);
        QCOMPARE(PlaybackInfoSections::episodeIndex(episodes({1, 4, 7}), itemOf(json)), index);
    }

    // Up to four digits; the IndexNumber first, else position n - 1 clamped; no number: stay.
    void jumpTarget_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("target");   // -1: no target, the dialog stays open
        // The gaps after 3 and 5 make the two rules give different answers: number 5 sits at
        // position 3, while the position rule would give 4.
        const QList<int> list{1, 2, 3, 5, 8};
        QTest::newRow("IndexNumber match") << list << QStringLiteral("5") << 3;
        // No episode has number 4, so the text counts as a place in the list: 4 - 1 = 3, which is
        // episode 5.
        QTest::newRow("no match: position n - 1") << list << QStringLiteral("4") << 3;
        // No episode 0 here, so 0 - 1 = -1 is raised to the first position.
        QTest::newRow("0: the first") << list << QStringLiteral("0") << 0;
        // 99 - 1 = 98 is lowered to the last of five positions, 4.
        QTest::newRow("beyond the list: the last") << list << QStringLiteral("99") << 4;
        QTest::newRow("leading zeros are decimal") << list << QStringLiteral("0010") << 4;
        // The number match comes before the clamping: episode 0 is at position 1, where the
        // position rule would have given 0.
        QTest::newRow("0 matches an episode 0") << QList<int>{3, 0, 1} << QStringLiteral("0") << 1;
        QTest::newRow("empty") << list << QString() << -1;
        QTest::newRow("letters") << list << QStringLiteral("a1") << -1;
        QTest::newRow("negative") << list << QStringLiteral("-1") << -1;
        QTest::newRow("fraction") << list << QStringLiteral("1.5") << -1;
        // Valid digits still give no target, since an empty list has no position to clamp to.
        QTest::newRow("no episodes") << QList<int>{} << QStringLiteral("1") << -1;
    }
    void jumpTarget()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(QString, text);
        QFETCH(int, target);
        const std::optional<int> found = PlaybackInfoSections::jumpTarget(episodes(numbers), text);
        // An absent target becomes -1, which cannot be mistaken for a position in the list.
        QCOMPARE(found.value_or(-1), target);
    }

    // The strip scrolls after a state of another kind, another item, another length or another
    // series of the first episode; a repeated success of the same shape does not scroll.
    void stripScrolls_data()
    {
        QTest::addColumn<QString>("previousItem");   // "" : the previous state was no success
        QTest::addColumn<int>("previousCount");
        QTest::addColumn<QString>("previousSeries");
        QTest::addColumn<QString>("nextItem");
        QTest::addColumn<int>("nextCount");
        QTest::addColumn<QString>("nextSeries");
        QTest::addColumn<bool>("scrolls");
        // With an empty previous item the test builds its own loading state, so the previous count
        // and series of this row are not used.
        QTest::newRow("first success") << QString() << 0 << QString() << "e1" << 5 << "ser1" << true;
        QTest::newRow("same again") << "e1" << 5 << "ser1"
                                    << "e1" << 5 << "ser1" << false;
        QTest::newRow("another item") << "e1" << 5 << "ser1"
                                      << "e2" << 5 << "ser1" << true;
        QTest::newRow("another length") << "e1" << 5 << "ser1"
                                        << "e1" << 6 << "ser1" << true;
        QTest::newRow("another series") << "e1" << 5 << "ser1"
                                        << "e1" << 5 << "ser2" << true;
    }
    void stripScrolls()
    {
        QFETCH(QString, previousItem);
        QFETCH(int, previousCount);
        QFETCH(QString, previousSeries);
        QFETCH(QString, nextItem);
        QFETCH(int, nextCount);
        QFETCH(QString, nextSeries);
        QFETCH(bool, scrolls);
        // The number that marks a success among the state kinds. It goes both into the key and
        // into stripScrolls, which needs it to recognise a success; the tests use 1 for loading
        // and 3 for a failure.
        constexpr int success = 2;
        // Builds the key of a successful state. The series goes to the listed episodes only, while
        // the item itself keeps the default one, so the "another series" row differs in nothing
        // but the list. The list ids x0, x1, ... never equal the item's id.
        const auto key = [](const QString &id, int count, const QString &series) {
            QList<Item> list;
            for (int i = 0; i < count; ++i)
                list << episode(QStringLiteral("x%1").arg(i), 1, i + 1, series);
            const Item item = episode(id, 1, 1);
            return PlaybackInfoSections::stripKey(success, true, &item, list);
        };
        const PlaybackInfoSections::StripKey next = key(nextItem, nextCount, nextSeries);
        if (previousItem.isEmpty()) {
            // Loading has no item and no episodes, and std::nullopt says that no success came
            // before it.
            const PlaybackInfoSections::StripKey loading = PlaybackInfoSections::stripKey(1, false, nullptr, {});
            QCOMPARE(PlaybackInfoSections::stripScrolls(loading, std::nullopt, next, success), scrolls);
            return;
        }
        // The previous state was itself a success, so the same key serves as both the state just
        // left and the last success.
        const PlaybackInfoSections::StripKey previous = key(previousItem, previousCount, previousSeries);
        QCOMPARE(PlaybackInfoSections::stripScrolls(previous, previous, next, success), scrolls);
    }

    // A success after a failure or loading state scrolls even for the same item; a state that is
    // no success never does.
    void stripScrollsAfterAnotherKind()
    {
        constexpr int success = 2;
        const QList<Item> list = episodes({1, 2});
        const Item item = list.first();
        const auto shown = PlaybackInfoSections::stripKey(success, true, &item, list);
        const auto failure = PlaybackInfoSections::stripKey(3, false, nullptr, {});
        // The new key equals the last success in item, length and series, so only the change of
        // kind can cause the scroll.
        QVERIFY(PlaybackInfoSections::stripScrolls(failure, shown, shown, success));
        QVERIFY(!PlaybackInfoSections::stripScrolls(shown, shown, failure, success));
    }

    void selectedSeason_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("index");
        // Season number 7 is not in the list, so position 1 can only come from the SeasonId.
        QTest::newRow("by SeasonId") << QStringLiteral(R"({"Id":"e","Name":"x","Type":"Episode","SeasonId":"s2","ParentIndexNumber":7})") << 1;
        // Without a SeasonId the episode's season number is compared with the IndexNumber of each
        // season.
        QTest::newRow("by number") << QStringLiteral(R"({"Id":"e","Name":"x","Type":"Episode","ParentIndexNumber":1})") << 0;
        QTest::newRow("none") << QStringLiteral(R"({"Id":"e","Name":"x","Type":"Episode","ParentIndexNumber":5})") << -1;
    }
    void selectedSeason()
    {
        QFETCH(QString, json);
        QFETCH(int, index);
        const QList<Item> seasons{itemOf(R"({"Id":"s1","Name":"Season 1","Type":"Season","IndexNumber":1})"),
                                  itemOf(R"({"Id":"s2","Name":"Season 2","Type":"Season","IndexNumber":2})")};
        QCOMPARE(PlaybackInfoSections::selectedSeason(seasons, itemOf(json)), index);
    }

    // The chapter row: never for missing or generated chapters; by the setting otherwise.
    void showChapters_data()
    {
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("shown");
        // Ticks are 100 nanoseconds, so 1230000000 is 123 seconds. A chapter at 2:03 is off the
        // five-minute marks, which keeps this list from counting as generated.
        const QString pictures = QStringLiteral(R"([{"Name":"A","StartPositionTicks":0,"ImageTag":"i1"},)"
                                                R"({"Name":"B","StartPositionTicks":1230000000,"ImageTag":"i2"}])");
        const QString onePicture = QStringLiteral(R"([{"Name":"A","StartPositionTicks":0,"ImageTag":"i1"},)"
                                                  R"({"Name":"B","StartPositionTicks":1230000000}])");
        const QString named = QStringLiteral(R"([{"Name":"A","StartPositionTicks":0},{"Name":"B","StartPositionTicks":1230000000}])");
        // 10 minutes: marks at 0, 5 and 10 minutes without pictures are the server's own.
        const QString generated = QStringLiteral(R"([{"Name":"1","StartPositionTicks":0},{"Name":"2","StartPositionTicks":3000000000},)"
                                                 R"({"Name":"3","StartPositionTicks":6000000000}])");
        // The column holds plain ints, so the settings are cast here and cast back to ChapterType
        // in the test.
        const int always = int(ChapterType::alwaysShow);
        const int thumbs = int(ChapterType::onlyShowIfThumbnailAvailable);
        const int hide = int(ChapterType::hide);
        QTest::newRow("always, with pictures") << pictures << always << true;
        QTest::newRow("always, without pictures") << named << always << true;
        QTest::newRow("pictures only, all have one") << pictures << thumbs << true;
        // One chapter without an ImageTag is enough to hide the whole row under this setting.
        QTest::newRow("pictures only, one lacks it") << onePicture << thumbs << false;
        QTest::newRow("hide") << pictures << hide << false;
        // Even the setting that always shows chapters does not bring generated marks back.
        QTest::newRow("generated marks") << generated << always << false;
        QTest::newRow("empty list") << QStringLiteral("[]") << always << false;
        QTest::newRow("absent") << QString() << always << false;
    }
    void showChapters()
    {
        QFETCH(QString, chapters);
        QFETCH(int, type);
        QFETCH(bool, shown);
        const QString field = chapters.isEmpty() ? QString() : QStringLiteral(R"("Chapters":%1,)").arg(chapters);
        const Item item = itemOf(QStringLiteral(R"({"Id":"m","Name":"M","Type":"Movie",%1"RunTimeTicks":6000000000})").arg(field));
        QCOMPARE(PlaybackInfoSections::showChapters(item, ChapterType(type)), shown);
        // Without an item the row stays hidden, whatever setting the current row of the table
        // uses.
        QVERIFY(!PlaybackInfoSections::showChapters(std::nullopt, ChapterType(type)));
    }

    // The source line shows the path only to an administrator with the flag on.
    void mediaInfoPath_data()
    {
        QTest::addColumn<bool>("showPath");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QString>("title");
        QTest::newRow("flag off") << false << true << QStringLiteral("Film.1080p");
        QTest::newRow("administrator, flag on") << true << true << QStringLiteral("/media/films/film.mkv");
        QTest::newRow("user, flag on") << true << false << QStringLiteral("Film.1080p");
    }
    void mediaInfoPath()
    {
        QFETCH(bool, showPath);
        QFETCH(bool, administrator);
        QFETCH(QString, title);
        // The source's name and path differ, so the title shows which one was used. The running
        // time is 57070000000 ticks, that is 5707 seconds or 95 minutes and 7 seconds.
        const Item item = itemOf(R"({"Id":"m","Name":"M","Type":"Movie","MediaSources":[{"Id":"s","Name":"Film.1080p",)"
                                 R"("Path":"/media/films/film.mkv","Container":"mkv","Size":1073741824,"RunTimeTicks":57070000000,)"
                                 R"("MediaStreams":[]}]})");
        const QList<MediaInfoSource> info = PlaybackInfoSections::mediaInfo(item, showPath, administrator, S::current());
        QCOMPARE(info.size(), 1);
        const MediaInfoSource &source = info.first();
        QCOMPARE(source.title, title);
        // The container is shown in upper case, followed by two spaces. Only the start and the end
        // of the line are checked; what stands between them is left open.
        QVERIFY2(source.info.startsWith(QStringLiteral("MKV  ")), qPrintable(source.info));
        QVERIFY(source.info.endsWith(QStringLiteral("95m 7s")));
        QVERIFY(source.streams.isEmpty());
    }

    // A TV channel has no media information; an item without sources none either.
    void mediaInfoAbsent()
    {
        // The channel does have a media source, so the empty result comes from its type and not
        // from missing data.
        const Item channel = itemOf(R"({"Id":"c","Name":"C","Type":"TvChannel","MediaSources":[{"Id":"s","Name":"live","MediaStreams":[]}]})");
        QVERIFY(PlaybackInfoSections::mediaInfo(channel, false, false, S::current()).isEmpty());
        QVERIFY(PlaybackInfoSections::mediaInfo(std::nullopt, false, false, S::current()).isEmpty());
    }

    // The Dolby profile line only for a Dolby Vision stream that names one.
    void dolbyLine_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("line");
        QTest::newRow("Dolby Vision with a profile") << "DolbyVision"
                                                     << "Profile 8.1" << true;
        // The text "None" counts as no profile, although the field is present and not empty.
        QTest::newRow("Dolby Vision, None") << "DolbyVision"
                                            << "None" << false;
        // A profile text alone is not enough: the video range must be Dolby Vision as well.
        QTest::newRow("HDR with a profile text") << "HDR10"
                                                 << "Profile 8.1" << false;
    }
    void dolbyLine()
    {
        QFETCH(QString, range);
        QFETCH(QString, description);
        QFETCH(bool, line);
        const MediaStream stream = MediaStream::fromJson(json::parse(
            QStringLiteral(R"({"Type":"Video","Codec":"hevc","VideoRange":"%1","ExtendedVideoSubTypeDescription":"%2",)"
                           R"("Width":3840,"IsDefault":true})")
                .arg(range, description)
                .toUtf8()));
        const QString text = PlaybackInfoSections::streamText(stream, S::current());
        // Compared with the row's flag, so the test also fails when the line appears where it
        // should not.
        QCOMPARE(text.contains(QStringLiteral("Dolby Profile: ")), line);
        // The type must be the first line and the default flag the last, each closed by a line
        // break; the lines between are only looked for, in any order.
        QVERIFY(text.startsWith(QStringLiteral("Type: Video\n")));
        QVERIFY(text.contains(QStringLiteral("Video Range: %1\n").arg(range)));
        QVERIFY(text.contains(QStringLiteral("Width: 3840\n")));
        QVERIFY(text.endsWith(QStringLiteral("Default: true\n")));
    }

    // Cards: the kind's label for video, audio and subtitle, none for other kinds.
    void streamKinds()
    {
        const Item item = itemOf(R"({"Id":"m","Name":"M","Type":"Movie","MediaSources":[{"Id":"s","Name":"v","MediaStreams":[)"
                                 R"({"Type":"Video","Index":0},{"Type":"Audio","Index":1},{"Type":"Subtitle","Index":2},)"
                                 R"({"Type":"Attachment","Index":3}]}]})");
        const QList<MediaInfoStream> streams = PlaybackInfoSections::mediaInfo(item, false, false, S::current()).first().streams;
        QCOMPARE(streams.size(), 4);
        QStringList labels;
        for (const MediaInfoStream &stream : streams)
            labels << stream.label;
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the commas inside the braces. The attachment keeps its place in the
        // list with an empty label.
        QCOMPARE(labels, (QStringList{"Video", "Audio", "Subtitle", QString()}));
        // The whole text is compared: fields the JSON does not give, such as codec or width, must
        // leave no line behind.
        QCOMPARE(streams.at(3).text, QStringLiteral("Type: Attachment\nIndex: 3\n"));
    }
};

// Supplies a main without a GUI application, so the test runs without a display. The .moc include
// after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPlayinfoSections)
#include "tst_playinfo_sections.moc"
