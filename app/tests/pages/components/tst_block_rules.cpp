// The rules behind the detail blocks, the rows and the library bar, without a window:
//   - chapter start times, the people role line, the dialog's episode line, the directors;
//   - link filters (kind, id as text, no parent library) and the external link pictures;
//   - picture maximums (an unbounded side has none) and which addresses may be opened;
//   - sort picks, the active-filter test and the multiple selector's toggling and comparison.
#include "pages/components/item_blocks.h"
#include "pages/components/view_controller_rules.h"

#include "common/global/url_opener.h"
#include "l10n/locale.h"
#include "models/local/sort_by.h"
#include "models/local/view_filter.h"
#include "s.h"

#include <QTest>

#include <limits>

namespace {

// Wraps a name and an id in a QVariant, the form in which the multiple selector's lists hold their
// entries.
QVariant entry(const QString &id, const QString &name)
{
    return QVariant::fromValue(NameIdEntry{.id = id, .name = name});
}

// Reads an item from JSON text, so a test can name just the fields it is about.
Item itemFrom(const char *text)
{
    return Item::fromJson(json::parse(QByteArray(text)));
}

}   // namespace

// The rules are called directly with plain values, and most tests read a table filled by the data
// slot of the same name. Two things are shared by the whole program: the strings, loaded once at
// the start, and the opener of UrlOpener, which webAddresses replaces and puts back.
class TestBlockRules : public QObject
{
    Q_OBJECT

private slots:
    // Roles and labels such as "Actor" and "Any" are compared as English texts, so these strings
    // have to be loaded before the first test.
    void initTestCase() { S::load(Locale::english()); }

    void chapterTime_data()
    {
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<QString>("text");
        // A tick is 100 nanoseconds, so a second has ten million. The 64-bit type matters: 100
        // hours are 3.6 million million ticks, far beyond an int.
        const qint64 second = 10'000'000;
        QTest::newRow("start") << qint64(0) << "00:00";
        QTest::newRow("5 min 7 s") << (5 * 60 + 7) * second << "05:07";
        // This is one tick short of an hour. Rounded it would read "01:00:00"; the fraction is
        // cut, so it stays at 59:59.
        QTest::newRow("fraction cut") << (59 * 60 + 59) * second + second - 1 << "59:59";
        // The hours appear from 3600 seconds on; below that the text has minutes and seconds only.
        QTest::newRow("one hour") << 3600 * second << "01:00:00";
        QTest::newRow("1 h 2 min 3 s") << (3600 + 2 * 60 + 3) * second << "01:02:03";
        QTest::newRow("2 h 3 min 4 s") << (2 * 3600 + 3 * 60 + 4) * second << "02:03:04";
        // Hours do not roll over into days and may take more than two digits.
        QTest::newRow("100 hours") << 100 * 3600 * second << "100:00:00";
        QTest::newRow("negative as start") << qint64(-5) << "00:00";
    }
    void chapterTime()
    {
        QFETCH(qint64, ticks);
        QFETCH(QString, text);
        QCOMPARE(ItemBlockRules::chapterTime(ticks), text);
    }

