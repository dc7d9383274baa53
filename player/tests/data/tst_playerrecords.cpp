// The player's records: presence rules of the readers, the writers, and the derived operations
// that the session and the QML interface rely on.
#include "item.h"
#include "playbackdata.h"
#include "playerconfig.h"
#include "track.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Parses a row's JSON text for the readers under test. A typo in a literal aborts the run through
// qFatal; read as an empty object instead, it would let rows that expect absent fields pass for
// the wrong reason.
QJsonObject obj(const QByteArray &json)
{
    // A parse error leaves a null document, for which isObject() is false too, so the one check
    // below catches both broken text and a top-level array.
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        qFatal("test JSON is not an object: %s", json.constData());
    return doc.object();
}

// Compact text of an object for whole-object comparison. QJsonObject keeps its keys sorted, so two
// equal objects give the same bytes whatever order their keys were inserted in.
QByteArray text(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}   // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. The slots share no member state, so any of them can
// run alone or in another order.
class TestPlayerRecords : public QObject
{
    Q_OBJECT
private slots:
    void numberReadingRules_data();
    void numberReadingRules();
    void itemPresence();
    void itemRoundTrip();
    void itemWriterDetails();
    void imdbId_data();
    void imdbId();
    void invalidChapters_data();
    void invalidChapters();
    void titles_data();
    void titles();
    void chapterMarker_data();
    void chapterMarker();
    void mediaStreamOptionalsAndEquality();
    void playbackInfoAndSegments();

    void playerConfigFields_data();
    void playerConfigFields();
    void subtitleStyle_data();
    void subtitleStyle();
    void danmuConfigDefaults();
    void danmuConfigRoundTrip();
    void playbackData_data();
    void playbackData();
    void playbackDataWhole();
    void updatePlayerConfigWritesPresentFieldsOnly();
    void progressInfoKeys();

    void trackTexts_data();
    void trackTexts();
    void trackEquality();
};

// ---------------------------------------------------------------------------------------------
// Reading rules

void TestPlayerRecords::numberReadingRules_data()
{
    // Presence and value are separate columns because the value accessors give 0 for an absent
    // field too: "null" and "text" rows both end at 0 and differ only in the presence flag.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("indexPresent");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("ticksPresent");
    QTest::addColumn<qint64>("ticks");

    // 12345678901 is above the 32-bit limit of 2147483647, so this row fails if ticks ever pass
    // through an int.
    QTest::newRow("whole numbers") << QByteArray(R"({"IndexNumber":5,"RunTimeTicks":12345678901})") << true << 5 << true
                                   << qint64(12345678901);
    QTest::newRow("missing keys stay absent") << QByteArray("{}") << false << 0 << false << qint64(0);
    QTest::newRow("null keys stay absent") << QByteArray(R"({"IndexNumber":null,"RunTimeTicks":null})") << false << 0
                                           << false << qint64(0);
    // Presence follows from the key being there with a value other than null, not from its type.
    // The digits in the text are not parsed: "5" gives 0, not 5.
    QTest::newRow("text where a number belongs is a present 0")
        << QByteArray(R"({"IndexNumber":"5","RunTimeTicks":"12"})") << true << 0 << true << qint64(0);
    // The two number kinds treat a fraction differently: an int field accepts whole numbers only,
    // so 5.5 becomes 0 and not 5, while a tick field drops the fraction, 99.9 to 99.
    QTest::newRow("fraction: int gives 0, ticks truncate")
        << QByteArray(R"({"IndexNumber":5.5,"RunTimeTicks":99.9})") << true << 0 << true << qint64(99);
    // Rounding down would give -100 here; -99 pins truncation. The index of -3 shows that negative
    // whole numbers pass unchanged.
    QTest::newRow("negative ticks truncate toward zero")
        << QByteArray(R"({"IndexNumber":-3,"RunTimeTicks":-99.9})") << true << -3 << true << qint64(-99);
    // The same 30000000000 goes into both fields: it does not fit an int, which yields 0 and no
    // wrapped-around remainder, but fits the 64-bit ticks exactly.
    QTest::newRow("int beyond 32 bits gives 0") << QByteArray(R"({"IndexNumber":3e10,"RunTimeTicks":3e10})") << true << 0
                                                << true << qint64(30000000000);
    QTest::newRow("bool where a number belongs") << QByteArray(R"({"IndexNumber":true,"RunTimeTicks":false})") << true
                                                 << 0 << true << qint64(0);
    // Casting a double outside the range of qint64 is undefined behaviour in C++, so the reader
    // has to limit the value first. 1e300 ends at the largest qint64; the index key is left out
    // here and stays absent.
    QTest::newRow("huge ticks saturate instead of overflowing")
        << QByteArray(R"({"RunTimeTicks":1e300})") << false << 0 << true << std::numeric_limits<qint64>::max();
}

void TestPlayerRecords::numberReadingRules()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, indexPresent);
    QFETCH(int, index);
    QFETCH(bool, ticksPresent);
    QFETCH(qint64, ticks);
    const Item item = Item::fromJson(obj(json));
    // The raw optional is checked next to its accessor. Callers that use only indexNumber() cannot
    // tell a missing number from a real 0.
    QCOMPARE(item.IndexNumber.has_value(), indexPresent);
    QCOMPARE(item.indexNumber(), index);
    QCOMPARE(item.RunTimeTicks.has_value(), ticksPresent);
    QCOMPARE(item.runTimeTicks(), ticks);
}

