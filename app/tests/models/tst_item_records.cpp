// Items, pages of items and the small records an item carries: reading rules, writing form,
// equality with hashing, provider ids and generated-chapter detection.

#include <QFloat16>   // QCOMPARE of two Json values weighs QTest's qfloat16 overload, which needs the whole type
#include <QTest>

#include <QtConcurrent/QtConcurrentRun>

#include "item_fixture.h"
#include "models/local/item_type.h"
#include "models/remote/item_list.h"
#include "models/extension_items.h"
#include "utils/json.h"

namespace {

// Checks how items, pages and their nested records are read from JSON, written back, compared and
// hashed, and the decisions derived from them. JSON text goes through the parser into a record's
// fromJson, and the tests then look at fields, at the output of toJson, or at the JsonError raised
// for bad input. Tests of chapters, provider ids and cover shape mostly fill Item fields directly,
// so they do not depend on the reader. Each test builds its own values, so the tests can run in
// any order.
Json parse(const char *text)
{
    return json::parse(QByteArray(text));
}

Item itemFrom(const char *text)
{
    return Item::fromJson(parse(text));
}

// An item with the given run time (seconds), chapter starts (seconds) and chapter image tags.
Item itemWithChapters(qint64 runTimeSeconds, const QList<qint64> &starts, const QStringList &imageTags = {})
{
    Item item;
    // Ticks are tenths of a microsecond, 10000000 to the second, so a run time of 299 seconds is
    // stored as 2990000000.
    item.runTimeTicks = runTimeSeconds * 10000000;
    QList<Chapter> chapters;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        Chapter c;
        c.chapterIndex = i;
        c.startPositionTicks = starts.at(i) * 10000000;
        // The tag list may be shorter than the list of starts; chapters past its end keep the
        // default image tag.
        if (i < imageTags.size())
            c.imageTag = imageTags.at(i);
        chapters.append(c);
    }
    item.chapters = chapters;
    return item;
}

// The marks start at 0, so a count of 10 gives 0, 300 and so on up to 2700 seconds.
QList<qint64> everyFiveMinutes(int count)
{
    QList<qint64> starts;
    for (int i = 0; i < count; ++i)
        starts.append(i * 300);
    return starts;
}

}   // namespace

// These declarations let Item and MarkerType be used as test table columns.
Q_DECLARE_METATYPE(Item)
Q_DECLARE_METATYPE(MarkerType)

class TestItemRecords : public QObject
{
    Q_OBJECT

private slots:
    void emptyObjectsTakeDefaults()
    {
        // Name, id and type are plain texts that default to empty, while the optional fields stay
        // without a value. Comparing with a default Item then covers the fields not named here.
        const Item item = itemFrom("{}");
        QCOMPARE(item.name, QString());
        QCOMPARE(item.id, QString());
        QCOMPARE(item.type, QString());
        QVERIFY(!item.serverId && !item.runTimeTicks && !item.userData && !item.mediaSources && !item.providerIds
                && !item.dateCreated && !item.chapters && !item.genres && !item.primaryImageAspectRatio);
        QCOMPARE(item, Item());

        const ItemList page = ItemList::fromJson(parse("{}"));
        QVERIFY(page.items.isEmpty());
        QCOMPARE(page.totalRecordCount, 0);

        const UserData userData = UserData::fromJson(parse("{}"));
        QCOMPARE(userData.playbackPositionTicks, 0);
        QVERIFY(!userData.isFavorite);
        QVERIFY(!userData.played);
        QVERIFY(!userData.playedPercentage && !userData.lastPlayedDate && !userData.unplayedItemCount);

        const People person = People::fromJson(parse(R"({"Name": "Ann"})"));
        QCOMPARE(person.primaryImageTag, QString());   // the empty text, not none
        QVERIFY(!person.role);

        const Chapter chapter = Chapter::fromJson(parse("{}"));
        QCOMPARE(chapter.markerType, MarkerType::chapter);
        // The id is a JSON value rather than a text, and its default is an empty JSON string, not
        // null.
        QCOMPARE(NameIdPair::fromJson(parse("{}")).id, Json(""));
    }

