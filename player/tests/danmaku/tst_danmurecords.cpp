// Danmaku records: track makers and equality, what QML sees of the gadgets, and the readers of
// the service's and the plug-in's JSON answers.
#include "danmurecords.h"

#include <QJSEngine>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QTest>

// The tests build records through their makers or from JSON text and check them in two ways:
// directly as C++ values, and through the meta-object system or a QJSEngine, as QML would read
// them. No file or network is used, and apart from the registered meta types no state passes from
// one test to another.
class TestDanmuRecords : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots. QMetaType::fromName() in statesSeenByQml()
    // finds only names that have been registered by then.
    void initTestCase() { registerDanmuMetaTypes(); }

    void trackEquality_data();
    void trackEquality();
    void trackMakers();
    void trackPropertiesSeenByQml();
    void danmuUrlWrites();
    void statesSeenByQml();

    void numberFields_data();
    void numberFields();
    void answerReaders();
};

// The service track is the reference for most rows, and each of those changes one argument of the
// maker. Equality must notice each change; a field left out of operator== would make its row fail.
void TestDanmuRecords::trackEquality_data()
{
    QTest::addColumn<DanmuTrack>("a");
    QTest::addColumn<DanmuTrack>("b");
    QTest::addColumn<bool>("equal");
    using S = DanmuTrackStateEnum;
    const DanmuTrack dandan = DanmuTrack::dandanTrack(S::Success, "T", "/f.xml", false, 3);
    const DanmuTrack emby = DanmuTrack::embyTrack(S::Success, "T", "/f.xml", false, 3, "src");

    QTest::newRow("off tracks with the same selection") << DanmuTrack::offTrack(false) << DanmuTrack::offTrack(false) << true;
    QTest::newRow("off tracks differing in selection") << DanmuTrack::offTrack(false) << DanmuTrack::offTrack(true) << false;
    QTest::newRow("same service track") << dandan << DanmuTrack::dandanTrack(S::Success, "T", "/f.xml", false, 3) << true;
    QTest::newRow("service track selected") << dandan << DanmuTrack::dandanTrack(S::Success, "T", "/f.xml", true, 3) << false;
    QTest::newRow("other state") << dandan << DanmuTrack::dandanTrack(S::Failure, "T", "/f.xml", false, 3) << false;
    QTest::newRow("other count") << dandan << DanmuTrack::dandanTrack(S::Success, "T", "/f.xml", false, 4) << false;
    QTest::newRow("other file") << dandan << DanmuTrack::dandanTrack(S::Success, "T", "/g.xml", false, 3) << false;
    QTest::newRow("other kind, same fields") << dandan << emby << false;
    QTest::newRow("other media-server source") << emby
                                               << DanmuTrack::embyTrack(S::Success, "T", "/f.xml", false, 3, "other")
                                               << false;
}