// Covers the three cases a reader must keep apart: key missing or null (absent), key with the
// wrong type (present but empty), and key with a usable value.
void TestPlayerRecords::itemPresence()
{
    const Item nullUserData = Item::fromJson(obj(R"({"Name":"A","UserData":null,"SeriesId":""})"));
    QVERIFY(!nullUserData.hasUserData());
    // On an item without user data the accessor hands out a default record, so callers may read
    // through it without asking hasUserData() first.
    QCOMPARE(nullUserData.userData(), UserData());
    QCOMPARE(nullUserData.userData().playedPercentageValue(), 0.0);
    QVERIFY(nullUserData.hasSeriesId());   // present even when empty

    // Every key here holds a value of the wrong JSON type. The required Name falls back to an
    // empty text, while the optional fields count as present with empty content, since their keys
    // are there and not null.
    const Item wrongTypes = Item::fromJson(obj(R"({"Name":7,"Genres":"x","UserData":[1],"ProviderIds":5,"Chapters":{}})"));
    QCOMPARE(wrongTypes.Name, QString());
    QVERIFY(wrongTypes.Genres.has_value());
    QVERIFY(wrongTypes.Genres->isEmpty());
    QVERIFY(wrongTypes.hasUserData());
    QCOMPARE(wrongTypes.userData(), UserData());
    QVERIFY(wrongTypes.ProviderIds && wrongTypes.ProviderIds->isEmpty());
    QVERIFY(wrongTypes.Chapters && wrongTypes.Chapters->isEmpty());

    const Item empty;
    QVERIFY(empty.Name.isEmpty() && empty.Id.isEmpty() && empty.Type.isEmpty());
    // Name, Id and Type are written even when empty; all other keys are left out while their
    // fields are absent. A new required key would change this exact comparison.
    QCOMPARE(empty.toJson(), obj(R"({"Name":"","Id":"","Type":""})"));

    // Wrong elements in a list are kept as empty ones and not skipped, so the positions of the
    // rest do not shift: "b" stays at index 3, and the source "s" stays at index 1 behind a
    // default source made from the 5.
    const Item listWithJunk = Item::fromJson(obj(R"({"Genres":["a",1,null,"b"],"MediaSources":[5,{"Id":"s"}]})"));
    QCOMPARE(*listWithJunk.Genres, QStringList({"a", "", "", "b"}));
    QCOMPARE(listWithJunk.MediaSources->size(), 2);
    QCOMPARE(listWithJunk.MediaSources->at(0).Id, QString());
    QCOMPARE(listWithJunk.MediaSources->at(1).Id, QStringLiteral("s"));
}

// The literal must list every key the record knows, because the checks below can only notice a
// lost key that is in it. A field added to the record belongs here as well.
void TestPlayerRecords::itemRoundTrip()
{
    // Every key in the form the writer produces: reading and writing again gives the same object.
    const QJsonObject full = obj(R"({
        "Name":"Pilot","Id":"e1","Type":"Episode","RunTimeTicks":12345678901,"IndexNumber":5,"ParentIndexNumber":2,
        "ParentLogoItemId":"pl","ParentBackdropItemId":"pb","ParentBackdropImageTags":["t1","t2"],
        "UserData":{"PlayedPercentage":42.5,"PlaybackPositionTicks":98765432109,"IsFavorite":true,"Played":false,
                    "UnplayedItemCount":3},
        "SeriesName":"Show","SeriesId":"s1","SeasonId":"se1","SeriesPrimaryImageTag":"spt","SeasonName":"Season 2",
        "ImageTags":{"Primary":"p","Logo":"l","Thumb":"t"},"BackdropImageTags":["b"],"ParentLogoImageTag":"plt",
        "ParentId":"par","ChildCount":10,"CollectionType":"tvshows","Overview":"About",
        "MediaSources":[{"Protocol":"File","Id":"ms","Path":"/m.mkv","Type":"Default","Container":"mkv",
            "Size":4000000000,"Name":"m","RunTimeTicks":12345678901,"Bitrate":8000000,
            "MediaStreams":[{"Index":0,"Type":"Video","Codec":"h264","IsDefault":true,"BitRate":8000000,
                             "Width":1920,"Height":1080,"AverageFrameRate":25}],
            "DirectStreamUrl":"/v","SupportsDirectStream":true,"SupportsTranscoding":false}],
        "ProductionYear":2020,"ParentThumbItemId":"pt","ParentThumbImageTag":"ptt","PrimaryImageItemId":"pii",
        "PrimaryImageTag":"pit",
        "Chapters":[{"ChapterIndex":0,"Name":"Start","StartPositionTicks":0,"MarkerType":"Chapter","ImageTag":"c0"},
                    {"ChapterIndex":1,"Name":"Intro","StartPositionTicks":300000000,"MarkerType":"IntroStart"}],
        "Width":1920,"Height":1080,"ProviderIds":{"Imdb":"tt123","Tmdb":"456"},"IndexNumberEnd":6,
        "PrimaryImageAspectRatio":1.7777,"CommunityRating":8.5,"PremiereDate":"2020-01-02T03:04:05.000Z",
        "OfficialRating":"TV-14","Genres":["Drama"],"Taglines":["Tag"],
        "People":[{"Name":"N","Type":"Actor","Role":"R"}],"ServerId":"srv"})");
    const Item item = Item::fromJson(full);
    // Comparing the text of both objects covers nested objects, number forms and missing keys in
    // one step; 12345678901, for instance, must come back as a whole number and not in exponent
    // form.
    QCOMPARE(text(item.toJson()), text(full));
    // A second pass through reader and writer, this time judged by the record's own equality
    // instead of by its JSON.
    QCOMPARE(Item::fromJson(item.toJson()), item);

    // The copy for the app carries no media sources.
    const QJsonObject forApp = item.toJson(true);
    QVERIFY(!forApp.contains("MediaSources"));
    // Exactly one key fewer: the flag drops the media sources and must not take any other key with
    // it.
    QCOMPARE(forApp.size(), full.size() - 1);
}

void TestPlayerRecords::itemWriterDetails()
{
    // The parts of the image tags are optional one by one: Logo and Thumb were never read, so they
    // must not appear as empty texts in the written object.
    const Item onlyPrimary = Item::fromJson(obj(R"({"ImageTags":{"Primary":"p"}})"));
    QCOMPARE(onlyPrimary.toJson().value("ImageTags").toObject(), obj(R"({"Primary":"p"})"));

    // A date that cannot be parsed is present but invalid, and is written as an empty text. The
    // fallback "missing" makes the difference visible: had the key been left out, toString would
    // return that word and the comparison would fail.
    const Item badDate = Item::fromJson(obj(R"({"PremiereDate":"yesterday"})"));
    QVERIFY(badDate.PremiereDate.has_value());
    QVERIFY(!badDate.PremiereDate->isValid());
    QCOMPARE(badDate.toJson().value("PremiereDate").toString(QStringLiteral("missing")), QString());

    // The text has seven digits after the seconds, more than the three of a millisecond form, and
    // must still be read as midnight UTC on that day.
    const Item serverDate = Item::fromJson(obj(R"({"PremiereDate":"2023-01-15T00:00:00.0000000Z"})"));
    QCOMPARE(serverDate.PremiereDate->toUTC(), QDateTime(QDate(2023, 1, 15), QTime(0, 0), Qt::UTC));

    Chapter noTag;
    noTag.Name = QStringLiteral("c");
    QVERIFY(!noTag.toJson().contains("ImageTag"));

    // Of the user data, position, favourite and played are written with their defaults (0, false)
    // even if the input lacked them; the percentage and the unplayed count appear only when they
    // were read.
    const UserData noPercentage = UserData::fromJson(obj(R"({"Played":true})"));
    QCOMPARE(noPercentage.toJson(), obj(R"({"PlaybackPositionTicks":0,"IsFavorite":false,"Played":true})"));
}

