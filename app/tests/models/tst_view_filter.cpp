// The filters of filtered lists: their storage keys, their JSON forms and the forms tiles hand
// to the router.

#include <QJsonObject>
#include <QTest>

#include "models/local/view_filter.h"
#include "models/extension_covers.h"

// Sends each kind of ViewFilter out and back. A filter made by its factory function gives a
// storage key and a JSON text, and reading that JSON, or the map, the wrapped filter or the
// QJsonObject, has to give an equal filter. Each data slot fills the table that the test of the
// same name reads row by row. Maps built by the cover code pass through the same fromVariant, and
// JSON that lacks a needed field or has an unknown kind has to throw.
Q_DECLARE_METATYPE(Json)

class TestViewFilter : public QObject
{
    Q_OBJECT

private slots:
    void keysAndJson_data()
    {
        QTest::addColumn<ViewFilter>("filter");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("json");

        // The key is made from the library and not from the tag's own id, so different tags of one
        // library share it.
        QTest::newRow("tag of a library") << ViewFilter::tag("Noir", "t1", QStringLiteral("lib9")) << "tag_lib9"
                                          << R"({"type":1,"name":"Noir","id":"t1","parentId":"lib9"})";
        // A missing library becomes the word "null" in the key and a null in the JSON; the
        // parentId entry is not left out.
        QTest::newRow("tag without a library") << ViewFilter::tag("Noir", "t1") << "tag_null"
                                               << R"({"type":1,"name":"Noir","id":"t1","parentId":null})";
        QTest::newRow("genre of a library") << ViewFilter::genre("Drama", "g2", QStringLiteral("lib9"))
                                            << "genre_lib9"
                                            << R"({"type":2,"name":"Drama","id":"g2","parentId":"lib9"})";
        QTest::newRow("genre without a library") << ViewFilter::genre("Drama", "g2") << "genre_null"
                                                 << R"({"type":2,"name":"Drama","id":"g2","parentId":null})";
        // A folder has no parent library. Its own id goes into the key, which keeps folders apart.
        QTest::newRow("folder") << ViewFilter::folder("Disc 1", "f7") << "folder_f7"
                                << R"({"type":3,"name":"Disc 1","id":"f7"})";
        // The item type is spelled in two ways: "tvChannel" in the key, "TvChannel" in the JSON.
        QTest::newRow("favourite channels") << ViewFilter::favorite("Channels", ItemType::tvChannel)
                                            << "favorite_tvChannel"
                                            << R"({"type":4,"name":"Channels","itemType":"TvChannel"})";
        QTest::newRow("favourite collections") << ViewFilter::favorite("Sets", ItemType::boxSet) << "favorite_boxSet"
                                               << R"({"type":4,"name":"Sets","itemType":"BoxSet"})";
        // The id of the person is in the JSON but not in the key.
        QTest::newRow("person's films") << ViewFilter::people("Ann", ItemType::movie, "p3") << "people_movie"
                                        << R"({"type":5,"name":"Ann","itemType":"Movie","peopleId":"p3"})";
        QTest::newRow("studio") << ViewFilter::studio("Acme", "s4") << "studio"
                                << R"({"type":6,"name":"Acme","id":"s4"})";
    }

    void keysAndJson()
    {
        QFETCH(ViewFilter, filter);
        QFETCH(QString, key);
        QFETCH(QString, json);

        QCOMPARE(filter.getControllerId(), key);
        // This compares text, so the order of the entries counts as well as their values.
        QCOMPARE(QString::fromStdString(filter.toJson().dump()), json);
        QCOMPARE(ViewFilter::fromJson(Json::parse(json.toStdString())), filter);
        // The map form the router carries reads back the same.
        QCOMPARE(ViewFilter::fromVariant(filter.toVariantMap()), filter);
        // The variant may also hold the filter itself, or a QJsonObject as in the next line.
        QCOMPARE(ViewFilter::fromVariant(QVariant::fromValue(filter)), filter);
        QCOMPARE(ViewFilter::fromVariant(QJsonObject::fromVariantMap(filter.toVariantMap())), filter);
    }

    // Every studio shares one key, and so do all tag or genre lists opened from detail pages.
    void sharedKeys()
    {
        QCOMPARE(ViewFilter::studio("A", "1").getControllerId(), ViewFilter::studio("B", "2").getControllerId());
        QCOMPARE(ViewFilter::genre("A", "1").getControllerId(), ViewFilter::genre("B", "2").getControllerId());
        // Both keys end in "null" here, and the kind in front keeps them apart.
        QVERIFY(ViewFilter::genre("A", "1").getControllerId() != ViewFilter::tag("A", "1").getControllerId());
    }

    // What the tiles give the router is read as the same filter.
    void tileForms()
    {
        QCOMPARE(ViewFilter::fromVariant(CoverRoles::viewFilterMap(CoverNavigation::tagViewFilter("Noir", "t1", QStringLiteral("lib9")))),
                 ViewFilter::tag("Noir", "t1", QStringLiteral("lib9")));
        // An explicit nullopt for the library has to equal the argument left out.
        QCOMPARE(ViewFilter::fromVariant(CoverRoles::viewFilterMap(CoverNavigation::genreViewFilter("Drama", "g2", std::nullopt))),
                 ViewFilter::genre("Drama", "g2"));
        QCOMPARE(ViewFilter::fromVariant(CoverRoles::viewFilterMap(CoverNavigation::folderViewFilter("Disc 1", "f7"))),
                 ViewFilter::folder("Disc 1", "f7"));
        // The type can be found by its name at run time, as code that knows it only as text needs.
        QCOMPARE(QMetaType::fromName("ViewFilter"), QMetaType::fromType<ViewFilter>());
    }

    void badForms_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("no type") << R"({"name":"x","id":"1"})";
        // The valid kinds in keysAndJson_data run from 1 to 6, so 9 has no reader.
        QTest::newRow("unknown kind") << R"({"type":9,"name":"x","id":"1"})";
        QTest::newRow("tag without id") << R"({"type":1,"name":"x"})";
        QTest::newRow("unknown item type") << R"({"type":4,"name":"x","itemType":"Spaceship"})";
        QTest::newRow("person without id") << R"({"type":5,"name":"x","itemType":"Movie"})";
        QTest::newRow("not an object") << R"([1,2])";
    }

    void badForms()
    {
        QFETCH(QString, json);
        // All texts in the table are well-formed JSON, so the error comes from reading the filter
        // and not from the parser.
        QVERIFY_THROWS_EXCEPTION(JsonError, ViewFilter::fromJson(Json::parse(json.toStdString())));
    }
};

QTEST_GUILESS_MAIN(TestViewFilter)
#include "tst_view_filter.moc"
