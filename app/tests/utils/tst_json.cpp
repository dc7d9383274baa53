// The JSON layer that every record reads and writes through.
#include <QTest>

#include "utils/json.h"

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

    static Mark fromJson(const Json &j)
    {
        json::ObjectReader r(j);
        return {r.getInt("StartPositionTicks"), r.getString("MarkerType", QStringLiteral("Chapter")),
                r.optString("ImageTag")};
    }
    Json toJson() const
    {
        return json::ObjectWriter(json::ObjectWriter::Nulls::WriteNull)
            .put("StartPositionTicks", start)
            .put("MarkerType", kind)
            .put("ImageTag", tag)
            .take();
    }
};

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
    Json providerIds;
    bool operator==(const Source &) const = default;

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
        s.first = r.optObject<Mark>("First", Mark::fromJson);
        s.marks = r.optList<Mark>("Chapters", Mark::fromJson);
        s.providerIds = r.getJson("ProviderIds");
        return s;
    }
    Json toJson() const
    {
        json::ObjectWriter w;
        w.put("Id", id).put("Size", size).put("Ratio", ratio).put("IsRemote", remote).put("Tags", tags);
        w.put("DateCreated", created);
        if (first)
            w.put("First", first->toJson());
        w.putList("Chapters", marks, [](const Mark &m) { return m.toJson(); });
        if (!providerIds.is_null())
            w.put("ProviderIds", providerIds);
        return w.take();
    }
};

}   // namespace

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
};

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
    QCOMPARE(s.size, 9007199254740993LL);
    QCOMPARE(s.created->microsecondsSinceEpoch() % 1000000, 123456);
    QCOMPARE(json::dump(s.toJson()), text);
    QCOMPARE(Source::fromJson(json::parse(json::dump(s.toJson()))), s);
}

void TestJson::readingRules_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<qint64>>("size");
    QTest::addColumn<std::optional<double>>("ratio");
    QTest::addColumn<QString>("id");

    using OI = std::optional<qint64>;
    using OD = std::optional<double>;
    QTest::newRow("absent keys take defaults") << QByteArray("{}") << OI() << OD() << QString();
    QTest::newRow("null reads like absent") << QByteArray(R"({"Size":null,"Ratio":null,"Id":null})") << OI() << OD() << QString();
    QTest::newRow("real cut toward zero") << QByteArray(R"({"Size":7.9})") << OI(7) << OD() << QString();
    QTest::newRow("negative real cut toward zero") << QByteArray(R"({"Size":-3.5})") << OI(-3) << OD() << QString();
    QTest::newRow("whole real with .0") << QByteArray(R"({"Size":12.0})") << OI(12) << OD() << QString();
    QTest::newRow("integer into a real field") << QByteArray(R"({"Ratio":2})") << OI() << OD(2.0) << QString();
    QTest::newRow("unknown keys ignored") << QByteArray(R"({"Nope":[1,2],"Id":"x"})") << OI() << OD() << QStringLiteral("x");
    QTest::newRow("int64 max exact") << QByteArray(R"({"Size":9223372036854775807})") << OI(9223372036854775807LL) << OD() << QString();
}

void TestJson::readingRules()
{
    QFETCH(QByteArray, text);
    const Source s = Source::fromJson(json::parse(text));
    QTEST(s.size, "size");
    QTEST(s.ratio, "ratio");
    QTEST(s.id, "id");
}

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
    QTest::newRow("integer beyond 64 bits") << QByteArray(R"({"Size":18446744073709551615})") << "Size";
    QTest::newRow("real beyond 64 bits") << QByteArray(R"({"Size":1e30})") << "Size";
    QTest::newRow("top level not an object") << QByteArray("[1]") << "";
}

void TestJson::wrongTypeNamesThePath()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, path);
    const Json j = json::parse(text);
    try {
        Source::fromJson(j);
        QFAIL("a value of the wrong form was read");
    } catch (const JsonError &e) {
        QCOMPARE(QString::fromStdString(e.path()), path);
        if (!path.isEmpty())
            QVERIFY(QString::fromUtf8(e.what()).startsWith(path + QStringLiteral(": ")));
        QVERIFY(!e.detail().empty());
    }
}

void TestJson::numbersAreWrittenExactly_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("whole real keeps its fraction") << Json(2.0) << QByteArray("2.0");
    QTest::newRow("real shortest form") << Json(23.976) << QByteArray("23.976");
    QTest::newRow("integer beyond 2^53") << Json(qint64(9007199254740993LL)) << QByteArray("9007199254740993");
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
    QTest::newRow("invalid utf-8") << QByteArray("\"\xff\xfe\"");
    QTest::newRow("html error page") << QByteArray("<html>502</html>");
    QTest::newRow("hostile nesting") << QByteArray(100000, '[') + QByteArray(100000, ']');
}

void TestJson::malformedText()
{
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(JsonError, json::parse(text));
}

void TestJson::deepButReasonableNesting()
{
    // Brackets inside strings do not count as nesting.
    const QByteArray inString = "[\"" + QByteArray(2000, '[') + "\\\"\"]";
    QCOMPARE(json::parse(inString).at(0).get<std::string>().size(), size_t(2001));
    const QByteArray deep = QByteArray(200, '[') + QByteArray(200, ']');
    QCOMPARE(json::dump(json::parse(deep)), deep);
}

void TestJson::writerNullModes()
{
    const std::optional<QString> none;
    QCOMPARE(json::dump(json::ObjectWriter().put("A", none).put("B", 1).take()), QByteArray(R"({"B":1})"));
    QCOMPARE(json::dump(json::ObjectWriter(json::ObjectWriter::Nulls::WriteNull).put("A", none).put("B", 1).take()),
             QByteArray(R"({"A":null,"B":1})"));
    // Values of every kind a record writes, keys in call order.
    const char *noText = nullptr;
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

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