// Two rules meet in this table: the provider key matches in any letter case, but the value must
// start with a lower-case "tt". Whatever fails either rule gives an empty text.
void TestPlayerRecords::imdbId_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("capital key, tt value") << QByteArray(R"({"ProviderIds":{"IMDB":"tt0111161"}})") << "tt0111161";
    QTest::newRow("lower-case key") << QByteArray(R"({"ProviderIds":{"imdb":"tt1"}})") << "tt1";
    QTest::newRow("person id nm") << QByteArray(R"({"ProviderIds":{"Imdb":"nm0000151"}})") << "";
    QTest::newRow("TT in capitals") << QByteArray(R"({"ProviderIds":{"Imdb":"TT0111161"}})") << "";
    // The value "tt9" has the right form but sits under another provider's key, so form alone is
    // not enough.
    QTest::newRow("other providers only") << QByteArray(R"({"ProviderIds":{"Tmdb":"278","Tvdb":"tt9"}})") << "";
    QTest::newRow("no provider ids") << QByteArray("{}") << "";
    // Keys are visited in sorted order, not in the order of the JSON text. Capitals sort before
    // small letters, so "IMDB" comes before "imdb" and tt1 wins although it is written second.
    QTest::newRow("first matching key in key order wins")
        << QByteArray(R"({"ProviderIds":{"imdb":"tt2","IMDB":"tt1"}})") << "tt1";
}

void TestPlayerRecords::imdbId()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    // An item without an id may return a null or an empty QString; both compare equal to the "" of
    // the rows.
    QCOMPARE(Item::fromJson(obj(json)).getImdbId(), expected);
}

// Chapters count as invalid when they look machine-made: one every 300 seconds over the whole run
// time and none with an image. Each row changes one of these conditions from the first row's
// pattern.
void TestPlayerRecords::invalidChapters_data()
{
    QTest::addColumn<qint64>("runTimeTicks");   // -1: absent
    QTest::addColumn<QList<qint64>>("startTicks");
    QTest::addColumn<int>("taggedChapter");   // -1: none has an image tag
    QTest::addColumn<bool>("chaptersPresent");
    QTest::addColumn<bool>("invalid");

    // Ticks in one second. It is a qint64 so that products such as 300 * s, which is 3000000000,
    // are computed in 64 bits and do not overflow an int.
    const qint64 s = 10000000;
    // For a run time of 600 s this is the full pattern: 600 / 300 + 1 = 3 chapters, at 0, 300 and
    // 600 s.
    const QList<qint64> every300 = {0, 300 * s, 600 * s};
    QTest::newRow("generated every 300 s") << 600 * s << every300 << -1 << true << true;
    // A single image tag is enough to make the list real, even though spacing and count still fit
    // the generated pattern.
    QTest::newRow("one chapter has an image") << 600 * s << every300 << 1 << true << false;
    QTest::newRow("a chapter at 301 s") << 600 * s << QList<qint64>{0, 301 * s, 600 * s} << -1 << true << false;
    // The start is 3005000000 ticks, or 300.5 s. It still counts as 300, so the spacing is judged
    // in whole seconds and the fraction is dropped.
    QTest::newRow("fraction of a second still generated")
        << 600 * s << QList<qint64>{0, 300 * s + 5000000, 600 * s} << -1 << true << true;
    // Both starts are multiples of 300 s, but 600 s of run time would call for three chapters and
    // there are two, so the list is taken as real.
    QTest::newRow("count differs from the run time") << 600 * s << QList<qint64>{0, 300 * s} << -1 << true << false;
    QTest::newRow("no run time") << qint64(-1) << every300 << -1 << true << true;
    // Together with the row before, this fixes the order of the checks: the image tag is looked at
    // first, and only then does a missing run time make the list invalid.
    QTest::newRow("image wins over a missing run time") << qint64(-1) << every300 << 0 << true << false;
    // An empty list and a missing key both read as invalid, so a caller needs only this one flag
    // to decide whether there are chapters worth showing.
    QTest::newRow("empty list") << 600 * s << QList<qint64>{} << -1 << true << true;
    QTest::newRow("no chapters") << 600 * s << QList<qint64>{} << -1 << false << true;
}

void TestPlayerRecords::invalidChapters()
{
    QFETCH(qint64, runTimeTicks);
    QFETCH(QList<qint64>, startTicks);
    QFETCH(int, taggedChapter);
    QFETCH(bool, chaptersPresent);
    QFETCH(bool, invalid);

    QJsonObject json;
    // The -1 of the table means that the key is not written at all. Inserting it would give a
    // present negative run time, which is another case than the absent one the row names.
    if (runTimeTicks >= 0)
        json.insert("RunTimeTicks", runTimeTicks);
    // Keeps an empty "Chapters" array apart from a missing key; in both cases startTicks is empty,
    // so the list alone could not tell them apart.
    if (chaptersPresent) {
        QJsonArray chapters;
        for (int i = 0; i < startTicks.size(); ++i) {
            QJsonObject c{{"ChapterIndex", i}, {"StartPositionTicks", startTicks[i]}};
            // With -1 in the table no index matches, and every chapter goes without an image tag.
            if (i == taggedChapter)
                c.insert("ImageTag", "tag");
            chapters.append(c);
        }
        json.insert("Chapters", chapters);
    }
    const Item item = Item::fromJson(json);
    QCOMPARE(item.isInvalidChapters(), invalid);
    // The QML interface reads the same through the gadget property.
    const QMetaProperty property =
        Item::staticMetaObject.property(Item::staticMetaObject.indexOfProperty("isInvalidChapters"));
    // The property is looked up by its name as text, which the compiler does not check, so
    // renaming the gadget property means changing the text here too.
    QCOMPARE(property.readOnGadget(&item).toBool(), invalid);
}

