/*
 * Runs the settings holder through complete start-ups in a throwaway home folder and compares its
 * state in memory with the JSON left on disk. QtTest calls init() before a test, which points the
 * process-wide store and the shader source at fresh temporary folders. A test then seeds files,
 * calls start() and checks cubit->state() against storedPreferences(). Seeding comes before
 * start(), because the start reads, migrates and rewrites what lies in the folder. Closing the
 * store in mid-test stands for the program ending, so that the next read shows what was really
 * kept.
 */
#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as an empty array, just like an empty file, so a missing file
// shows up in the caller's comparison or parse and not here.
QByteArray readConfigFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Missing parent folders are made first, so callers may name nested paths such as
// cache/player/x.json at once. Older content is truncated. A failed or short write ends the whole
// run through qFatal, since checks made on half a fixture would mean nothing.
void writeConfigFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The expected text is read from the source tree through a path macro joined at compile time.
// Trimming drops a final newline in that file, which the stored text does not have.
QByteArray defaultText()
{
    return readConfigFile(QStringLiteral(ZELVO_SOURCE_DIR "/app/tests/models/default_app_config.json")).trimmed();
}

// A small mpv user shader of the hook kind the players load.
QByteArray hookShader(const char *name)
{
    // The name lands in the DESC line, so two shaders differ in their bytes and a test can tell
    // which one ended up under which file name.
    return QByteArray("//!HOOK MAIN\n//!BIND HOOKED\n//!DESC ") + name
        + "\nvec4 hook() { return vec4(1.0) - HOOKED_tex(HOOKED_pos); }\n";
}

}   // namespace

class TestAppConfigCubit : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can swap in a new folder: the assignment destroys the
    // previous QTemporaryDir, which deletes its folder from disk. By then cleanup() has closed the
    // store that was using it.
    std::unique_ptr<QTemporaryDir> _home;
    std::unique_ptr<QTemporaryDir> _assets;

    QString support(const QString &rel = QString()) const { return rel.isEmpty() ? _home->path() : _home->filePath(rel); }

    // Seeds the preferences file as an earlier run left it.
    void seedPreferences(const Json &entries)
    {
        // This writes past StorageUtil straight to the file, so it belongs before start(), while
        // the store is still closed.
        writeConfigFile(support(QString::fromLatin1(StorageUtil::fileName)), json::dump(entries));
    }

    // Flushes first, because an update may still be waiting to be written, then parses the file
    // itself. The "appConfig" entry normally holds JSON as a text, so callers that want one
    // setting have to parse that entry a second time.
    Json storedPreferences()
    {
        QCoro::waitFor(StorageUtil::flush());
        return json::parse(readConfigFile(support(QString::fromLatin1(StorageUtil::fileName))));
    }

    // One program start, waited for to its end. The tests do not delete the returned holder; it is
    // the same object that AppConfigCubit::instance() gives.
    AppConfigCubit *start()
    {
        AppConfigCubit *cubit = QCoro::waitFor(AppConfigCubit::init(support()));
        // The clean-up and the shader copying have a future of their own. Without this wait a test
        // could look at the folders while that work is still running.
        QCoro::waitFor(qCoro(AppConfigCubit::startupMaintenance()).waitForFinished());
        QCoro::waitFor(StorageUtil::flush());
        return cubit;
    }

