// Backup and restore through the backup holder and the backup section's state: local files (name,
// the README's decryption, cut-short writes, damaged parts, oversized files), the WebDAV checks and
// error texts against the fake server, and full round trips against a real Apache WebDAV server with
// Basic and Digest authentication.

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "server_test_support.h"
#include "apache_dav.h"
#include "pages/settings/settings_backup_cubit.h"
#include "pages/settings/settings_backup_item_state.h"
#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"
#include "common/network/error_toast.h"
#include "common/network/webdav_client.h"
#include "common/router/app_router.h"
#include "fakehttpserver.h"
#include "models/local/backup.h"
#include "models/remote/user.h"
#include "s.h"

using namespace server_test;
using Auth = ApacheDav::Auth;
// The Apache tests pass this enum through a test-data column, which QtTest holds as a meta type.
// The macro has to stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(ApacheDav::Auth)

namespace {

// Stands in for the request that asks a server for its user, so the servers stored by these tests
// are never contacted. The two arguments are ignored.
QCoro::Task<User> offline(EmbyServer, bool)
{
    throw std::runtime_error("offline in tests");
    // Never reached, but it makes the function a coroutine. Without it the exception would leave
    // the call itself; with it the task carries the exception and whoever awaits the task receives
    // it.
    co_return User{};
}

// An unreadable or missing file gives the same empty array as an empty file, so a comparison with
// empty bytes does not prove that the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, because some tests remove the whole configuration folder
// before mpv.conf is written again. A short write counts as a failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList serverUrls()
{
    QStringList urls;
    // A list that was not loaded yet reads as an empty one, so an empty result covers both cases.
    // The order is that of the holder's state.
    for (const EmbyServer &s : EmbyServerCubit::instance().state().servers.value_or(QList<EmbyServer>{}))
        urls.append(s.serverUrl());
    return urls;
}

// Replaces the stored servers and then makes the server holder read them again. Without the second
// step the database would have the new list while the holder, which serverUrls() reads, would
// still show the old one.
void setServers(const QStringList &urls)
{
    QList<EmbyServer> list;
    qint64 order = 0;
    // The running number gives the servers their place in the order of `urls`: the first gets 0,
    // the second 1. The tests compare whole lists, so the order counts.
    for (const QString &url : urls)
        list.append(server(url, QStringLiteral("tok"), false, order++));
    runVoid(Repository::replaceServers(list));
    runVoid(EmbyServerCubit::instance().getServerList());
}

AppConfigCubit &settings()
{
    return *AppConfigCubit::instance();
}

// Callers name the fields they change with designated initializers, which have to follow the order
// of the struct's declaration. A failed QVERIFY here leaves this helper only: the calling test is
// marked as failed but runs on.
void updateSettings(AppConfigUpdate changes)
{
    QVERIFY(QCoro::waitFor(settings().update(changes)));
}

// Sets the four WebDAV values as one, so a test that wants a changed address or path has to give
// the user and the password again too.
void setWebDAV(const QString &url, const QString &user, const QString &password, const QString &filePath)
{
    updateSettings({.backupWebDAV = BackupWebDAV(url, user, password, filePath)});
}

QString mpvConf()
{
    // The path is worked out at each call and does not need the folder to exist, which the tests
    // that remove the folder rely on.
    return QDir(AppConfigCubit::configDir()).filePath(QStringLiteral("mpv.conf"));
}

// A key that was never stored gives nullopt, which differs from a stored empty string. Blocks
// until the storage has answered.
std::optional<QString> preference(const char *key)
{
    return QCoro::waitFor(StorageUtil::getString(QString::fromLatin1(key)));
}

// The state all data is in before a restore: different from what the backups hold.
void scrambleEverything()
{
    setServers({QStringLiteral("http://127.0.0.1:9/other")});
    // Rate 0.5 against the seeded 1.75 and the switch off against on: a part that a restore leaves
    // out shows up as a wrong value instead of matching by chance.
    updateSettings({.lastRate = 0.5, .backupSettings = false});
    QVERIFY(writeFile(mpvConf(), "vo=null\n"));
    QVERIFY(QCoro::waitFor(StorageUtil::putString(QStringLiteral("iconPacks"), QStringLiteral("[\"other\"]"))));
    QVERIFY(QCoro::waitFor(StorageUtil::putString(QStringLiteral("customIcons"), QStringLiteral("[\"mine\"]"))));
}

// The data that is backed up.
void seedEverything(const QString &davUrl = QString(), const QString &davPassword = QString(),
                    const QString &davPath = BackupWebDAV::defaultFilePath())
{
    setServers({QStringLiteral("http://127.0.0.1:9/first"), QStringLiteral("http://127.0.0.1:9/second")});
    // The switch has to be on for the settings and mpv.conf to get into the backup; with it off
    // both members are null in the file. The rate 1.75 is the value the restore tests look for.
    updateSettings({.lastRate = 1.75, .backupSettings = true});
    // With the default arguments the address is empty while the user name is still set, which is
    // enough for tests that use local files.
    setWebDAV(davUrl, QString::fromLatin1(ApacheDav::user), davPassword, davPath);
    QVERIFY(writeFile(mpvConf(), "hwdec=auto-safe\nsub-font-size=44\n"));
    QVERIFY(QCoro::waitFor(StorageUtil::putString(QStringLiteral("iconPacks"), QStringLiteral("[\"pack\"]"))));
    QVERIFY(QCoro::waitFor(StorageUtil::putString(QStringLiteral("customIcons"), QStringLiteral("[\"icon\"]"))));
}

// The counterpart of seedEverything(): the texts and numbers here have to be changed together with
// those there. The first mismatch leaves this helper, so the lines after it are not compared then.
void verifySeededDataRestored(const QString &davUrl)
{
    QCOMPARE(serverUrls(), (QStringList{"http://127.0.0.1:9/first", "http://127.0.0.1:9/second"}));
    QCOMPARE(settings().state().lastRate, 1.75);
    QCOMPARE(settings().state().backupSettings, true);
    QCOMPARE(settings().state().backupWebDAV.url, davUrl);
    QCOMPARE(readFile(mpvConf()), QByteArray("hwdec=auto-safe\nsub-font-size=44\n"));
    QCOMPARE(preference("iconPacks"), std::optional<QString>(QStringLiteral("[\"pack\"]")));
    QCOMPARE(preference("customIcons"), std::optional<QString>(QStringLiteral("[\"icon\"]")));
}

// The openssl command line of the README (without the program name).
QStringList readmeOpensslArguments()
{
    // The path comes from the build, so the README of the source tree is read wherever the test
    // runs. An unreadable README gives an empty text and ends in the same empty list as one
    // without the command.
    const QString readme = QString::fromUtf8(readFile(QStringLiteral(ZELVO_SOURCE_DIR "/README.md")));
    // Takes the text between "openssl " and the closing backtick. For example, `openssl enc -d -a`
    // would give the three arguments "enc", "-d" and "-a". The split is at blanks, without any
    // shell quoting, so an argument with a blank inside would fall apart.
    const QRegularExpression rx(QStringLiteral("`openssl (enc -d [^`]+)`"));
    const auto match = rx.match(readme);
    if (!match.hasMatch())
        return {};
    return match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Lowers the largest file size this process may write and puts the old limit back when the scope
// ends, also when a failed check leaves the test early. The limit holds for the whole process, so
// the scope should enclose nothing but the write under test.
struct RlimitGuard
{
    rlimit saved{};
    // Stays false until the limit was really changed, so that the destructor does not set a limit
    // from the untouched zeros in `saved`.
    bool active = false;
    // Call it once per guard: a second call would store the lowered limit as the one to go back
    // to.
    bool lower(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
            return false;
        rlimit lowered = saved;
        // Lowers the soft limit and leaves the hard one as it is. A process without privileges may
        // raise its soft limit again up to the hard one, which the destructor needs.
        lowered.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        return active;
    }
    ~RlimitGuard()
    {
        if (active)
            setrlimit(RLIMIT_FSIZE, &saved);
    }
};

}   // namespace

// The tests share the settings, the server holder, the preferences and the Apache server for the
// whole run, and nothing resets them between tests. So each test first stores the values it
// depends on. A new test has to do the same and must not count on what an earlier one left; just
// the toasts and the temporary folder are fresh each time.
class TestSettingsBackup : public QObject
{
    Q_OBJECT

private:
    Environment _env;
    // Filled by the connection made in initTestCase(). Tests that first make a backup and then
    // check a restore clear it in between, so that the toast of the backup does not count.
    QStringList _toasts;
    std::unique_ptr<QTemporaryDir> _files;
    std::unique_ptr<ApacheDav> _dav;
    // What start() reported when Apache could not be started. A text here also stops dav() from
    // trying again.
    QString _davProblem;