// An item with a series name is shown as an episode: the series as title, and "S<season>:E<number>
// - <name>" below. Without one, its own name is the title and the production year, if there is
// one, goes below.
void TestPlayerRecords::titles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("episode") << QByteArray(R"({"Name":"Pilot","SeriesName":"Show","ParentIndexNumber":2,"IndexNumber":5})")
                             << "Show"
                             << "S2:E5 - Pilot";
    QTest::newRow("episode without numbers") << QByteArray(R"({"Name":"Pilot","SeriesName":"Show"})") << "Show"
                                             << "S0:E0 - Pilot";
    // The choice depends on the key being present, not on its text: an empty series name still
    // gives the episode form, here with an empty title. Absent season and episode numbers appear
    // as 0.
    QTest::newRow("empty series name still counts") << QByteArray(R"({"Name":"Pilot","SeriesName":""})") << ""
                                                    << "S0:E0 - Pilot";
    QTest::newRow("film with a year") << QByteArray(R"({"Name":"Film","ProductionYear":1999})") << "Film"
                                      << "1999";
    QTest::newRow("nothing else") << QByteArray(R"({"Name":"Clip"})") << "Clip"
                                  << "";
    // An item's name can contain "%1" itself. Filling the text with chained QString::arg calls
    // would replace placeholders inside a name already inserted, so the row checks that "100%1 %2"
    // comes through untouched.
    QTest::newRow("name with placeholders stays as it is")
        << QByteArray(R"({"Name":"100%1 %2","SeriesName":"S","ParentIndexNumber":1,"IndexNumber":3})") << "S"
        << "S1:E3 - 100%1 %2";
}

void TestPlayerRecords::titles()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    const Item item = Item::fromJson(obj(json));
    QCOMPARE(item.getTitle(), title);
    QCOMPARE(item.getSubtitle(), subtitle);
}

// The marker is held as a number and written back as text. Three texts have codes, 1 to 3;
// everything else becomes 0 and is written as "Chapter", so an unknown marker such as "Outro" does
// not survive a round trip.
void TestPlayerRecords::chapterMarker_data()
{
    QTest::addColumn<QJsonValue>("marker");   // undefined: key missing
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("written");
    QTest::newRow("IntroStart") << QJsonValue("IntroStart") << 1 << "IntroStart";
    QTest::newRow("IntroEnd") << QJsonValue("IntroEnd") << 2 << "IntroEnd";
    QTest::newRow("CreditsStart") << QJsonValue("CreditsStart") << 3 << "CreditsStart";
    QTest::newRow("unknown text") << QJsonValue("Outro") << 0 << "Chapter";
    QTest::newRow("letter case matters") << QJsonValue("introstart") << 0 << "Chapter";
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0 << "Chapter";
    // The number 1 is not accepted as the code for IntroStart: only text is matched, so this ends
    // at 0 like any other unknown marker.
    QTest::newRow("number") << QJsonValue(1) << 0 << "Chapter";
}

void TestPlayerRecords::chapterMarker()
{
    QFETCH(QJsonValue, marker);
    QFETCH(int, code);
    QFETCH(QString, written);
    QJsonObject json{{"Name", "c"}};
    // The undefined value stands for a JSON object without the key, which must read the same as a
    // marker of unknown text.
    if (!marker.isUndefined())
        json.insert("MarkerType", marker);
    const Chapter c = Chapter::fromJson(json);
    QCOMPARE(c.MarkerType, code);
    QCOMPARE(c.toJson().value("MarkerType").toString(), written);
}

void TestPlayerRecords::mediaStreamOptionalsAndEquality()
{
    const MediaStream withRate = MediaStream::fromJson(obj(R"({"Index":1,"BitRate":8000000,"AverageFrameRate":23.976})"));
    QCOMPARE(withRate.BitRate, std::optional<qint64>(8000000));
    // Read back as an integer: bit rates are 64-bit whole numbers and must not change on the way
    // through the JSON.
    QCOMPARE(withRate.toJson().value("BitRate").toInteger(), qint64(8000000));
    QCOMPARE(*withRate.AverageFrameRate, 23.976f);
    // 23.976 has no exact binary form, so its float and double versions differ. Code that compares
    // this field needs a float literal, as in the line above.
    QVERIFY(double(*withRate.AverageFrameRate) != 23.976);   // narrowed to single precision

    // Reading and writing are not symmetric for a stream: the empty "Type" disappears on writing,
    // while "Index" and a false "IsDefault" are written.
    const MediaStream plain = MediaStream::fromJson(obj(R"({"Index":1,"Type":"","IsDefault":false})"));
    const QJsonObject written = plain.toJson();
    QVERIFY(!written.contains("BitRate"));
    QVERIFY(!written.contains("Type"));   // empty texts are left out
    QCOMPARE(written, obj(R"({"Index":1,"IsDefault":false})"));

    MediaStream a = plain, b = plain;
    QCOMPARE(a, b);
    b.BitDepth = 0;   // present 0 differs from absent
    QVERIFY(!(a == b));
}

void TestPlayerRecords::playbackInfoAndSegments()
{
    // In this record the list of sources is not optional: a missing key gives an empty list, so
    // callers can loop over it at once but cannot tell "missing" from "empty".
    const PlaybackInfo none = PlaybackInfo::fromJson(obj(R"({"PlaySessionId":"ps"})"));
    QVERIFY(none.MediaSources.isEmpty());
    QCOMPARE(none.PlaySessionId, QStringLiteral("ps"));
    const PlaybackInfo two = PlaybackInfo::fromJson(obj(R"({"MediaSources":[{"Id":"a","MediaStreams":[{"Index":3}]},{"Id":"b"}]})"));
    QCOMPARE(two.MediaSources.size(), 2);
    QCOMPARE(two.MediaSources[0].MediaStreams[0].Index, 3);
    QVERIFY(two.MediaSources[1].MediaStreams.isEmpty());

    // Segment times follow the tick rule of the items: 1234567.9 loses its fraction, and
    // 98765432109 needs 64 bits.
    const MediaSegment seg = MediaSegment::fromJson(obj(R"({"Type":"Intro","StartTicks":1234567.9,"EndTicks":98765432109})"));
    QCOMPARE(seg.Type, QStringLiteral("Intro"));
    QCOMPARE(seg.StartTicks, qint64(1234567));
    QCOMPARE(seg.EndTicks, qint64(98765432109));
}

// ---------------------------------------------------------------------------------------------
// Settings and start-up records

