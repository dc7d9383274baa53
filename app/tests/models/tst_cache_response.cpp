// Response cache entries: body serialisation per response type, where the work is done, header
// restoring and the stored JSON form.

#include <QFloat16>   // QCOMPARE of two Json values weighs QTest's qfloat16 overload, which needs the whole type
#include <QTest>

#include <QCoro/QCoroTask>

#include "models/local/cache_response.h"

// QTest's data tables store and fetch column values through Qt's meta-type system, so both column
// types are declared to it here.
Q_DECLARE_METATYPE(CacheBodyKind)
Q_DECLARE_METATYPE(ResponseData)

class TestCacheResponse : public QObject
{
    Q_OBJECT

private slots:
    // Every row gives the value and the exact bytes it must be stored as, so a change of the
    // stored format shows up even if it would still round-trip.
    void bodiesRoundTrip_data()
    {
        QTest::addColumn<CacheBodyKind>("kind");
        QTest::addColumn<ResponseData>("data");
        QTest::addColumn<QByteArray>("stored");
        // The number is written as 2.0 on purpose: it must come back as 2.0 and not as 2, and the
        // output has no added spaces.
        QTest::newRow("json") << CacheBodyKind::json << ResponseData(json::parse(R"({"Items":[],"n":2.0})"))
                              << QByteArray(R"({"Items":[],"n":2.0})");
        QTest::newRow("plain text in UTF-8") << CacheBodyKind::plain << ResponseData(QStringLiteral("héllo 你好"))
                                             << QStringLiteral("héllo 你好").toUtf8();
        // The explicit length 3 is needed because the first byte is zero; a length measured as for
        // a C string would give an empty array.
        QTest::newRow("bytes as they are") << CacheBodyKind::bytes << ResponseData(QByteArray("\x00\xff\x10", 3))
                                           << QByteArray("\x00\xff\x10", 3);
    }
    void bodiesRoundTrip()
    {
        QFETCH(CacheBodyKind, kind);
        QFETCH(ResponseData, data);
        QFETCH(QByteArray, stored);
        const auto serialized = CacheResponse::serializeData(kind, data);
        QCOMPARE(serialized, std::optional<QByteArray>(stored));
        // Two ResponseData values are equal only if they hold the same alternative, so a plain
        // body restored as bytes would fail here even with the same content.
        QVERIFY(CacheResponse::deserializeData(kind, serialized) == data);
        // Absent stays absent.
        QVERIFY(!CacheResponse::serializeData(kind, std::monostate{}));
        QVERIFY(std::holds_alternative<std::monostate>(CacheResponse::deserializeData(kind, std::nullopt)));
    }

    // Both directions must refuse the stream kind by throwing, rather than storing or returning
    // something empty.
    void streamsAreNotSupported()
    {
        // A plain try block is used because the message is checked too. QFAIL is reached only when
        // nothing was thrown.
        try {
            CacheResponse::serializeData(CacheBodyKind::stream, QByteArray("x"));
            QFAIL("a stream body cannot be stored");
        } catch (const CacheResponseError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Response type not supported : ResponseType.stream."));
        }
        QVERIFY_THROWS_EXCEPTION(CacheResponseError,
                                 CacheResponse::deserializeData(CacheBodyKind::stream, QByteArray("x")));
        // Malformed stored JSON makes the restore fail.
        QVERIFY_THROWS_EXCEPTION(JsonError, CacheResponse::deserializeData(CacheBodyKind::json, QByteArray("{oops")));
    }