private slots:
    // Runs before each test function and before each row of a data-driven one, so no row sees the
    // files of another.
    void init()
    {
        _home = std::make_unique<QTemporaryDir>();
        _assets = std::make_unique<QTemporaryDir>();
        QVERIFY(_home->isValid() && _assets->isValid());
        // The store is closed before its directory changes, so that the next start opens the file
        // in the new home and not the one already held.
        StorageUtil::closeStore();
        StorageUtil::setDirectory(support());
        // The folder is empty here, so bundled shaders play a part just in the test that puts some
        // into it.
        AppConfigCubit::setShaderAssetsDirectory(_assets->path());
    }

    void cleanup()
    {
        // Pending writes are finished while their folder still exists; the next init() removes it.
        QCoro::waitFor(StorageUtil::flush());
        StorageUtil::closeStore();
    }

    void freshHome()
    {
        // A start-up file left by an earlier run, which the start is expected to clear away
        // together with its folder.
        writeConfigFile(support(QStringLiteral("cache/player/1700000000000.json")), "{}");
        AppConfigCubit *cubit = start();
        QCOMPARE(AppConfigCubit::instance(), cubit);

        for (const char *folder : {"mpv", "mpv/Logs", "qt_cache"})
            QVERIFY2(QDir(support(QString::fromLatin1(folder))).exists(), folder);
        // The getters below still report paths for cache/player and qt_config although neither
        // folder exists after a start: a caller that writes there cannot count on the folder being
        // present.
        QVERIFY(!QDir(support(QStringLiteral("cache/player"))).exists());
        QVERIFY(!QDir(support(QStringLiteral("qt_config"))).exists());
        QCOMPARE(AppConfigCubit::configDir(), support(QStringLiteral("mpv")));
        QCOMPARE(AppConfigCubit::logDir(), support(QStringLiteral("mpv/Logs")));
        QCOMPARE(AppConfigCubit::qtLaunchCacheDir(), support(QStringLiteral("cache/player")));
        QCOMPARE(AppConfigCubit::qtCacheDir(), support(QStringLiteral("qt_cache")));
        QCOMPARE(AppConfigCubit::qtConfigDir(), support(QStringLiteral("qt_config")));

        const Json prefs = storedPreferences();
        // The defaults are stored at the first start, without a change by the user. The comparison
        // is byte for byte, so key order and number format count as much as the values.
        QCOMPARE(QByteArray::fromStdString(prefs.at("appConfig").get<std::string>()), defaultText());
        // Comparing the dumped text also checks the kind: a text "true" would be dumped with its
        // quotes. The flag is set on a fresh home too, so a later choice of libmpv is not migrated
        // away.
        QCOMPARE(json::dump(prefs.at("migrationVideoOut")), QByteArray("true"));
        QCOMPARE(cubit->state().videoOut, VideoOut::gpuNext);
    }

    // The start-up clean-up of the player's start-up files never follows a link out of the
    // program's folders: the files a link points at stay, and so does their folder's mode. A
    // link on the way (the user's caches moved to another disk) is followed: the start-up files
    // behind it go, nothing else.
    void startupCleanupKeepsWhatLinksPointAt_data()
    {
        QTest::addColumn<QString>("link");   // where the link to the outside folder lies
        QTest::addColumn<bool>("launchFolderGone");
        QTest::addColumn<bool>("behindTheLinkGone");   // the outside folder's "player/1700000000000.json"
        // Here cache/player is itself the link. Going by its path alone would reach the outside
        // folder's own files, such as precious.txt, so the target's content has to stay whole.
        QTest::newRow("a link in the folder's place") << "cache/player" << true << false;
        QTest::newRow("a link inside the folder") << "cache/player/elsewhere" << true << false;
        // The outside folder's "player" is the start-up files' folder, reached through the link.
        QTest::newRow("the cache folder is a link") << "cache" << true << true;
    }
    void startupCleanupKeepsWhatLinksPointAt()
    {
        QFETCH(QString, link);
        QFETCH(bool, launchFolderGone);
        QFETCH(bool, behindTheLinkGone);
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        const QString targetDir = outside.path();
        writeConfigFile(QDir(targetDir).filePath(QStringLiteral("precious.txt")), "keep me");
        writeConfigFile(QDir(targetDir).filePath(QStringLiteral("player/1700000000000.json")), "{}");
        // Taken before the start, so that a clean-up which changes a folder's permissions in order
        // to empty it would be noticed.
        const QFile::Permissions mode = QFile::permissions(targetDir);
        // The link's parent must exist before the link can be made: "cache" for the first row,
        // "cache/player" for the second, the home itself for the third.
        QDir().mkpath(QFileInfo(support(link)).absolutePath());
        QVERIFY(QFile::link(targetDir, support(link)));
        // In the first row this path would lead through the link and put the file into the outside
        // folder, so it is left out. In the third row it does go through the link, into the
        // outside "player" folder, where it counts as a start-up file.
        if (link != QLatin1String("cache/player"))
            writeConfigFile(support(QStringLiteral("cache/player/1700000000001.json")), "{}");

        start();

        QVERIFY2(QFile::exists(QDir(targetDir).filePath(QStringLiteral("precious.txt"))), "the link's target lost its files");
        QCOMPARE(!QFile::exists(QDir(targetDir).filePath(QStringLiteral("player/1700000000000.json"))), behindTheLinkGone);
        QCOMPARE(QFile::permissions(targetDir), mode);
        QCOMPARE(!QFileInfo::exists(support(QStringLiteral("cache/player/1700000000001.json"))), launchFolderGone);
    }

    void preferencesRestoredOrStartedAfresh_data()
    {
        QTest::addColumn<bool>("backupReadable");
        QTest::addColumn<qint64>("lastVolume");
        // 35 can come just from the backup, while 100 is the default that a start without readable
        // settings gives.
        QTest::newRow("file cut in half, backup good") << true << qint64(35);
        QTest::newRow("both unreadable") << false << qint64(100);
    }
    void preferencesRestoredOrStartedAfresh()
    {
        QFETCH(bool, backupReadable);
        QFETCH(qint64, lastVolume);
        const QString file = support(QString::fromLatin1(StorageUtil::fileName));
        const QString backup = support(QString::fromLatin1(StorageUtil::backupFileName));
        const QByteArray good = json::dump(Json{{"appConfig", R"({"lastVolume":35})"}, {"migrationVideoOut", true}});
        // Half of the bytes leaves the outer object unclosed, so the file cannot be parsed, as
        // after an interrupted write.
        writeConfigFile(file, good.left(good.size() / 2));
        writeConfigFile(backup, backupReadable ? good : QByteArray("{\"appConfig\":"));

        AppConfigCubit *cubit = start();
        QCOMPARE(cubit->state().lastVolume, lastVolume);
        // Unreadable files are kept under a new name instead of being lost. The pattern covers the
        // names of both the main file and the backup: one file is set aside when the backup is
        // good, two when neither can be read.
        const QStringList aside = QDir(support()).entryList({QStringLiteral("shared_preferences*.unreadable-*")}, QDir::Files);
        QCOMPARE(aside.size(), backupReadable ? 1 : 2);
    }

    void videoOutMigration_data()
    {
        QTest::addColumn<QString>("storedVideoOut");
        QTest::addColumn<bool>("flagBefore");
        QTest::addColumn<QString>("stateVideoOut");
        // The missing flag is what allows the move. In the next row the flag is already there, so
        // libmpv is taken as a choice made after the migration and kept. A stored "gpu" is not
        // touched, but its start sets the flag as well.
        QTest::newRow("libmpv moves to gpuNext once") << "libmpv" << false << "gpuNext";
        QTest::newRow("already migrated keeps libmpv") << "libmpv" << true << "libmpv";
        QTest::newRow("gpu is left alone") << "gpu" << false << "gpu";
    }
    void videoOutMigration()
    {
        QFETCH(QString, storedVideoOut);
        QFETCH(bool, flagBefore);
        QFETCH(QString, stateVideoOut);
        Json prefs = Json::object();
        prefs["appConfig"] = "{\"videoOut\":\"" + storedVideoOut.toStdString() + "\"}";
        // A record that was not migrated lacks the key altogether; it does not hold false.
        if (flagBefore)
            prefs["migrationVideoOut"] = true;
        seedPreferences(prefs);

        AppConfigCubit *cubit = start();
        QCOMPARE(enumName(cubit->state().videoOut), stateVideoOut);
        const Json stored = storedPreferences();
        QCOMPARE(json::dump(stored.at("migrationVideoOut")), QByteArray("true"));
        // Whatever the state holds is what the stored record holds once the flag is set.
        const Json storedConfig = json::parse(QByteArray::fromStdString(stored.at("appConfig").get<std::string>()));
        QCOMPARE(QString::fromStdString(storedConfig.at("videoOut").get<std::string>()), stateVideoOut);
    }

    void danmakuAddressMigration_data()
    {
        QTest::addColumn<QStringList>("baseUrls");
        QTest::addColumn<QStringList>("expectedUrls");
        QTest::addColumn<QStringList>("expectedBaseUrls");
        const QString def = DanmuConfig::defaultServiceUrl();
        // Custom addresses move to the new list in their order and the old list is emptied. An old
        // list holding just the default stays as it is, and the new list shows the default in both
        // remaining rows, so it does not end up empty.
        QTest::newRow("two custom addresses") << QStringList{"http://127.0.0.1:1", "http://127.0.0.1:2"}
                                              << QStringList{"http://127.0.0.1:1", "http://127.0.0.1:2"} << QStringList{};
        QTest::newRow("only the default address") << QStringList{def} << QStringList{def} << QStringList{def};
        QTest::newRow("none") << QStringList{} << QStringList{def} << QStringList{};
    }
    void danmakuAddressMigration()
    {
        QFETCH(QStringList, baseUrls);
        QFETCH(QStringList, expectedUrls);
        QFETCH(QStringList, expectedBaseUrls);
        Json config = Json::object();
        config["danmuConfig"] = Json::object();
        config["danmuConfig"]["baseUrls"] = json::fromStringList(baseUrls);
        // The video output flag is seeded as done, which leaves the address migration as the one
        // under test.
        seedPreferences(Json{{"appConfig", json::dump(config).toStdString()}, {"migrationVideoOut", true}});

        AppConfigCubit *cubit = start();
        const DanmuConfig &danmu = cubit->state().danmuConfig;
        QStringList urls;
        for (const DanmuUrl &u : danmu.urls) {
            urls << u.url;
            // Old entries were bare addresses, so a migrated custom one has no name. The default
            // entry is exempt from this check.
            if (u.url != DanmuConfig::defaultServiceUrl())
                QVERIFY(u.name.isEmpty());
        }
        QCOMPARE(urls, expectedUrls);
        QCOMPARE(danmu.baseUrls, expectedBaseUrls);
    }

    // The settings as stored ("value": a text, or a value of another kind written into the file
    // by hand) and the text kept aside for them.
    void unreadableSettingsAreKeptUntilAChange_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("aside");
        // Wraps settings as the file normally holds them: a JSON text with its inner quotes
        // escaped. Rows that do not use it place a bare value of another kind under the key.
        const auto asText = [](const char *text) { return json::dump(Json(std::string(text))); };
        // One bad value rejects the whole record: the valid volume of 35 beside it is not rescued,
        // and the state starts with the default of 100.
        QTest::newRow("one bad enumeration value")
            << asText(R"({"lastVolume":35,"hwdec":"AUTO"})") << QByteArray(R"({"lastVolume":35,"hwdec":"AUTO"})");
        QTest::newRow("not JSON") << asText(R"({"lastVolume":35,)") << QByteArray(R"({"lastVolume":35,)");
        QTest::newRow("not an object") << asText(R"("lastVolume")") << QByteArray(R"("lastVolume")");
        // The value kept aside is a text in each row, so an object, null or number is stored there
        // as its dumped JSON.
        QTest::newRow("an object, not a text") << QByteArray(R"({"lastVolume":35})") << QByteArray(R"({"lastVolume":35})");
        QTest::newRow("null") << QByteArray("null") << QByteArray("null");
        QTest::newRow("a number") << QByteArray("35") << QByteArray("35");
    }
    void unreadableSettingsAreKeptUntilAChange()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, aside);
        seedPreferences(Json{{"appConfig", json::parse(value)}});
        AppConfigCubit *cubit = start();
        QVERIFY(cubit->startedFromUnreadableSettings());
        QCOMPARE(cubit->state().lastVolume, qint64(100));

        Json stored = storedPreferences();
        // The start may not write defaults over settings it could not read, even though no
        // migration flag was seeded and a migration would otherwise store the record.
        QCOMPARE(json::dump(stored.at("appConfig")), value);
        QCOMPARE(QByteArray::fromStdString(stored.at("appConfigUnreadable").get<std::string>()), aside);

        // A second start does not lose it either.
        StorageUtil::closeStore();
        cubit = start();
        QVERIFY(cubit->startedFromUnreadableSettings());
        stored = storedPreferences();
        QCOMPARE(json::dump(stored.at("appConfig")), value);
        QCOMPARE(QByteArray::fromStdString(stored.at("appConfigUnreadable").get<std::string>()), aside);

        // The user's first change writes the settings; the old value stays aside.
        QVERIFY(QCoro::waitFor(cubit->update({.lastRate = 1.25})));
        stored = storedPreferences();
        const AppConfig written = AppConfig::fromJson(json::parse(QByteArray::fromStdString(stored.at("appConfig").get<std::string>())));
        QCOMPARE(written.lastRate, 1.25);
        QCOMPARE(QByteArray::fromStdString(stored.at("appConfigUnreadable").get<std::string>()), aside);
        // The mark is cleared once readable settings have been written, so from then on the holder
        // counts as normally started.
        QVERIFY(!cubit->startedFromUnreadableSettings());
    }

    void updateEmitsAndWritesEveryTime()
    {
        AppConfigCubit *cubit = start();
        // The spy is attached after the start, so signals sent while loading are not counted.
        QSignalSpy spy(cubit, &CubitBase::stateChanged);
        // The two fields express "none" differently. A Wrapped value tells "set to none" from "not
        // given"; a plain optional cannot.
        QVERIFY(QCoro::waitFor(cubit->update({.lastUsedLibraryId = qint64(3),
                                              .externalMpvPath = Wrapped<std::optional<QString>>{QStringLiteral("/opt/mpv")}})));
        // An empty plain optional means "not given", so the id stays 3. There is no way to clear
        // it through this field, unlike the path below, which Wrapped with nullopt does clear.
        QVERIFY(QCoro::waitFor(cubit->update({.lastUsedLibraryId = std::optional<qint64>()})));
        QCOMPARE(cubit->state().lastUsedLibraryId, std::optional<qint64>(3));
        QCOMPARE(cubit->state().externalMpvPath, std::optional<QString>(QStringLiteral("/opt/mpv")));
        QVERIFY(QCoro::waitFor(cubit->update({.externalMpvPath = Wrapped<std::optional<QString>>{std::nullopt}})));
        QCOMPARE(cubit->state().externalMpvPath, std::nullopt);
        QVERIFY(QCoro::waitFor(cubit->update({})));
        // Four calls, four signals: the update that left the id at 3 and the one with no fields at
        // all are announced too. Listeners cannot take a signal as proof that a value differs.
        QCOMPARE(spy.count(), 4);

        StorageUtil::closeStore();
        const AppConfig reread = QCoro::waitFor(AppConfigCubit::getAppConfig());
        QCOMPARE(reread.lastUsedLibraryId, std::optional<qint64>(3));
        QCOMPARE(reread.externalMpvPath, std::nullopt);
    }

    void updatesInCallOrderLastWins()
    {
        AppConfigCubit *cubit = start();
        // Eleven updates, 0 to 100 in steps of ten, whose tasks are dropped. The later ones must
        // not be overtaken by an earlier write, or the file would end with an older volume than
        // the state.
        for (int volume = 0; volume <= 100; volume += 10)
            cubit->update({.lastVolume = volume});   // callers do not wait
        QCOMPARE(cubit->state().lastVolume, qint64(100));
        // No explicit flush comes before this, so the last update has to reach the reread without
        // the caller's help.
        StorageUtil::closeStore();
        QCOMPARE(QCoro::waitFor(AppConfigCubit::getAppConfig()).lastVolume, qint64(100));
    }

    void playerMessageChangesOnlyWhatItCarries()
    {
        AppConfigCubit *cubit = start();
        QVERIFY(QCoro::waitFor(cubit->update({.lastRate = 1.5, .lastVolume = 60})));
        // The nested danmuConfig carries a single field and is merged field by field, not swapped
        // as a whole. Of the values set before, the volume goes from 60 to 35 and the rate, absent
        // here, stays 1.5.
        const auto message = UpdatePlayerConfig::fromJson(
            json::parse(R"({"lastVolume":35,"danmuConfig":{"visible":false},"rememberVideoAspect":"stretch","isFullscreen":true})"));
        QVERIFY(QCoro::waitFor(cubit->mergePlayerConfig(message)));
        const AppConfig &state = cubit->state();
        QCOMPARE(state.lastRate, 1.5);
        QCOMPARE(state.lastVolume, qint64(35));
        QCOMPARE(state.danmuConfig.visible, false);
        QCOMPARE(state.rememberVideoAspect, VideoAspect::stretch);
        // The message has no subtitleStyle, so the font size from the start remains.
        QCOMPARE(state.subtitleStyle.subFontSize, qint64(55));
    }

    // Settings stored with numbers no screen offers (an earlier build, an edited file, a player
    // that sent them): the holder starts with them in their ranges, and a player message beyond
    // them is held and stored in range.
    void storedNumbersAreUsedInTheirRange()
    {
        // Each number lies above its upper limit and is brought down to it: 50 becomes 1.5, 500
        // becomes 100, 1e9 becomes 8.0 and 900 becomes 100. The rest of the record is used; it is
        // not rejected as a bad enumeration value would be.
        seedPreferences(Json{{"appConfig", R"({"coverScale":50,"lastVolume":500,"lastRate":1e9,)"
                                           R"("subtitleStyle":{"subFontSize":900}})"},
                             {"migrationVideoOut", true}});
        AppConfigCubit *cubit = start();
        QCOMPARE(cubit->state().coverScale, 1.5);
        QCOMPARE(cubit->state().lastVolume, qint64(100));
        QCOMPARE(cubit->state().lastRate, 8.0);
        QCOMPARE(cubit->state().subtitleStyle.subFontSize, qint64(100));

        const auto message = UpdatePlayerConfig::fromJson(json::parse(R"({"lastVolume":500,"lastRate":1e9})"));
        QVERIFY(QCoro::waitFor(cubit->mergePlayerConfig(message)));
        QCOMPARE(cubit->state().lastVolume, qint64(100));
        QCOMPARE(cubit->state().lastRate, 8.0);
        const Json stored = json::parse(QByteArray::fromStdString(storedPreferences().at("appConfig").get<std::string>()));
        // The dumped text shows the kind as well as the value: the volume stays an integer and the
        // rate a fraction. coverScale was not in the message, so its 1.5 is the value limited at
        // the start, now written back.
        QCOMPARE(json::dump(stored.at("lastVolume")), QByteArray("100"));
        QCOMPARE(json::dump(stored.at("lastRate")), QByteArray("8.0"));
        QCOMPARE(json::dump(stored.at("coverScale")), QByteArray("1.5"));
    }

    void replaceMigratesBeforeStoring()
    {
        AppConfigCubit *cubit = start();
        AppConfig restored;
        restored.lastRate = 1.75;
        // Restored settings may still use the old address list, so replace() has to run the same
        // migration as a start. Stored unmigrated, the address would sit in the old list until the
        // next start.
        restored.danmuConfig.baseUrls = {QStringLiteral("http://127.0.0.1:9")};
        QVERIFY(QCoro::waitFor(cubit->replace(restored)));
        QCOMPARE(cubit->state().lastRate, 1.75);
        QCOMPARE(cubit->state().danmuConfig.urls.size(), 1);
        QCOMPARE(cubit->state().danmuConfig.urls.first().url, QStringLiteral("http://127.0.0.1:9"));
        StorageUtil::closeStore();
        const AppConfig reread = QCoro::waitFor(AppConfigCubit::getAppConfig());
        QVERIFY(reread.danmuConfig.baseUrls.isEmpty());
        QCOMPARE(reread.danmuConfig.urls.first().url, QStringLiteral("http://127.0.0.1:9"));
    }

    void bundledShadersAreCopiedAtEveryStart()
    {
        writeConfigFile(_assets->filePath(QStringLiteral("Anime4K_Clamp_Highlights.glsl")), hookShader("clamp"));
        writeConfigFile(_assets->filePath(QStringLiteral("Anime4K_Upscale_CNN_x2_S.glsl")), hookShader("upscale"));
        writeConfigFile(_assets->filePath(QStringLiteral("readme.txt")), "not a shader");
        // An older copy under the same name must be overwritten; skipping files that already exist
        // would keep "stale".
        writeConfigFile(support(QStringLiteral("mpv/shaders/Anime4K_Clamp_Highlights.glsl")), "stale");

        start();
        const QDir shaders(support(QStringLiteral("mpv/shaders")));
        // The text file must not be copied along. Sorting by name makes the order independent of
        // the file system.
        QCOMPARE(shaders.entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_S.glsl")}));
        QCOMPARE(readConfigFile(shaders.filePath(QStringLiteral("Anime4K_Clamp_Highlights.glsl"))), hookShader("clamp"));
        QCOMPARE(readConfigFile(shaders.filePath(QStringLiteral("Anime4K_Upscale_CNN_x2_S.glsl"))), hookShader("upscale"));
    }

    void storedPasswordIsNotReadableInThePreferencesFile()
    {
        AppConfigCubit *cubit = start();
        QCoro::waitFor(cubit->update({.backupWebDAV = BackupWebDAV(QStringLiteral("https://127.0.0.1:8443/dav"), QStringLiteral("me"),
                                                                   QStringLiteral("correct horse"), BackupWebDAV::defaultFilePath())}));
        // The raw file is read next, so the write has to be finished by now.
        QCoro::waitFor(StorageUtil::flush());
        QVERIFY(!readConfigFile(support(QString::fromLatin1(StorageUtil::fileName))).contains("correct horse"));
        StorageUtil::closeStore();
        // The stored form has to be reversible: a reopened store gives back the same password,
        // which a one-way digest could not do.
        QCOMPARE(QCoro::waitFor(AppConfigCubit::getAppConfig()).backupWebDAV.password, QStringLiteral("correct horse"));
    }
};

// A core application without a GUI is enough, yet it supplies the event loop that the waits rely
// on.
QTEST_GUILESS_MAIN(TestAppConfigCubit)
#include "tst_app_config_cubit.moc"