    void peopleRole_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("role");
        QTest::newRow("role given") << R"({"Id":"1","Name":"A","Role":"Ellen Ripley","Type":"Actor"})"
                                    << "Ellen Ripley";
        // A role that is present but empty counts as given, so "Actor" does not take its place.
        QTest::newRow("empty role kept") << R"({"Id":"1","Name":"A","Role":"","Type":"Actor"})"
                                         << "";
        QTest::newRow("actor without role") << R"({"Id":"1","Name":"A","Type":"Actor"})"
                                            << "Actor";
        QTest::newRow("director without role") << R"({"Id":"1","Name":"A","Type":"Director"})"
                                               << "Director";
        // Actors and directors have a word to fall back on, a writer does not, so the line stays
        // empty.
        QTest::newRow("writer without role") << R"({"Id":"1","Name":"A","Type":"Writer"})"
                                             << "";
    }
    void peopleRole()
    {
        QFETCH(QString, json);
        QFETCH(QString, role);
        const People person = People::fromJson(json::parse(json.toUtf8()));
        QCOMPARE(ItemBlockRules::peopleRole(person, S::current()), role);
    }

    void episodeLine_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("line");
        // The end of a range is added to the episode number, so 2 to 3 reads "E2-3".
        QTest::newRow("range") << R"({"Id":"e","Name":"Pilot","ParentIndexNumber":1,"IndexNumber":2,"IndexNumberEnd":3})"
                               << "S1E2-3 - Pilot";
        QTest::newRow("single") << R"({"Id":"e","Name":"Pilot","ParentIndexNumber":1,"IndexNumber":2})"
                                << "S1E2 - Pilot";
        // A missing number takes its letter with it: there is no bare "S" in front.
        QTest::newRow("no season") << R"({"Id":"e","Name":"Pilot","IndexNumber":2})"
                                   << "E2 - Pilot";
        // Season 0 is a real number and has to be told from a missing one, which a plain test for
        // zero would not do.
        QTest::newRow("no episode") << R"({"Id":"e","Name":"Pilot","ParentIndexNumber":0})"
                                    << "S0 - Pilot";
        // With no numbers the separator goes too, and the name stands alone.
        QTest::newRow("no numbers") << R"({"Id":"e","Name":"Pilot"})"
                                    << "Pilot";
    }
    void episodeLine()
    {
        QFETCH(QString, json);
        QFETCH(QString, line);
        QCOMPARE(ItemBlockRules::episodeLine(Item::fromJson(json::parse(json.toUtf8()))), line);
    }

    void directorsInOrder()
    {
        const Item item = itemFrom(R"({"Id":"m","Name":"M","People":[
            {"Id":"1","Name":"Ann","Type":"Director"},{"Id":"2","Name":"Bob","Type":"Actor"},
            {"Id":"3","Name":"Cid","Type":"Director"}]})");
        const QList<People> list = ItemBlockRules::directors(item);
        // The size is checked first because a failed QCOMPARE leaves the function, so at() is not
        // reached with a list that is too short.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).name, QStringLiteral("Ann"));
        QCOMPARE(list.at(1).name, QStringLiteral("Cid"));
        // An item without a People entry gives an empty list and no error.
        QVERIFY(ItemBlockRules::directors(itemFrom(R"({"Id":"m","Name":"M"})")).isEmpty());
    }

    void linkFilter_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pairJson");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("id");
        // The id comes as a number here and has to arrive as the text "123". The expected types 2,
        // 6 and 1 are those ViewFilter uses in its JSON for genre, studio and tag.
        QTest::newRow("genre, numeric id") << int(ItemBlockRules::LinkKind::genre) << R"({"Name":"Drama","Id":123})" << 2 << "123";
        QTest::newRow("studio, text id") << int(ItemBlockRules::LinkKind::studio) << R"({"Name":"A24","Id":"77"})" << 6 << "77";
        QTest::newRow("tag") << int(ItemBlockRules::LinkKind::tag) << R"({"Name":"heist","Id":"t9"})" << 1 << "t9";
    }
    void linkFilter()
    {
        QFETCH(int, kind);
        QFETCH(QString, pairJson);
        QFETCH(int, type);
        QFETCH(QString, id);
        const NameIdPair pair = NameIdPair::fromJson(json::parse(pairJson.toUtf8()));
        // The kind travels through the table as an int and is turned back into the enum here.
        const QVariantMap map = ItemBlockRules::linkFilter(ItemBlockRules::LinkKind(kind), pair);
        QCOMPARE(map.value(QStringLiteral("type")).toInt(), type);
        QCOMPARE(map.value(QStringLiteral("id")).toString(), id);
        QCOMPARE(map.value(QStringLiteral("name")).toString(), pair.name);
        // Reading the map back proves that it is a form ViewFilter accepts and not just a map with
        // the right entries. It has to name no parent library.
        const ViewFilter filter = ViewFilter::fromVariant(map);
        QCOMPARE(filter.id(), id);
        QVERIFY(!filter.parentId().has_value());
    }

    void linkPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("height");
        QTest::newRow("imdb") << "IMDb" << false << "imdb" << 12;
        QTest::newRow("moviedb") << "MovieDb" << false << "tmdb" << 10;
        // Case does not count in the name, and "MovieDb" with or without "The" gives the same
        // picture.
        QTest::newRow("themoviedb any case") << "TheMovieDb" << true << "tmdb" << 10;
        // Of the sites listed, this is the one shown with a picture for dark and another for
        // light.
        QTest::newRow("tvdb dark") << "TheTVDB" << true << "tvdbDark" << 14;
        QTest::newRow("tvdb light") << "TheTVDB" << false << "tvdbLight" << 14;
        QTest::newRow("trakt") << "Trakt" << false << "trakt" << 14;
        // A site without a picture gives an empty name and a height of 0, not an error.
        QTest::newRow("other site") << "Wikipedia" << false << "" << 0;
    }
    void linkPicture()
    {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QFETCH(QString, picture);
        QFETCH(int, height);
        const ItemBlockRules::LinkPicture found = ItemBlockRules::linkPicture(name, dark);
        QCOMPARE(found.name, picture);
        QCOMPARE(found.height, height);
    }

    void maximumSide_data()
    {
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("maximum");   // -1: none
        QTest::newRow("whole") << 192.0 << 192.0;
        // The maximum is a whole number and is cut, not rounded: 168.75 gives 168, where rounding
        // would give 169 and exceed the side.
        QTest::newRow("cut") << 168.75 << 168.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << -1.0;
        // NaN needs care because every ordered comparison with it is false, so a test such as
        // "side <= 0" would not catch it.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << -1.0;
        QTest::newRow("zero") << 0.0 << -1.0;
    }
    void maximumSide()
    {
        QFETCH(double, side);
        QFETCH(double, maximum);
        const std::optional<double> found = ItemBlockRules::maximumSide(side);
        // -1 stands for no maximum. No row expects a negative one, so the two cannot be mixed up.
        QCOMPARE(found.value_or(-1), maximum);
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://www.imdb.com/title/tt0078748" << true;
        // The scheme is compared without regard to case.
        QTest::newRow("http upper case") << "HTTP://example.org/x" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "ms-settings:privacy" << false;
        QTest::newRow("relative") << "/Items/1" << false;
        // Three slashes leave the host empty. The right scheme alone is not enough.
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("empty") << "" << false;
    }
    void webAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QCOMPARE(UrlOpener::isWebAddress(address), opens);
        QList<QUrl> opened;
        // This opener takes the place of the real one, so no browser starts during the test. It
        // notes each address and reports success.
        UrlOpener::setOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        QCOMPARE(UrlOpener::openWebAddress(address), opens);
        // A refused address must not reach the opener at all; a false result alone would not prove
        // that.
        QCOMPARE(opened.size(), opens ? 1 : 0);
        // The opener above refers to the local list, so it must not stay set once that list is
        // gone.
        UrlOpener::setOpener({});
    }

    void pickSort_data()
    {
        QTest::addColumn<QString>("currentKey");
        QTest::addColumn<QString>("currentOrder");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("newKeyOrder");
        QTest::addColumn<QString>("order");
        // Picking the current key again turns its order round. The given order, "descending",
        // plays no part here, since the result is "ascending".
        QTest::newRow("same key flips down") << "sortName"
                                             << "descending"
                                             << "sortName"
                                             << "descending"
                                             << "ascending";
        QTest::newRow("same key flips up") << "sortName"
                                           << "ascending"
                                           << "sortName"
                                           << "descending"
                                           << "descending";
        // For a new key the given order counts. Turning "ascending" round would give the same
        // answer, which is why the next row is needed too.
        QTest::newRow("new key takes the given order") << "sortName"
                                                       << "ascending"
                                                       << "dateCreated"
                                                       << "descending"
                                                       << "descending";
        // The current order is not carried over to a new key: it was "descending" and the result
        // is "ascending".
        QTest::newRow("new key, ascending given") << "sortName"
                                                  << "descending"
                                                  << "premiereDate"
                                                  << "ascending"
                                                  << "ascending";
    }
    void pickSort()
    {
        QFETCH(QString, currentKey);
        QFETCH(QString, currentOrder);
        QFETCH(QString, picked);
        QFETCH(QString, newKeyOrder);
        QFETCH(QString, order);
        const SortPick next = ViewControllerRules::pickSort(currentKey, currentOrder, picked, newKeyOrder);
        QCOMPARE(next.sortBy, picked);
        QCOMPARE(next.sortOrder, order);
    }

    void labels()
    {
        QCOMPARE(ViewControllerRules::sortLabel(QStringLiteral("sortName")), getLabel(SortBy::sortName));
        QVERIFY(!ViewControllerRules::sortLabel(QStringLiteral("sortName")).isEmpty());
        // An unknown key gives an empty label and no error.
        QCOMPARE(ViewControllerRules::sortLabel(QStringLiteral("noSuchKey")), QString());
        // The order is part of the check, as the labels below are compared by position. The extra
        // parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(ViewControllerRules::playStates(),
                 (QStringList{"all", "isPlayed", "isUnplayed", "isResumable"}));
        QStringList labels;
        for (const QString &state : ViewControllerRules::playStates())
            labels << ViewControllerRules::playStateLabel(state);
        QCOMPARE(labels, (QStringList{"Any", "Played", "Unplayed", "Resume"}));
    }

    void filterActive_data()
    {
        QTest::addColumn<LibraryFilter>("filter");
        QTest::addColumn<bool>("active");
        // Each later row starts from the cleared filter and changes one field, so it shows that
        // this field alone makes the filter active.
        const LibraryFilter cleared = ViewControllerRules::clearedFilter();
        QTest::newRow("cleared") << cleared << false;
        LibraryFilter played = cleared;
        played.playState = QStringLiteral("isPlayed");
        QTest::newRow("play state") << played << true;
        LibraryFilter favorites = cleared;
        favorites.favoritesOnly = true;
        QTest::newRow("favourites") << favorites << true;
        // Pointers to members let one loop fill each list in turn. A list added to LibraryFilter
        // needs an entry here, or no row will cover it.
        const QList<std::pair<const char *, QList<NameIdEntry> LibraryFilter::*>> lists{
            {"genres", &LibraryFilter::genres},
            {"tags", &LibraryFilter::tags},
            {"years", &LibraryFilter::years},
            {"studios", &LibraryFilter::studios},
            {"officialRatings", &LibraryFilter::officialRatings}};
        for (const auto &[key, list] : lists) {
            LibraryFilter one = cleared;
            // The list through the pointer gets a single entry. It need not be among any known
            // values to count as active.
            one.*list = {NameIdEntry::from(entry(QStringLiteral("x"), QStringLiteral("gone")))};
            QTest::newRow(key) << one << true;
        }
    }
    void filterActive()
    {
        QFETCH(LibraryFilter, filter);
        QFETCH(bool, active);
        QCOMPARE(ViewControllerRules::isFilterActive(filter), active);
    }

    // Toggling adds or removes by id and name and keeps the values' order; entries no longer among
    // the values come first.
    void selectorToggle()
    {
        const QVariantList values{entry("1", "Action"), entry("2", "Comedy"), entry("3", "Drama")};
        QVariantList working;
        working = ViewControllerRules::toggle(working, values, entry("3", "Drama"));
        working = ViewControllerRules::toggle(working, values, entry("1", "Action"));
        // "3" was picked before "1", yet the result follows the order of the values and not that
        // of the picks.
        QCOMPARE(working, (QVariantList{entry("1", "Action"), entry("3", "Drama")}));
        QVERIFY(ViewControllerRules::isSelected(working, entry("3", "Drama")));
        // The id alone is not enough: with another name the entry counts as a different one.
        QVERIFY(!ViewControllerRules::isSelected(working, entry("3", "Drama (renamed)")));
        // Toggling an entry that is already selected takes it out.
        working = ViewControllerRules::toggle(working, values, entry("1", "Action"));
        QCOMPARE(working, (QVariantList{entry("3", "Drama")}));

        QVariantList stored{entry("2", "Comedy"), entry("9", "Gone")};
        stored = ViewControllerRules::toggle(stored, values, entry("1", "Action"));
        // "9" is not among the values and is kept in front. The rest follow in the order of the
        // values, so the new "1" lands before "2".
        QCOMPARE(stored, (QVariantList{entry("9", "Gone"), entry("1", "Action"), entry("2", "Comedy")}));

        QCOMPARE(ViewControllerRules::selectionText({}), QStringLiteral("Any"));
        QCOMPARE(ViewControllerRules::selectionText(stored), QStringLiteral("Gone / Action / Comedy"));
    }

    void sameSelection_data()
    {
        QTest::addColumn<QVariantList>("a");
        QTest::addColumn<QVariantList>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("both empty") << QVariantList{} << QVariantList{} << true;
        QTest::newRow("equal") << QVariantList{entry("1", "A"), entry("2", "B")} << QVariantList{entry("1", "A"), entry("2", "B")} << true;
        // Order counts. Since toggle keeps known entries in the order of the values, equal picks
        // among them still compare equal.
        QTest::newRow("other order") << QVariantList{entry("1", "A"), entry("2", "B")} << QVariantList{entry("2", "B"), entry("1", "A")} << false;
        // Names are compared exactly, so "A" and "a" differ.
        QTest::newRow("other name") << QVariantList{entry("1", "A")} << QVariantList{entry("1", "a")} << false;
        // A list that merely starts with the other one is not the same, so the lengths have to
        // agree as well.
        QTest::newRow("longer") << QVariantList{entry("1", "A")} << QVariantList{entry("1", "A"), entry("2", "B")} << false;
    }
    void sameSelection()
    {
        QFETCH(QVariantList, a);
        QFETCH(QVariantList, b);
        QFETCH(bool, same);
        QCOMPARE(ViewControllerRules::sameSelection(a, b), same);
    }
};

// Unlike QTEST_GUILESS_MAIN this creates an application with GUI support, though the tests open no
// window.
QTEST_MAIN(TestBlockRules)
#include "tst_block_rules.moc"
