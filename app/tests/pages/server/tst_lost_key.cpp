// Stored passwords and login tokens when the key that protects them is lost, on a real database
// file: a start without the key (its login check failing and writing the server back) leaves the
// stored values as they are, so they open again once the key is put back; a new login stores its
// new secret, or, when the key file exists but cannot be read, fails saying so and changes nothing.

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include "common/db/sqlite_connection.h"
#include "common/network/error_toast.h"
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

        QVERIFY(runVoid(EmbyServerCubit::instance().init()).ok());
        for (const qint64 id : _ids) {
            QTRY_VERIFY2_WITH_TIMEOUT(listed(id) && !listed(id)->isActive(),
                                      "the login check did not mark the server inactive", 10000);
            QVERIFY(listed(id)->password().isEmpty());
        }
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
        const QHash<qint64, StoredSecrets> after = secretsInFile();
        QCOMPARE(after.value(_ids.last()), _before.value(_ids.last()));
        if (!keyCanBeMade) {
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
};

QTEST_GUILESS_MAIN(TestLostKey)
#include "tst_lost_key.moc"
