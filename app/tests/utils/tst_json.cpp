// The JSON layer that every record reads and writes through.
#include <QTest>

#include "utils/json.h"
#include "utils/json_bounds.h"

// Needed for the Json column in numbersAreWrittenExactly_data; a type must be known to Qt's
// meta-type system to stand in a data table.
Q_DECLARE_METATYPE(Json)
#include "optional_metatypes.h"

namespace {

// A small record shaped like the server's: nested record, record list, optional fields.
struct Mark
{
    qint64 start = 0;
    QString kind;
    std::optional<QString> tag;
    bool operator==(const Mark &) const = default;

    // Absent keys are no error: an empty object gives a Mark of kind "Chapter". A present value of
    // the wrong type throws JsonError.
    static Mark fromJson(const Json &j)
    {
        json::ObjectReader r(j);
        // The braces fill start, kind and tag by position, so these reads must stay in the order
        // of the fields.
        return {r.getInt("StartPositionTicks"), r.getString("MarkerType", QStringLiteral("Chapter")),
                r.optString("ImageTag")};
    }
    Json toJson() const
    {
        // WriteNull keeps the ImageTag key, with null, when there is no tag. Source uses the
        // default mode, so one round trip covers both.
        return json::ObjectWriter(json::ObjectWriter::Nulls::WriteNull)
            .put("StartPositionTicks", start)
            .put("MarkerType", kind)
            .put("ImageTag", tag)
            .take();
    }
};

// Optional fields keep a missing key apart from a real value such as 0, false or an empty list, so
// toJson can leave out what was not there.
struct Source
{
    QString id;
    std::optional<qint64> size;
    std::optional<double> ratio;
    std::optional<bool> remote;
    QStringList tags;
    std::optional<DateTime> created;
    std::optional<Mark> first;
    std::optional<QList<Mark>> marks;
    // Held as raw JSON, so names the record does not know, their order and their nested values
    // pass through unchanged.
    Json providerIds;
    bool operator==(const Source &) const = default;

    // The first field of the wrong form throws JsonError, and no Source is returned.
    static Source fromJson(const Json &j)
    {
        json::ObjectReader r(j);
        Source s;
        s.id = r.getString("Id");
        s.size = r.optInt("Size");
        s.ratio = r.optDouble("Ratio");
        s.remote = r.optBool("IsRemote");
        s.tags = r.getStringList("Tags");
        s.created = r.optDateTime("DateCreated");
        // Mark::fromJson knows nothing of its place in the outer record; the reader that calls it
        // adds the "First." or "Chapters[1]." part to the path of an error.
        s.first = r.optObject<Mark>("First", Mark::fromJson);
        s.marks = r.optList<Mark>("Chapters", Mark::fromJson);
        s.providerIds = r.getJson("ProviderIds");
        return s;
    }
    // Keys come out in the order of these calls, and roundTripKeepsBytesAndOrder compares bytes,
    // so moving a line changes the expected text.
    Json toJson() const
    {
        json::ObjectWriter w;
        w.put("Id", id).put("Size", size).put("Ratio", ratio).put("IsRemote", remote).put("Tags", tags);
        w.put("DateCreated", created);
        if (first)
            w.put("First", first->toJson());
        w.putList("Chapters", marks, [](const Mark &m) { return m.toJson(); });
        // Leaves the key out for a null value, as the writer's default mode does for an empty
        // optional.
        if (!providerIds.is_null())
            w.put("ProviderIds", providerIds);
        return w.take();
    }
};

}   // namespace

// The slots up to wrongTypeNamesThePath read through Source and Mark. Those after them work on
// parse, dump and the writer directly, and the last ones on parseAnswer, which cuts a text to
// given bounds while reading it.
class TestJson : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsBytesAndOrder();
    void readingRules_data();
    void readingRules();
    void wrongTypeNamesThePath_data();
    void wrongTypeNamesThePath();
    void numbersAreWrittenExactly_data();
    void numbersAreWrittenExactly();
    void malformedText_data();
    void malformedText();
    void deepButReasonableNesting();
    void writerNullModes();
    void answersWithinBoundsReadAsParsed();
    void answersAreCutToTheirBounds_data();
    void answersAreCutToTheirBounds();
    void answerOverTheValueBoundIsRefused();
    void hostileTextsAndNamesOfAnAnswer();
};

