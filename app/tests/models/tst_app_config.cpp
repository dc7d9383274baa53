/*
 * Pins how the settings record, its nested records and the player's messages are read from JSON,
 * limited, copied, merged and written back. Most tests go through two helpers, one that parses and
 * reads a text and one that writes and dumps a record, so they compare exact bytes and not only
 * values. The default record is checked against a JSON file beside the tests, which also serves as
 * the starting text for the round trips. Missing keys, wrong types and numbers out of range each
 * have their own outcome, and the table of reading rules holds most of these. The later tests
 * cover the protected WebDAV password and the window geometry sent by the player.
 */
#include "models/local/app_config.h"
#include "models/local/data_protection.h"
#include "models/local/update_player_config.h"
#include "models/local/window_info.h"

#include <QFile>
#include <QTest>

namespace {

// Trimming drops a final line break in the file, which the dumped text does not have. A missing
// file ends the whole run through qFatal, because QVERIFY returns without a value and so cannot be
// used in a function that returns one.
QByteArray defaultText()
{
    QFile file(QStringLiteral(TEST_SOURCE_DIR "/default_app_config.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("default_app_config.json missing");
    return file.readAll().trimmed();
}

// Defaults to the protected form, the one meant for storage; a test that wants the password in
// plain text has to ask for it.
QByteArray dump(const AppConfig &config, SecretForm form = SecretForm::Protected)
{
    return json::dump(config.toJson(form));
}

// Starts from no current settings, so whatever the text leaves out takes its default. updateWith
// is the way to keep existing values instead.
AppConfig read(const QByteArray &text)
{
    return AppConfig::fromJson(json::parse(text));
}

}   // namespace

// The slots share no object: each builds its settings from the defaults or from a text. The only
// thing they have in common is the default file, which they just read.
class TestAppConfig : public QObject
{
    Q_OBJECT

private slots:
    // The built-in defaults and an empty object must both give exactly the default file. A new
    // setting, a new default or a changed key order therefore needs the file changed along with
    // the code.
    void defaultRecordHasEveryKeyInOrder()
    {
        const QByteArray expected = defaultText();
        QCOMPARE(dump(AppConfig{}), expected);
        QCOMPARE(dump(read("{}")), expected);
        const Json object = AppConfig{}.toJson();
        // fieldCount has to be raised with each key added to the written record.
        QCOMPARE(int(object.size()), AppConfig::fieldCount);
        QCOMPARE(object.begin().key(), std::string("language"));
        QCOMPARE(std::next(object.begin()).key(), std::string("themeMode"));
        // Unset optional settings are written as null and not left out, which keeps the key count
        // fixed.
        QVERIFY(object["lastUsedLibraryId"].is_null());
        QVERIFY(object["appCustomFontFamily"].is_null());
        QVERIFY(object["externalMpvPath"].is_null());
    }

    // The same text is stored, handed to the player and backed up: it must survive a read and a
    // write unchanged, for non-default values too.
    void storedTextRoundTripsByteForByte_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("defaults") << defaultText();
        // QByteArray::replace leaves the text alone when it finds no match, so each pattern must
        // repeat the default file exactly, with no space after the colon and with reals spelled
        // like 2.0.
        QByteArray changed = defaultText();
        changed.replace("\"lastUsedLibraryId\":null", "\"lastUsedLibraryId\":7");
        changed.replace("\"externalMpvPath\":null", "\"externalMpvPath\":\"/opt/mpv/mpv\"");
        changed.replace("\"speedUpFactor\":2.0", "\"speedUpFactor\":2.5");
        changed.replace("\"videoOut\":\"gpuNext\"", "\"videoOut\":\"gpu\"");
        changed.replace("\"hwdec\":\"auto\"", "\"hwdec\":\"d3d11vaCopy\"");
        // Colours are stored as signed 32-bit ARGB numbers: -1 is 0xFFFFFFFF, opaque white, and
        // -65536 is 0xFFFF0000, opaque red.
        changed.replace("\"subColor\":-1", "\"subColor\":-65536");
        changed.replace("\"baseUrls\":[]", "\"baseUrls\":[\"http://old.example\"]");
        changed.replace("\"themeMode\":\"dark\"", "\"themeMode\":\"system\"");
        // Guards against a default file whose spelling has moved away from all the patterns, which
        // would turn this row into a second copy of the first.
        QVERIFY(changed != defaultText());
        QTest::newRow("changed values") << changed;
    }
    void storedTextRoundTripsByteForByte()
    {
        QFETCH(QByteArray, text);
        // Comparing the text catches what a comparison of values would miss, such as key order or
        // 2.5 turning into another spelling of the same number.
        QCOMPARE(dump(read(text)), text);
    }

    // Each row: a settings text, a JSON pointer into the record written back, and the value it must
    // hold there; an empty expectation means the whole read must fail.
    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("expected");

        // Integer settings accept a real and drop its fraction. The negative row tells cutting
        // from rounding down: -3.5 gives -3, where rounding down would give -4.
        QTest::newRow("real into integer cut toward zero") << QByteArray(R"({"bufferSize":250.7})") << "/bufferSize" << QByteArray("250");
        QTest::newRow("negative real cut toward zero") << QByteArray(R"({"federatedVisionMaxRow":-3.5})") << "/federatedVisionMaxRow" << QByteArray("-3");
        // The type of the field decides how a number is written, so an integer 2 in a real setting
        // comes back as 2.0.
        QTest::newRow("integer into real") << QByteArray(R"({"lastRate":2})") << "/lastRate" << QByteArray("2.0");
        // Null and a missing key mean the same for a setting that has a default.
        QTest::newRow("null takes the default") << QByteArray(R"({"bufferSize":null})") << "/bufferSize" << QByteArray("300");
        QTest::newRow("enumeration by name") << QByteArray(R"({"language":"hans"})") << "/language" << QByteArray(R"("hans")");
        // decodingType and backgroundStyle fall back to their default on an unknown name, and
        // decodingType on a number too. Other enumerations, such as hwdec and videoOut in the
        // failing rows further down, refuse the whole text.
        QTest::newRow("unknown decodingType falls back") << QByteArray(R"({"decodingType":"vaapi"})") << "/decodingType" << QByteArray(R"("auto")");
        QTest::newRow("numeric decodingType falls back") << QByteArray(R"({"decodingType":2})") << "/decodingType" << QByteArray(R"("auto")");
        QTest::newRow("unknown backgroundStyle falls back") << QByteArray(R"({"backgroundStyle":"blur"})") << "/backgroundStyle" << QByteArray(R"("dynamicColor")");
        QTest::newRow("theme mode name") << QByteArray(R"({"themeMode":"light"})") << "/themeMode" << QByteArray(R"("light")");
        QTest::newRow("id kept") << QByteArray(R"({"lastUsedLibraryId":12.9})") << "/lastUsedLibraryId" << QByteArray("12");
        // Null and {} both give the default danmaku record, which comes with an address already in
        // its list. An empty list that is really present is not taken for a missing one, as the
        // third of these rows shows.
        QTest::newRow("danmaku null is the default record") << QByteArray(R"({"danmuConfig":null})") << "/danmuConfig/urls/0/name" << QByteArray(R"("弹弹Play")");
        QTest::newRow("empty danmaku object is the default record") << QByteArray(R"({"danmuConfig":{}})") << "/danmuConfig/maxScrollLines" << QByteArray("5");
        QTest::newRow("empty urls stay empty") << QByteArray(R"({"danmuConfig":{"urls":[]}})") << "/danmuConfig/urls" << QByteArray("[]");
        QTest::newRow("subtitle font kept") << QByteArray(R"({"subtitleStyle":{"subFont":"Noto Sans CJK SC"}})") << "/subtitleStyle/subFont" << QByteArray(R"("Noto Sans CJK SC")");
        // -16711936 is 0xFF00FF00 as a signed 32-bit number, alpha and green at full; the sign
        // must survive the read.
        QTest::newRow("opaque green colour") << QByteArray(R"({"subtitleStyle":{"subColor":-16711936}})") << "/subtitleStyle/subColor" << QByteArray("-16711936");
        // Unknown keys are skipped without failing the read, and they do not disturb the known
        // ones beside them.
        QTest::newRow("keys beyond the record are ignored") << QByteArray(R"({"someLaterSetting":{"a":1},"lastVolume":40})") << "/lastVolume" << QByteArray("40");
        // Stored numbers are read into the range the settings screen (or the players) offer.
        QTest::newRow("a cover scale of 50: the largest offered") << QByteArray(R"({"coverScale":50})") << "/coverScale" << QByteArray("1.5");
        QTest::newRow("a cover scale of 0: the smallest offered") << QByteArray(R"({"coverScale":0})") << "/coverScale" << QByteArray("0.7");
        QTest::newRow("a cover scale inside stays") << QByteArray(R"({"coverScale":1.2})") << "/coverScale" << QByteArray("1.2");
        QTest::newRow("a volume of 500") << QByteArray(R"({"lastVolume":500})") << "/lastVolume" << QByteArray("100");
        QTest::newRow("a negative volume") << QByteArray(R"({"lastVolume":-20})") << "/lastVolume" << QByteArray("0");
        // An accent index outside 0 to 7 goes to the default 4 and not to the nearest end: -1 does
        // not become 0, and 8 does not become 7. An index names a choice, so the nearest one would
        // mean nothing.
        QTest::newRow("an accent colour of -1: the default one") << QByteArray(R"({"desktopThemeColoIndex":-1})") << "/desktopThemeColoIndex" << QByteArray("4");
        QTest::newRow("an accent colour of 8: the default one") << QByteArray(R"({"desktopThemeColoIndex":8})") << "/desktopThemeColoIndex" << QByteArray("4");
        QTest::newRow("the last accent colour stays") << QByteArray(R"({"desktopThemeColoIndex":7})") << "/desktopThemeColoIndex" << QByteArray("7");
        // The speed is held between 0.1 and 8.0, so a stored 0 cannot reach a player as a
        // standstill.
        QTest::newRow("a speed of 1e9") << QByteArray(R"({"lastRate":1e9})") << "/lastRate" << QByteArray("8.0");
        QTest::newRow("a speed of 0") << QByteArray(R"({"lastRate":0})") << "/lastRate" << QByteArray("0.1");
        QTest::newRow("a speed-up factor of 100") << QByteArray(R"({"speedUpFactor":100})") << "/speedUpFactor" << QByteArray("8.0");
        // A value can break two rules at once, being both a real and out of range; the result is
        // still an integer within the range.
        QTest::newRow("a rewind step of -3.5") << QByteArray(R"({"fastRewindDuration":-3.5})") << "/fastRewindDuration" << QByteArray("5");
        QTest::newRow("a buffer of 1e6 MiB") << QByteArray(R"({"bufferSize":1000000})") << "/bufferSize" << QByteArray("1000");
        QTest::newRow("a buffer of 1 s") << QByteArray(R"({"bufferDuration":1})") << "/bufferDuration" << QByteArray("30");
        QTest::newRow("a Trakt threshold of 150 %") << QByteArray(R"({"traktWatchedThreshold":1.5})") << "/traktWatchedThreshold" << QByteArray("1.0");
        // Nested records apply their own limits as they are read, so these pointers lead one level
        // further down.
        QTest::newRow("99 danmaku lines") << QByteArray(R"({"danmuConfig":{"maxScrollLines":99}})") << "/danmuConfig/maxScrollLines" << QByteArray("20");
        QTest::newRow("invisible danmaku") << QByteArray(R"({"danmuConfig":{"textTransparency":0}})") << "/danmuConfig/textTransparency" << QByteArray("0.01");
        QTest::newRow("danmaku 10 times as fast") << QByteArray(R"({"danmuConfig":{"scrollSpeed":10}})") << "/danmuConfig/scrollSpeed" << QByteArray("4.0");
        QTest::newRow("a subtitle size of 500") << QByteArray(R"({"subtitleStyle":{"subFontSize":500}})") << "/subtitleStyle/subFontSize" << QByteArray("100");
        QTest::newRow("a subtitle scale of -1") << QByteArray(R"({"subtitleStyle":{"subScale":-1}})") << "/subtitleStyle/subScale" << QByteArray("0.1");
        QTest::newRow("a subtitle below the screen") << QByteArray(R"({"subtitleStyle":{"secondarySubPos":400}})") << "/subtitleStyle/secondarySubPos" << QByteArray("150");

        // From here on the expectation is empty and the pointer unused, because no record comes
        // out. One bad value is enough to lose the whole read. Names of enumerations must match in
        // letter case as well.
        QTest::newRow("enumeration in other letter case fails") << QByteArray(R"({"hwdec":"AUTO"})") << "" << QByteArray();
        QTest::newRow("unknown enumeration name fails") << QByteArray(R"({"videoOut":"vulkan"})") << "" << QByteArray();
        QTest::newRow("theme mode in other case fails") << QByteArray(R"({"themeMode":"Dark"})") << "" << QByteArray();
        // Only numbers convert into one another. A 1 is not a truth value, "300" is not a number
        // and 5 is not a text.
        QTest::newRow("truth value as number fails") << QByteArray(R"({"hideResume":1})") << "" << QByteArray();
        QTest::newRow("number as text fails") << QByteArray(R"({"bufferSize":"300"})") << "" << QByteArray();
        QTest::newRow("text as number fails") << QByteArray(R"({"externalMpvPath":5})") << "" << QByteArray();
        // An empty object stands for the default record, but an empty list is the wrong type and
        // fails.
        QTest::newRow("nested record not an object fails") << QByteArray(R"({"danmuConfig":[]})") << "" << QByteArray();
        QTest::newRow("danmaku address without name fails") << QByteArray("{\"danmuConfig\":{\"urls\":[{\"url\":\"http://127.0.0.1:1\"}]}}") << "" << QByteArray();
        QTest::newRow("unknown danmaku language fails") << QByteArray(R"({"danmuConfig":{"danmuLanguage":"klingon"}})") << "" << QByteArray();
        // The older address key is still checked for its type, even though the addresses are now
        // held in "urls".
        QTest::newRow("old address list with a number fails") << QByteArray(R"({"danmuConfig":{"baseUrls":[1]}})") << "" << QByteArray();
        QTest::newRow("colour as text fails") << QByteArray(R"({"subtitleStyle":{"subColor":"white"}})") << "" << QByteArray();
        QTest::newRow("not an object fails") << QByteArray(R"([1,2])") << "" << QByteArray();
    }
    void readingRules()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, pointer);
        QFETCH(QByteArray, expected);
        if (expected.isEmpty()) {
            // The parse sits inside the checked expression as well, but all failing rows hold
            // well-formed JSON, so it is the reading that has to throw.
            QVERIFY_THROWS_EXCEPTION(JsonError, read(input));
            return;
        }
        const Json written = read(input).toJson();
        // The at() call throws when the path does not exist, so a mistyped pointer fails its row
        // instead of yielding null.
        const Json value = written.at(Json::json_pointer(pointer.toStdString()));
        // The dumped text is compared because two JSON numbers are equal as values even when one
        // is 2 and the other 2.0, and the rows must tell these apart.
        QCOMPARE(json::dump(value), expected);
    }

    // The message must name the nested record as well as the key inside it, since a bare "subBold"
    // would not say which part of the settings to look at.
    void failureNamesTheKey()
    {
        try {
            read(R"({"subtitleStyle":{"subBold":"yes"}})");
            // Reached only when the read did not throw; without it the test would pass with
            // nothing checked.
            QFAIL("read should fail");
        } catch (const JsonError &e) {
            QVERIFY2(QByteArray(e.what()).contains("subtitleStyle"), e.what());
            QVERIFY2(QByteArray(e.what()).contains("subBold"), e.what());
        }
    }

    // Changes are given as a struct with designated initialisers, which C++ requires in the order
    // of declaration. A member not named stays unset, and unset means that the current value is
    // kept.
    void copyWith()
    {
        const AppConfig base = AppConfig{}.copyWith({.lastUsedLibraryId = qint64(4),
                                                     .lastRate = 1.5,
                                                     .appCustomFontFamily = Wrapped<std::optional<QString>>{QStringLiteral("Noto")},
                                                     .externalMpvPath = Wrapped<std::optional<QString>>{QStringLiteral("/usr/bin/mpv")}});
        QCOMPARE(base.lastRate, 1.5);
        QCOMPARE(base.lastUsedLibraryId, std::optional<qint64>(4));
        QCOMPARE(base.externalMpvPath, std::optional<QString>(QStringLiteral("/usr/bin/mpv")));

        // An empty set of changes must give the same bytes, which checks all the fields at once,
        // including those with no assertion of their own.
        QCOMPARE(dump(base.copyWith({})), dump(base));

        // lastUsedLibraryId is a plain optional among the changes, so an empty one reads as "not
        // given" and the 4 stays. It cannot be cleared this way.
        const AppConfig keptId = base.copyWith({.lastUsedLibraryId = std::optional<qint64>()});
        QCOMPARE(keptId.lastUsedLibraryId, std::optional<qint64>(4));

        // The path is wrapped, so a wrapper around nullopt does clear it. The font, wrapped too
        // but not named here, keeps its value.
        const AppConfig cleared = base.copyWith({.externalMpvPath = Wrapped<std::optional<QString>>{std::nullopt}});
        QCOMPARE(cleared.externalMpvPath, std::nullopt);
        QCOMPARE(cleared.appCustomFontFamily, std::optional<QString>(QStringLiteral("Noto")));
    }

    // The partial texts follow the same rules as a full read: numbers are brought into range and a
    // wrong type throws. The last row is valid JSON, but a bare text and not an object.
    void updateWith_data()
    {
        QTest::addColumn<QByteArray>("partial");
        QTest::addColumn<bool>("fails");
        QTest::newRow("only some keys") << QByteArray(R"({"lastVolume":40})") << false;
        QTest::newRow("out of range: brought into it") << QByteArray(R"({"lastVolume":40,"coverScale":50})") << false;
        QTest::newRow("wrong form") << QByteArray(R"({"lastVolume":"40"})") << true;
        QTest::newRow("not an object") << QByteArray(R"("lastVolume")") << true;
    }
    void updateWith()
    {
        QFETCH(QByteArray, partial);
        QFETCH(bool, fails);
        // The rate is set away from its default of 1.0 so that the merge shows whether a key
        // missing from the text keeps the current value or is reset.
        const AppConfig current = AppConfig{}.copyWith({.lastRate = 1.5});
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonError, current.updateWith(json::parse(partial)));
            return;
        }
        const AppConfig merged = current.updateWith(json::parse(partial));
        QCOMPARE(merged.lastVolume, qint64(40));
        QCOMPARE(merged.lastRate, 1.5);
        // Without the key the scale keeps the current 1.0; with it, 50 is limited to 1.5.
        QCOMPARE(merged.coverScale, partial.contains("coverScale") ? 1.5 : 1.0);
    }

    // The stored form must not contain the password, must carry the protection marker and must
    // open again when read. All three are needed: a missing password alone would also be seen if
    // it had simply been dropped.
    void webDavPasswordIsProtectedAtRest()
    {
        const AppConfig config = AppConfig{}.copyWith(
            {.backupWebDAV = BackupWebDAV(QStringLiteral("https://dav.example"), QStringLiteral("me"),
                                          QStringLiteral("s3cret"), BackupWebDAV::defaultFilePath())});
        const QByteArray stored = dump(config);
        QVERIFY(!stored.contains("s3cret"));
        const Json storedPassword = config.toJson()["backupWebDAV"]["password"];
        QVERIFY(DataProtection::isProtected(json::toQString(storedPassword)));
        QCOMPARE(read(stored).backupWebDAV.password, QStringLiteral("s3cret"));

        // The backup's form carries it plain.
        QCOMPARE(json::toQString(config.toJson(SecretForm::Plain)["backupWebDAV"]["password"]), QStringLiteral("s3cret"));
    }

    // A password without the marker is taken as plain text from an older store and flagged.
    // Reading does not rewrite anything, so the protection only comes with the next write, which
    // the second half checks. The missing file path takes its default.
    void legacyPlainPasswordIsProtectedAtNextWrite()
    {
        const AppConfig legacy = read(R"({"backupWebDAV":{"url":"u","user":"n","password":"plain-old"}})");
        QCOMPARE(legacy.backupWebDAV.password, QStringLiteral("plain-old"));
        QVERIFY(legacy.backupWebDAV.passwordNeedsProtection());
        QCOMPARE(legacy.backupWebDAV.filePath, BackupWebDAV::defaultFilePath());
        const QByteArray rewritten = dump(legacy);
        QVERIFY(!rewritten.contains("plain-old"));
        QCOMPARE(read(rewritten).backupWebDAV.password, QStringLiteral("plain-old"));
    }

    // The marker decides how a password is read. Text that carries it but cannot be opened gives
    // an empty password and a flag, because using the protected text as the password would send it
    // to the server.
    void unreadablePasswordIsNotTakenAsPlainText()
    {
        const QByteArray stolen = QByteArray(DataProtection::marker) + "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        const QByteArray text = "{\"backupWebDAV\":{\"password\":\"" + stolen + "\"}}";
        const AppConfig config = read(text);
        QVERIFY(config.backupWebDAV.password.isEmpty());
        QVERIFY(config.backupWebDAV.passwordUnreadable());
        // Written back unchanged, so a returning key can still open it.
        QCOMPARE(json::toQString(config.toJson()["backupWebDAV"]["password"]), QString::fromLatin1(stolen));
    }

    void danmakuCopyKeepsPlayerOwnedFields()
    {
        DanmuConfig config;
        config.visible = false;
        config.maximumOnScreen = 42;
        // The change names the addresses alone, so visible and maximumOnScreen must come over from
        // the source. Building a new record from the addresses would reset them.
        const DanmuConfig copy = config.copyWith({.urls = QList<DanmuUrl>{DanmuUrl{QStringLiteral("mine"), QStringLiteral("http://127.0.0.1:1")}}});
        QCOMPARE(copy.urls.size(), 1);
        QCOMPARE(copy.urls.first().name, QStringLiteral("mine"));
        QCOMPARE(copy.visible, false);
        QCOMPARE(copy.maximumOnScreen, qint64(42));
    }

    // The geometry is optional and the flags are not: missing coordinates stay unset and are
    // written as null, while a missing flag becomes false.
    void windowInfoWithOnlyFlags()
    {
        const WindowInfo info = WindowInfo::fromJson(json::parse(R"({"isMaximized":true})"));
        QVERIFY(info.isMaximized);
        QVERIFY(!info.isFullscreen);
        QCOMPARE(info.x, std::nullopt);
        QCOMPARE(info.height, std::nullopt);
        QCOMPARE(json::dump(info.toJson()),
                 QByteArray(R"({"x":null,"y":null,"width":null,"height":null,"isMaximized":true,"isFullscreen":false})"));
    }

    // Rows: the player's message and the stored player window afterwards (empty: left as stored).
    void playerWindowMerge_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("stored");
        // The geometry of a full-screen window is ignored: 5, 6, 7 and 8 are dropped and the
        // stored 300 by 200 stays for the return to a normal window. Only the flags are taken.
        QTest::newRow("full screen with geometry keeps the last geometry")
            << QByteArray(R"({"x":5,"y":6,"width":7,"height":8,"isFullscreen":true})")
            << QByteArray(R"({"x":1.0,"y":2.0,"width":300.0,"height":200.0,"isMaximized":false,"isFullscreen":true})");
        QTest::newRow("maximised") << QByteArray(R"({"isMaximized":true,"isFullscreen":false})")
                                   << QByteArray(R"({"x":1.0,"y":2.0,"width":300.0,"height":200.0,"isMaximized":true,"isFullscreen":false})");
        // With all four numbers and neither flag set, the message replaces the stored geometry.
        // The missing isFullscreen counts as false.
        QTest::newRow("full geometry") << QByteArray(R"({"x":10,"y":20,"width":1280,"height":720,"isMaximized":false})")
                                       << QByteArray(R"({"x":10.0,"y":20.0,"width":1280.0,"height":720.0,"isMaximized":false,"isFullscreen":false})");
        // Three of the four numbers are not enough. The message gives no flag either, so nothing
        // is merged, which avoids mixing a new position with an old size.
        QTest::newRow("height missing") << QByteArray(R"({"x":10,"y":20,"width":1280})") << QByteArray();
        QTest::newRow("nothing about the window") << QByteArray(R"({"lastRate":1.25})") << QByteArray();
    }
    void playerWindowMerge()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, stored);
        const WindowInfo previous = WindowInfo::fromJson(
            json::parse(R"({"x":1.0,"y":2.0,"width":300.0,"height":200.0})"));
        // The merge returns an empty optional when there is nothing to store, so a caller can skip
        // the write; it does not hand back the previous window.
        const auto merged = UpdatePlayerConfig::fromJson(json::parse(message)).mergeWindow(previous);
        if (stored.isEmpty()) {
            QVERIFY(!merged);
            return;
        }
        QVERIFY(merged);
        QCOMPARE(json::dump(merged->toJson()), stored);
    }

    // Absence means two things here. At the top level a missing key stays unset, as lastRate does,
    // but inside a nested record that was sent, missing keys take their defaults: subColor -1 and
    // subAssOverride "no".
    void playerMessageNestedRecordsTakeDefaults()
    {
        const auto update = UpdatePlayerConfig::fromJson(
            json::parse(R"({"subtitleStyle":{"subFontSize":40},"rememberVideoAspect":"crop"})"));
        QVERIFY(update.subtitleStyle);
        QCOMPARE(update.subtitleStyle->subFontSize, qint64(40));
        QCOMPARE(update.subtitleStyle->subColor, qint64(-1));
        QCOMPARE(update.subtitleStyle->subAssOverride, QStringLiteral("no"));
        QCOMPARE(update.rememberVideoAspect, std::optional<VideoAspect>(VideoAspect::crop));
        QCOMPARE(update.lastRate, std::nullopt);
        // A message with a wrong type is refused as a whole, as a settings text is.
        QVERIFY_THROWS_EXCEPTION(JsonError, UpdatePlayerConfig::fromJson(json::parse(R"({"lastVolume":"loud"})")));
    }
};

// Needs no display; the moc include after it supplies the meta-object code for the class defined
// in this source file.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"