    // Optional values travel through the table as plain ones, with an empty string or -1 for none,
    // and are turned back into optionals in the test method.
    void contentLength_data()
    {
        QTest::addColumn<QString>("header");    // empty: no header
        QTest::addColumn<qint64>("recorded");   // -1: none
        QTest::addColumn<qint64>("expected");   // -1: none
        QTest::newRow("header") << "1234" << qint64(-1) << qint64(1234);
        QTest::newRow("header wins over recorded") << "10" << qint64(99) << qint64(10);
        QTest::newRow("recorded when no header") << "" << qint64(51201) << qint64(51201);
        QTest::newRow("neither") << "" << qint64(-1) << qint64(-1);
    }
    void contentLength()
    {
        QFETCH(QString, header);
        QFETCH(qint64, recorded);
        QFETCH(qint64, expected);
        // An unrelated header is present in every row, so the lookup has to pick by name and, with
        // no length header, still fall back to the recorded value.
        CacheHeaderList headers = {{QStringLiteral("Content-Type"), {QStringLiteral("application/json")}}};
        if (!header.isEmpty())
            headers.append({QStringLiteral("Content-Length"), {header}});
        const auto length =
            CacheResponse::getContentLength(headers, recorded < 0 ? std::nullopt : std::optional<qint64>(recorded));
        QCOMPARE(length, expected < 0 ? std::nullopt : std::optional<qint64>(expected));
    }

    void malformedContentLengthFails()
    {
        // The lower-case name matters: if the lookup missed it, the result would be the fallback 5
        // and nothing would be thrown. A malformed header must fail, not give way to the recorded
        // length.
        const CacheHeaderList headers = {{QStringLiteral("content-length"), {QStringLiteral("12abc")}}};
        QVERIFY_THROWS_EXCEPTION(CacheResponseError, CacheResponse::getContentLength(headers, 5));
    }