// Lets the bounds stand as a column in answersAreCutToTheirBounds_data.
Q_DECLARE_METATYPE(json::AnswerBounds)

void TestJson::roundTripKeepsBytesAndOrder()
{
    // Keys deliberately not sorted; unicode text, a big integer, a real with ".0".
    const QByteArray text =
        R"({"Id":"zé","Size":9007199254740993,"Ratio":2.0,"IsRemote":false,"Tags":["b","a"],)"
        R"("DateCreated":"2024-05-01T10:20:30.123456Z","First":{"StartPositionTicks":0,"MarkerType":"IntroStart","ImageTag":null},)"
        R"("Chapters":[{"StartPositionTicks":3000000000,"MarkerType":"Chapter","ImageTag":"t1"}],)"
        R"("ProviderIds":{"Tmdb":"1","Imdb":"tt2","Other":[1,{"z":1,"a":2}]}})";
    const Source s = Source::fromJson(json::parse(text));
    QCOMPARE(s.id, QStringLiteral("zé"));
    // This is 2^53 + 1, which a double cannot hold: a detour through one would give
    // 9007199254740992.
    QCOMPARE(s.size, 9007199254740993LL);
    QCOMPARE(s.created->microsecondsSinceEpoch() % 1000000, 123456);
    // Comparing bytes catches what comparing values would miss, such as sorted keys or 2.0 written
    // as 2.
    QCOMPARE(json::dump(s.toJson()), text);
    QCOMPARE(Source::fromJson(json::parse(json::dump(s.toJson()))), s);
}

void TestJson::readingRules_data()
{
    QTest::addColumn<QByteArray>("text");
    // Columns of optional numbers work because optional_metatypes.h declares these two types.
    QTest::addColumn<std::optional<qint64>>("size");
    QTest::addColumn<std::optional<double>>("ratio");
    QTest::addColumn<QString>("id");

    using OI = std::optional<qint64>;
    using OD = std::optional<double>;
    QTest::newRow("absent keys take defaults") << QByteArray("{}") << OI() << OD() << QString();
    // For a plain text field such as Id, null gives the empty default instead of an error.
    QTest::newRow("null reads like absent") << QByteArray(R"({"Size":null,"Ratio":null,"Id":null})") << OI() << OD() << QString();
    QTest::newRow("real cut toward zero") << QByteArray(R"({"Size":7.9})") << OI(7) << OD() << QString();
    // Cutting toward zero gives -3, where rounding down would give -4.
    QTest::newRow("negative real cut toward zero") << QByteArray(R"({"Size":-3.5})") << OI(-3) << OD() << QString();
    QTest::newRow("whole real with .0") << QByteArray(R"({"Size":12.0})") << OI(12) << OD() << QString();
    QTest::newRow("integer into a real field") << QByteArray(R"({"Ratio":2})") << OI() << OD(2.0) << QString();
    QTest::newRow("unknown keys ignored") << QByteArray(R"({"Nope":[1,2],"Id":"x"})") << OI() << OD() << QStringLiteral("x");
    // Read through a double this would round up to 2^63, which is one past the largest qint64.
    QTest::newRow("int64 max exact") << QByteArray(R"({"Size":9223372036854775807})") << OI(9223372036854775807LL) << OD() << QString();
}

void TestJson::readingRules()
{
    QFETCH(QByteArray, text);
    const Source s = Source::fromJson(json::parse(text));
    // QTEST compares with the column of the given name in the current row.
    QTEST(s.size, "size");
    QTEST(s.ratio, "ratio");
    QTEST(s.id, "id");
}

