// The danmaku choices file: last chosen kind, remembered episodes per item or season, the limit of
// 100 records, and damaged files.
#include "danmuchoices.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The final slash matters: one row below configures the same address without it and expects no
// match.
const QString Service = QStringLiteral("http://127.0.0.1:1/");

// Each service gets the same name, so in these tests only the address tells them apart.
DanmuConfig configWith(const QStringList &urls, bool remember = true)
{
    DanmuConfig c;
    c.rememberSelectedDanmu = remember;
    for (const QString &u : urls)
        c.urls << DanmuUrl{QStringLiteral("n"), u};
    return c;
}

// A null seasonId makes an item that stands alone, such as a film; a null index makes an episode
// without a number.
Item episode(const QString &id, const std::optional<QString> &seasonId, std::optional<int> index)
{
    Item item;
    item.Id = id;
    item.SeasonId = seasonId;
    item.IndexNumber = index;
    return item;
}

}   // namespace

// Each test works on its own settings file, and Qt Test calls init before every test function and
// every data row, so no row sees what another one wrote. The slots ending in _data supply the rows
// for the slot of the same name.
class TestDanmuChoices : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void lastDanmu_data();
    void lastDanmu();
    void rememberAndFind_data();
    void rememberAndFind();
    void seasonChoiceIsReplacedAndMovesToEnd();
    void keepsAtMostHundred();
    void recordsSurviveReopening();
    void damagedArrays_data();
    void damagedArrays();

private:
    // Assigning a new directory destroys the previous one, which removes its files.
    std::unique_ptr<QTemporaryDir> _dir;
    QString iniPath() const { return _dir->filePath("danmu_config.ini"); }
};

void TestDanmuChoices::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

void TestDanmuChoices::lastDanmu_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hasSource");

    // Going by the row names, type 2 is off, 1 the media server and 0 the service. A missing or
    // unreadable type is expected to give 0, and the source is judged separately from it.
    QTest::newRow("Off without a source") << QVariantMap{{"type", 2}} << 2 << false;
    QTest::newRow("media server with its source") << QVariantMap{{"type", 1}, {"source", "bili"}} << 1 << true;
    QTest::newRow("map without type reads as the service") << QVariantMap{{"source", "x"}} << 0 << true;
    QTest::newRow("type that is no number reads as the service") << QVariantMap{{"type", "abc"}} << 0 << false;
}

void TestDanmuChoices::lastDanmu()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, type);
    QFETCH(bool, hasSource);
    const LastDanmu last = LastDanmu::fromVariantMap(stored);
    QCOMPARE(last.type, type);
    QCOMPARE(last.source.has_value(), hasSource);

    // Round trip through the file, in the map form that the file keeps.
    {
        DanmuChoices choices(iniPath());
        // The file does not exist yet, so nothing may be found before the first save.
        QVERIFY(!choices.lastDanmu());
        choices.saveLastDanmu(last.type, last.source);
    }
    // The first object has gone out of scope by now, so the value has to come from the file.
    DanmuChoices reopened(iniPath());
    QCOMPARE(reopened.lastDanmu(), std::optional<LastDanmu>(last));
}

void TestDanmuChoices::rememberAndFind_data()
{
    QTest::addColumn<Item>("stored");    // the item playing when the choice was made
    QTest::addColumn<Item>("playing");   // the item playing when it is looked up
    QTest::addColumn<QStringList>("configured");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("found");

    const Item film = episode("film", std::nullopt, std::nullopt);
    const Item e1 = episode("e1", QString("s1"), 1);
    const Item e2 = episode("e2", QString("s1"), 2);
    QTest::newRow("item without a season") << film << film << QStringList{Service} << true << true;
    QTest::newRow("another episode of the same season") << e1 << e2 << QStringList{Service} << true << true;
    // The item id is e1 on both sides and only the season differs, so this row shows that the
    // season decides for episodes.
    QTest::newRow("another season") << e1 << episode("e1", QString("s2"), 1) << QStringList{Service} << true << false;
    QTest::newRow("another film") << film << episode("film2", std::nullopt, std::nullopt) << QStringList{Service}
                                  << true << false;
    QTest::newRow("address no longer configured") << film << film << QStringList{"http://127.0.0.1:2/"} << true
                                                  << false;
    QTest::newRow("address differing only by a slash") << film << film << QStringList{"http://127.0.0.1:1"} << true
                                                       << false;
    QTest::newRow("remembering switched off") << film << film << QStringList{Service} << false << false;
    // The lookup uses e1 of the same season s1, which would hit if the choice without a number had
    // been stored.
    QTest::newRow("episode of a season without a number is not stored")
        << episode("e3", QString("s1"), std::nullopt) << e1 << QStringList{Service} << true << false;
}

