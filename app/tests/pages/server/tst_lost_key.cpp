// Stored passwords and login tokens when the key that protects them is lost, on a real database
// file and the real preferences: a start without the key sends nothing (no login check, no login
// with an unreadable password) and leaves the stored values as they are, so they open again once
// the key is put back. A new login stores its new secret under a key of its own and brings every
// other stored secret under that one key: the other server's login, the WebDAV password and the
// Trakt login are marked to be asked again, never left under the lost key; an old key put back
// after that opens nothing stored and nothing is sent. When the key file exists but cannot be
// read, the login fails saying so and changes nothing.

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include "common/db/sqlite_connection.h"
#include "common/global/app_config_cubit.h"
#include "common/global/stored_secrets.h"
#include "common/network/error_toast.h"
#include "common/state/trakt_cubit.h"
#include "fakehttpserver.h"
#include "pages/server/server_add_cubit.h"
#include "server_test_support.h"

using namespace server_test;

namespace {

// The ways the key can be lost, and how the user puts the right one back.
enum class Loss { Deleted,
                  Truncated,
                  Replaced,
                  MadeAFolder,
                  FolderIsAFile };

struct StoredSecrets
{
    QString password;
    QString authenticateJson;
    bool operator==(const StoredSecrets &other) const = default;
};

// The secret columns as they lie in the file, read through a connection of the test's own.
QHash<qint64, StoredSecrets> secretsInFile()
{
    SqliteConnection connection;
    connection.open(AppDatabase::instance()->path());
    QHash<qint64, StoredSecrets> rows;
    for (const QVariantList &row : connection.query(
             QStringLiteral("SELECT \"id\", \"password\", \"authenticate_json\" FROM \"emby_servers\"")))
        rows.insert(row.at(0).toLongLong(), StoredSecrets{row.at(1).toString(), row.at(2).toString()});
    return rows;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void lose(Loss loss, const QString &keyFile)
{
    const QString folder = QFileInfo(keyFile).path();
    switch (loss) {
    case Loss::Deleted:
        QVERIFY(QFile::remove(keyFile));
        break;
    case Loss::Truncated:
        QVERIFY(writeFile(keyFile, readFile(keyFile).left(16)));
        break;
    case Loss::Replaced:
        QVERIFY(writeFile(keyFile, QByteArray(32, 'k')));
        break;
    case Loss::MadeAFolder:
        QVERIFY(QFile::remove(keyFile));
        QVERIFY(QDir().mkpath(keyFile));
        break;
    case Loss::FolderIsAFile:
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(writeFile(folder, "not a folder"));
        break;
    }
}

void putBack(const QString &keyFile, const QByteArray &key)
{
    const QString folder = QFileInfo(keyFile).path();
    if (QFileInfo(folder).isFile())
        QVERIFY(QFile::remove(folder));
    if (QFileInfo(keyFile).isDir())
        QVERIFY(QDir(keyFile).removeRecursively());
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(keyFile, key));
}

// What a new start sees: the key is read from its file again.
void restart(const QString &keyFolder)
{
    DataProtection::setKeyDirectory(keyFolder);
}

const QString askAgain = QString::fromLatin1(DataProtection::askAgainMark);
const QString traktKey = QString::fromLatin1(TraktCubit::traktConfigKey);

// What reached the server, one path a line.
QString sentPaths(const FakeHttpServer &fake)
{
    QStringList paths;
    for (const FakeRequest &request : fake.requests())
        paths << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    return paths.join(QLatin1Char('\n'));
}

QString storedPreference(const QString &key)
{
    return QCoro::waitFor(StorageUtil::getString(key)).value_or(QString());
}

// The WebDAV password as it lies in the stored settings.
QString storedWebDavPassword()
{
    const Json settings = json::parse(storedPreference(QString::fromLatin1(AppConfigCubit::appConfigKey)).toUtf8());
    return QString::fromStdString(settings.at("backupWebDAV").at("password").get<std::string>());
}

// Every secret stored, as it lies in the database and the preferences.
QStringList everyStoredSecret()
{
    QStringList all;
    for (const StoredSecrets &row : secretsInFile())
        all << row.password << row.authenticateJson;
    all << storedWebDavPassword() << storedPreference(traktKey);
    return all;
}

}   // namespace

Q_DECLARE_METATYPE(Loss)

class TestLostKey : public QObject
{
    Q_OBJECT

private:
    Environment _env;
    FakeHttpServer _fake;
    QString _keyFolder;
    QByteArray _key;
    QList<qint64> _ids;
    QHash<qint64, StoredSecrets> _before;
    int _round = 0;