// A path joins field names with dots and puts list positions, counted from zero, in brackets:
// Chapters[1].StartPositionTicks is a field of the second chapter.
void TestJson::wrongTypeNamesThePath_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("path");

    QTest::newRow("number for a text") << QByteArray(R"({"Id":5})") << "Id";
    QTest::newRow("text for a number") << QByteArray(R"({"Size":"5"})") << "Size";
    QTest::newRow("number for a truth value") << QByteArray(R"({"IsRemote":1})") << "IsRemote";
    QTest::newRow("object for a list") << QByteArray(R"({"Tags":{}})") << "Tags";
    QTest::newRow("non-text list element") << QByteArray(R"({"Tags":["a",2]})") << "Tags[1]";
    QTest::newRow("not a date") << QByteArray(R"({"DateCreated":"yesterday"})") << "DateCreated";
    QTest::newRow("nested record field") << QByteArray(R"({"First":{"MarkerType":3}})") << "First.MarkerType";
    QTest::newRow("nested record not an object") << QByteArray(R"({"First":[]})") << "First";
    QTest::newRow("field inside a list element")
        << QByteArray(R"({"Chapters":[{},{"StartPositionTicks":"0"}]})") << "Chapters[1].StartPositionTicks";
    QTest::newRow("list element not an object") << QByteArray(R"({"Chapters":[{},3]})") << "Chapters[1]";
    // This is 2^64 - 1: it fits an unsigned 64-bit integer but not qint64, and must be refused,
    // not wrapped to -1.
    QTest::newRow("integer beyond 64 bits") << QByteArray(R"({"Size":18446744073709551615})") << "Size";
    // Converting a real outside the range of qint64 is undefined in C++, so the reader has to
    // check the range before it converts.
    QTest::newRow("real beyond 64 bits") << QByteArray(R"({"Size":1e30})") << "Size";
    // The outermost value has no name, so its error carries an empty path.
    QTest::newRow("top level not an object") << QByteArray("[1]") << "";
}

void TestJson::wrongTypeNamesThePath()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, path);
    // Parsed outside the try block: the rows are all well-formed JSON, so a JsonError caught below
    // comes from reading the record.
    const Json j = json::parse(text);
    try {
        Source::fromJson(j);
        QFAIL("a value of the wrong form was read");
    } catch (const JsonError &e) {
        QCOMPARE(QString::fromStdString(e.path()), path);
        // The message is the path, a colon and the detail; with an empty path there is no such
        // beginning to check.
        if (!path.isEmpty())
            QVERIFY(QString::fromUtf8(e.what()).startsWith(path + QStringLiteral(": ")));
        QVERIFY(!e.detail().empty());
    }
}

void TestJson::numbersAreWrittenExactly_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QByteArray>("text");

    // Written as 2 it would come back as an integer, and the value would have changed its type.
    QTest::newRow("whole real keeps its fraction") << Json(2.0) << QByteArray("2.0");
    // The shortest digits that read back as the same double, not a longer form such as
    // 23.975999999999999.
    QTest::newRow("real shortest form") << Json(23.976) << QByteArray("23.976");
    QTest::newRow("integer beyond 2^53") << Json(qint64(9007199254740993LL)) << QByteArray("9007199254740993");
    // The magnitude of this value does not fit in a qint64, so a writer cannot simply negate it
    // and print the digits.
    QTest::newRow("int64 min") << Json(std::numeric_limits<qint64>::min()) << QByteArray("-9223372036854775808");
    QTest::newRow("text escapes") << json::fromQString(QStringLiteral("a\"b\n")) << QByteArray(R"("a\"b\n")");
}

void TestJson::numbersAreWrittenExactly()
{
    QFETCH(Json, value);
    QTEST(json::dump(value), "text");
}

void TestJson::malformedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut off") << QByteArray(R"({"Id":"x")");
    QTest::newRow("trailing garbage") << QByteArray(R"({} x)");
    // The bytes ff and fe occur nowhere in valid UTF-8.
    QTest::newRow("invalid utf-8") << QByteArray("\"\xff\xfe\"");
    QTest::newRow("html error page") << QByteArray("<html>502</html>");
    // The brackets balance, so depth is the only thing wrong here. A parser that calls itself for
    // each level could run out of stack on such a text.
    QTest::newRow("hostile nesting") << QByteArray(100000, '[') + QByteArray(100000, ']');
}