// Stores one choice for the first item, then looks it up for the second under the row's
// configuration. The checks on the hit run only where one is expected.
void TestDanmuChoices::rememberAndFind()
{
    QFETCH(Item, stored);
    QFETCH(Item, playing);
    QFETCH(QStringList, configured);
    QFETCH(bool, remember);
    QFETCH(bool, found);

    DanmuChoices choices(iniPath());
    // The episode id 4200000001 is above 2147483647, so it comes back intact only if it is kept in
    // 64 bits.
    choices.rememberDanmu(stored, Service, QString("b9"), 42, 4200000001LL);
    const auto hit = choices.findDanmuRemember(configWith(configured, remember), playing);
    QCOMPARE(hit.has_value(), found);
    if (found) {
        QCOMPARE(hit->url, Service);
        QCOMPARE(hit->animeId, 42);
        QCOMPARE(hit->episodeId, 4200000001LL);
        QCOMPARE(hit->bangumiId, std::optional<QString>("b9"));
        // A record carries exactly one key: the season id for an episode, or the item id where
        // there is no season.
        QCOMPARE(hit->seasonId.has_value(), stored.SeasonId.has_value());
        QCOMPARE(hit->itemId.has_value(), !stored.SeasonId.has_value());
    }
    // A record for an address that is not configured stays in the file.
    if (!configured.contains(Service) && stored.IndexNumber.value_or(1))
        QCOMPARE(choices.readDanmuRemembers().size(), 1);

    // Has to come before the call. Qt Test fails the test if the announced message never appears,
    // so the warning itself is checked too.
    QTest::ignoreMessage(QtWarningMsg, "Item pointer is null");
    QVERIFY(!choices.findDanmuRemember(configWith({Service}), std::nullopt));
    QTest::ignoreMessage(QtWarningMsg, "Item pointer is null, cannot remember danmu");
    choices.rememberDanmu(std::nullopt, Service, std::nullopt, 1, 1);
}

// Both s1 choices share one record. After e1, film and e5 the list is film, then s1 with the
// values of e5: the old s1 entry is gone and the new one stands at the end.
void TestDanmuChoices::seasonChoiceIsReplacedAndMovesToEnd()
{
    DanmuChoices choices(iniPath());
    choices.rememberDanmu(episode("e1", QString("s1"), 1), Service, std::nullopt, 1, 10);
    choices.rememberDanmu(episode("film", std::nullopt, std::nullopt), Service, std::nullopt, 2, 20);
    choices.rememberDanmu(episode("e5", QString("s1"), 5), Service, QString("b3"), 3, 30);

    const QList<RememberedDanmu> records = choices.readDanmuRemembers();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].itemId, std::optional<QString>("film"));
    QCOMPARE(records[1].seasonId, std::optional<QString>("s1"));
    QCOMPARE(records[1].episodeIndex, std::optional<int>(5));
    QCOMPARE(records[1].episodeId, 30);
    QCOMPARE(records[1].bangumiId, std::optional<QString>("b3"));
    QVERIFY(!records[0].bangumiId);   // only written when given
}