void TestDanmuRecords::trackEquality()
{
    QFETCH(DanmuTrack, a);
    QFETCH(DanmuTrack, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    // List comparison relies on the element's operator==, so a list of tracks counts as changed
    // exactly when one of its tracks does.
    QCOMPARE(QList<DanmuTrack>{a} == QList<DanmuTrack>{b}, equal);
}

void TestDanmuRecords::trackMakers()
{
    // A default track has the kind Off but the state Idle. offTrack() below gives the same kind
    // with the state Success and a title, so the two are not equal.
    const DanmuTrack none;
    QCOMPARE(none.type, DanmuTrack::Off);
    QCOMPARE(none.state, DanmuTrackStateEnum::Idle);
    QCOMPARE(none.count, 0);
    QVERIFY(!none.selected);

    const DanmuTrack off = DanmuTrack::offTrack(true);
    QCOMPARE(off.title, QStringLiteral("Off"));
    QCOMPARE(off.state, DanmuTrackStateEnum::Success);
    QVERIFY(off.filePath.isEmpty());
    QVERIFY(off.selected);

    const DanmuTrack dandan = DanmuTrack::dandanTrack(DanmuTrackStateEnum::Loading, "Anime", "", false, 0);
    QCOMPARE(dandan.type, DanmuTrack::Dandan);
    // dandanTrack() takes no source argument and leaves the field empty; only embyTrack() fills
    // it.
    QVERIFY(dandan.source.isEmpty());

    const DanmuTrack emby = DanmuTrack::embyTrack(DanmuTrackStateEnum::Success, "Emby", "/x.xml", true, 9, "bili");
    QCOMPARE(emby.type, DanmuTrack::Emby);
    QCOMPARE(emby.source, QStringLiteral("bili"));
    QCOMPARE(emby.count, 9);
}

void TestDanmuRecords::trackPropertiesSeenByQml()
{
    const QMetaObject &mo = DanmuTrack::staticMetaObject;
    QStringList names;
    // Starting at propertyOffset() skips properties inherited from a base, so only those
    // DanmuTrack declares itself are listed.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        names << QString::fromLatin1(mo.property(i).name());
        // Each property must be read-only, so QML cannot change a track behind the C++ side.
        QVERIFY2(!mo.property(i).isWritable(), mo.property(i).name());
    }
    // The source name stays out of QML.
    QCOMPARE(names, (QStringList{"title", "filePath", "state", "selected", "count", "type"}));

    // QML compares the state and the kind by number.
    QJSEngine engine;
    // The gadget is wrapped for the engine, so the script reads it through the same properties
    // that are listed above.
    engine.globalObject().setProperty(
        "t", engine.toScriptValue(DanmuTrack::embyTrack(DanmuTrackStateEnum::Failure, "x", "/p", true, 5, "s")));
    // The literal numbers are the point of this check: Failure has to stay 3 and Emby 1.
    // Reordering either enum would still compile but would break comparisons by number in QML.
    QCOMPARE(engine.evaluate("t.state === 3 && t.type === 1 && t.count === 5 && t.selected && t.title === 'x'").toBool(),
             true);
}

// Unlike the track, DanmuUrl can be written from QML. writeOnGadget() changes the object behind
// the pointer, so each write shows directly in url.
void TestDanmuRecords::danmuUrlWrites()
{
    DanmuUrl url{"弹弹Play", "https://api.example/"};
    const QMetaObject &mo = DanmuUrl::staticMetaObject;
    const QMetaProperty urlProperty = mo.property(mo.indexOfProperty("url"));
    const QMetaProperty nameProperty = mo.property(mo.indexOfProperty("name"));
    QVERIFY(urlProperty.isWritable() && nameProperty.isWritable());

    // Writing the value already held must also report success and leave the record equal to what
    // it was.
    QVERIFY(urlProperty.writeOnGadget(&url, QStringLiteral("https://api.example/")));
    QCOMPARE(url, (DanmuUrl{"弹弹Play", "https://api.example/"}));
    QVERIFY(urlProperty.writeOnGadget(&url, QStringLiteral("http://127.0.0.1:1/dm")));
    // A null string is written here and compared with "" below. QString treats the two as equal,
    // so clearing the name in either way gives equal records.
    QVERIFY(nameProperty.writeOnGadget(&url, QString()));
    QCOMPARE(url, (DanmuUrl{"", "http://127.0.0.1:1/dm"}));
}