void TestJson::malformedText()
{
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(JsonError, json::parse(text));
    // An answer's reader refuses the same texts, with the same words.
    try {
        json::parseAnswer(text);
        QFAIL("a malformed answer was read");
    } catch (const JsonError &e) {
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a test for the prefix.
        QVERIFY2(e.detail().rfind(json::kMalformedPrefix, 0) == 0, e.what());
    }
}

void TestJson::deepButReasonableNesting()
{
    // Brackets inside strings do not count as nesting.
    const QByteArray inString = "[\"" + QByteArray(2000, '[') + "\\\"\"]";
    // The text holds 2000 brackets and an escaped quote, which is one character once read. The
    // escape also checks that the nesting count does not take that quote for the end of the
    // string.
    QCOMPARE(json::parse(inString).at(0).get<std::string>().size(), size_t(2001));
    const QByteArray deep = QByteArray(200, '[') + QByteArray(200, ']');
    QCOMPARE(json::dump(json::parse(deep)), deep);
}

void TestJson::writerNullModes()
{
    const std::optional<QString> none;
    // In the default mode an empty optional leaves out its key altogether.
    QCOMPARE(json::dump(json::ObjectWriter().put("A", none).put("B", 1).take()), QByteArray(R"({"B":1})"));
    QCOMPARE(json::dump(json::ObjectWriter(json::ObjectWriter::Nulls::WriteNull).put("A", none).put("B", 1).take()),
             QByteArray(R"({"A":null,"B":1})"));
    // Values of every kind a record writes, keys in call order.
    const char *noText = nullptr;
    // The names run backwards from z to r, so sorting would show. Null pointers are written as
    // null even in the default mode, unlike empty optionals. A plain "c" must stay text, although
    // C++ would rather turn a char pointer into a bool than into a QString.
    const Json mixed = json::ObjectWriter()
                           .put("z", 1)
                           .put("y", qint64(-2))
                           .put("x", 0.5)
                           .put("w", true)
                           .put("v", "c")
                           .put("u", noText)
                           .put("t", nullptr)
                           .put("s", QStringList{QStringLiteral("a")})
                           .put("r", quint64(18446744073709551615ULL))
                           .take();
    QCOMPARE(json::dump(mixed),
             QByteArray(R"({"z":1,"y":-2,"x":0.5,"w":true,"v":"c","u":null,"t":null,"s":["a"],"r":18446744073709551615})"));
}

// Within its bounds an answer reads exactly as parse reads it: order, numbers, duplicate names
// (the last value in the place of the first, also in an object large enough to be indexed),
// nesting up to the parser's limit.
void TestJson::answersWithinBoundsReadAsParsed()
{
    // A hundred members share 70 names, so k0 to k29 come twice: k0 keeps the first place but ends
    // with the value 70.
    QByteArray wide = "{";
    for (int i = 0; i < 100; ++i)
        wide += "\"k" + QByteArray::number(i % 70) + "\":" + QByteArray::number(i) + (i < 99 ? "," : "}");
    const QList<QByteArray> texts = {
        R"({"Id":"zé","Size":9007199254740993,"Ratio":2.0,"Tags":["b","a"],"First":{"z":1,"a":[null,true,-1.5]}})",
        R"({"a":1,"b":2,"a":3})",
        wide,
        "\"just a text\"",
        QByteArray(512, '[') + QByteArray(512, ']'),
    };
    for (const QByteArray &text : texts) {
        json::AnswerCuts cuts;
        const Json read = json::parseAnswer(text, {}, &cuts);
        QCOMPARE(json::dump(read), json::dump(json::parse(text)));
        // Nothing may be counted as cut when the default bounds were not reached.
        QVERIFY(!cuts.any());
    }
    // One level more than the 512 accepted above.
    QVERIFY_THROWS_EXCEPTION(JsonError, json::parseAnswer(QByteArray(513, '[') + QByteArray(513, ']')));
}