    // These rows pin the limit of 50 × 1024 bytes: 51,200 is still handled on the calling thread,
    // one byte more goes to a worker, and an unknown length counts as small.
    void largeBodiesUseAWorker_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("onCallingThread");
        QTest::newRow("no length") << qint64(-1) << true;
        QTest::newRow("51,200 bytes") << qint64(51200) << true;
        QTest::newRow("51,201 bytes") << qint64(51201) << false;
    }
    void largeBodiesUseAWorker()
    {
        QFETCH(qint64, length);
        QFETCH(bool, onCallingThread);
        const std::optional<qint64> contentLength = length < 0 ? std::nullopt : std::optional<qint64>(length);
        // The body is as long as the announced length, or 10 bytes in the row without one, where
        // length is -1.
        const QByteArray body(qMax<qint64>(length, 10), 'a');

        // Work on the calling thread finishes before the task is first awaited.
        auto store = CacheResponse::fromResponse(CacheBodyKind::plain, QString::fromLatin1(body), {}, contentLength,
                                                 std::nullopt);
        // Readiness must be read before waitFor, which moves the task away and finishes it. It is
        // compared only after the wait, because a failing QCOMPARE leaves the method at once.
        const bool storedAtOnce = store.isReady();
        const CacheResponse entry = QCoro::waitFor(std::move(store));
        QCOMPARE(storedAtOnce, onCallingThread);
        QCOMPARE(entry.data, std::optional<QByteArray>(body));

        // No length is passed here, so the entry alone must lead to the same choice of thread as
        // when it was stored.
        auto restore = entry.restoreData(CacheBodyKind::plain);
        const bool restoredAtOnce = restore.isReady();
        const ResponseData restored = QCoro::waitFor(std::move(restore));
        QCOMPARE(restoredAtOnce, onCallingThread);
        QCOMPARE(std::get<QString>(restored), QString::fromLatin1(body));
    }

    // 60,000 bytes is above the worker limit and the stream kind cannot be serialised, so the
    // exception starts on the worker and has to travel through the task to whoever awaits it.
    void workerFailuresReachTheCaller()
    {
        // The coroutine takes the task by value, so its frame owns it while suspended, and it
        // captures nothing that could go out of scope. Only CacheResponseError gives true; another
        // exception type passes on through waitFor.
        auto failsWithCacheError = [](QCoro::Task<CacheResponse> task) -> QCoro::Task<bool> {
            try {
                co_await task;
            } catch (const CacheResponseError &) {
                co_return true;
            }
            co_return false;
        };
        auto store = CacheResponse::fromResponse(CacheBodyKind::stream, QByteArray(60000, 'x'), {}, 60000, std::nullopt);
        QVERIFY(QCoro::waitFor(failsWithCacheError(std::move(store))));
    }

    void storedForm()
    {
        // The offset is deliberate: 03:04:05+01:00 must be stored as 02:04:05.000Z, which shows
        // the conversion to UTC.
        const DateTime expire = *DateTime::parse(u"2030-01-02T03:04:05+01:00");
        const CacheHeaderList headers = {{QStringLiteral("Content-Type"), {QStringLiteral("application/json")}},
                                         {QStringLiteral("Set-Cookie"), {QStringLiteral("a=1"), QStringLiteral("b=2")}}};
        const CacheResponse entry = QCoro::waitFor(
            CacheResponse::fromResponse(CacheBodyKind::json, json::parse("[1]"), headers, 3, expire));
        QVERIFY(entry.date.isUtc());
        const Json written = entry.toJson();
        // The keys are collected in iteration order, so this also checks that the Json type keeps
        // insertion order; sorted keys would start with contentLength.
        QStringList keys;
        for (auto it = written.begin(); it != written.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        QCOMPARE(keys, QStringList({"date", "expireTime", "data", "headers", "contentLength"}));
        QCOMPARE(written["expireTime"], Json("2030-01-02T02:04:05.000Z"));
        // The body is stored as a list of byte values: the text [1] is the bytes 91, 49 and 93.
        QCOMPARE(json::dump(written["data"]), QByteArray("[91,49,93]"));
        QCOMPARE(written["contentLength"], Json(3));

        // Going through text, not just the Json value, proves that dates and bytes survive an
        // actual write and read.
        const CacheResponse read = CacheResponse::fromJson(json::parse(json::dump(written)));
        QCOMPARE(read.date, entry.date);
        QCOMPARE(read.expireTime, entry.expireTime);
        QCOMPARE(read.data, entry.data);
        // The two Set-Cookie values must come back as separate entries in their old order, not
        // joined into one.
        QCOMPARE(read.getHeaders(), headers);

        // Without an expiry the key is null and reads back as none.
        const CacheResponse neverExpires =
            QCoro::waitFor(CacheResponse::fromResponse(CacheBodyKind::json, Json(1), {}, std::nullopt, std::nullopt));
        QVERIFY(neverExpires.toJson()["expireTime"].is_null());
        QVERIFY(neverExpires.toJson()["contentLength"].is_null());
        QVERIFY(!CacheResponse::fromJson(neverExpires.toJson()).expireTime);
    }

    // All four texts are valid JSON, so the JsonError has to come from fromJson and not from the
    // parser. The two rows about data carry a good date, which leaves data as the only cause.
    void storedFormFailures_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("no date") << QByteArray(R"({"data":[1]})");
        QTest::newRow("byte that is text") << QByteArray(R"({"date":"2024-01-01T00:00:00.000Z","data":["a"]})");
        QTest::newRow("data not a list") << QByteArray(R"({"date":"2024-01-01T00:00:00.000Z","data":"abc"})");
        QTest::newRow("date not ISO") << QByteArray(R"({"date":"today"})");
    }
    void storedFormFailures()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(JsonError, CacheResponse::fromJson(json::parse(text)));
    }

    void headersAreRestoredWithoutRegardToCase()
    {
        CacheResponse entry;
        // Five keys become three headers: names and single values are trimmed, the two spellings
        // of x-multi merge, the null value is dropped, and the number 5 turns into text.
        entry.headers = QByteArray(R"({" Content-Type ":" text/plain ","X-Multi":["a "," b"],"x-multi":["c"],)"
                                   R"("X-Null":null,"X-Number":5})");
        const CacheHeaderList restored = entry.getHeaders();
        QCOMPARE(restored.size(), 3);
        QCOMPARE(restored.at(0), (QPair<QString, QStringList>(QStringLiteral("Content-Type"), {"text/plain"})));
        // A later spelling of the same name replaces the values; list elements keep their text.
        QCOMPARE(restored.at(1).second, QStringList({"c"}));
        QCOMPARE(restored.at(2), (QPair<QString, QStringList>(QStringLiteral("X-Number"), {"5"})));

        // This is valid JSON but not an object, so there are no header names to read and the
        // restore must throw.
        entry.headers = QByteArray("[1,2]");
        QVERIFY_THROWS_EXCEPTION(JsonError, entry.getHeaders());
    }
};

// The guiless main still gives a core application, whose event loop waitFor runs while a worker is
// busy. The moc include below is needed because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestCacheResponse)
#include "tst_cache_response.moc"