static QVariant configField(const PlayerConfig &c, const QString &name)
{
    // Lets a table row name a settings field as text. Enum fields are cast to int so that rows can
    // expect plain numbers; a field that a new row wants to test must be added here first.
    const QHash<QString, QVariant> fields{
        {"language", c.language},
        {"fastRewindDuration", c.fastRewindDuration},
        {"bufferSize", c.bufferSize},
        {"fastDecode", c.fastDecode},
        {"lastRate", c.lastRate},
        {"audioLanguage", c.audioLanguage},
        {"subtitleLanguage", c.subtitleLanguage},
        {"secondarySubtitleLanguage", c.secondarySubtitleLanguage},
        {"videoOut", c.videoOut},
        {"hwdec", c.hwdec},
        {"lastVolume", c.lastVolume},
        {"ignoreSSLCertificates", c.ignoreSSLCertificates},
        {"speedUpFactor", c.speedUpFactor},
        {"desktopThemeColoIndex", c.desktopThemeColoIndex},
        {"introSkipMode", int(c.introSkipMode)},
        {"traktWatchedThreshold", c.traktWatchedThreshold},
        {"rememberVideoAspect", int(c.rememberVideoAspect)},
    };
    // An unknown name gives an invalid QVariant, which the test checks before comparing, so a
    // misspelt field in a row is reported by its name.
    return fields.value(name);
}

void TestPlayerRecords::playerConfigFields_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    // Option texts are turned into index codes by exact match. For videoOut, "gpu" is 0 and
    // "libmpv" is 2; everything else, including "GPU" and a missing key, falls to 1.
    QTest::newRow("videoOut gpu") << QByteArray(R"({"videoOut":"gpu"})") << "videoOut" << QVariant(0);
    QTest::newRow("videoOut GPU differs in case") << QByteArray(R"({"videoOut":"GPU"})") << "videoOut" << QVariant(1);
    QTest::newRow("videoOut libmpv") << QByteArray(R"({"videoOut":"libmpv"})") << "videoOut" << QVariant(2);
    QTest::newRow("videoOut missing") << QByteArray("{}") << "videoOut" << QVariant(1);
    QTest::newRow("hwdec d3d11vaCopy") << QByteArray(R"({"hwdec":"d3d11vaCopy"})") << "hwdec" << QVariant(3);
    QTest::newRow("hwdec unknown") << QByteArray(R"({"hwdec":"vaapi"})") << "hwdec" << QVariant(0);
    // The codes of this setting start at -1 for "off", so 0 is not "off" here but the fallback for
    // unknown texts.
    QTest::newRow("introSkipMode off") << QByteArray(R"({"introSkipMode":"off"})") << "introSkipMode" << QVariant(-1);
    QTest::newRow("introSkipMode autoSkip") << QByteArray(R"({"introSkipMode":"autoSkip"})") << "introSkipMode" << QVariant(1);
    QTest::newRow("introSkipMode unknown") << QByteArray(R"({"introSkipMode":"always"})") << "introSkipMode" << QVariant(0);
    QTest::newRow("audioLanguage jpn") << QByteArray(R"({"audioLanguage":"jpn"})") << "audioLanguage" << QVariant(6);
    QTest::newRow("audioLanguage other") << QByteArray(R"({"audioLanguage":"other"})") << "audioLanguage" << QVariant(1);
    QTest::newRow("subtitleLanguage off") << QByteArray(R"({"subtitleLanguage":"off"})") << "subtitleLanguage" << QVariant(0);
    // The number 5 is not taken as a language code; only texts are matched, and the result is the
    // fallback 1, not 0, which is the code for "off".
    QTest::newRow("subtitleLanguage as a number") << QByteArray(R"({"subtitleLanguage":5})") << "subtitleLanguage" << QVariant(1);
    // The secondary subtitle language falls back to 0, unlike the primary one in the row above,
    // which falls back to 1.
    QTest::newRow("secondary language missing") << QByteArray("{}") << "secondarySubtitleLanguage" << QVariant(0);
    // A settings number of the wrong form gives the setting's own default. 55.5 is not a whole
    // number, so the volume becomes 100 and is not cut to 55 as a tick value would be.
    QTest::newRow("lastVolume 55.5") << QByteArray(R"({"lastVolume":55.5})") << "lastVolume" << QVariant(100);
    QTest::newRow("lastVolume 80") << QByteArray(R"({"lastVolume":80})") << "lastVolume" << QVariant(80);
    QTest::newRow("lastRate 2") << QByteArray(R"({"lastRate":2})") << "lastRate" << QVariant(2.0);
    QTest::newRow("lastRate as text") << QByteArray(R"({"lastRate":"2"})") << "lastRate" << QVariant(1.0);
    // Here a number too large for an int gives the default 300, whereas the item reader gives 0
    // for the same input.
    QTest::newRow("bufferSize beyond 32 bits") << QByteArray(R"({"bufferSize":3e10})") << "bufferSize" << QVariant(300);
    QTest::newRow("fastRewindDuration missing") << QByteArray("{}") << "fastRewindDuration" << QVariant(10);
    // Only a JSON true switches a flag on; the number 1 is not converted.
    QTest::newRow("fastDecode as 1") << QByteArray(R"({"fastDecode":1})") << "fastDecode" << QVariant(false);
    QTest::newRow("ignoreSSLCertificates") << QByteArray(R"({"ignoreSSLCertificates":true})") << "ignoreSSLCertificates"
                                           << QVariant(true);
    QTest::newRow("theme colour index default") << QByteArray("{}") << "desktopThemeColoIndex" << QVariant(4);
    QTest::newRow("speed-up default") << QByteArray("{}") << "speedUpFactor" << QVariant(2.0);
    QTest::newRow("trakt threshold default") << QByteArray("{}") << "traktWatchedThreshold" << QVariant(0.8);
    QTest::newRow("aspect crop") << QByteArray(R"({"rememberVideoAspect":"crop"})") << "rememberVideoAspect" << QVariant(2);
    QTest::newRow("aspect unknown") << QByteArray(R"({"rememberVideoAspect":"zoom"})") << "rememberVideoAspect" << QVariant(0);
    QTest::newRow("language kept as text") << QByteArray(R"({"language":"hant"})") << "language" << QVariant("hant");
}

void TestPlayerRecords::playerConfigFields()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    const QVariant got = configField(PlayerConfig::fromJson(obj(json)), field);
    // Without this check a wrong field name would show up only as a confusing value mismatch.
    QVERIFY2(got.isValid(), qPrintable(field));
    QCOMPARE(got, expected);
}