void TestJson::answersAreCutToTheirBounds_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<json::AnswerBounds>("bounds");
    // The last three columns count the texts, lists and objects that were cut, not how many bytes,
    // elements or members each of them lost.
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<int>("texts");
    QTest::addColumn<int>("lists");
    QTest::addColumn<int>("objects");

    // Texts keep four bytes, lists three elements and objects two members; the value bound of 100
    // is out of reach for these rows.
    const json::AnswerBounds small{.textBytes = 4, .listLength = 3, .members = 2, .values = 100};
    QTest::newRow("text cut at its bound") << QByteArray(R"(["abcdefgh"])") << small << QByteArray(R"(["abcd"])") << 1 << 0 << 0;
    // "é" is two bytes and "字" three: the cut never splits one.
    QTest::newRow("text cut before a split character") << QByteArray("[\"ab\xc3\xa9\xc3\xa9\"]") << small
                                                       << QByteArray("[\"ab\xc3\xa9\"]") << 1 << 0 << 0;
    // The second character would end at byte six, so the cut falls back from four bytes to three.
    QTest::newRow("text of wide characters") << QByteArray("\"\xe5\xad\x97\xe5\xad\x97\"") << small
                                             << QByteArray("\"\xe5\xad\x97\"") << 1 << 0 << 0;
    QTest::newRow("text at its bound kept") << QByteArray(R"(["abcd"])") << small << QByteArray(R"(["abcd"])") << 0 << 0 << 0;
    // The dropped fourth element is never looked at: two lists cut, the outer and the first.
    QTest::newRow("list cut, nested lists each on their own")
        << QByteArray(R"([[1,2,3,4],[5],[6],[7,8,9,10,11]])") << small << QByteArray(R"([[1,2,3],[5],[6]])") << 0 << 2 << 0;
    // The inner list of six is over the bound too, but it sits in the dropped fourth element, so
    // one cut list is counted.
    QTest::newRow("dropped elements hold what they hold")
        << QByteArray(R"({"It":[{"a":1},{"a":2},{"a":3},{"a":{"b":[1,2,3,4,5,6]}}]})") << small
        << QByteArray(R"({"It":[{"a":1},{"a":2},{"a":3}]})") << 0 << 1 << 0;
    // With a and b kept, c is a third name and goes with all it holds. The second a needs no new
    // place, so its 9 still replaces the 1.
    QTest::newRow("members past the bound dropped, a known name still replaced")
        << QByteArray(R"({"a":1,"b":2,"c":{"d":[1]},"a":9})") << small << QByteArray(R"({"a":9,"b":2})") << 0 << 0 << 1;
    // A name over the text bound of four bytes is not shortened, since that would make it another
    // name. The member goes, and the object counts as cut.
    QTest::newRow("a member with an overlong name dropped")
        << QByteArray(R"({"abcdefgh":1,"Id":"x"})") << small << QByteArray(R"({"Id":"x"})") << 0 << 0 << 1;
    // The name is cut after 16 bytes, while TotalRecordCount, itself 16 bytes long, just fits. Its
    // value stays 2 though one item is left, so the count in a cut answer can exceed the length of
    // its list.
    QTest::newRow("a server's page: long name, long list")
        << QByteArray(R"({"Items":[{"Name":"Episode one of many","Id":"1"},{"Name":"E2","Id":"2"}],"TotalRecordCount":2})")
        << json::AnswerBounds{.textBytes = 16, .listLength = 1, .members = 3, .values = 100}
        << QByteArray(R"({"Items":[{"Name":"Episode one of m","Id":"1"}],"TotalRecordCount":2})") << 1 << 1 << 0;
}

void TestJson::answersAreCutToTheirBounds()
{
    QFETCH(QByteArray, text);
    QFETCH(json::AnswerBounds, bounds);
    json::AnswerCuts cuts;
    const Json read = json::parseAnswer(text, bounds, &cuts);
    QTEST(json::dump(read), "kept");
    // The counters are cast because the columns hold int, and QTEST compares values of one type.
    QTEST(int(cuts.texts), "texts");
    QTEST(int(cuts.lists), "lists");
    QTEST(int(cuts.objects), "objects");
    // What is kept is a whole value again: it writes and reads back unchanged.
    QVERIFY(json::parse(json::dump(read)) == read);
}