    // Each test gets fresh holders; the toasts seen since the test began are in _toasts.
    std::unique_ptr<SettingsBackupCubit> makeCubit(std::optional<QString> savePath = std::nullopt,
                                                   QString *suggested = nullptr)
    {
        // The fixed clock, 14 March 2025 at 09:05, makes the proposed name predictable:
        // ZelvoBackup-250314_0905.json. The dialog answers at once, inside the call that asks for
        // it; without a path it answers as a user who cancels. `suggested` is kept as a pointer,
        // so the string must live as long as the dialog can be asked for.
        auto cubit = std::make_unique<SettingsBackupCubit>();
        cubit->setClock([] { return QDateTime(QDate(2025, 3, 14), QTime(9, 5)); });
        cubit->setSaveFileDialog([savePath, suggested](QString name, std::function<void(SaveFileAnswer)> answer) {
            if (suggested)
                *suggested = name;
            answer(savePath ? SaveFileAnswer::picked(*savePath) : SaveFileAnswer::cancelled());
        });
        return cubit;
    }

    // Backs up to a local file and waits for its toast.
    QString backupToFile(const QString &path)
    {
        auto cubit = makeCubit(path);
        // The count before the backup tells its toast from earlier ones, so callers need not clear
        // the list first. The toast is awaited apart from the task, for up to 30 seconds, and "no
        // toast" makes the caller's comparison fail with a readable text.
        const qsizetype before = _toasts.size();
        QCoro::waitFor(cubit->backupToLocal());
        if (!QTest::qWaitFor([&] { return _toasts.size() > before; }, 30000))
            return QStringLiteral("no toast");
        return _toasts.last();
    }

    // Starts Apache at the first call and keeps it for the later tests, so a run of the other
    // tests alone does not need it. After a failed start it gives null from then on without a new
    // attempt; callers check the pointer and show _davProblem.
    ApacheDav *dav()
    {
        if (!_dav && _davProblem.isEmpty()) {
            _dav = std::make_unique<ApacheDav>();
            _davProblem = _dav->start();
            if (!_davProblem.isEmpty())
                _dav.reset();
        }
        return _dav.get();
    }

    // A marker request on `auth`'s port; once it is logged every earlier request is logged too.
    void settleLog(Auth auth)
    {
        // The number runs on through the whole process, so a marker is never found in a log line
        // that an earlier call left behind.
        static int n = 0;
        const QString marker = QStringLiteral("/marker-%1").arg(++n);
        auto client = std::make_shared<WebDAVClient>(
            dav()->url(auth), HttpUtil::createHttp1ClientAdapter(), QStringLiteral("marker"));
        // The client and the path are parameters because a coroutine copies those into its own
        // frame, whereas captures would stay in the temporary lambda object.
        QCoro::waitFor([](std::shared_ptr<WebDAVClient> c, QString path) -> QCoro::Task<void> {
            try {
                // The request carries no user name, and its path names no file, so an error is
                // expected and dropped. What counts is the line it leaves in the server's log.
                co_await c->read(path);
            } catch (...) {
            }
        }(client, marker));
        QVERIFY2(dav()->waitForLogLine(marker), qPrintable(dav()->log().join('\n')));
    }

    // The log lines of `auth`'s port after `from`, markers left out.
    QStringList logSince(Auth auth, qsizetype from)
    {
        // `from` counts the markers too, as it was taken from the unfiltered log. So the list is
        // cut first and the markers are removed afterwards; the other way round the index would
        // point too far. Call settleLog() first, or the last requests may still be missing.
        QStringList lines = dav()->log(auth).mid(from);
        lines.removeIf([](const QString &l) { return l.contains(QLatin1String("/marker-")); });
        return lines;
    }

private slots:
    void initTestCase()
    {
        // The environment comes first because the paths below are built from it. The English texts
        // are loaded before any toast can appear, since the tests compare the toasts word by word.
        QVERIFY(_env.setUp());
        S::load(Locale::english());
        AppConfigCubit::setShaderAssetsDirectory(_env.path() + QStringLiteral("/no-shaders"));
        QVERIFY(QCoro::waitFor(AppConfigCubit::init(_env.path() + QStringLiteral("/support"))));
        // Set before the first test stores a server, so that checks of the servers' users fail at
        // once instead of going to the network.
        EmbyServerCubit::instance().setUserInfoFetcher(&offline);
        connect(&ToastUtil::instance(), &ToastUtil::toastRequested, this,
                [this](const QString &text) { _toasts.append(text); });
    }

    void init()
    {
        _toasts.clear();
        // Replacing the pointer deletes the folder of the test before, together with its files.
        _files = std::make_unique<QTemporaryDir>();
        QVERIFY(_files->isValid());
    }

    void cleanupTestCase()
    {
        if (_dav)
            _dav->stop();
    }

    // ---- local files