// Colours are signed 32-bit numbers holding alpha, red, green and blue bytes: -1 is 0xFFFFFFFF
// (opaque white), -16777216 is 0xFF000000 (opaque black) and -65536 is 0xFFFF0000 (opaque red).
void TestPlayerRecords::subtitleStyle_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("subColor");
    QTest::addColumn<int>("subBorderColor");
    QTest::addColumn<bool>("fontPresent");
    QTest::addColumn<QString>("font");

    QTest::newRow("defaults") << QByteArray("{}") << -1 << -16777216 << false << "";
    // 4294967295 is the unsigned form of white and does not fit an int, so the default is used.
    // That default is -1, the same colour, so the result is white either way.
    QTest::newRow("unsigned white is out of range") << QByteArray(R"({"subColor":4294967295})") << -1 << -16777216 << false << "";
    QTest::newRow("signed colours") << QByteArray(R"({"subColor":-65536,"subBorderColor":-16777216})") << -65536 << -16777216
                                    << false << "";
    QTest::newRow("font as a number is present and empty") << QByteArray(R"({"subFont":12})") << -1 << -16777216 << true << "";
    QTest::newRow("font") << QByteArray(R"({"subFont":"Noto Sans"})") << -1 << -16777216 << true << "Noto Sans";
}

void TestPlayerRecords::subtitleStyle()
{
    QFETCH(QByteArray, json);
    QFETCH(int, subColor);
    QFETCH(int, subBorderColor);
    QFETCH(bool, fontPresent);
    QFETCH(QString, font);
    const SubtitleStyle s = SubtitleStyle::fromJson(obj(json));
    QCOMPARE(s.subColor, subColor);
    QCOMPARE(s.subBorderColor, subBorderColor);
    QCOMPARE(s.subFont.has_value(), fontPresent);
    QCOMPARE(s.subFont.value_or(QString()), font);
    // The font key is written exactly when the field is present, even if its text is empty, so the
    // number 12 in the table comes back as "subFont":"" and stays present on the next read.
    QCOMPARE(s.toJson().contains("subFont"), fontPresent);
    QCOMPARE(SubtitleStyle::fromJson(s.toJson()), s);

    // Through the player settings: read only when the key is there; a non-object gives defaults.
    QJsonObject config{{"subtitleStyle", obj(json)}};
    QCOMPARE(PlayerConfig::fromJson(config).subtitleStyle, s);
    // The text "big" where an object belongs must not fail or leave a half-read style; it gives
    // the same record as a default-constructed one.
    QCOMPARE(PlayerConfig::fromJson(obj(R"({"subtitleStyle":"big"})")).subtitleStyle, SubtitleStyle());
}

// The defaults differ by origin. Settings read from an empty object have the danmu display off and
// one built-in address; a default-constructed PlayerConfig has it on and no address. Code that
// swaps one for the other changes behaviour.
void TestPlayerRecords::danmuConfigDefaults()
{
    const PlayerConfig read = PlayerConfig::fromJson(obj("{}"));
    QVERIFY(!read.danmuConfig.enable);
    QCOMPARE(read.danmuConfig.urls.size(), 1);
    QCOMPARE(read.danmuConfig.urls[0].name, QStringLiteral("弹弹Play"));
    QVERIFY(read.danmuConfig.urls[0].url.startsWith("https://"));

    const PlayerConfig made;
    QVERIFY(made.danmuConfig.enable);
    QVERIFY(made.danmuConfig.urls.isEmpty());

    // Once the "urls" key is there, an empty list or null means no addresses, and the built-in one
    // is not filled in.
    QVERIFY(DanmuConfig::fromJson(obj(R"({"urls":[]})")).urls.isEmpty());
    QVERIFY(DanmuConfig::fromJson(obj(R"({"urls":null})")).urls.isEmpty());
    // The 7 becomes an entry with empty name and address, so the list keeps its length.
    // "SimplifiedChinese" with a capital S does not match and ends at code 0.
    const DanmuConfig odd = DanmuConfig::fromJson(obj(R"({"urls":[{"name":"a","url":"u"},7],"danmuLanguage":"SimplifiedChinese"})"));
    QCOMPARE(odd.urls, (QList<DanmuUrl>{{"a", "u"}, {"", ""}}));
    QCOMPARE(odd.danmuLanguage, 0);
}

// Language and match mode are numbers in the record and texts in JSON, so both directions of the
// mapping have to agree: "traditionalChinese" to 2 and back, "fileNameOnly" to 1 and back.
void TestPlayerRecords::danmuConfigRoundTrip()
{
    DanmuConfig c = DanmuConfig::fromJson(obj(R"({
        "enable":true,"maxScrollLines":7,"scrollSpeed":6.5,"blockedWords":"a|b","danmuLanguage":"traditionalChinese",
        "danmuMatchMode":"fileNameOnly","danmuImplementationMode":"canvas","visible":false,
        "urls":[{"name":"x","url":"https://x"},{"name":"y","url":"https://y"}]})"));
    QCOMPARE(c.danmuLanguage, 2);
    QCOMPARE(c.danmuMatchMode, 1);
    const QJsonObject written = c.toJson();
    QCOMPARE(written.value("danmuLanguage").toString(), QStringLiteral("traditionalChinese"));
    QCOMPARE(written.value("danmuMatchMode").toString(), QStringLiteral("fileNameOnly"));
    QCOMPARE(DanmuConfig::fromJson(written), c);
    // The constructed defaults, on and without addresses, must come back as they are and not turn
    // into the ones that an empty settings object gives.
    QCOMPARE(DanmuConfig::fromJson(DanmuConfig().toJson()), DanmuConfig());
}

// Start-up data follows the presence rules of the items: missing or null is absent, and the wrong
// type is a present 0.
void TestPlayerRecords::playbackData_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("audioPresent");
    QTest::addColumn<int>("audio");
    QTest::addColumn<bool>("positionPresent");
    QTest::addColumn<qint64>("position");

    QTest::newRow("absent") << QByteArray("{}") << false << 0 << false << qint64(0);
    QTest::newRow("null") << QByteArray(R"({"audioStreamIndex":null,"position":null})") << false << 0 << false << qint64(0);
    QTest::newRow("text gives present 0") << QByteArray(R"({"audioStreamIndex":"2","position":"9"})") << true << 0 << true
                                          << qint64(0);
    // -1 is a value of its own, a present "no stream", and must stay apart from an absent index,
    // where nothing was said about the stream.
    QTest::newRow("no stream stays -1") << QByteArray(R"({"audioStreamIndex":-1})") << true << -1 << false << qint64(0);
    // 5400000000 microseconds are 5400 seconds, or an hour and a half, and already more than an
    // int can hold.
    QTest::newRow("whole microseconds") << QByteArray(R"({"audioStreamIndex":3,"position":5400000000})") << true << 3 << true
                                        << qint64(5400000000);
    QTest::newRow("fraction truncates") << QByteArray(R"({"position":1500.9})") << false << 0 << true << qint64(1500);
}