// Every value kept counts, wherever it sits; what a cut dropped does not.
void TestJson::answerOverTheValueBoundIsRefused()
{
    const json::AnswerBounds bounds{.textBytes = 100, .listLength = 1000, .members = 1000, .values = 10};
    // Nine numbers and the list around them make ten, which is still within the bound.
    QCOMPARE(json::parseAnswer("[1,2,3,4,5,6,7,8,9]", bounds).size(), size_t(9));   // ten values with the list
    try {
        // Thirteen values against a bound of ten: the lists have to be counted along with the
        // numbers.
        json::parseAnswer("[[1,2,3],[4,5,6],[7,8,9]]", bounds);   // four lists and nine numbers
        QFAIL("an answer of more values than its bound was read");
    } catch (const JsonError &e) {
        QVERIFY2(e.detail().rfind(json::kTooManyValuesPrefix, 0) == 0, e.what());
    }
    // The same text passes once lists are cut to two: the outer list, two inner ones and four
    // numbers are seven values.
    const json::AnswerBounds cutFirst{.textBytes = 100, .listLength = 2, .members = 1000, .values = 10};
    QCOMPARE(json::dump(json::parseAnswer("[[1,2,3],[4,5,6],[7,8,9]]", cutFirst)), QByteArray("[[1,2],[4,5]]"));
}

// The answers of a hostile server under the size limit of an answer, with the bounds every answer
// is read with: a name and an overview of several megabytes, a list of 60,000 libraries, an object
// of 100,000 members (whose names would otherwise each be searched among all the others).
void TestJson::hostileTextsAndNamesOfAnAnswer()
{
    // The default bounds are used, and the sizes expected below are taken from them, so changing a
    // default does not break the test.
    const json::AnswerBounds bounds;
    // The overview: 15 MB of a three-byte character.
    const QByteArray item = "{\"Id\":\"1\",\"Name\":\"" + QByteArray(10 << 20, 'n') + "\",\"Overview\":\""
        + QByteArray("\xe5\xad\x97").repeated(5 << 20) + "\"}";
    json::AnswerCuts cuts;
    const Json read = json::parseAnswer(item, bounds, &cuts);
    QCOMPARE(read.at("Name").get_ref<const std::string &>().size(), size_t(bounds.textBytes));
    // A reference into read, which avoids copying the text and stays valid as long as read does.
    const std::string &overview = read.at("Overview").get_ref<const std::string &>();
    // Backing up to a character boundary costs at most two bytes of a three-byte character, so the
    // length lies less than three below the bound.
    QVERIFY(overview.size() <= size_t(bounds.textBytes) && overview.size() > size_t(bounds.textBytes) - 3);
    // A length divisible by three means that no character was split.
    QCOMPARE(overview.size() % 3, size_t(0));
    QCOMPARE(cuts.texts, 2);

    QByteArray views = "{\"Items\":[";
    for (int i = 0; i < 60000; ++i)
        views += (i ? ",{\"Id\":\"l" : "{\"Id\":\"l") + QByteArray::number(i) + "\",\"CollectionType\":\"movies\"}";
    views += "]}";
    const Json libraries = json::parseAnswer(views, bounds);
    QCOMPARE(qsizetype(libraries.at("Items").size()), bounds.listLength);
    // The last library kept is the one numbered listLength - 1, so the list was cut at its end and
    // kept its order.
    QCOMPARE(libraries.at("Items").back().at("Id").get<std::string>(), "l" + std::to_string(bounds.listLength - 1));

    QByteArray wide = "{";
    for (int i = 0; i < 100000; ++i)
        wide += (i ? ",\"m" : "\"m") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    // m5 comes again after the bound on members was passed long before. Its name is among those
    // kept, so the late value must still replace the early 5.
    wide += ",\"m5\":\"last\"}";
    const Json members = json::parseAnswer(wide, bounds);
    // The repeated m5 takes no place of its own, so the object holds exactly as many members as
    // the bound allows.
    QCOMPARE(qsizetype(members.size()), bounds.members);
    QCOMPARE(members.at("m5").get<std::string>(), std::string("last"));
}

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