    void localBackupFileName_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("name");
        // The name holds two digits each for year, month and day, then hour and minute. Every part
        // keeps its leading zero, and seconds are dropped, not rounded: 23:59:59 gives 2359 and
        // does not move into the next year.
        QTest::newRow("morning") << QDateTime(QDate(2025, 3, 14), QTime(9, 5)) << "ZelvoBackup-250314_0905.json";
        QTest::newRow("last minute of a year") << QDateTime(QDate(2029, 12, 31), QTime(23, 59, 59))
                                               << "ZelvoBackup-291231_2359.json";
        QTest::newRow("midnight") << QDateTime(QDate(2030, 1, 2), QTime(0, 0)) << "ZelvoBackup-300102_0000.json";
    }
    void localBackupFileName()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, name);
        QCOMPARE(SettingsBackupCubit::localBackupFileName(at), name);
    }

    // The proposed name, the saved file, its owner-only mode, and its servers part decrypted with the
    // command the README gives.
    void localBackupDecryptsWithTheReadmeCommand()
    {
        setServers({QStringLiteral("http://127.0.0.1:9/a"), QStringLiteral("http://127.0.0.1:9/b")});
        // With the switch off the backup carries the servers and leaves the settings and mpv.conf
        // null, which is checked below.
        updateSettings({.backupSettings = false});
        const QString path = _files->filePath(QStringLiteral("ZelvoBackup-250314_0905.json"));
        QString suggested;
        auto cubit = makeCubit(path, &suggested);
        QCoro::waitFor(cubit->backupToLocal());
        QVERIFY(QTest::qWaitFor([&] { return !_toasts.isEmpty(); }, 30000));
        QCOMPARE(suggested, QStringLiteral("ZelvoBackup-250314_0905.json"));
        QCOMPARE(_toasts, QStringList{QStringLiteral("Save successful: ") + path});
        QCOMPARE(cubit->state().isLoading, false);   // local work leaves the flag alone

        struct stat st
        {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask removes the file type bits from st_mode. 0600 is read and write for the owner
        // and nothing for others, which matters because the file holds the servers' sign-in data.
        QCOMPARE(int(st.st_mode & 0777), 0600);

        const Json backup = json::parse(readFile(path));
        QCOMPARE(backup["version"].get<int>(), 2);
        QVERIFY(backup["settings"].is_null());   // backupSettings is off
        QVERIFY(backup["mpvConf"].is_null());

        const QStringList arguments = readmeOpensslArguments();
        QVERIFY2(!arguments.isEmpty(), "the README has no openssl command");
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        QVERIFY(!openssl.isEmpty());
        QProcess process;
        process.start(openssl, arguments);
        QVERIFY(process.waitForStarted());
        process.write(QByteArray::fromStdString(backup["data"].get<std::string>()));
        // openssl reads until its input ends. Without closing the channel it would keep waiting
        // and waitForFinished() would run into its 30 seconds.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const Json servers = json::parse(process.readAllStandardOutput());
        QVERIFY(servers.is_array());
        QCOMPARE(servers.size(), size_t(2));
        QCOMPARE(QString::fromStdString(servers[0]["serverUrl"].get<std::string>()), QStringLiteral("http://127.0.0.1:9/a"));
    }

    void cancelledOrFailedSaveDialog()
    {
        auto cancelled = makeCubit(std::nullopt);
        QCoro::waitFor(cancelled->backupToLocal());
        // A toast that came late would be missed by a check made at once, so the event loop runs a
        // moment before the absence is checked.
        QTest::qWait(50);
        QVERIFY(_toasts.isEmpty());
        QVERIFY(QDir(_files->path()).isEmpty());

        auto failing = makeCubit();
        // Replaces the answer that makeCubit() installed. A dialog that fails differs from a
        // cancelled one: its text is shown unchanged, while cancelling stays silent.
        failing->setSaveFileDialog([](QString, std::function<void(SaveFileAnswer)> answer) {
            answer(SaveFileAnswer::failed(QStringLiteral("portal not available")));
        });
        QCoro::waitFor(failing->backupToLocal());
        QCOMPARE(_toasts, QStringList{QStringLiteral("portal not available")});
    }

    // The process may write only a few bytes: the backup fails and the earlier file stays whole.
    void writeCutShortKeepsTheEarlierFile()
    {
        setServers({QStringLiteral("http://127.0.0.1:9/a"), QStringLiteral("http://127.0.0.1:9/b")});
        const QString path = _files->filePath(QStringLiteral("backup.json"));
        const QByteArray earlier = "the earlier backup, still needed";
        QVERIFY(writeFile(path, earlier));
        // Writes out pending preferences now. Under the lowered limit they could fail as well, and
        // the test would no longer be about the backup alone.
        QCoro::waitFor(StorageUtil::flush());

        std::signal(SIGXFSZ, SIG_IGN);   // a write past the limit fails with EFBIG instead of a signal
        QString toast;
        {
            // The inner scope lifts the limit before the results are checked, and before the
            // second backup below has to succeed.
            RlimitGuard limit;
            QVERIFY(limit.lower(64));
            toast = backupToFile(path);
        }
        QVERIFY2(toast.startsWith(QStringLiteral("Cannot write")), qPrintable(toast));
        QCOMPARE(readFile(path), earlier);
        // Hidden files are listed too, so a partly written temporary file left beside the backup
        // would be noticed.
        QCOMPARE(QDir(_files->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"backup.json"});

        // Without the limit the same backup replaces it.
        QCOMPARE(backupToFile(path), QStringLiteral("Save successful: ") + path);
        QVERIFY(readFile(path).startsWith("{\"version\":2"));
    }

    void localRoundTrip()
    {
        seedEverything(QStringLiteral("https://dav.example/remote.php"), QStringLiteral("pw"));
        const QString path = _files->filePath(QStringLiteral("full.json"));
        QCOMPARE(backupToFile(path), QStringLiteral("Save successful: ") + path);
        // Comes after the backup and before the restore: the checks at the end can pass only with
        // values read from the file. It also turns the backup switch off, so the restore has to go
        // by what the file holds, not by the current switch.
        scrambleEverything();
        _toasts.clear();

        auto cubit = makeCubit();
        QVERIFY(QCoro::waitFor(cubit->restoreFromLocal(path)));
        QCOMPARE(_toasts, QStringList{QStringLiteral("Restore Successful")});
        verifySeededDataRestored(QStringLiteral("https://dav.example/remote.php"));
    }

    // A damaged optional part is skipped and named; everything else is restored.
    void damagedPartIsSkippedAndNamed_data()
    {
        // `key` is the member of the JSON text and `named` is what the toast calls it. The two
        // differ for mpv.conf, which is stored as mpvConf.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("named");
        QTest::newRow("settings") << "settings"
                                  << "settings";
        QTest::newRow("mpv.conf") << "mpvConf"
                                  << "mpv.conf";
        QTest::newRow("icon packs") << "iconPacks"
                                    << "iconPacks";
    }
    void damagedPartIsSkippedAndNamed()
    {
        QFETCH(QString, key);
        QFETCH(QString, named);
        seedEverything(QStringLiteral("https://dav.example/"), QStringLiteral("pw"));
        const QString path = _files->filePath(QStringLiteral("damaged.json"));
        QCOMPARE(backupToFile(path), QStringLiteral("Save successful: ") + path);
        Json text = json::parse(readFile(path));
        text[key.toStdString()] = "AAAAAAAAAAAAAAAAAAAAAA==";   // Base64, but not under the backup key
        QVERIFY(writeFile(path, json::dump(text)));
        scrambleEverything();
        // Read after the scrambling, so it holds "vo=null\n", the text that has to survive when
        // the damaged part is mpv.conf.
        const QByteArray mpvBefore = readFile(mpvConf());
        _toasts.clear();

        auto cubit = makeCubit();
        QVERIFY(QCoro::waitFor(cubit->restoreFromLocal(path)));
        QCOMPARE(serverUrls(), (QStringList{"http://127.0.0.1:9/first", "http://127.0.0.1:9/second"}));
        // In the "settings" row the rate stays at the scrambled 0.5; in the other two rows it
        // comes back as 1.75. The two comparisons below follow the same pattern for their own
        // part.
        QCOMPARE(settings().state().lastRate, key == QLatin1String("settings") ? 0.5 : 1.75);
        QCOMPARE(readFile(mpvConf()), key == QLatin1String("mpvConf") ? mpvBefore : QByteArray("hwdec=auto-safe\nsub-font-size=44\n"));
        QCOMPARE(preference("iconPacks").value_or(QString()),
                 key == QLatin1String("iconPacks") ? QStringLiteral("[\"other\"]") : QStringLiteral("[\"pack\"]"));
        QCOMPARE(_toasts.size(), 1);
        // The restore returns true although a part was skipped, so the toast is what tells the
        // user: one message that names the part in place of the plain success text.
        QVERIFY2(!_toasts.first().contains(QStringLiteral("Restore Successful")), qPrintable(_toasts.first()));
        QVERIFY2(_toasts.first().endsWith(QStringLiteral("skipped: ") + named), qPrintable(_toasts.first()));
    }

    // A text that is no usable backup changes nothing.
    void unreadableBackupChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("toastPart");
        QTest::newRow("not JSON") << QByteArray("{\"version\":2,") << "not JSON";
        // The JSON is well formed here and the servers part cannot be decrypted. Unlike the
        // optional parts, the servers cannot be skipped, so the whole restore is refused.
        QTest::newRow("servers under another key")
            << QByteArray("{\"version\":2,\"data\":\"AAAAAAAAAAAAAAAAAAAAAA==\"}") << "decrypt";
        // The bytes 0xff and 0xfe occur in no valid UTF-8 text. The message names the encoding, so
        // the user does not see a general JSON error.
        QTest::newRow("malformed UTF-8") << QByteArray("{\"version\":2,\"data\":\"\xff\xfe\"}") << "UTF-8";
        QTest::newRow("empty file") << QByteArray() << "not JSON";
    }
    void unreadableBackupChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, toastPart);
        setServers({QStringLiteral("http://127.0.0.1:9/kept")});
        updateSettings({.lastRate = 1.25});
        const QString path = _files->filePath(QStringLiteral("bad.json"));
        QVERIFY(writeFile(path, content));
        auto cubit = makeCubit();
        // The address and the rate were set just before, so the checks below show that neither was
        // touched. Exactly one toast is expected: a refusal must not be reported twice.
        QVERIFY(!QCoro::waitFor(cubit->restoreFromLocal(path)));
        QCOMPARE(serverUrls(), QStringList{"http://127.0.0.1:9/kept"});
        QCOMPARE(settings().state().lastRate, 1.25);
        QCOMPARE(_toasts.size(), 1);
        QVERIFY2(_toasts.first().contains(toastPart), qPrintable(_toasts.first()));
    }

    // A crafted backup of more servers than a restore takes (well under the size limit of a file):
    // refused with a sentence saying so before anything is stored, the servers, the settings and
    // mpv.conf as they were, and no server asked for its user. One at the bound restores.
    void backupOfTooManyServers_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("restored");
        // The rows are derived from Backup::maxServers, so they stay on both sides of the bound
        // when it is changed.
        QTest::newRow("one more than a restore takes") << int(Backup::maxServers) + 1 << false;
        QTest::newRow("as many as a restore takes") << int(Backup::maxServers) << true;
    }
    void backupOfTooManyServers()
    {
        QFETCH(int, count);
        QFETCH(bool, restored);
        setServers({QStringLiteral("http://127.0.0.1:9/kept")});
        updateSettings({.lastRate = 1.25});
        QVERIFY(writeFile(mpvConf(), "kept=yes\n"));
        // Built in memory and written directly, without storing the servers first, so the server
        // holder still has its single entry when the restore starts.
        Backup crafted;
        for (int i = 0; i < count; ++i)
            crafted.servers << server(QStringLiteral("http://127.0.0.1:9/s%1").arg(i), QStringLiteral("tok"), false, i);
        crafted.settings = settings().state().copyWith({.lastRate = 2.0});
        crafted.mpvConf = QStringLiteral("crafted=yes\n");
        const QString path = _files->filePath(QStringLiteral("crafted.json"));
        QVERIFY(writeFile(path, crafted.toBackupJson()));
        // The counter is shared because the checks of the users run in the background and hold a
        // copy of the fetcher, which can still be called after a failed check has ended this test.
        auto asked = std::make_shared<int>(0);
        EmbyServerCubit::instance().setUserInfoFetcher([asked](EmbyServer server, bool failover) {
            ++*asked;
            // Fails like the usual fetcher once the call is counted. That failure is what marks a
            // restored server inactive, which the wait below looks for.
            return offline(std::move(server), failover);
        });
        auto cubit = makeCubit();
        QCOMPARE(QCoro::waitFor(cubit->restoreFromLocal(path)), restored);
        QCOMPARE(_toasts.size(), 1);
        if (restored) {
            QCOMPARE(_toasts.first(), S::current().backupRestoreSuccess());
            QCOMPARE(serverUrls().size(), count);
            QCOMPARE(settings().state().lastRate, 2.0);
            // Every restored server is asked for its user once, a few at a time, in the background.
            QTRY_VERIFY2_WITH_TIMEOUT(*asked == count, qPrintable(QString::number(*asked)), 60000);
            const auto checked = [] {
                const QList<EmbyServer> list = EmbyServerCubit::instance().state().servers.value_or(QList<EmbyServer>{});
                // True for an empty list as well, which cannot happen here since the number of
                // servers was compared before. Waiting for this state also keeps the background
                // checks from running on into the next test.
                return std::none_of(list.cbegin(), list.cend(), [](const EmbyServer &s) { return s.isActive(); });
            };
            QTRY_VERIFY2_WITH_TIMEOUT(checked(), "every unanswered server marked inactive", 60000);
        } else {
            QCOMPARE(_toasts.first(), S::current().backupTooManyServers(count, int(Backup::maxServers)));
            QCOMPARE(serverUrls(), QStringList{"http://127.0.0.1:9/kept"});
            QCOMPARE(settings().state().lastRate, 1.25);
            QCOMPARE(readFile(mpvConf()), QByteArray("kept=yes\n"));
            // The refusal comes before the servers reach the holder, so none of the crafted
            // addresses is asked.
            QCOMPARE(*asked, 0);
        }
        EmbyServerCubit::instance().setUserInfoFetcher(&offline);
    }

    void oversizedOrMissingFileIsRefused()
    {
        setServers({QStringLiteral("http://127.0.0.1:9/kept")});
        const QString big = _files->filePath(QStringLiteral("huge.json"));
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte over the bound. The file closes at the end of this block, before the
            // restore looks at it.
            QVERIFY(f.resize(SettingsBackupCubit::maxBackupFileSize + 1));   // sparse: nothing to read
        }
        auto cubit = makeCubit();
        QVERIFY(!QCoro::waitFor(cubit->restoreFromLocal(big)));
        QCOMPARE(_toasts.size(), 1);
        QVERIFY2(_toasts.first().contains(QStringLiteral("64 MiB")), qPrintable(_toasts.first()));

        // The same holder is used again on purpose: a refused restore must not block the next one.
        QVERIFY(!QCoro::waitFor(cubit->restoreFromLocal(_files->filePath(QStringLiteral("missing.json")))));
        QCOMPARE(_toasts.size(), 2);
        QVERIFY(_toasts.last().startsWith(QStringLiteral("Cannot open")));
        QCOMPARE(serverUrls(), QStringList{"http://127.0.0.1:9/kept"});
    }

    // No servers and settings off: the backup holds an empty list and restores only that.
    void emptyServersWithSettingsOff()
    {
        setServers({});
        updateSettings({.lastRate = 1.5, .backupSettings = false});
        QVERIFY(writeFile(mpvConf(), "kept=yes\n"));
        const QString path = _files->filePath(QStringLiteral("empty.json"));
        QCOMPARE(backupToFile(path), QStringLiteral("Save successful: ") + path);
        setServers({QStringLiteral("http://127.0.0.1:9/new")});
        // The rate was 1.5 when the backup was made and is 2.0 now. It has to stay 2.0; 1.5 would
        // mean the settings were carried although the switch was off.
        updateSettings({.lastRate = 2.0});
        _toasts.clear();
        auto cubit = makeCubit();
        QVERIFY(QCoro::waitFor(cubit->restoreFromLocal(path)));
        // An empty list of servers is valid content and replaces the current one. It is not
        // treated as a missing part.
        QVERIFY(serverUrls().isEmpty());
        QCOMPARE(settings().state().lastRate, 2.0);
        QCOMPARE(readFile(mpvConf()), QByteArray("kept=yes\n"));
        QCOMPARE(_toasts, QStringList{QStringLiteral("Restore Successful")});
    }

    // An empty mpv.conf is not carried, and restoring leaves the current one alone; a missing one
    // is created with its folder.
    void mpvConfCarriedOnlyWhenNotEmpty()
    {
        seedEverything();
        // Overwrites the text that seedEverything() stored. The switch is on, so the null checked
        // below comes from the empty file and not from the switch.
        QVERIFY(writeFile(mpvConf(), QByteArray()));
        const QString path = _files->filePath(QStringLiteral("no-mpv.json"));
        QCOMPARE(backupToFile(path), QStringLiteral("Save successful: ") + path);
        QVERIFY(json::parse(readFile(path))["mpvConf"].is_null());
        QVERIFY(writeFile(mpvConf(), "current=1\n"));
        auto cubit = makeCubit();
        QVERIFY(QCoro::waitFor(cubit->restoreFromLocal(path)));
        QCOMPARE(readFile(mpvConf()), QByteArray("current=1\n"));

        QVERIFY(writeFile(mpvConf(), "carried=1\n"));
        QCOMPARE(backupToFile(path), QStringLiteral("Save successful: ") + path);
        // The folder goes away with the file, so the restore has to create both.
        QVERIFY(QDir(AppConfigCubit::configDir()).removeRecursively());
        QVERIFY(QCoro::waitFor(cubit->restoreFromLocal(path)));
        QCOMPARE(readFile(mpvConf()), QByteArray("carried=1\n"));
    }

    // A step that fails ends the restore with its error and no success; earlier steps stay done.
    void failingStepIsShownAndNotRolledBack()
    {
        seedEverything();
        const QString path = _files->filePath(QStringLiteral("full.json"));
        QCOMPARE(backupToFile(path), QStringLiteral("Save successful: ") + path);
        scrambleEverything();
        // The mpv folder cannot be made: a plain file holds its name.
        const QString configDir = AppConfigCubit::configDir();
        QVERIFY(QDir(configDir).removeRecursively());
        // A plain file now has the folder's name, so creating the folder fails whatever rights the
        // user of the test has.
        QVERIFY(writeFile(configDir, "in the way"));
        _toasts.clear();

        auto cubit = makeCubit();
        const bool ok = QCoro::waitFor(cubit->restoreFromLocal(path));
        // Removed before the result is checked: a failed QVERIFY leaves the test at once, and the
        // file would then stand in the way of every later test that writes mpv.conf.
        QVERIFY(QFile::remove(configDir));
        QVERIFY(!ok);
        QCOMPARE(_toasts.size(), 1);
        QVERIFY2(_toasts.first().startsWith(QStringLiteral("Cannot create")), qPrintable(_toasts.first()));
        // Together these checks fix the order of a restore: servers, settings, mpv.conf, then icon
        // packs. The failure at mpv.conf leaves the first two stored and the last one as it was.
        QCOMPARE(serverUrls(), (QStringList{"http://127.0.0.1:9/first", "http://127.0.0.1:9/second"}));
        QCOMPARE(settings().state().lastRate, 1.75);                                            // done before the failure
        QCOMPARE(preference("iconPacks").value_or(QString()), QStringLiteral("[\"other\"]"));   // not reached
    }

    // ---- WebDAV against the fake server

    // An incomplete configuration is refused before anything is sent or the flag is set.
    void incompleteWebDAVConfiguration_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("toast");
        QTest::newRow("backup, no address") << ""
                                            << "/Zelvo/ZelvoBackup.json" << false << "Please enter the server address";
        QTest::newRow("backup, no path") << "http://127.0.0.1:1/"
                                         << "" << false << "Please enter the file path";
        // Both the address and the path are empty here, and the message asks for the address: it
        // is checked first.
        QTest::newRow("restore, no address") << ""
                                             << "" << true << "Please enter the server address";
        QTest::newRow("restore, no path") << "http://127.0.0.1:1/"
                                          << "" << true << "Please enter the file path";
    }
    void incompleteWebDAVConfiguration()
    {
        QFETCH(QString, url);
        QFETCH(QString, filePath);
        QFETCH(bool, restore);
        QFETCH(QString, toast);
        setWebDAV(url, QString(), QString(), filePath);
        auto cubit = makeCubit();
        QSignalSpy changes(cubit.get(), &CubitBase::stateChanged);
        // The conditional creates one of the two tasks, so the other operation is never started.
        const bool ok = QCoro::waitFor(restore ? cubit->restoreFromWebDAV() : cubit->backupToWebdav());
        QVERIFY(!ok);
        // No change of state at all, which is more than a flag that is down again at the end: the
        // flag must not go up even briefly.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(_toasts, QStringList{toast});
    }

    // The server's refusal is shown, the flag goes up and down, nothing local changes.
    void webDAVErrorsAreShown_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::newRow("exception and message")
            << QByteArray("<?xml version=\"1.0\"?><d:error xmlns:d=\"DAV:\" xmlns:s=\"http://sabredav.org/ns\">"
                          "<s:exception>Sabre\\DAV\\Exception\\Forbidden</s:exception>"
                          "<s:message>No space for you</s:message></d:error>")
            << "Sabre\\DAV\\Exception\\Forbidden : No space for you";
        // An empty message element leaves nothing to put after the exception's name, so the toast
        // shows the body as it came. Without a body, as in the next row, the status text
        // "Forbidden" is what remains.
        const QByteArray empty = "<d:error xmlns:d=\"DAV:\" xmlns:s=\"http://sabredav.org/ns\">"
                                 "<s:exception>Forbidden</s:exception><s:message/></d:error>";
        QTest::newRow("empty message") << empty << QString::fromUtf8(empty);
        QTest::newRow("no body") << QByteArray() << "Forbidden";
    }
    void webDAVErrorsAreShown()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        FakeHttpServer server;
        QVERIFY(server.listen());
        // Creating the collection succeeds, so the refusal comes from the upload. The paths are
        // the configured base "/dav" followed by the default file path.
        server.on("MKCOL", "/dav/Zelvo/", FakeResponse::of(201));
        FakeResponse refusal = FakeResponse::of(403, body);
        refusal.withHeader("Content-Type", "application/xml; charset=utf-8");
        server.on("PUT", "/dav/Zelvo/ZelvoBackup.json", refusal);
        setServers({QStringLiteral("http://127.0.0.1:9/kept")});
        setWebDAV(server.url("/dav").toString(), QString(), QString(), BackupWebDAV::defaultFilePath());

        auto cubit = makeCubit();
        QList<bool> flags;
        connect(cubit.get(), &CubitBase::stateChanged, this, [&] { flags.append(cubit->state().isLoading); });
        QVERIFY(!QCoro::waitFor(cubit->backupToWebdav()));
        // Exactly two changes, up and down. The list is recorded at each signal, so a flag that
        // flickered or stayed up would be seen.
        QCOMPARE(flags, (QList<bool>{true, false}));
        QCOMPARE(_toasts, QStringList{toast});
        // One MKCOL and one PUT: a refusal with 403 is not tried again.
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(serverUrls(), QStringList{"http://127.0.0.1:9/kept"});
    }

    // The stored WebDAV password's key is lost (the settings read at a start without it): a backup
    // or restore sends nothing, which would be a sign-in with no password, and asks for it.
    void webDAVPasswordWhoseKeyIsLostIsAskedFor_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("backup") << false;
        QTest::newRow("restore") << true;
    }
    void webDAVPasswordWhoseKeyIsLostIsAskedFor()
    {
        QFETCH(bool, restore);
        FakeHttpServer server;
        QVERIFY(server.listen());
        setWebDAV(server.url("/dav").toString(), QStringLiteral("me"), QStringLiteral("dav-secret"),
                  BackupWebDAV::defaultFilePath());
        // The password has to be on disk before the settings are read again below, or that reading
        // could find older values.
        QCoro::waitFor(StorageUtil::flush());
        const QString keys = DataProtection::keyDirectory();
        QTemporaryDir elsewhere;
        const auto restart = [this](const QString &keyFolder) {
            DataProtection::setKeyDirectory(keyFolder);
            QVERIFY(QCoro::waitFor(AppConfigCubit::init(_env.path() + QStringLiteral("/support"))));
        };
        // An empty key folder stands for the lost key. The settings files are the same, so the
        // stored password is found but cannot be read.
        restart(elsewhere.path());
        // Goes back to the real keys on every way out, including a failed check, as later tests
        // read stored passwords. It is declared after `elsewhere`, so it runs before that folder
        // is deleted.
        const auto keyBack = qScopeGuard([&] { restart(keys); });
        QVERIFY(settings().state().backupWebDAV.passwordUnreadable());

        auto cubit = makeCubit();
        QVERIFY(!QCoro::waitFor(restore ? cubit->restoreFromWebDAV() : cubit->backupToWebdav()));
        QCOMPARE(_toasts, QStringList{S::current().webDAVPasswordUnreadable()});
        QVERIFY(server.requests().isEmpty());
    }

    void refusedConnectionShowsTheCause()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        // The system picked this port as a free one. Closing the listener leaves a port that
        // refuses connections at once, so the test does not wait for a timeout.
        const quint16 port = probe.serverPort();
        probe.close();
        setServers({QStringLiteral("http://127.0.0.1:9/kept")});
        setWebDAV(QStringLiteral("http://127.0.0.1:%1").arg(port), QString(), QString(), QStringLiteral("/f.json"));
        auto cubit = makeCubit();
        QVERIFY(!QCoro::waitFor(cubit->restoreFromWebDAV()));
        QCOMPARE(cubit->state().isLoading, false);
        QCOMPARE(_toasts.size(), 1);
        QVERIFY2(_toasts.first().contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(_toasts.first()));
        QCOMPARE(serverUrls(), QStringList{"http://127.0.0.1:9/kept"});
    }

    // ---- the section's state

    void webDAVAddressCheck_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("passes");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("https") << "https://dav.example/remote.php/dav" << true;
        QTest::newRow("other scheme") << "webdav+tls://host" << true;
        QTest::newRow("followed by a blank and more") << "http://host more text" << true;
        QTest::newRow("bare host name") << "dav.example" << false;
        QTest::newRow("no scheme") << "://host" << false;
        QTest::newRow("blank after the scheme") << "http:// host" << false;
    }
    void webDAVAddressCheck()
    {
        QFETCH(QString, url);
        QFETCH(bool, passes);
        SettingsBackupItemState section;
        QCOMPARE(section.webDAVAddressError(url).isEmpty(), passes);
        if (!passes)
            QCOMPARE(section.webDAVAddressError(url), QStringLiteral("Invalid server address format"));
    }

    void webDAVDialogStoresTextsAsTyped()
    {
        setWebDAV(QStringLiteral("http://before/"), QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("/x.json"));
        SettingsBackupItemState section;
        QSignalSpy changed(&section, &SettingsBackupItemState::settingsChanged);
        // The address has no scheme, so nothing is stored, not even the three other texts, which
        // are fine by themselves.
        QVERIFY(!section.saveWebDAVConfig(QStringLiteral("dav.example"), QStringLiteral("a"), QStringLiteral("b"),
                                          QStringLiteral("/c")));
        QCOMPARE(section.webDAVUrl(), QStringLiteral("http://before/"));
        // Blanks at the ends of the user name and password can belong to them, so they must not be
        // trimmed. The address passes because the character after "://" is not a blank.
        QVERIFY(section.saveWebDAVConfig(QStringLiteral("http://dav.example/ x"), QStringLiteral(" ann "),
                                         QStringLiteral("  pass word  "), QStringLiteral("/a b/c#1.json")));
        QCOMPARE(section.webDAVUrl(), QStringLiteral("http://dav.example/ x"));
        QCOMPARE(section.webDAVUser(), QStringLiteral(" ann "));
        QCOMPARE(section.webDAVPassword(), QStringLiteral("  pass word  "));
        QCOMPARE(section.webDAVFilePath(), QStringLiteral("/a b/c#1.json"));
        QVERIFY(changed.count() >= 1);
        QVERIFY(section.saveWebDAVConfig(QString(), QString(), QString(), QString()));
        QCOMPARE(section.webDAVUrl(), QString());

        // The setter gives no result to wait for, so the section is polled. Going to true and then
        // to false shows a real change whatever value an earlier test left.
        section.setBackupSettings(true);
        QVERIFY(QTest::qWaitFor([&] { return section.backupSettings(); }, 5000));
        section.setBackupSettings(false);
        QVERIFY(QTest::qWaitFor([&] { return !section.backupSettings(); }, 5000));
    }

    // The save dialog is the view's: the section asks for it and passes the answer on.
    void sectionSaveDialogBridge()
    {
        setServers({QStringLiteral("http://127.0.0.1:9/a")});
        SettingsBackupItemState section;
        QSignalSpy asked(&section, &SettingsBackupItemState::saveFileRequested);
        section.backupToLocal();
        // The request for a dialog may come later than the call that starts the backup, so it is
        // awaited through the spy.
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 30000);
        QVERIFY(asked.first().first().toString().startsWith(QStringLiteral("ZelvoBackup-")));
        // Stays true from the request until the view answers. The view has to call
        // saveFileChosen() or saveFileCancelled(), or the backup keeps waiting.
        QVERIFY(section.savePending());
        section.saveFileCancelled();
        QVERIFY(!section.savePending());
        QTest::qWait(50);
        QVERIFY(_toasts.isEmpty());

        // A cancelled save leaves the section ready for another. The spy still holds the first
        // request, hence the count of 2.
        section.backupToLocal();
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 2, 30000);
        const QString path = _files->filePath(QStringLiteral("picked.json"));
        section.saveFileChosen(QUrl::fromLocalFile(path));
        QVERIFY(QTest::qWaitFor([&] { return !_toasts.isEmpty(); }, 30000));
        QCOMPARE(_toasts, QStringList{QStringLiteral("Save successful: ") + path});
    }

    // The loading indicator covers the operation and is closed on failure too.
    void sectionLoadingIndicator()
    {
        // The empty address makes both operations fail at their first check. The holder's own flag
        // does not move in that case, while the section's indicator still has to go up and come
        // down.
        setWebDAV(QString(), QString(), QString(), BackupWebDAV::defaultFilePath());
        SettingsBackupItemState section;
        QList<bool> shown;
        connect(&section, &SettingsBackupItemState::loadingVisibleChanged, this,
                [&] { shown.append(section.loadingVisible()); });
        QVERIFY(!QCoro::waitFor(section.backupToWebDAVTask()));
        QCOMPARE(shown, (QList<bool>{true, false}));
        QVERIFY(!QCoro::waitFor(section.restoreFromWebDAVTask()));
        QCOMPARE(shown, (QList<bool>{true, false, true, false}));
        QCOMPARE(_toasts.size(), 2);

        // Going away mid-operation: nothing touches the dead section.
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The delay of 300 ms keeps the request open while the section is deleted below. A quick
        // answer could end the operation before that.
        server.on("GET", "/slow.json", FakeResponse::of(404).withDelay(300));
        setWebDAV(server.url().toString(), QString(), QString(), QStringLiteral("/slow.json"));
        auto doomed = new SettingsBackupItemState;
        doomed->restoreFromWebDAV();
        QVERIFY(doomed->loadingVisible());
        delete doomed;
        // The operation goes on without the section and still reports its failure. This third
        // toast also shows that the code after the answer has run, which is where a use of the
        // deleted section would happen.
        QVERIFY(QTest::qWaitFor([&] { return _toasts.size() == 3; }, 30000));
    }

    // ---- WebDAV against Apache

    void apacheRoundTrip_data()
    {
        QTest::addColumn<Auth>("auth");
        QTest::newRow("Basic") << Auth::Basic;
        QTest::newRow("Digest") << Auth::Digest;
    }
    void apacheRoundTrip()
    {
        QFETCH(Auth, auth);
        QVERIFY2(dav(), qPrintable(_davProblem));
        const QString url = dav()->url(auth, QStringLiteral("/"));
        seedEverything(url, QString::fromLatin1(ApacheDav::password));
        // Requests of earlier tests may not be in the log yet. They have to be there before the
        // position is taken, or they would be counted as part of this backup.
        settleLog(auth);
        qsizetype from = dav()->log(auth).size();

        auto cubit = makeCubit();
        QVERIFY(QCoro::waitFor(cubit->backupToWebdav()));
        QCOMPARE(_toasts, QStringList{QStringLiteral("Backup Successful")});
        settleLog(auth);
        QStringList answered = logSince(auth, from);
        // The 401 lines are the server's demands to sign in. How many there are depends on the
        // authentication, and removing them lets both rows share one expectation.
        answered.removeIf([](const QString &l) { return l.endsWith(QLatin1String(" 401")); });
        QCOMPARE(answered, (QStringList{"MKCOL /Zelvo/ 201", "PUT /Zelvo/ZelvoBackup.json 201"}));
        const QString stored = QDir(dav()->davRoot(auth)).filePath(QStringLiteral("Zelvo/ZelvoBackup.json"));
        QVERIFY(readFile(stored).startsWith("{\"version\":2"));

        // Again: the collection is there already, the file is replaced.
        from = dav()->log(auth).size();
        QVERIFY(QCoro::waitFor(cubit->backupToWebdav()));
        settleLog(auth);
        answered = logSince(auth, from);
        answered.removeIf([](const QString &l) { return l.endsWith(QLatin1String(" 401")); });
        // MKCOL on an existing collection is answered with 405, and a PUT that replaces a file
        // with 204 instead of 201. The backup has to accept both as success.
        QCOMPARE(answered, (QStringList{"MKCOL /Zelvo/ 405", "PUT /Zelvo/ZelvoBackup.json 204"}));

        scrambleEverything();
        // The restore takes its address, sign-in and path from the current settings, so they have
        // to point to the file that was just stored.
        setWebDAV(url, QString::fromLatin1(ApacheDav::user), QString::fromLatin1(ApacheDav::password),
                  BackupWebDAV::defaultFilePath());
        _toasts.clear();
        SettingsBackupItemState section;
        CurrentServerHolder shell(std::nullopt);
        // The lookup gives the section this shell, which has no current server. After the restore
        // its state has to be the id of the first restored server.
        section.setShellServerLookup([&] { return &shell; });
        QVERIFY(QCoro::waitFor(section.restoreFromWebDAVTask()));
        QCOMPARE(_toasts, QStringList{QStringLiteral("Restore Successful")});
        verifySeededDataRestored(url);
        QVERIFY(shell.state().has_value());
        QCOMPARE(shell.state(), EmbyServerCubit::instance().state().servers->first().id());
        QCOMPARE(section.loadingVisible(), false);
    }

    // A refused password is answered once; the server's 401 page is an HTML page, so its status
    // is shown rather than its markup.
    void apacheWrongPassword_data() { apacheRoundTrip_data(); }
    void apacheWrongPassword()
    {
        QFETCH(Auth, auth);
        QVERIFY2(dav(), qPrintable(_davProblem));
        setWebDAV(dav()->url(auth), QString::fromLatin1(ApacheDav::user), QStringLiteral("wrong"),
                  BackupWebDAV::defaultFilePath());
        settleLog(auth);
        const qsizetype from = dav()->log(auth).size();
        auto cubit = makeCubit();
        QVERIFY(!QCoro::waitFor(cubit->backupToWebdav()));
        settleLog(auth);
        // Two requests are expected: the first one and a single answer to the demand to sign in. A
        // third line would mean that the client keeps trying a refused password, and a PUT would
        // mean that it went on after the failure.
        QCOMPARE(logSince(auth, from), (QStringList{"MKCOL /Zelvo/ 401", "MKCOL /Zelvo/ 401"}));
        QCOMPARE(_toasts.size(), 1);
        QCOMPARE(_toasts, QStringList{"401: Unauthorized"});
        QCOMPARE(cubit->state().isLoading, false);
    }

    // Restoring a file the server does not have: Apache answers with its "404 Not Found" page,
    // and the user reads the status, not the page's markup.
    void apacheMissingFileShowsTheStatus()
    {
        QVERIFY2(dav(), qPrintable(_davProblem));
        setServers({QStringLiteral("http://127.0.0.1:9/kept")});
        setWebDAV(dav()->url(Auth::Basic), QString::fromLatin1(ApacheDav::user), QString::fromLatin1(ApacheDav::password),
                  QStringLiteral("/nowhere/none.json"));
        auto cubit = makeCubit();
        QVERIFY(!QCoro::waitFor(cubit->restoreFromWebDAV()));
        QCOMPARE(_toasts, QStringList{"404: Not Found"});
        QCOMPARE(serverUrls(), QStringList{"http://127.0.0.1:9/kept"});
    }

    // The same address with and without its final "/" sends the same requests.
    void apacheTrailingSlash()
    {
        QVERIFY2(dav(), qPrintable(_davProblem));
        // The backup creates the folder of its file, not the base of the address, and MKCOL needs
        // an existing parent. So "/base" is made on the server beforehand.
        QVERIFY(dav()->makeFolder(Auth::Digest, QStringLiteral("base")));
        setServers({QStringLiteral("http://127.0.0.1:9/a")});
        updateSettings({.backupSettings = false});
        QList<QStringList> runs;
        for (const QString &url : {dav()->url(Auth::Digest, QStringLiteral("/base")),
                                   dav()->url(Auth::Digest, QStringLiteral("/base/"))}) {
            setWebDAV(url, QString::fromLatin1(ApacheDav::user), QString::fromLatin1(ApacheDav::password),
                      BackupWebDAV::defaultFilePath());
            settleLog(Auth::Digest);
            const qsizetype from = dav()->log(Auth::Digest).size();
            auto cubit = makeCubit();
            QVERIFY(QCoro::waitFor(cubit->backupToWebdav()));
            settleLog(Auth::Digest);
            QStringList requests;
            // Leaves out the status: "PUT /base/Zelvo/ZelvoBackup.json 201" becomes "PUT
            // /base/Zelvo/ZelvoBackup.json". The second run finds the folder and the file in place
            // and gets other codes for the same requests. The 401 lines stay in, so the number of
            // sign-in steps is compared as well.
            for (const QString &line : logSince(Auth::Digest, from))
                requests.append(line.section(QLatin1Char(' '), 0, 1));   // method and path
            runs.append(requests);
        }
        // Checked before the comparison, since two equal lists would also match if both used a
        // wrong path.
        QVERIFY(runs[0].contains(QStringLiteral("PUT /base/Zelvo/ZelvoBackup.json")));
        QCOMPARE(runs[0], runs[1]);
        QVERIFY(QFile::exists(QDir(dav()->davRoot(Auth::Digest)).filePath(QStringLiteral("base/Zelvo/ZelvoBackup.json"))));
    }

    // Blanks and "#" are part of the names on the server; the file restores from there.
    void apacheSpecialNames()
    {
        QVERIFY2(dav(), qPrintable(_davProblem));
        setServers({QStringLiteral("http://127.0.0.1:9/special")});
        updateSettings({.backupSettings = false});
        // In a URL an unescaped "#" would start the fragment and cut the path to "/a b/c". The
        // name found on the server's disk shows that both characters were escaped when sent.
        setWebDAV(dav()->url(Auth::Basic), QString::fromLatin1(ApacheDav::user), QString::fromLatin1(ApacheDav::password),
                  QStringLiteral("/a b/c#1.json"));
        auto cubit = makeCubit();
        QVERIFY(QCoro::waitFor(cubit->backupToWebdav()));
        const QString stored = QDir(dav()->davRoot(Auth::Basic)).filePath(QStringLiteral("a b/c#1.json"));
        QVERIFY(QFile::exists(stored));
        // Emptied so that the address found after the restore can only come from the file on the
        // server.
        setServers({});
        QVERIFY(QCoro::waitFor(cubit->restoreFromWebDAV()));
        QCOMPARE(serverUrls(), QStringList{"http://127.0.0.1:9/special"});
    }

    // A restored backup without servers leaves no current server in the shell.
    void apacheRestoreWithoutServers()
    {
        QVERIFY2(dav(), qPrintable(_davProblem));
        setServers({});
        updateSettings({.backupSettings = false});
        setWebDAV(dav()->url(Auth::Basic), QString::fromLatin1(ApacheDav::user), QString::fromLatin1(ApacheDav::password),
                  QStringLiteral("/empty.json"));
        auto cubit = makeCubit();
        QVERIFY(QCoro::waitFor(cubit->backupToWebdav()));
        setServers({QStringLiteral("http://127.0.0.1:9/x")});
        // No lookup is set here, unlike in the round trip, so the section has to find the router's
        // holder by itself.
        SettingsBackupItemState section;   // the router's shell holder
        CurrentServerHolder *shell = AppRouter::instance()->shellServer();
        // Makes the server the current one. The restore removes it, so its id has to leave the
        // shell; otherwise the shell would point to a server that no longer exists.
        shell->emitServerId(*EmbyServerCubit::instance().state().servers->first().id());
        QVERIFY(QCoro::waitFor(section.restoreFromWebDAVTask()));
        QVERIFY(serverUrls().isEmpty());
        QCOMPARE(shell->state(), std::optional<qint64>());
    }
};

// Runs without a GUI application, so no display is needed. The save dialogs are answered by the
// tests, and the event loop that the network and the tasks need is there all the same.
QTEST_GUILESS_MAIN(TestSettingsBackup)
#include "tst_settings_backup.moc"
