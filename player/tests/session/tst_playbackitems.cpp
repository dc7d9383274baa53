// The items around the one playing: an episode's neighbours, the image of a play-list row and
// numeric provider ids.

#include "playbackitems.h"

#include <QTest>

using namespace playback;

// Each test here is table-driven where it has a matching _data function: Qt Test runs that
// function first, then calls the test once per row, and QFETCH reads the columns by name. A column
// name or type changed in one of the pair must change in the other, or the fetch fails at run
// time.
class TestPlaybackItems : public QObject
{
    Q_OBJECT

private slots:
    void neighbours_data()
    {
        QTest::addColumn<QString>("currentId");
        QTest::addColumn<int>("season");   // -1: absent
        QTest::addColumn<int>("number");   // -1: absent
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::newRow("middle by id") << "e2" << 1 << 2 << "e1"
                                      << "e3";
        // An empty expected id means there is no neighbour, because the test turns a missing
        // result into a default Item whose Id is empty.
        QTest::newRow("first has no previous") << "e1" << 1 << 1 << ""
                                               << "e2";
        QTest::newRow("last has no next") << "e4" << -1 << -1 << "e3"
                                          << "";
        // The id is not in the list, so the place is found by season and number: 1 and 2 are those
        // of e2, which gives e1 and e3.
        QTest::newRow("unknown id, same numbers") << "other" << 1 << 2 << "e1"
                                                  << "e3";
        // Both numbers are unset here and in e4, and that counts as a match. The current item
        // takes e4's place at the end: e3 before it, nothing after.
        QTest::newRow("absent numbers match absent numbers") << "other" << -1 << -1 << "e3"
                                                             << "";
        QTest::newRow("not in the list") << "other" << 2 << 9 << ""
                                         << "";
    }
    void neighbours()
    {
        QFETCH(QString, currentId);
        QFETCH(int, season);
        QFETCH(int, number);
        QFETCH(QString, previous);
        QFETCH(QString, next);
        // A negative number leaves the field unset instead of storing -1, so the rows can tell an
        // absent number from a real one.
        const auto ep = [](const QString &id, int s, int n) {
            Item i;
            i.Id = id;
            if (s >= 0)
                i.ParentIndexNumber = s;
            if (n >= 0)
                i.IndexNumber = n;
            return i;
        };
        const QList<Item> list{ep("e1", 1, 1), ep("e2", 1, 2), ep("e3", 1, 3), ep("e4", -1, -1)};
        const Item current = ep(currentId, season, number);
        QCOMPARE(previousEpisode(list, current).value_or(Item{}).Id, previous);
        QCOMPARE(nextEpisode(list, current).value_or(Item{}).Id, next);
        // An empty list gives no neighbour whatever the current item is, so this holds for each
        // row.
        QVERIFY(!nextEpisode({}, current));
    }

    void playlistImage_data()
    {
        QTest::addColumn<QString>("kind");   // what the item has
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        // Sizes go up to the next hundred, so 250 becomes 300, while 0 stays 0 and is still
        // written into the address.
        QTest::newRow("own primary, sizes rounded up") << "primary" << 250 << 0 << "/emby"
                                                       << "S/emby/Items/i1/Images/Primary?tag=p1&quality=90&maxWidth=300&maxHeight=0";
        QTest::newRow("play list size") << "primary" << 128 << 72 << "/emby"
                                        << "S/emby/Items/i1/Images/Primary?tag=p1&quality=90&maxWidth=200&maxHeight=100";
        QTest::newRow("exact hundreds stay") << "primary" << 300 << 100 << ""
                                             << "S/Items/i1/Images/Primary?tag=p1&quality=90&maxWidth=300&maxHeight=100";
        QTest::newRow("series primary") << "series" << 128 << 72 << "/emby"
                                        << "S/emby/Items/ser/Images/Primary?tag=sp&quality=90&maxWidth=200&maxHeight=100";
        // The item has both parent images. The thumb wins because it comes earlier in the list of
        // kinds the test passes.
        QTest::newRow("thumb before backdrop") << "thumb+backdrop" << 128 << 72 << "/emby"
                                               << "S/emby/Items/pt/Images/Thumb?tag=t1&quality=90&maxWidth=200&maxHeight=100";
        QTest::newRow("parent backdrop") << "backdrop" << 128 << 72 << "/emby"
                                         << "S/emby/Items/pb/Images/Backdrop?tag=b1&quality=90&maxWidth=200&maxHeight=100";
        QTest::newRow("no image") << "none" << 128 << 72 << "/emby"
                                  << "";
    }
    void playlistImage()
    {
        QFETCH(QString, kind);
        QFETCH(int, maxWidth);
        QFETCH(int, maxHeight);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        Item item;
        item.Id = "i1";
        if (kind == "primary")
            item.ImageTags = ImageTags{"p1", {}, {}};
        if (kind == "series") {
            item.SeriesId = "ser";
            item.SeriesPrimaryImageTag = "sp";
        }
        if (kind.contains("thumb")) {
            item.ParentThumbItemId = "pt";
            item.ParentThumbImageTag = "t1";
        }
        // Two tags are given, but the expected address carries only b1, the first.
        if (kind.contains("backdrop")) {
            item.ParentBackdropItemId = "pb";
            item.ParentBackdropImageTags = QStringList{"b1", "b2"};
        }
        // The order of the kinds is the order of preference. With Primary first, the series row
        // shows that the series' primary image stands in when the item has none of its own.
        QCOMPARE(firstImageUrl("S", prefix, item, {ImageKind::Primary, ImageKind::Thumb, ImageKind::Backdrop}, maxWidth,
                               maxHeight),
                 expected);
    }

    void providerIds()
    {
        Item item;
        // QMap iterates in key order and capitals sort before small letters, so Tvdb with its
        // non-numeric value comes before tvdb. The lookup has to ignore case and pass over abc to
        // reach 77.
        item.ProviderIds = QMap<QString, QString>{{"Imdb", "tt1"}, {"TMDB", "0123"}, {"Tvdb", "abc"}, {"tvdb", "77"}};
        // The id is returned as text, so the leading zero of 0123 survives.
        QCOMPARE(numericProviderId(item, "tmdb"), QStringLiteral("0123"));
        QCOMPARE(numericProviderId(item, "tvdb"), QStringLiteral("77"));   // the first that is a number
        QCOMPARE(numericProviderId(item, "imdb"), QString());
        QCOMPARE(numericProviderId(Item{}, "tmdb"), QString());
    }
};

QTEST_MAIN(TestPlaybackItems)
#include "tst_playbackitems.moc"
