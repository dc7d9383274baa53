/*
 * Checks the backup text from both ends: what is written for servers, settings and the smaller
 * parts, and what is read back from intact, partial and damaged texts. One helper builds a backup
 * with every part filled, and another replaces or removes a single key of its text, so each test
 * can damage one place and leave the rest intact. The server list is required and its damage ends
 * the read with BackupError, while an optional part that cannot be opened is dropped and named.
 * Settings are merged over the current ones that the caller passes in.
 */
#include "models/local/backup.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Builds the server through fromJson, the way a backup read does. The index sets the name, port
// and order, so server 1 listens on 8097. The login is held as JSON text inside a string, not as a
// nested object.
EmbyServer server(int index, const QString &password)
{
    Json j = Json::object();
    j["serverName"] = "Server " + std::to_string(index);
    j["serverUrl"] = "http://127.0.0.1:" + std::to_string(8096 + index);
    j["username"] = "user";
    j["password"] = password.toStdString();
    j["authenticateJson"] = R"({"User":{"Name":"user","Id":"u1"},"AccessToken":"token-1"})";
    j["orderIndex"] = index;
    return EmbyServer::fromJson(j);
}

// Fills every part, so a test that damages one can check that the others survive. The "ä" in the
// first password takes two bytes in UTF-8 and shows whether text passes through encryption
// unharmed.
Backup fullBackup()
{
    Backup b;
    b.servers = {server(0, QStringLiteral("pässword")), server(1, QStringLiteral("second"))};
    b.settings = AppConfig{}.copyWith(
        {.lastRate = 1.5,
         .backupWebDAV = BackupWebDAV(QStringLiteral("https://127.0.0.1/dav"), QStringLiteral("me"), QStringLiteral("dav-secret"),
                                      BackupWebDAV::defaultFilePath())});
    b.mpvConf = QStringLiteral("profile=gpu-hq\n");
    b.iconPacks = QStringLiteral("[{\"url\":\"http://127.0.0.1/icons.json\"}]");
    b.customIcons = QStringLiteral("[]");
    return b;
}

Json parse(const QByteArray &text)
{
    return json::parse(text);
}

// Returns a copy of the text with one top-level key changed. A discarded value is the signal to
// remove the key, since null is a legitimate content for the optional parts and could not serve
// for that.
QByteArray withPart(const QByteArray &text, const char *key, const Json &value)
{
    Json object = parse(text);
    if (value.is_discarded())
        object.erase(key);
    else
        object[key] = value;
    return json::dump(object);
}

}   // namespace