    static void losses()
    {
        QTest::addColumn<Loss>("loss");
        QTest::newRow("key file deleted") << Loss::Deleted;
        QTest::newRow("key file truncated") << Loss::Truncated;
        QTest::newRow("key file replaced by another key") << Loss::Replaced;
        QTest::newRow("key file made a folder") << Loss::MadeAFolder;
        QTest::newRow("key folder made a file") << Loss::FolderIsAFile;
    }

    std::optional<EmbyServer> listed(qint64 id) const
    {
        const auto &servers = EmbyServerCubit::instance().state().servers;
        if (servers) {
            for (const EmbyServer &s : *servers) {
                if (s.id() == id)
                    return s;
            }
        }
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_env.setUp());
        // As the program does at start: every stored secret stays under the one key.
        stored_secrets::install();
        QVERIFY(QCoro::waitFor(AppConfigCubit::init(QDir(_env.path()).filePath(QStringLiteral("support")))));
        QVERIFY(QCoro::waitFor(TraktCubit::init()));
        QVERIFY(_fake.listen());
        _fake.on("GET", "/emby/System/Info/Public", FakeResponse::json(R"({"ServerName":"Emby","Version":"4.8.0"})"));
        // Only the password typed at the new login is right; the stored one is no longer asked for.
        _fake.on("POST", "/emby/Users/AuthenticateByName", [](const FakeRequest &r) {
            if (r.jsonObject().value("Pw").toString() != "pw-new")
                return FakeResponse::of(401);
            return FakeResponse::json(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-new"})");
        });
        _fake.on("GET", "/emby/Users/u-carol", [](const FakeRequest &r) {
            return r.queryItem("X-Emby-Token") == "tok-new" ? FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})")
                                                            : FakeResponse::of(401);
        });
    }

    // Two servers stored under a key of their own, the key copied as the user would keep it.
    void init()
    {
        removeAllServers();
        _keyFolder = QDir(_env.path()).filePath(QStringLiteral("keys-%1/zelvo").arg(++_round));
        restart(_keyFolder);
        _ids.clear();
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("b")}) {
            EmbyServer::Fields f = server(_fake.baseUrl().toString(), QStringLiteral("tok-old")).fields();
            f.serverName = name;
            const Result<qint64> id = run(Repository::saveServer(EmbyServer(f)));
            QVERIFY2(id.ok(), qPrintable(id.errorText()));
            _ids << *id.value;
        }
        // The WebDAV password and the Trakt login under the same key.
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update(
            {.backupWebDAV = BackupWebDAV(_fake.baseUrl().toString(), QStringLiteral("dav"), QStringLiteral("pw-dav"),
                                          BackupWebDAV::defaultFilePath())})));
        QVERIFY(QCoro::waitFor(StorageUtil::putString(
            traktKey, DataProtection::protect(QStringLiteral(R"({"token":{"access_token":"a","refresh_token":"r","expires_in":100,"created_at":5},)"
                                                             R"("settings":{"user":{"username":"bob"}}})")))));
        _key = readFile(DataProtection::keyFilePath());
        QCOMPARE(_key.size(), 32);
        _before = secretsInFile();
        QVERIFY(DataProtection::isProtected(_before.value(_ids.first()).password));
        QVERIFY(DataProtection::isProtected(_before.value(_ids.first()).authenticateJson));
    }

    void cleanup()
    {
        putBack(DataProtection::keyFilePath(), _key);
        restart(_keyFolder);
    }

    // The start without the key: the login check fails (no token, and no password for the new
    // login) and writes each server back as inactive. The secrets in the file are the ones stored
    // before, and with the key back they read as before.
    void startWithoutTheKeyKeepsTheSecrets_data() { losses(); }
    void startWithoutTheKeyKeepsTheSecrets()
    {
        QFETCH(Loss, loss);
        lose(loss, DataProtection::keyFilePath());
        restart(_keyFolder);
        _fake.clearRequests();

        QVERIFY(runVoid(EmbyServerCubit::instance().init()).ok());
        for (const qint64 id : _ids) {
            QTRY_VERIFY2_WITH_TIMEOUT(listed(id) && !listed(id)->isActive(),
                                      "the login check did not mark the server inactive", 10000);
            QVERIFY(listed(id)->password().isEmpty());
            QVERIFY(listed(id)->passwordUnreadable());
        }
        // Nothing went to the server: no check without a token, no login with an empty password
        // (each start would count one failed login against the account).
        QTest::qWait(200);   // anything still on its way
        QVERIFY2(_fake.requests().isEmpty(), qPrintable(sentPaths(_fake)));
        // Written back as inactive: the write has happened, with the secrets left as they were.
        QCOMPARE(run(Repository::getServerList()).value.value_or(QList<EmbyServer>()).size(), 2);
        const QList<EmbyServer> rows = run(AppDatabase::instance()->selectAll()).value.value();
        for (const EmbyServer &s : rows)
            QVERIFY(!s.isActive());
        QCOMPARE(secretsInFile(), _before);
        // Reading never made a key over the lost one.
        if (loss == Loss::Deleted)
            QVERIFY(!QFileInfo::exists(DataProtection::keyFilePath()));

        putBack(DataProtection::keyFilePath(), _key);
        restart(_keyFolder);
        const QList<EmbyServer> back = run(AppDatabase::instance()->selectAll()).value.value();
        QCOMPARE(back.size(), 2);
        for (const EmbyServer &s : back) {
            QCOMPARE(s.password(), QStringLiteral("pw-carol"));
            QCOMPARE(s.authenticate().accessToken, QStringLiteral("tok-old"));
        }
    }

    // Signing in again to one server after the key was lost: where a key can be made, the new
    // password and token are stored and read back after a restart, and the other server's secrets
    // stay as they were. A key file that exists but cannot be read is not replaced: the login
    // fails with a message naming where it is, and nothing stored changes.
    void newLoginAfterALostKey_data() { losses(); }
    void newLoginAfterALostKey()
    {
        QFETCH(Loss, loss);
        lose(loss, DataProtection::keyFilePath());
        restart(_keyFolder);
        runVoid(EmbyServerCubit::instance().getServerList());
        const std::optional<EmbyServer> first = listed(_ids.first());
        QVERIFY(first);

        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        ServerAddCubit login;
        const Result<std::optional<qint64>> result = run(login.loginServer(
            QStringLiteral("a"), *first, QStringLiteral("pw-new"), _fake.baseUrl().toString(), QStringLiteral("carol")));
        QVERIFY(result.ok());

        const bool keyCanBeMade = loss == Loss::Deleted || loss == Loss::Truncated || loss == Loss::Replaced;
        if (keyCanBeMade) {
            // Under the key the login took, the other server's login is asked again.
            QTRY_COMPARE(secretsInFile().value(_ids.last()), (StoredSecrets{askAgain, askAgain}));
        }
        const QHash<qint64, StoredSecrets> after = secretsInFile();
        if (!keyCanBeMade) {
            QCOMPARE(after.value(_ids.last()), _before.value(_ids.last()));
            QCOMPARE(*result.value, std::nullopt);
            QCOMPARE(after.value(_ids.first()), _before.value(_ids.first()));
            QCOMPARE(toasts.size(), 1);
            const QString text = toasts.first().first().toString();
            QVERIFY2(text.contains(_keyFolder), qPrintable(text));
            return;
        }
        QCOMPARE(*result.value, std::optional<qint64>(_ids.first()));
        QVERIFY(DataProtection::isProtected(after.value(_ids.first()).password));
        QVERIFY(after.value(_ids.first()).password != _before.value(_ids.first()).password);
        if (loss == Loss::Truncated)
            QCOMPARE(readFile(DataProtection::keyFilePath() + ".damaged").size(), 16);

        restart(_keyFolder);
        const EmbyServer relogged = run(Repository::getServerList()).value.value().first();
        QCOMPARE(relogged.id(), std::optional<qint64>(_ids.first()));
        QCOMPARE(relogged.password(), QStringLiteral("pw-new"));
        QCOMPARE(relogged.authenticate().accessToken, QStringLiteral("tok-new"));
    }

    // One key at a time. Signing in again while the key is lost stores the new login under a key
    // of its own, and every other secret stored (the other server's login, the WebDAV password,
    // the Trakt login) is marked to be asked again at once: nothing is left under the lost key.
    // After a restart the user is asked for each and nothing is sent. Putting the old key back
    // then opens nothing stored, splits nothing and sends nothing; the next login brings
    // everything under that key.
    void oneKeyAtATime_data()
    {
        QTest::addColumn<Loss>("loss");
        QTest::newRow("key file deleted") << Loss::Deleted;
        QTest::newRow("key file truncated") << Loss::Truncated;
        QTest::newRow("key file replaced by another key") << Loss::Replaced;
    }
    void oneKeyAtATime()
    {
        QFETCH(Loss, loss);
        const QByteArray oldKey = _key;
        lose(loss, DataProtection::keyFilePath());
        restart(_keyFolder);
        QVERIFY(QCoro::waitFor(AppConfigCubit::init(QDir(_env.path()).filePath(QStringLiteral("support")))));
        QVERIFY(AppConfigCubit::instance()->state().backupWebDAV.passwordUnreadable());
        runVoid(EmbyServerCubit::instance().getServerList());
        int traktAsked = 0;
        const QMetaObject::Connection asking = connect(TraktCubit::instance(), &CubitBase::effect, this,
                                                       [&](const EffectPtr &e) { traktAsked += e && e->as<TraktAuthExpiredEffect>(); });
        const auto disconnecting = qScopeGuard([&] { disconnect(asking); });

        ServerAddCubit login;
        const Result<std::optional<qint64>> result = run(login.loginServer(
            QStringLiteral("a"), *listed(_ids.first()), QStringLiteral("pw-new"), _fake.baseUrl().toString(),
            QStringLiteral("carol")));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(*result.value, std::optional<qint64>(_ids.first()));

        QTRY_COMPARE(secretsInFile().value(_ids.last()), (StoredSecrets{askAgain, askAgain}));
        QTRY_COMPARE(storedWebDavPassword(), askAgain);
        QTRY_COMPARE(storedPreference(traktKey), askAgain);
        QTRY_COMPARE(traktAsked, 1);
        // Every value is the mark or opens with the key now in the file.
        for (const QString &stored : everyStoredSecret())
            QVERIFY2(stored == askAgain || DataProtection::unprotect(stored).status == UnprotectResult::Status::Plain,
                     qPrintable(stored));
        const QByteArray newKey = readFile(DataProtection::keyFilePath());
        QVERIFY(newKey != oldKey);

        // The next start: the new login works, the rest is asked for, nothing is sent for it.
        restart(_keyFolder);
        _fake.clearRequests();
        QVERIFY(runVoid(EmbyServerCubit::instance().init()).ok());
        QTRY_VERIFY2_WITH_TIMEOUT(listed(_ids.last()) && !listed(_ids.last())->isActive(),
                                  "the server asked again is not shown inactive", 10000);
        QVERIFY(listed(_ids.last())->passwordUnreadable() && listed(_ids.last())->tokenUnreadable());
        QCOMPARE(listed(_ids.first())->password(), QStringLiteral("pw-new"));
        QVERIFY(QCoro::waitFor(AppConfigCubit::init(QDir(_env.path()).filePath(QStringLiteral("support")))));
        QVERIFY(AppConfigCubit::instance()->state().backupWebDAV.passwordUnreadable());
        QCOMPARE(QCoro::waitFor(TraktCubit::_getTraktConfig()), std::nullopt);
        QTest::qWait(200);   // anything still on its way
        QVERIFY(_fake.requestsTo(QStringLiteral("/emby/Users/AuthenticateByName")).isEmpty());

        // The old key put back: it opens nothing stored, and a start sends no login.
        putBack(DataProtection::keyFilePath(), oldKey);
        restart(_keyFolder);
        for (const QString &stored : everyStoredSecret())
            QVERIFY2(DataProtection::unprotect(stored).status != UnprotectResult::Status::Plain, qPrintable(stored));
        _fake.clearRequests();
        QVERIFY(runVoid(EmbyServerCubit::instance().init()).ok());
        for (const qint64 id : _ids)
            QTRY_VERIFY2_WITH_TIMEOUT(listed(id) && !listed(id)->isActive(), "a server is not shown inactive", 10000);
        QTest::qWait(200);   // anything still on its way
        QVERIFY(_fake.requestsTo(QStringLiteral("/emby/Users/AuthenticateByName")).isEmpty());

        // Signing in again under the old key: everything is under it, or asked for.
        const Result<std::optional<qint64>> again = run(login.loginServer(
            QStringLiteral("a"), *listed(_ids.first()), QStringLiteral("pw-new"), _fake.baseUrl().toString(),
            QStringLiteral("carol")));
        QVERIFY2(again.ok(), qPrintable(again.errorText()));
        QCOMPARE(*again.value, std::optional<qint64>(_ids.first()));
        QCOMPARE(readFile(DataProtection::keyFilePath()), oldKey);
        const auto noneUnderTheNewerKey = [] {
            const QHash<qint64, StoredSecrets> rows = secretsInFile();
            return std::none_of(rows.cbegin(), rows.cend(), [](const StoredSecrets &row) {
                return DataProtection::unprotect(row.authenticateJson).status == UnprotectResult::Status::Unreadable;
            });
        };
        QTRY_VERIFY2(noneUnderTheNewerKey(), "a login is left under the newer key");
        for (const QString &stored : everyStoredSecret())
            QVERIFY2(stored == askAgain || DataProtection::unprotect(stored).status == UnprotectResult::Status::Plain,
                     qPrintable(stored));
    }
};

QTEST_GUILESS_MAIN(TestLostKey)
#include "tst_lost_key.moc"