    void nullReadsLikeAbsent()
    {
        // Null must lead to the same state as a missing key, because the writer puts null for
        // absent values and its output has to read back equal.
        const Item item = itemFrom(R"({"Name": null, "RunTimeTicks": null, "UserData": null, "Genres": null,
                                       "ProviderIds": null, "Chapters": null, "DateCreated": null})");
        QCOMPARE(item, Item());
        // A null marker takes the default type, whereas an unknown marker text is an error.
        const Chapter chapter = Chapter::fromJson(parse(R"({"MarkerType": null})"));
        QCOMPARE(chapter.markerType, MarkerType::chapter);
    }

    void integersAreCutTowardZero_data()
    {
        QTest::addColumn<QByteArray>("ticks");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("fraction is dropped") << QByteArray("7.9") << qint64(7);
        QTest::newRow("whole number with .0") << QByteArray("5.0") << qint64(5);
        QTest::newRow("negative toward zero") << QByteArray("-3.5") << qint64(-3);
        // 9007199254740993 is 2^53 + 1, which a double cannot hold. The row fails if whole numbers
        // are read by way of a double, since that would give 9007199254740992.
        QTest::newRow("beyond 2^53 exact") << QByteArray("9007199254740993") << qint64(9007199254740993LL);
    }
    void integersAreCutTowardZero()
    {
        QFETCH(QByteArray, ticks);
        QFETCH(qint64, expected);
        // The number is pasted in as raw text so that the parser sees its notation, such as 7.9 or
        // 5.0, and not a value already converted by C++.
        const Item item = Item::fromJson(json::parse("{\"RunTimeTicks\": " + ticks + "}"));
        QCOMPARE(item.runTimeTicks, std::optional<qint64>(expected));
    }

    void wrongTypesFailTheRecord_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("number for text") << QByteArray(R"({"Name": 5})") << "Name";
        QTest::newRow("text for integer") << QByteArray(R"({"RunTimeTicks": "5"})") << "RunTimeTicks";
        QTest::newRow("text for truth value") << QByteArray(R"({"IsFolder": "true"})") << "IsFolder";
        QTest::newRow("object for list") << QByteArray(R"({"Genres": {"a": 1}})") << "Genres";
        // One bad element fails the whole list, and the error names the list's key.
        QTest::newRow("number in text list") << QByteArray(R"({"Genres": ["Drama", 3]})") << "Genres";
        QTest::newRow("text for nested record") << QByteArray(R"({"UserData": "x"})") << "UserData";
        QTest::newRow("list element not an object") << QByteArray(R"({"People": ["Ann"]})") << "People";
        QTest::newRow("date not ISO") << QByteArray(R"({"PremiereDate": "yesterday"})") << "PremiereDate";
        // For nested records the message begins with the outermost key, here MediaSources,
        // although the wrong value is the Width of a stream.
        QTest::newRow("deep inside a stream")
            << QByteArray(R"({"MediaSources": [{"MediaStreams": [{"Width": "1920"}]}]})") << "MediaSources";
    }
    void wrongTypesFailTheRecord()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, key);
        try {
            Item::fromJson(json::parse(text));
            // Reached only when nothing was thrown, so a reader that quietly accepts the wrong
            // type fails the test.
            QFAIL("reading should fail");
        } catch (const JsonError &e) {
            // Only the start of the message is compared, which leaves the wording after the key
            // free to change. The full message is printed on failure.
            QVERIFY2(QString::fromStdString(e.what()).startsWith(key), e.what());
        }
    }

    void oneBadChapterFailsThePage()
    {
        // The first item and the first chapter are valid, so the error must point at the second of
        // each. An unknown marker is not skipped or replaced by a default; it stops the reading of
        // the whole page.
        const QByteArray page = R"({"Items": [{"Id": "a"}, {"Id": "b", "Chapters": [{"MarkerType": "Chapter"},
                                   {"MarkerType": "Recap"}]}], "TotalRecordCount": 2})";
        try {
            ItemList::fromJson(json::parse(page));
            QFAIL("the page should fail");
        } catch (const JsonError &e) {
            QCOMPARE(QString::fromStdString(e.detail()),
                     QStringLiteral("`Recap` is not one of the supported values: Chapter, IntroStart, IntroEnd, "
                                    "CreditsStart"));
            // Positions in the path count from zero: Items[1] is the item with id b, and
            // Chapters[1] is its Recap chapter.
            QCOMPARE(QString::fromStdString(e.path()), QStringLiteral("Items[1].Chapters[1].MarkerType"));
        }
        // Marker texts count case.
        QVERIFY_THROWS_EXCEPTION(JsonError, Chapter::fromJson(parse(R"({"MarkerType": "chapter"})")));
        QVERIFY_THROWS_EXCEPTION(JsonError, Chapter::fromJson(parse(R"({"MarkerType": 1})")));
    }

    void markerTypesReadAndWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MarkerType>("type");
        QTest::newRow("chapter") << "Chapter" << MarkerType::chapter;
        QTest::newRow("intro start") << "IntroStart" << MarkerType::introStart;
        QTest::newRow("intro end") << "IntroEnd" << MarkerType::introEnd;
        QTest::newRow("credits start") << "CreditsStart" << MarkerType::creditsStart;
    }
    void markerTypesReadAndWrite()
    {
        QFETCH(QString, text);
        QFETCH(MarkerType, type);
        // The object is built in code with the marker as its only key. The same text must come out
        // of toJson, so the two directions cannot drift apart.
        Json object = Json::object();
        object["MarkerType"] = text.toStdString();
        const Chapter chapter = Chapter::fromJson(object);
        QCOMPARE(chapter.markerType, type);
        QCOMPARE(chapter.toJson()["MarkerType"], Json(text.toStdString()));
    }

    void fullItemRoundTrip()
    {
        const QByteArray text = fixture::fullItemJson();
        const Json source = json::parse(text);
        const Item item = Item::fromJson(source);
        const Json written = item.toJson();

        // 57 keys, in the order of the server's item form, which is also the fixture's order.
        QCOMPARE(written.size(), size_t(57));
        QStringList writtenKeys;
        QStringList sourceKeys;
        for (auto it = written.begin(); it != written.end(); ++it)
            writtenKeys.append(QString::fromStdString(it.key()));
        for (auto it = source.begin(); it != source.end(); ++it)
            sourceKeys.append(QString::fromStdString(it.key()));
        // The keys are compared as lists, so a key in the wrong place fails just as a missing or
        // renamed one does.
        QCOMPARE(writtenKeys, sourceKeys);

        // Going through dumped text, and not just the Json value, also covers what dumping and
        // parsing do to numbers and texts. Equality, hash and a second dump must then all agree.
        const Item readBack = Item::fromJson(json::parse(json::dump(written)));
        QCOMPARE(readBack, item);
        QCOMPARE(qHash(readBack), qHash(item));
        QCOMPARE(json::dump(readBack.toJson()), json::dump(written));

        // Seven fraction digits keep six; the UTC flag survives.
        QCOMPARE(QString::fromStdString(written["UserData"]["LastPlayedDate"].get<std::string>()),
                 QStringLiteral("2024-05-01T10:20:30.123456Z"));
        // The flag is checked on the record itself because a date without it would be written as
        // local time, with no Z at the end.
        QVERIFY(item.userData->lastPlayedDate->isUtc());
        QCOMPARE(QString::fromStdString(written["DateCreated"].get<std::string>()),
                 QStringLiteral("2023-11-20T08:15:00.000Z"));
        // Reals keep a fraction, integers do not get one.
        QCOMPARE(json::dump(written["CommunityRating"]), QByteArray("8.7"));
        // The run time is 8550 seconds in ticks. It must appear as a plain integer, without a
        // fraction or exponent.
        QCOMPARE(json::dump(written["RunTimeTicks"]), QByteArray("85500000000"));
        // Values of any JSON type are written back as they came.
        QCOMPARE(written["GenreItems"][1]["Id"], Json(42));
        QCOMPARE(written["ProviderIds"], source["ProviderIds"]);
        QCOMPARE(item.mediaSources->size(), 2);
        QCOMPARE(item.mediaSources->at(0).mediaStreams.size(), 3);
    }

    void pagesDecodeOnWorkerThreads()
    {
        // Workers decode large pages; readers must share nothing mutable.
        QByteArray page = "{\"Items\": [";
        for (int i = 0; i < 200; ++i) {
            if (i > 0)
                page += ",";
            page += fixture::fullItemJson(i);
        }
        // The last item carries day 42 of May, which rolls over to 11 June, so the date correction
        // also runs on several threads at once. With the 200 items before it the page holds 201.
        page += R"(, {"Id": "odd", "PremiereDate": "2024-05-42T00:00:00Z"}], "TotalRecordCount": 201})";
        // The reference is decoded on the test's own thread before any worker starts, so the
        // results of the workers are compared with an undisturbed one.
        const ItemList expected = ItemList::fromJson(json::parse(page));
        // Four decodes of the same page are queued before any is waited for, so that they can
        // overlap. Each lambda holds its own copy of the page, and result() blocks until that
        // decode is done.
        QList<QFuture<ItemList>> futures;
        for (int w = 0; w < 4; ++w)
            futures.append(QtConcurrent::run([page] { return ItemList::fromJson(json::parse(page)); }));
        for (auto &future : futures) {
            const ItemList decoded = future.result();
            QCOMPARE(decoded.totalRecordCount, expected.totalRecordCount);
            QCOMPARE(decoded.items, expected.items);
        }
    }

    void emptyItemWritesEveryKeyAsNull()
    {
        const Json written = Item().toJson();
        // Absent values are written as null instead of being left out, so an empty item has as
        // many keys as a full one. Plain texts such as Name become an empty string.
        QCOMPARE(written.size(), size_t(57));
        QCOMPARE(written["Name"], Json(""));
        QCOMPARE(written["Type"], Json(""));
        QVERIFY(written["ServerId"].is_null());
        QVERIFY(written["ProviderIds"].is_null());
        QVERIFY(written["IndexNumberEnd"].is_null());
        // Works because the reader treats null like a missing key; without that rule the written
        // form of an empty item could not be read.
        QCOMPARE(Item::fromJson(written), Item());
    }

    void datesOfServerTexts_data()
    {
        // Each row pairs a server text with its written form. The fraction is cut, not rounded:
        // .1234567 becomes .123456. Three digits are written when the microseconds are whole
        // milliseconds, otherwise six.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("seven fraction digits")
            << "2024-05-01T10:20:30.1234567Z"
            << "2024-05-01T10:20:30.123456Z";
        QTest::newRow("no fraction") << "2024-05-01T10:20:30Z"
                                     << "2024-05-01T10:20:30.000Z";
        // The offset is subtracted and not stored: 12:20:30 at +02:00 is 10:20:30 in UTC.
        QTest::newRow("offset becomes UTC") << "2024-05-01T12:20:30+02:00"
                                            << "2024-05-01T10:20:30.000Z";
        QTest::newRow("space before the time") << "2024-05-01 10:20:30Z"
                                               << "2024-05-01T10:20:30.000Z";
        // An odd calendar field rolls over instead of failing the page.
        QTest::newRow("day 42 of May") << "2024-05-42T00:00:00Z"
                                       << "2024-06-11T00:00:00.000Z";
        QTest::newRow("hour 24") << "2024-12-31T24:30:00Z"
                                 << "2025-01-01T00:30:00.000Z";
        QTest::newRow("month 13") << "2024-13-01T00:00:00.5Z"
                                  << "2025-01-01T00:00:00.500Z";
        // Day 0 is the day before the first of the month, so day 0 of March 2024 is 29 February,
        // as 2024 is a leap year.
        QTest::newRow("day 0") << "2024-03-00T00:00:00Z"
                               << "2024-02-29T00:00:00.000Z";
    }
    void datesOfServerTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        Json object = Json::object();
        object["PremiereDate"] = text.toStdString();
        const Item item = Item::fromJson(object);
        QVERIFY(item.premiereDate);
        // Each row ends in Z or has an offset, and in both cases the result must be flagged as
        // UTC.
        QVERIFY(item.premiereDate->isUtc());
        QCOMPARE(item.premiereDate->toIso8601String(), written);
        // What the writer wrote reads back equal.
        QCOMPARE(Item::fromJson(item.toJson()), item);
    }

    void localDatesStayLocal()
    {
        // A text with neither Z nor offset is taken as local time, and it is written back without
        // a Z.
        const Item item = itemFrom(R"({"PremiereDate": "2024-05-01T10:20:30"})");
        QVERIFY(!item.premiereDate->isUtc());
        QCOMPARE(item.premiereDate->toIso8601String(), QStringLiteral("2024-05-01T10:20:30.000"));
        // An odd calendar field rolls over in local time too.
        const Item odd = itemFrom(R"({"PremiereDate": "2023-02-30T10:00:00"})");
        QVERIFY(!odd.premiereDate->isUtc());
        // February 2023 has 28 days, so day 30 lands two days into March.
        QCOMPARE(odd.premiereDate->toIso8601String(), QStringLiteral("2023-03-02T10:00:00.000"));
        // The same instant as UTC is a different value.
        Item utc = item;
        utc.premiereDate = item.premiereDate->toUtc();
        // Equality includes the UTC flag as well as the instant, so this holds even where local
        // time equals UTC.
        QVERIFY(!(utc == item));
    }

    void equalityCoversEveryFieldAndAgreesWithHash()
    {
        const Item a = Item::fromJson(json::parse(fixture::fullItemJson()));
        Item b = a;
        QCOMPARE(a, b);
        // Equal items must have equal hashes, or hashed containers would fail to find them. Each
        // pair below that compares equal is therefore hashed too.
        QCOMPARE(qHash(a), qHash(b));

        // Provider ids in another key order are the same ids.
        b.providerIds = json::parse(R"({"Tvdb": "  0x1F  ", "Imdb": "tt0111161", "Tmdb": "278"})");
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));

        // 1 and 1.0 are the same JSON number.
        Item c = a;
        Item d = a;
        c.providerIds = json::parse(R"({"Tmdb": 1})");
        d.providerIds = json::parse(R"({"Tmdb": 1.0})");
        // The two numbers have different types inside the JSON value, so a hash that depended on
        // the type would break the rule even though the items compare equal.
        QCOMPARE(c, d);
        QCOMPARE(qHash(c), qHash(d));

        Item e = a;
        e.indexNumberEnd = 5;
        QVERIFY(!(e == a));
        // Copies behave as separate values: changing the last stream of the last source in the
        // copy must leave the first item alone and still be noticed by the comparison.
        Item f = a;
        f.mediaSources->last().mediaStreams.last().isForced = false;
        QVERIFY(!(f == a));
        Item g = a;
        (*g.people)[1].primaryImageTag = QStringLiteral("x");
        QVERIFY(!(g == a));
    }

    void copyWithReplacesOnlyGivenFields()
    {
        const Item item = Item::fromJson(json::parse(fixture::fullItemJson()));
        UserData played = *item.userData;
        played.played = true;

        // The first argument replaces the parent id, the second the user data. An empty optional
        // means keep the current value, so it is not a way to clear a field.
        const Item changed = item.copyWith(std::nullopt, played);
        QCOMPARE(changed.userData, std::optional<UserData>(played));
        QCOMPARE(changed.parentId, item.parentId);
        QVERIFY(!(changed == item));
        QCOMPARE(item.copyWith(std::nullopt, *item.userData), item);

        const Item moved = item.copyWith(QStringLiteral("other-parent"));
        QCOMPARE(moved.parentId, std::optional<QString>(QStringLiteral("other-parent")));
        QCOMPARE(moved.userData, item.userData);
        // Nothing given keeps everything.
        QCOMPARE(item.copyWith(), item);

        const ItemList page{{item, moved}, 120};
        // Only the items are replaced. The total stays 120 although one item is left, because it
        // is stored separately and not derived from the length of the list.
        const ItemList replaced = page.copyWith({item});
        QCOMPARE(replaced.items.size(), 1);
        QCOMPARE(replaced.totalRecordCount, 120);
    }

    void providerIds_data()
    {
        QTest::addColumn<QByteArray>("ids");
        // -1 stands for none in this table only; the getters return an empty optional. Real
        // negative ids are possible, as the -81189 row shows.
        QTest::addColumn<qint64>("tmdb");    // -1: none
        QTest::addColumn<qint64>("tvdb");    // -1: none
        QTest::addColumn<QString>("imdb");   // empty: none

        QTest::newRow("usual keys") << QByteArray(R"({"Tmdb": "1234", "Imdb": "tt1234567"})") << qint64(1234)
                                    << qint64(-1) << "tt1234567";
        // An imdb id counts only if it begins with tt in lower case; bare digits give none.
        QTest::newRow("imdb without tt") << QByteArray(R"({"imdb": "1234567"})") << qint64(-1) << qint64(-1) << "";
        QTest::newRow("tvdb null") << QByteArray(R"({"Tvdb": null})") << qint64(-1) << qint64(-1) << "";
        QTest::newRow("tmdb not a number") << QByteArray(R"({"TMDB": "abc"})") << qint64(-1) << qint64(-1) << "";
        QTest::newRow("tt is never a tmdb id") << QByteArray(R"({"Tmdb": "tt1234567"})") << qint64(-1) << qint64(-1)
                                               << "";
        // Only text values are considered. The number 278 is skipped and the search goes on to the
        // next spelling of the key, which gives 279.
        QTest::newRow("number value is passed over") << QByteArray(R"({"Tmdb": 278, "tmdb": "279"})") << qint64(279)
                                                     << qint64(-1) << "";
        // Key spellings differ only in case and all of them match. The first usable value wins:
        // "x" is not a number, "12" is taken, and "13" is not reached.
        QTest::newRow("keys in object order") << QByteArray(R"({"tmdb": "x", "TMDB": "12", "Tmdb": "13"})")
                                              << qint64(12) << qint64(-1) << "";
        QTest::newRow("white space and sign") << QByteArray(R"({"Tvdb": "  -81189 "})") << qint64(-1)
                                              << qint64(-81189) << "";
        // 0x1F is 16 + 15 = 31. A leading zero alone does not mean octal, so the next row gives
        // 123 and not 83.
        QTest::newRow("hexadecimal") << QByteArray(R"({"Tvdb": "0x1F"})") << qint64(-1) << qint64(31) << "";
        QTest::newRow("leading zero is decimal") << QByteArray(R"({"Tmdb": "0123"})") << qint64(123) << qint64(-1)
                                                 << "";
        QTest::newRow("upper TT is not imdb") << QByteArray(R"({"IMDB": "TT1", "Imdb": "tt2"})") << qint64(-1)
                                              << qint64(-1) << "tt2";
        // Provider ids are kept as whatever JSON came in, so the getters must cope with a list and
        // find nothing in it.
        QTest::newRow("not an object") << QByteArray(R"(["Tmdb", "1"])") << qint64(-1) << qint64(-1) << "";
    }
    void providerIds()
    {
        QFETCH(QByteArray, ids);
        QFETCH(qint64, tmdb);
        QFETCH(qint64, tvdb);
        QFETCH(QString, imdb);
        Item item;
        item.providerIds = json::parse(ids);
        // The -1 marker is turned back into an empty optional here, so an absent id and a present
        // one are both compared exactly.
        QCOMPARE(item.getTmdb(), tmdb == -1 ? std::nullopt : std::optional<qint64>(tmdb));
        QCOMPARE(item.getTvdb(), tvdb == -1 ? std::nullopt : std::optional<qint64>(tvdb));
        QCOMPARE(item.getImdb(), imdb.isEmpty() ? std::nullopt : std::optional<QString>(imdb));
    }

    void generatedChapters_data()
    {
        QTest::addColumn<Item>("item");
        QTest::addColumn<bool>("invalid");

        Item none;
        // Invalid means there is nothing worth showing: no chapters at all, or marks that look
        // generated.
        QTest::newRow("no chapters") << none << true;
        Item empty;
        empty.chapters = QList<Chapter>();
        QTest::newRow("empty chapter list") << empty << true;
        // The same run time and mark without an image count as generated further down, so one
        // image tag is enough to keep the chapters.
        QTest::newRow("single chapter with image")
            << itemWithChapters(4 * 60 + 59, {0}, {QStringLiteral("img")}) << false;
        QTest::newRow("empty image tag does not count")
            << itemWithChapters(4 * 60 + 59, {0}, {QString()}) << true;
        // Generated marks fall every 300 seconds from 0, and their number is the run time divided
        // by 300, cut, plus one. Here 2850 / 300 is 9.5, so 9 + 1 = 10 marks match, and nine in
        // the next row do not.
        QTest::newRow("47:30 with ten five-minute marks") << itemWithChapters(47 * 60 + 30, everyFiveMinutes(10))
                                                          << true;
        QTest::newRow("47:30 with nine marks") << itemWithChapters(47 * 60 + 30, everyFiveMinutes(9)) << false;
        QList<qint64> shifted = everyFiveMinutes(10);
        shifted[1] = 301;
        // A single mark one second off the grid is enough to make the list count as real.
        QTest::newRow("one mark at 301 s") << itemWithChapters(47 * 60 + 30, shifted) << false;
        QTest::newRow("4:59 with one mark at 0") << itemWithChapters(4 * 60 + 59, {0}) << true;
        // At exactly 300 seconds the count is 1 + 1 = 2, so a mark at the very end is expected,
        // and the next row with only one mark is not seen as generated.
        QTest::newRow("5:00 with marks at 0 and 300") << itemWithChapters(5 * 60, {0, 300}) << true;
        QTest::newRow("5:00 with one mark") << itemWithChapters(5 * 60, {0}) << false;
        Item noRunTime = itemWithChapters(0, {0});
        // Clearing the field makes the run time absent instead of zero. The result is the same as
        // for a zero length: one mark expected, at 0.
        noRunTime.runTimeTicks.reset();
        QTest::newRow("no run time, one mark at 0") << noRunTime << true;
    }
    void generatedChapters()
    {
        QFETCH(Item, item);
        QFETCH(bool, invalid);
        QCOMPARE(item.isInvalidChapters(), invalid);
    }

    void itemTypes_data()
    {
        QTest::addColumn<QString>("text");
        // The type travels as an int so that -1 can stand for a text that matches no type.
        QTest::addColumn<int>("type");   // -1: none
        QTest::newRow("Series") << "Series" << int(ItemType::series);
        QTest::newRow("lower case is not a type") << "series" << -1;
        QTest::newRow("BoxSet") << "BoxSet" << int(ItemType::boxSet);
        QTest::newRow("TvChannel") << "TvChannel" << int(ItemType::tvChannel);
        QTest::newRow("MusicVideo, the last") << "MusicVideo" << int(ItemType::musicVideo);
        QTest::newRow("unknown") << "Trailer" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void itemTypes()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        const auto found = ItemTypes::formType(text);
        QCOMPARE(found ? int(*found) : -1, type);
        // A text that was recognised must also be what the type is written as, so both directions
        // are checked with one row.
        if (found)
            QCOMPARE(ItemTypes::itemType(*found), text);
    }

    void coverOrientationVote_data()
    {
        QTest::addColumn<QList<double>>("ratios");   // 0: the item has no ratio
        QTest::addColumn<qint64>("limit");           // -1: none
        QTest::addColumn<bool>("upright");
        // Wide covers must outnumber upright ones to give false, so two against two stays upright.
        QTest::newRow("two wide, two upright: a tie") << QList<double>{1.78, 0.67, 1.78, 0.67} << qint64(-1) << true;
        QTest::newRow("three wide, one without ratio") << QList<double>{1.78, 1.78, 0, 1.78} << qint64(-1) << false;
        // With the limit the vote is 2 upright to 0 wide. Without it, in the next row, the three
        // wide ones outvote the two upright.
        QTest::newRow("limit 2: only the first two vote")
            << QList<double>{0.67, 0.67, 1.78, 1.78, 1.78} << qint64(2) << true;
        QTest::newRow("no limit: all vote") << QList<double>{0.67, 0.67, 1.78, 1.78, 1.78} << qint64(-1) << false;
        // A ratio of exactly 1.0 falls on the upright side, giving 2 to 1 here.
        QTest::newRow("square counts as upright") << QList<double>{1.0, 1.78, 1.0} << qint64(-1) << true;
        QTest::newRow("empty list") << QList<double>{} << qint64(-1) << true;
        QTest::newRow("no ratios at all") << QList<double>{0, 0} << qint64(-1) << true;
        // A limit larger than the list is allowed and simply covers what is there.
        QTest::newRow("limit beyond the list") << QList<double>{1.78} << qint64(60) << false;
    }
    void coverOrientationVote()
    {
        QFETCH(QList<double>, ratios);
        QFETCH(qint64, limit);
        QFETCH(bool, upright);
        QList<Item> items;
        for (double ratio : ratios) {
            Item item;
            // A ratio of 0 leaves the field without a value, which is different from an item that
            // has a ratio of zero.
            if (ratio > 0)
                item.primaryImageAspectRatio = ratio;
            items.append(item);
        }
        QCOMPARE(isVerticalImage(items, limit < 0 ? std::nullopt : std::optional<qint64>(limit)), upright);
    }

    void itemTypesJoinForQueries()
    {
        // The count guards the list of types: adding or removing one means changing this number as
        // well.
        QCOMPARE(ItemTypes::values().size(), 19);
        // Names are joined in the order given, with commas and no spaces.
        QCOMPARE(ItemTypes::join({ItemType::movie, ItemType::series, ItemType::collectionFolder}),
                 QStringLiteral("Movie,Series,CollectionFolder"));
    }
};

QTEST_GUILESS_MAIN(TestItemRecords)
#include "tst_item_records.moc"