// No test touches a stored file or contacts a server; the addresses are only data.
class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    // Equal input must give equal bytes, so the encryption may not draw a random IV for each
    // write. The text is also compact: the line break in the mpv configuration is hidden inside
    // its encrypted part.
    void writesSixKeysInOrderAndTheSameBytesTwice()
    {
        const Backup backup = fullBackup();
        const QByteArray first = backup.toBackupJson();
        QCOMPARE(backup.toBackupJson(), first);
        QVERIFY(!first.contains(' ') && !first.contains('\n'));
        const Json object = parse(first);
        QStringList keys;
        for (const auto &[key, value] : object.items())
            keys << QString::fromStdString(key);
        // The extra parentheses keep the commas of the braced list from being taken as separators
        // of macro arguments.
        QCOMPARE(keys, (QStringList{"version", "data", "settings", "mpvConf", "iconPacks", "customIcons"}));
        QCOMPARE(object["version"].get<qint64>(), qint64(2));
        // Neither the WebDAV password nor a server password may show up outside the encrypted
        // parts.
        QVERIFY(!first.contains("dav-secret"));
        QVERIFY(!first.contains("second"));
    }

    void readsBackWhatWasWritten()
    {
        const Backup backup = fullBackup();
        const AppConfig current = AppConfig{}.copyWith({.lastVolume = 30});
        const Backup read = Backup::fromBackupJson(backup.toBackupJson(), current);
        QCOMPARE(read.version, qint64(2));
        QCOMPARE(read.servers.size(), 2);
        QVERIFY(read.servers == backup.servers);
        QVERIFY(read.settings);
        QCOMPARE(read.settings->lastRate, 1.5);
        // The backup carried every key, so its values win over the current ones.
        QCOMPARE(read.settings->lastVolume, qint64(100));
        // Backups carry the WebDAV password plain so they restore on another machine.
        QCOMPARE(read.settings->backupWebDAV.password, QStringLiteral("dav-secret"));
        QCOMPARE(read.mpvConf, backup.mpvConf);
        QCOMPARE(read.iconPacks, backup.iconPacks);
        QCOMPARE(read.customIcons, backup.customIcons);
        // An intact backup must not report any loss, or a restore would announce skipped parts
        // that were in fact there.
        QVERIFY(read.droppedParts.isEmpty());
    }

    // Proves that the server list is plain AES-256-CBC in Base64, readable without this program.
    // It is skipped where the openssl command is missing.
    void decryptsWithStandardTools()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            QSKIP("openssl command not installed");
        const Backup backup = fullBackup();
        const Json object = parse(backup.toBackupJson());
        const BackupKeys keys;
        QProcess process;
        // The option -K passes the raw key in hex, so openssl derives nothing from a passphrase
        // and expects no salt header. The option -A is needed because the Base64 text is one long
        // line.
        process.start(openssl, {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-base64"), QStringLiteral("-A"), QStringLiteral("-K"), QString::fromLatin1(keys.key().toHex()), QStringLiteral("-iv"), QString::fromLatin1(keys.iv().toHex())});
        QVERIFY(process.waitForStarted());
        process.write(QByteArray::fromStdString(object["data"].get<std::string>()));
        // openssl reads until the end of its input, so without closing the channel it would wait
        // and waitForFinished would time out.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        Json servers = Json::array();
        for (const EmbyServer &s : backup.servers)
            servers.push_back(s.toJson());
        QCOMPARE(process.readAllStandardOutput(), json::dump(servers));
    }

    // An empty backup still has all its keys. The optional parts are null, but the server list is
    // written as an encrypted [] because a reader requires it.
    void settingsOffAndEmptyPartsAreNull()
    {
        Backup backup;
        backup.mpvConf = QString();   // an empty mpv.conf is no part at all
        const QByteArray text = backup.toBackupJson();
        const Json object = parse(text);
        for (const char *key : {"settings", "mpvConf", "iconPacks", "customIcons"})
            QVERIFY2(object[key].is_null(), key);
        QCOMPARE(Backup::decrypt(QString::fromStdString(object["data"].get<std::string>()), BackupKeys{}), QByteArray("[]"));

        const Backup read = Backup::fromBackupJson(text, AppConfig{});
        QVERIFY(read.servers.isEmpty());
        QVERIFY(!read.settings);
        QVERIFY(!read.mpvConf && !read.iconPacks && !read.customIcons);
    }

    // Replaces the null settings with an encrypted object holding a single key. The volume of 40
    // comes from the backup and the rate of 1.5 from the current settings, not from the defaults.
    void partialSettingsKeepCurrentValues()
    {
        Backup backup;
        Json partial = Json::object();
        partial["lastVolume"] = 40;
        QByteArray text = backup.toBackupJson();
        text = withPart(text, "settings", json::fromQString(Backup::encrypt(json::dump(partial), BackupKeys{})));
        const AppConfig current = AppConfig{}.copyWith({.lastRate = 1.5});
        const Backup read = Backup::fromBackupJson(text, current);
        QVERIFY(read.settings);
        QCOMPARE(read.settings->lastVolume, qint64(40));
        QCOMPARE(read.settings->lastRate, 1.5);
    }

    void otherVersionsReadAlike_data()
    {
        QTest::addColumn<qint64>("version");
        QTest::newRow("1") << qint64(1);
        QTest::newRow("3") << qint64(3);
    }
    // The version is passed on and not compared with 2, so older and newer numbers read the same
    // way as long as the parts do.
    void otherVersionsReadAlike()
    {
        QFETCH(qint64, version);
        const QByteArray text = withPart(fullBackup().toBackupJson(), "version", Json(version));
        const Backup read = Backup::fromBackupJson(text, AppConfig{});
        QCOMPARE(read.version, version);
        QCOMPARE(read.servers.size(), 2);
        QVERIFY(read.settings);
    }

    // Damage that loses one optional part: the rest of the backup still restores.
    void damagedOptionalParts_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("content");
        // The two texts decrypt correctly and fail at later steps, one at parsing and one at
        // reading a number as a truth value. With the undecryptable row they cover each step where
        // the settings can be lost.
        const QString notJson = Backup::encrypt("not json", BackupKeys{});
        const QString wrongForm = Backup::encrypt(R"({"hideResume":1})", BackupKeys{});
        QTest::newRow("settings not decryptable") << QByteArray("settings") << QByteArray("AAAAAAAAAAAAAAAAAAAAAA==");
        QTest::newRow("settings not JSON") << QByteArray("settings") << notJson.toLatin1();
        QTest::newRow("settings value of the wrong form") << QByteArray("settings") << wrongForm.toLatin1();
        QTest::newRow("mpv.conf not decryptable") << QByteArray("mpvConf") << QByteArray("not base64 at all!");
        QTest::newRow("icon packs not decryptable") << QByteArray("iconPacks") << QByteArray("AAAAAAAAAAAAAAAAAAAAAA==");
    }
    void damagedOptionalParts()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, content);
        const QByteArray text = withPart(fullBackup().toBackupJson(), key.constData(), Json(content.toStdString()));
        const Backup read = Backup::fromBackupJson(text, AppConfig{});
        QCOMPARE(read.servers.size(), 2);
        // Each part must be present unless it is the damaged one, so the loss may not spread to
        // its neighbours.
        QCOMPARE(bool(read.settings), key != "settings");
        QCOMPARE(bool(read.mpvConf), key != "mpvConf");
        QCOMPARE(bool(read.iconPacks), key != "iconPacks");
        QVERIFY(read.customIcons);
        // The lost part is named, so a restore can say what it skipped.
        QCOMPARE(read.droppedParts, QStringList{QString::fromLatin1(key)});
    }

    // Damage that must end the read with an error rather than restore a part of it.
    void unreadableBackups_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray good = fullBackup().toBackupJson();
        const Json discard = Json(Json::value_t::discarded);
        auto enc = [](const QByteArray &plain) { return Json(Backup::encrypt(plain, BackupKeys{}).toStdString()); };
        // Another key word gives another key, so a backup written with it cannot be opened with
        // the default words used for reading.
        BackupKeys otherWords;
        otherWords.keyWord = QStringLiteral("someone else's key");

        QTest::newRow("not JSON") << QByteArray("{\"version\":2,");
        QTest::newRow("not an object") << QByteArray("[2]");
        QTest::newRow("servers missing") << withPart(good, "data", discard);
        QTest::newRow("servers not a text") << withPart(good, "data", Json(5));
        QTest::newRow("servers not Base64") << withPart(good, "data", Json("@@@"));
        QTest::newRow("servers under other words") << fullBackup().toBackupJson(otherWords);
        QTest::newRow("servers not an array") << withPart(good, "data", enc("{}"));
        QTest::newRow("server not an object") << withPart(good, "data", enc("[1]"));
        QTest::newRow("server without its address") << withPart(good, "data", enc(R"([{"serverName":"a"}])"));
        // The byte 0xFF does not occur in valid UTF-8, so this list decrypts but must be refused
        // as text.
        QTest::newRow("servers not UTF-8") << withPart(good, "data", enc("[\"\xff\"]"));
        // An optional part that is neither a text nor null ends the read, whereas a text that
        // cannot be decrypted only drops the part. The first means the backup itself has the wrong
        // shape.
        QTest::newRow("settings a number") << withPart(good, "settings", Json(1));
        QTest::newRow("icon packs an object") << withPart(good, "iconPacks", Json::object());
        QTest::newRow("version missing") << withPart(good, "version", discard);
        QTest::newRow("version a text") << withPart(good, "version", Json("2"));
        // The version has to be a real integer: 2.5 is refused and not cut to 2, unlike the
        // integers in the settings.
        QTest::newRow("version a real") << withPart(good, "version", Json(2.5));
    }
    void unreadableBackups()
    {
        QFETCH(QByteArray, text);
        // Whichever step fails, parsing, decryption or reading a server, the caller must get a
        // BackupError, so that one handler is enough.
        QVERIFY_THROWS_EXCEPTION(BackupError, Backup::fromBackupJson(text, AppConfig{}));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