void TestPlayerRecords::playbackData()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, audioPresent);
    QFETCH(int, audio);
    QFETCH(bool, positionPresent);
    QFETCH(qint64, position);
    const QtPlaybackData d = QtPlaybackData::fromJson(obj(json));
    QCOMPARE(d.audioStreamIndex.has_value(), audioPresent);
    // value_or(0) makes an absent field and a present 0 look alike, so this comparison means
    // something only together with the presence check before it.
    QCOMPARE(d.audioStreamIndex.value_or(0), audio);
    QCOMPARE(d.position.has_value(), positionPresent);
    QCOMPARE(d.position.value_or(0), position);
}

// Reads one complete start-up object with every kind of field in it, then one in which the nested
// fields have the wrong types.
void TestPlayerRecords::playbackDataWhole()
{
    const QtPlaybackData d = QtPlaybackData::fromJson(obj(R"({
        "embyServerId":7,"embyServerUrl":"https://media.example:8920","isJellyfin":true,"embyUserId":"u1",
        "accessToken":"tok","item":{"Name":"Film","Id":"i1","Type":"Movie"},
        "queryParameters":{"X-Emby-Client":"Zelvo","UserId":"u1","Count":3,"Flag":true},
        "authorization":"MediaBrowser Token=\"tok\"","userAgent":"Zelvo/1.0","deviceId":"dev",
        "configDir":"/c","logDir":"/l","deviceProfile":{"DeviceProfile":{"Name":"p"}},"strmDirectLinkPlay":true,
        "sourceId":"src","subtitleStreamIndex":4,"secondarySubtitleStreamIndex":-1,
        "playbackInfo":{"MediaSources":[{"Id":"src"}],"PlaySessionId":"ps"},"playlists":null})"));
    QCOMPARE(d.embyServerId, 7);
    QVERIFY(d.isJellyfin);
    QCOMPARE(d.item.Id, QStringLiteral("i1"));
    QCOMPARE(d.queryParameters.value("X-Emby-Client"), QVariant("Zelvo"));
    // Numbers in the query parameters are read through toInt, so the check does not depend on
    // which numeric type the variant holds. Texts and booleans keep their type and are compared as
    // variants.
    QCOMPARE(d.queryParameters.value("Count").toInt(), 3);
    QCOMPARE(d.queryParameters.value("Flag"), QVariant(true));
    // The outer deviceProfile keeps the object as sent, including its inner "DeviceProfile" key,
    // so readers have to go down one level more.
    QCOMPARE(d.deviceProfile.value("DeviceProfile").toObject().value("Name").toString(), QStringLiteral("p"));
    QCOMPARE(d.sourceId, std::optional<QString>("src"));
    QCOMPARE(d.subtitleStreamIndex, std::optional<int>(4));
    QCOMPARE(d.secondarySubtitleStreamIndex, std::optional<int>(-1));
    // The optional is tested first; reading PlaySessionId through an empty optional would be
    // undefined behaviour.
    QVERIFY(d.playbackInfo && d.playbackInfo->PlaySessionId == "ps");
    QVERIFY(!d.playlists.has_value());

    // A null or wrongly typed object gives an empty record or map. In the list, the 2 becomes an
    // empty text in second place, as with the lists of an item.
    const QtPlaybackData junk = QtPlaybackData::fromJson(obj(R"({"item":null,"queryParameters":[1,2],"deviceProfile":"x","playlists":["a",2]})"));
    QCOMPARE(junk.item, Item());
    QVERIFY(junk.queryParameters.isEmpty());
    QVERIFY(junk.deviceProfile.isEmpty());
    QCOMPARE(junk.playlists, std::optional<QStringList>(QStringList({"a", ""})));
}

// An update carries only the fields that were set, so its receiver can tell a changed setting from
// one not mentioned.
void TestPlayerRecords::updatePlayerConfigWritesPresentFieldsOnly()
{
    UpdatePlayerConfig onlyVolume;
    onlyVolume.lastVolume = 40;
    QCOMPARE(onlyVolume.toJson(), obj(R"({"lastVolume":40})"));

    UpdatePlayerConfig more;
    more.rememberVideoAspect = VideoAspectEnum::Stretch;
    // Presence decides, not the value: a false that was set is written, so leaving full screen is
    // reported too.
    more.isFullscreen = false;
    more.subtitleStyle = SubtitleStyle();
    const QJsonObject o = more.toJson();
    // keys() returns the names sorted, not in the order of assignment above, so a further name has
    // to be put in its alphabetical place.
    QCOMPARE(o.keys(), QStringList({"isFullscreen", "rememberVideoAspect", "subtitleStyle"}));
    QCOMPARE(o.value("rememberVideoAspect").toString(), QStringLiteral("stretch"));
    QCOMPARE(o.value("subtitleStyle").toObject(), SubtitleStyle().toJson());
    // With nothing set, the result is an empty object, with no nulls and no defaults.
    QCOMPARE(UpdatePlayerConfig().toJson(), QJsonObject());
}

void TestPlayerRecords::progressInfoKeys()
{
    PlaybackProgressInfo info;
    const QJsonObject fresh = info.toJson();
    // The exact count guards the whole set of keys: adding or dropping one in the record has to be
    // matched here and in the count of 20 below. EventName is the one left out until it is set.
    QCOMPARE(fresh.size(), 19);
    QVERIFY(!fresh.contains("EventName"));
    QCOMPARE(fresh.value("VolumeLevel").toInt(), 100);
    QCOMPARE(fresh.value("RepeatMode").toString(), QStringLiteral("RepeatNone"));
    QCOMPARE(fresh.value("PlayMethod").toString(), QStringLiteral("DirectStream"));
    QCOMPARE(fresh.value("CanSeek").toBool(), true);
    QCOMPARE(fresh.value("PlaylistLength").toInt(), 1);
    QCOMPARE(fresh.value("MaxStreamingBitrate").toInteger(), qint64(140000000));

    info.EventName = QStringLiteral("TimeUpdate");
    info.PositionTicks = 9007199254740993;   // 2^53 + 1: survives only as an integer
    // The check looks at the written bytes because a detour through a double would change the
    // number: 2^53 + 1 has no exact double form and would appear as 9007199254740992.
    const QByteArray written = QJsonDocument(info.toJson()).toJson(QJsonDocument::Compact);
    QCOMPARE(info.toJson().size(), 20);
    QVERIFY2(written.contains("\"PositionTicks\":9007199254740993"), written.constData());
}