// Fills the list to the limit with item0 up to the last index, then adds one more. The new record
// goes to the end and item0 drops out, which leaves item1 first.
void TestDanmuChoices::keepsAtMostHundred()
{
    DanmuChoices choices(iniPath());
    QList<RememberedDanmu> full;
    for (int i = 0; i < DanmuChoices::MaxRemembered; ++i) {
        RememberedDanmu r;
        r.itemId = QStringLiteral("item%1").arg(i);
        r.animeId = i;
        r.url = Service;
        full << r;
    }
    choices.writeDanmuRemembers(full);
    // Nothing may be dropped when the list is exactly full, and the order has to survive the round
    // trip.
    QCOMPARE(choices.readDanmuRemembers(), full);

    choices.rememberDanmu(episode("new", std::nullopt, std::nullopt), Service, std::nullopt, 1000, 1);
    const QList<RememberedDanmu> after = choices.readDanmuRemembers();
    QCOMPARE(after.size(), DanmuChoices::MaxRemembered);
    QCOMPARE(after.first().itemId, std::optional<QString>("item1"));   // the oldest went
    QCOMPARE(after.last().itemId, std::optional<QString>("new"));

    // Replacing a stored item does not drop anyone else.
    choices.rememberDanmu(episode("item50", std::nullopt, std::nullopt), Service, std::nullopt, 5000, 1);
    const QList<RememberedDanmu> replaced = choices.readDanmuRemembers();
    QCOMPARE(replaced.size(), DanmuChoices::MaxRemembered);
    // item50 was removed and added again at the end, so the count stays at the limit and item1 is
    // still the oldest.
    QCOMPARE(replaced.first().itemId, std::optional<QString>("item1"));
    QCOMPARE(replaced.last().animeId, 5000);
}

void TestDanmuChoices::recordsSurviveReopening()
{
    {
        DanmuChoices choices(iniPath());
        // 9007199254740993 is 2 to the power of 53 plus 1, which a double cannot hold. Stored by
        // way of a double it would come back as 9007199254740992.
        choices.rememberDanmu(episode("e1", QString("s1"), 1), Service, std::nullopt, 7, 9007199254740993LL);
    }
    // Written at once: another reader sees it without the first being closed in between.
    QSettings raw(iniPath(), QSettings::IniFormat);
    // Checks the raw layout: QSettings arrays keep their count under size and number their
    // elements from 1.
    QCOMPARE(raw.value("DanmuRemember/size").toInt(), 1);
    QCOMPARE(raw.value("DanmuRemember/1/seasonId").toString(), QStringLiteral("s1"));
    // The unused key must be absent, not stored as an empty text.
    QVERIFY(!raw.contains("DanmuRemember/1/itemId"));

    DanmuChoices reopened(iniPath());
    // e9 was never stored; it is found because it shares season s1 with e1.
    const auto hit = reopened.findDanmuRemember(configWith({Service}), episode("e9", QString("s1"), 9));
    QVERIFY(hit);
    QCOMPARE(hit->episodeId, 9007199254740993LL);
}

// Each row is a raw INI text, in which QSettings writes the separator inside a key as a backslash.
// The columns give how many records must be read and whether a warning is due.
void TestDanmuChoices::damagedArrays_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("warns");
    QTest::newRow("negative size") << QByteArray("[DanmuRemember]\nsize=-3\n1\\url=x\n") << 0 << true;
    // The count claims two billion elements but one exists, so reading has to end at what is
    // stored instead of following the count.
    QTest::newRow("size far beyond the stored elements")
        << QByteArray("[DanmuRemember]\nsize=2000000000\n1\\url=http://127.0.0.1:1/\n1\\animeId=5\n") << 1 << false;
    QTest::newRow("size that is no number") << QByteArray("[DanmuRemember]\nsize=abc\n1\\url=x\n") << 0 << false;
    QTest::newRow("unreadable numbers read as 0")
        << QByteArray("[DanmuRemember]\nsize=1\n1\\url=u\n1\\animeId=x\n1\\episodeId=y\n") << 1 << false;
}

void TestDanmuChoices::damagedArrays()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, records);
    QFETCH(bool, warns);
    QFile f(iniPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini);
    // Closed so that the bytes are on disk before DanmuChoices opens the same path.
    f.close();

    DanmuChoices choices(iniPath());
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, "Invalid array size in settings");
    const QList<RememberedDanmu> read = choices.readDanmuRemembers();
    QCOMPARE(read.size(), records);
    for (const RememberedDanmu &r : read) {
        // The rows that yield a record have an animeId of 5 or an unreadable one that reads as 0,
        // so only the lower bound is common to both.
        QVERIFY(r.animeId >= 0);
        QVERIFY(r.episodeId == 0);
    }

    // The next write replaces the damaged array with a sound one.
    choices.rememberDanmu(episode("film", std::nullopt, std::nullopt), Service, std::nullopt, 1, 2);
    // The readable records are kept and the film is added: the row with the oversized count goes
    // from 1 to 2, the negative one from 0 to 1.
    QCOMPARE(choices.readDanmuRemembers().size(), records + 1);
}

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestDanmuChoices)
#include "tst_danmuchoices.moc"