void TestDanmuRecords::statesSeenByQml()
{
    DanmuAnime anime;
    anime.animeId = 7;
    anime.danmuUrl = DanmuUrl{"n", "http://127.0.0.1:1/"};
    DanmuAnimeSearchState search{"kw", DanmuAnimeSearchState::Success, {anime}};
    // 5000000001 does not fit in 32 bits. A JavaScript number holds whole numbers exactly up to 2
    // to the power 53, so the strict comparison below works only if the id is not narrowed on the
    // way.
    DanmuAnimeDetailsState details{DanmuAnimeDetailsState::Loading, {DanmuEpisode{5000000001LL, "E", "1"}}};

    QJSEngine engine;
    engine.globalObject().setProperty("s", engine.toScriptValue(search));
    engine.globalObject().setProperty("d", engine.toScriptValue(details));
    // This reaches through three levels: the state, its list, which has to behave as an array with
    // a length, and the address record inside an element. Type 2 is Success.
    QCOMPARE(engine.evaluate("s.type === 2 && s.keyword === 'kw' && s.data.length === 1 && s.data[0].animeId === 7"
                             " && s.data[0].danmuUrl.url === 'http://127.0.0.1:1/'")
                 .toBool(),
             true);
    // Type 1 is Loading. The episode number is text, so it is compared with '1'; under strict
    // comparison the number 1 would not match.
    QCOMPARE(engine.evaluate("d.type === 1 && d.data[0].episodeId === 5000000001 && d.data[0].episodeNumber === '1'")
                 .toBool(),
             true);

    const DanmuAnimeSearchState idle;
    QCOMPARE(idle.type, DanmuAnimeSearchState::Idle);
    QVERIFY(idle.keyword.isEmpty() && idle.data.isEmpty());
    // The nested enums are looked up by their qualified names, so renaming or moving one fails
    // here at run time.
    QVERIFY(QMetaType::fromName("DanmuAnimeSearchState::StateType").isValid());
    QVERIFY(QMetaType::fromName("DanmuTrack::DanmuTrackType").isValid());
}

void TestDanmuRecords::numberFields_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("episodeId");
    QTest::addColumn<int>("animeId");

    QTest::newRow("plain numbers") << QByteArray(R"({"episodeId":123450001,"animeId":12345})") << 123450001LL << 12345;
    // 9007199254740993 is 2 to the power 53 plus 1, the first whole number a double cannot hold.
    // Read as a double it would come out as 9007199254740992.
    QTest::newRow("episode id past 32 bits stays exact") << QByteArray(R"({"episodeId":9007199254740993,"animeId":1})")
                                                         << 9007199254740993LL << 1;
    QTest::newRow("ids sent as text are 0") << QByteArray(R"({"episodeId":"17","animeId":"3"})") << 0LL << 0;
    // The two ids follow different rules for reals. An episode id loses its fraction, -7.9
    // becoming -7, while an anime id is accepted only if it is whole, as 2.0 is.
    QTest::newRow("real episode id truncates toward zero") << QByteArray(R"({"episodeId":-7.9,"animeId":2.0})") << -7LL
                                                           << 2;
    QTest::newRow("anime id with a fraction is 0") << QByteArray(R"({"episodeId":1,"animeId":7.5})") << 1LL << 0;
    // 2147483648 is one more than the largest 32-bit int. The result is 0, neither a wrapped
    // negative number nor the nearest limit.
    QTest::newRow("anime id past 32 bits is 0") << QByteArray(R"({"episodeId":1,"animeId":2147483648})") << 1LL << 0;
    QTest::newRow("null and booleans are 0") << QByteArray(R"({"episodeId":null,"animeId":true})") << 0LL << 0;
    // 1e30 is out of range for qint64 and gives 0, whereas -2147483648 is the smallest int and is
    // kept. The LL suffix makes the literal 64 bits wide before the minus sign applies.
    QTest::newRow("episode id beyond 64 bits is 0") << QByteArray(R"({"episodeId":1e30,"animeId":-2147483648})") << 0LL
                                                    << int(-2147483648LL);
}

// One JSON object feeds both a match and an episode, so the two readers must treat episodeId
// alike.
void TestDanmuRecords::numberFields()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, episodeId);
    QFETCH(int, animeId);
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    const DanmuMatch match = DanmuMatch::fromJson(o);
    QCOMPARE(match.episodeId, episodeId);
    QCOMPARE(match.animeId, animeId);
    QCOMPARE(DanmuEpisode::fromJson(o).episodeId, episodeId);
}