// ---------------------------------------------------------------------------------------------
// Track

void TestPlayerRecords::trackTexts_data()
{
    QTest::addColumn<Track>("track");
    QTest::addColumn<bool>("off");
    QTest::addColumn<bool>("externalUrl");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");

    // An id of -1 with no file name and no external stream is the entry that turns the track off,
    // and it gets the fixed title "Off".
    Track off;
    off.id = -1;
    QTest::newRow("off entry") << off << true << false << "Off"
                               << "";

    // Copied from the off entry, so its id is still -1. The file name alone makes it a real entry:
    // it shows its own title and isOff() is false.
    Track externalFile = off;
    externalFile.externalFilename = QStringLiteral("/subs/a.srt");
    externalFile.title = QStringLiteral("a.srt");
    QTest::newRow("pseudo entry with a file name") << externalFile << false << false << "a.srt"
                                                   << "";

    // Without a display title, the stream's Title is used: "Commentary" wins over both the display
    // language "Japanese" and mpv's own title. The second line then comes from mpv's language,
    // "jpn".
    MediaStream langOnly;
    langOnly.DisplayLanguage = QStringLiteral("Japanese");
    langOnly.Title = QStringLiteral("Commentary");
    Track matched;
    matched.id = 2;
    matched.title = QStringLiteral("mpv title");
    matched.lang = QStringLiteral("jpn");
    matched.mediaStream = langOnly;
    QTest::newRow("server stream without display title") << matched << false << false << "Commentary"
                                                         << "jpn";

    // The next step down: with neither display title nor title, the display language becomes the
    // title. The second line stays empty because mpv gave no language.
    MediaStream onlyDisplayLanguage;
    onlyDisplayLanguage.DisplayLanguage = QStringLiteral("Japanese");
    Track matchedNoMpvTexts;
    matchedNoMpvTexts.id = 2;
    matchedNoMpvTexts.mediaStream = onlyDisplayLanguage;
    QTest::newRow("display language only, mpv gave nothing") << matchedNoMpvTexts << false << false << "Japanese"
                                                             << "";

    // With a display title, the second line is the stream's Title. That text is present but empty
    // here, and the line stays empty instead of falling back to mpv's "eng".
    MediaStream withDisplayTitle;
    withDisplayTitle.DisplayTitle = QStringLiteral("English - AAC - Stereo");
    withDisplayTitle.Title = QStringLiteral("");
    Track display;
    display.id = 1;
    display.title = QStringLiteral("t");
    display.lang = QStringLiteral("eng");
    display.mediaStream = withDisplayTitle;
    QTest::newRow("display title wins, its title below even when empty") << display << false << false
                                                                         << "English - AAC - Stereo"
                                                                         << "";

    // A server stream without any text gives "und", the same as a track about which nothing is
    // known.
    Track emptyStream;
    emptyStream.id = 3;
    emptyStream.mediaStream = MediaStream();
    QTest::newRow("stream with no texts") << emptyStream << false << false << "und"
                                          << "";

    Track emptyTitle;
    emptyTitle.id = 4;
    // Sets the optional to an empty text, which differs from leaving it unset: the title shown is
    // then empty, where the unset title in the last "nothing known" case gives "und".
    emptyTitle.title = QString();
    QTest::newRow("mpv title present but empty") << emptyTitle << false << false << ""
                                                 << "";

    // With no stream and no title, mpv's language moves up to be the title, and the second line is
    // empty so that "kor" does not appear twice.
    Track langOnlyTrack;
    langOnlyTrack.id = 5;
    langOnlyTrack.lang = QStringLiteral("kor");
    QTest::newRow("mpv language only") << langOnlyTrack << false << false << "kor"
                                       << "";

    Track nothing;
    nothing.id = 6;
    QTest::newRow("nothing known") << nothing << false << false << "und"
                                   << "";

    // The id is again -1, but the external flag and the server's stream make this a subtitle that
    // can still be fetched. It must report isExternalUrl() and not be mistaken for the off entry.
    Track placeholder;
    placeholder.id = -1;
    placeholder.external = true;
    MediaStream externalStream;
    externalStream.DisplayTitle = QStringLiteral("Chinese (External)");
    externalStream.Title = QStringLiteral("chs");
    placeholder.mediaStream = externalStream;
    QTest::newRow("server's external stream not loaded") << placeholder << false << true << "Chinese (External)"
                                                         << "chs";
}

void TestPlayerRecords::trackTexts()
{
    QFETCH(Track, track);
    QFETCH(bool, off);
    QFETCH(bool, externalUrl);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QCOMPARE(track.isOff(), off);
    QCOMPARE(track.isExternalUrl(), externalUrl);
    QCOMPARE(track.getDisplayTitle(), title);
    QCOMPARE(track.getDisplaySubtitle(), subtitle);
}

// Equality must cover the flags, the nested stream and the presence of optional texts; a field
// left out of it would let a changed track pass as unchanged.
void TestPlayerRecords::trackEquality()
{
    Track a;
    a.id = 1;
    a.type = QStringLiteral("sub");
    // Must be set before the copies are made: c changes the stream's Codec through the optional
    // further down, which would be undefined behaviour if it were empty.
    a.mediaStream = MediaStream();
    Track b = a;
    QCOMPARE(a, b);
    QVERIFY(QVariant::fromValue(a) == QVariant::fromValue(b));

    b.secondarySelected = true;
    QVERIFY(!(a == b));
    QVERIFY(QVariant::fromValue(a) != QVariant::fromValue(b));   // variants compare with the same rule

    Track c = a;
    // Changes only the nested stream, and only in c, since the copy has a stream of its own; the
    // comparison must therefore reach into the optional's content.
    c.mediaStream->Codec = QStringLiteral("ass");
    QVERIFY(!(a == c));
    Track d = a;
    d.title = QString();   // present but empty differs from absent
    QVERIFY(!(a == d));
    // The two lists are built separately, so they can be equal only by comparing their elements,
    // not by sharing the same data.
    QVERIFY(QVariant::fromValue(QList<Track>{a}) == QVariant::fromValue(QList<Track>{a}));
}

// Starts a QCoreApplication without a GUI, so the test runs on a machine with no display.
QTEST_GUILESS_MAIN(TestPlayerRecords)
#include "tst_playerrecords.moc"