void TestDanmuRecords::answerReaders()
{
    // Malformed JSON gives an empty object here and no error, so a typing mistake in a literal
    // shows up as default values in the checks below.
    const auto obj = [](const char *json) { return QJsonDocument::fromJson(json).object(); };

    const DanmuAnimeData search = DanmuAnimeData::fromJson(obj(R"({"success":true,"errorMessage":"",
        "animes":[{"animeId":1,"bangumiId":"b1","animeTitle":"A","imageUrl":"http://i","episodeCount":12,
                   "typeDescription":"TV"}, 5, {"animeTitle":3}]})"));
    QVERIFY(search.success);
    QCOMPARE(search.animes.size(), 3);   // a non-object element still counts, with defaults
    QCOMPARE(search.animes[0].bangumiId, QStringLiteral("b1"));
    QCOMPARE(search.animes[0].episodeCount, 12);
    // Element 1 is the number 5. It becomes a default record rather than being skipped, so the
    // elements after it keep their index.
    QCOMPARE(search.animes[1], DanmuAnime());
    QVERIFY(search.animes[2].animeTitle.isEmpty());   // a number is not turned into text

    const DanmuAnimeDetailsData details = DanmuAnimeDetailsData::fromJson(obj(R"({"success":"yes",
        "bangumi":{"animeTitle":"B","episodes":[{"episodeId":10001,"episodeTitle":"第1话","episodeNumber":"1"}]}})"));
    // The flag does not gate the rest: the bangumi is read and checked although success is false.
    QVERIFY(!details.success);   // only a JSON boolean counts
    QCOMPARE(details.bangumi.animeTitle, QStringLiteral("B"));
    QCOMPARE(details.bangumi.episodes.value(0).episodeTitle, QStringLiteral("第1话"));
    // A missing object gives a default record, so callers need no separate test for its presence.
    QCOMPARE(DanmuAnimeDetailsData::fromJson(obj(R"({"success":true})")).bangumi, DanmuBangumi());

    const DanmuData comments = DanmuData::fromJson(obj(R"({"count":2,"comments":[{"cid":1,"p":"1.5,1,16777215,u","m":"hi"},
        {"p":"2,5,255"}]})"));
    QCOMPARE(comments.count, 2);
    // The second comment has no "m" and is kept with empty text. Dropping it is left to the XML
    // builder, which writes no element for a comment without text.
    QCOMPARE(comments.comments, (QList<DanmuComment>{{"1.5,1,16777215,u", "hi"}, {"2,5,255", ""}}));
    // An object where an array is expected is read as an empty list, not as an error.
    QVERIFY(DanmuData::fromJson(obj(R"({"count":0,"comments":{}})")).comments.isEmpty());

    const DanmuMatchData match = DanmuMatchData::fromJson(obj(R"({"isMatched":true,"success":true,
        "matches":[{"episodeId":5,"animeId":6,"animeTitle":"T","episodeTitle":"E","typeDescription":"D"}]})"));
    QVERIFY(match.isMatched && match.success);
    QCOMPARE(match.matches.value(0).typeDescription, QStringLiteral("D"));

    const EmbyDanmuData emby = EmbyDanmuData::fromJson(obj(R"({"data":[{"source":"bilibili",
        "danmuEvents":[{"p":"1,1,0","m":"a"}]},{"source":"other"}]})"));
    QCOMPARE(emby.data.size(), 2);
    QCOMPARE(emby.data[0].source, QStringLiteral("bilibili"));
    QCOMPARE(emby.data[0].danmuEvents.size(), 1);
    // A source without "danmuEvents" stays in the list with no events, which is why two sources
    // are counted above.
    QVERIFY(emby.data[1].danmuEvents.isEmpty());

    // An empty answer equals a default record, so an object without any fields introduces no
    // values of its own.
    QCOMPARE(DanmuMatchData::fromJson(QJsonObject()), DanmuMatchData());
}

// A QCoreApplication is enough here: the script engine is used without any window or QML scene.
QTEST_GUILESS_MAIN(TestDanmuRecords)
#include "tst_danmurecords.moc"
