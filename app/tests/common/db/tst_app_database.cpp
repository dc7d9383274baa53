// The server database on real SQLite files: creating and upgrading the table, the column forms,
// the protected secrets, insert-or-update and the all-or-nothing replacement of every row.

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include "common/db/app_database.h"
#include "common/db/database.h"
#include "common/global/explained_error.h"
#include "generated/l10n.h"
#include "models/local/data_protection.h"

namespace {

template <class T>
struct Result
{
    std::optional<T> value;
    QString error;
};

template <class T>
QCoro::Task<Result<T>> capture(QCoro::Task<T> task)
{
    Result<T> result;
    try {
        result.value = co_await std::move(task);
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
    }
    co_return result;
}

QCoro::Task<Result<bool>> captureVoid(QCoro::Task<void> task)
{
    Result<bool> result;
    try {
        co_await std::move(task);
        result.value = true;
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
    }
    co_return result;
}

template <class T>
T must(QCoro::Task<T> task)
{
    Result<T> r = QCoro::waitFor(capture(std::move(task)));
    if (!r.value)
        qFatal("database call failed: %s", qPrintable(r.error));
    return *r.value;
}

void mustDo(QCoro::Task<void> task)
{
    Result<bool> r = QCoro::waitFor(captureVoid(std::move(task)));
    if (!r.value)
        qFatal("database call failed: %s", qPrintable(r.error));
}

EmbyServer newServer(const QString &name, qint64 order = 0, std::optional<qint64> id = std::nullopt)
{
    EmbyServer::Fields f;
    f.id = id;
    f.displayName = name + QStringLiteral(" shown");
    f.serverName = name;
    f.serverUrl = QStringLiteral("http://127.0.0.1:8096");
    f.username = QStringLiteral("carol");
    f.password = QStringLiteral("very-secret-password");
    f.authenticateJson = QStringLiteral(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-SECRET-42"})");
    f.orderIndex = order;
    return EmbyServer(f);
}

// How a call failed: its text, and the sentence for the user when the error has one.
struct Failure
{
    QString text;
    QString explanation;
};

template <class T>
QCoro::Task<Failure> failureOf(QCoro::Task<T> task)
{
    Failure failure;
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        failure.text = QString::fromUtf8(e.what());
        if (const auto *explained = dynamic_cast<const ExplainedError *>(&e))
            failure.explanation = explained->explanation();
    }
    co_return failure;
}

QStringList columnNames(SqliteConnection &c)
{
    QStringList names;
    for (const QVariantList &row : c.query(QStringLiteral("PRAGMA table_info(\"emby_servers\")")))
        names << row.value(1).toString();
    return names;
}

}   // namespace

class TestAppDatabase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;
    QTemporaryDir _keys;
    int _n = 0;

    // A fresh folder per test; the database opens its file there at the first statement.
    QString freshFolder()
    {
        const QString folder = _dir.filePath(QStringLiteral("db%1").arg(++_n));
        QDir().mkpath(folder);
        return folder;
    }

    std::unique_ptr<AppDatabase> openAt(const QString &folder)
    {
        return std::make_unique<AppDatabase>(folder, _dir.path());
    }

    void writeFixture(const QString &folder, const QString &extraSql = {})
    {
        QFile fixture(QStringLiteral(TEST_SOURCE_DIR "/emby_servers_v1.sql"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        SqliteConnection c;
        c.open(QDir(folder).filePath(QString::fromLatin1(AppDatabase::fileName)));
        c.exec(QString::fromUtf8(fixture.readAll()));
        if (!extraSql.isEmpty())
            c.exec(extraSql);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        DataProtection::setKeyDirectory(_keys.path());
    }

    void newFileGetsTheWholeTable()
    {
        const QString folder = freshFolder();
        auto db = openAt(folder);
        QVERIFY(!QFile::exists(db->path()));   // opened lazily
        QCOMPARE(must(db->userVersion()), 7);
        QVERIFY(QFile::exists(db->path()));
        QCOMPARE(db->path(), QDir(folder).filePath(QStringLiteral("zelvo_database.sqlite")));
        const QStringList names = must(db->run([](SqliteConnection &c) { return columnNames(c); }));
        QCOMPARE(names.size(), 27);
        QCOMPARE(names.first(), QStringLiteral("id"));
        QCOMPARE(names.last(), QStringLiteral("enable_failover"));
        QVERIFY(must(db->hasColumn(QStringLiteral("remark"))));
        QVERIFY(!must(db->hasColumn(QStringLiteral("Remark"))));
    }

    void upgrade_data()
    {
        QTest::addColumn<int>("fromVersion");
        QTest::addColumn<QString>("preparation");
        QTest::addColumn<QStringList>("added");   // columns the upgrade must add, in order

        const QStringList fromOne{"is_active", "is_private", "remark", "view_cover_type_list",
                                  "strm_direct_link_play", "enable_failover"};
        QTest::newRow("from version 1") << 1 << QString() << fromOne;
        QTest::newRow("from 1 with is_active left by an interrupted upgrade")
            << 1
            << QStringLiteral("ALTER TABLE \"emby_servers\" ADD COLUMN \"is_active\" BOOLEAN NOT NULL DEFAULT 1;")
            << fromOne;
        QTest::newRow("from version 4")
            << 4
            << QStringLiteral("ALTER TABLE \"emby_servers\" ADD COLUMN \"is_active\" BOOLEAN NOT NULL DEFAULT 1;"
                              "ALTER TABLE \"emby_servers\" ADD COLUMN \"is_private\" BOOLEAN NOT NULL DEFAULT 0;"
                              "ALTER TABLE \"emby_servers\" ADD COLUMN \"remark\" TEXT NOT NULL DEFAULT '';"
                              "PRAGMA user_version = 4;")
            << QStringList{"view_cover_type_list", "strm_direct_link_play", "enable_failover"};
    }

    void upgrade()
    {
        QFETCH(int, fromVersion);
        QFETCH(QString, preparation);
        QFETCH(QStringList, added);
        const QString folder = freshFolder();
        writeFixture(folder, preparation);
        {
            SqliteConnection c;
            c.open(QDir(folder).filePath(QStringLiteral("zelvo_database.sqlite")));
            QCOMPARE(c.userVersion(), fromVersion);
        }

        auto db = openAt(folder);
        QCOMPARE(must(db->userVersion()), 7);
        const QStringList names = must(db->run([](SqliteConnection &c) { return columnNames(c); }));
        QCOMPARE(names.size(), 27);
        QCOMPARE(names.mid(27 - added.size()), added);

        const QList<EmbyServer> servers = must(db->selectAll());
        QCOMPARE(servers.size(), 2);
        const EmbyServer &first = servers.at(0);
        QCOMPARE(first.serverName(), QStringLiteral("Home Emby"));
        QCOMPARE(first.password(), QStringLiteral("legacy-pass-xyz"));
        QCOMPARE(first.authenticate().accessToken, QStringLiteral("legacy-token-abc"));
        QCOMPARE(first.hideLibraryList(), QStringList{"lib-1"});
        QVERIFY(first.serverRoutingList().isEmpty());   // "not json at all"
        QVERIFY(first.isActive());
        QVERIFY(!first.isPrivate());
        QCOMPARE(first.remark(), QString());
        QVERIFY(first.viewCoverTypeList().isEmpty());
        QVERIFY(!first.strmDirectLinkPlay());
        QVERIFY(!first.enableFailover());
        QCOMPARE(first.lastWatchedDate()->microsecondsSinceEpoch(), qint64(1700000000) * 1000000);
        const EmbyServer &second = servers.at(1);
        QVERIFY(second.hideLibraryList().isEmpty());   // "{oops"
        QCOMPARE(second.libraryOrderIndexList(), (QStringList{"a", "b"}));
        QCOMPARE(second.serverRoutingList().size(), 1);
        QCOMPARE(second.serverRoutingList().first().url, QStringLiteral("http://127.0.0.1:9000"));
        QVERIFY(second.isJellyfin());
        QVERIFY(!second.displayName());
    }

    // Rows written in plain form by an earlier version read back unchanged and are stored
    // protected at their next write; nothing secret is left readable in the file.
    void secretsAreProtectedAtRest()
    {
        const QString folder = freshFolder();
        writeFixture(folder);
        auto db = openAt(folder);
        const QList<EmbyServer> servers = must(db->selectAll());
        for (const EmbyServer &s : servers)
            must(db->insertOrUpdate(s));
        must(db->insertOrUpdate(newServer(QStringLiteral("Fresh"))));

        const QList<QVariantList> raw = must(db->run([](SqliteConnection &c) {
            return c.query(QStringLiteral("SELECT password, authenticate_json FROM emby_servers"));
        }));
        QCOMPARE(raw.size(), 3);
        for (const QVariantList &row : raw) {
            QVERIFY(DataProtection::isProtected(row.value(0).toString()));
            QVERIFY(DataProtection::isProtected(row.value(1).toString()));
        }
        const QList<EmbyServer> again = must(db->selectAll());
        QCOMPARE(again.at(0).password(), QStringLiteral("legacy-pass-xyz"));
        QCOMPARE(again.at(2).authenticate().accessToken, QStringLiteral("tok-SECRET-42"));

        db.reset();   // closes the connection so the command sees a settled file
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
                     {QDir(folder).filePath(QStringLiteral("zelvo_database.sqlite")), QStringLiteral(".dump")});
        QVERIFY(sqlite.waitForFinished(10000));
        QCOMPARE(sqlite.exitCode(), 0);
        const QByteArray dump = sqlite.readAllStandardOutput();
        QVERIFY(dump.contains("Home Emby"));   // the file is readable, only the secrets are not
        for (const char *secret : {"legacy-pass-xyz", "legacy-token-abc", "legacy-pass-uvw", "legacy-token-def",
                                   "very-secret-password", "tok-SECRET-42"})
            QVERIFY2(!dump.contains(secret), secret);
    }

    // The password of "user:password@" in a main or an alternative address (a proxy in front of
    // the server asks for it) is a secret as the others are: not in the file, while the address
    // reads back whole. One an earlier version stored in plain form is brought under the key with
    // the other secrets.
    void addressPasswordsAreProtectedAtRest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("secret");
        QTest::newRow("plain password") << "http://alice:proxy-pass-1@127.0.0.1:8096" << QByteArray("proxy-pass-1");
        QTest::newRow("encoded password, a path behind it")
            << "https://alice:pr%40xy-pass-2@media.example:8920/emby?x=1" << QByteArray("xy-pass-2");
    }
    void addressPasswordsAreProtectedAtRest()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, secret);
        const QString folder = freshFolder();
        auto db = openAt(folder);
        EmbyServer::Fields f = newServer(QStringLiteral("Behind a proxy")).fields();
        f.serverUrl = address;
        f.serverRoutingList = {ServerRouting{QStringLiteral("r1"), address, QStringLiteral("Office")}};
        const qint64 id = must(db->insertOrUpdate(EmbyServer(f)));

        const auto stored = [&db] {
            const QList<QVariantList> raw = must(db->run([](SqliteConnection &c) {
                return c.query(QStringLiteral("SELECT server_url, server_routing_list FROM emby_servers"));
            }));
            return raw.value(0).value(0).toString().toUtf8() + ' ' + raw.value(0).value(1).toString().toUtf8();
        };
        const auto readBack = [&] {
            const QList<EmbyServer> servers = must(db->selectAll());
            QCOMPARE(servers.size(), 1);
            QCOMPARE(servers.first().serverUrl(), address);
            QCOMPARE(servers.first().serverRoutingList().value(0).url, address);
        };
        QVERIFY2(!stored().contains(secret), stored().constData());
        QVERIFY2(stored().contains("alice"), stored().constData());   // the user name is no secret
        readBack();

        // As an earlier version stored it.
        must(db->run([address, id](SqliteConnection &c) {
            c.query(QStringLiteral("UPDATE emby_servers SET server_url = ?, server_routing_list = ? WHERE id = ?"),
                    {QVariant(address), QVariant(EmbyServer::serverRoutingListToText({ServerRouting{QStringLiteral("r1"), address, QStringLiteral("Office")}})), QVariant(id)});
            return 0;
        }));
        readBack();
        QCOMPARE(must(db->bringSecretsUnderTheKey()), 1);
        QVERIFY2(!stored().contains(secret), stored().constData());
        readBack();
        QCOMPARE(must(db->bringSecretsUnderTheKey()), 0);
    }

    void insertOrUpdate()
    {
        auto db = openAt(freshFolder());
        const qint64 id = must(db->insertOrUpdate(newServer(QStringLiteral("A"))));
        const qint64 id2 = must(db->insertOrUpdate(newServer(QStringLiteral("B"), 1)));
        QVERIFY(id2 > id);

        // The same id updates the row instead of adding one; a display name of none keeps the
        // stored one; the fraction of a second of the last watched date is dropped.
        EmbyServer::Fields f = newServer(QStringLiteral("A2"), 0, id).fields();
        f.displayName = std::nullopt;
        f.lastWatchedDate = DateTime::fromMillisecondsSinceEpoch(1700000000900);
        f.serverRoutingList = {ServerRouting{QStringLiteral("r"), QStringLiteral("http://127.0.0.1:1"), std::nullopt}};
        QCOMPARE(must(db->insertOrUpdate(EmbyServer(f))), id);

        const QList<EmbyServer> servers = must(db->selectAll());
        QCOMPARE(servers.size(), 2);
        QCOMPARE(servers.at(0).serverName(), QStringLiteral("A2"));
        QCOMPARE(servers.at(0).displayName(), std::optional<QString>(QStringLiteral("A shown")));
        QCOMPARE(servers.at(0).lastWatchedDate()->microsecondsSinceEpoch(), qint64(1700000000) * 1000000);
        QCOMPARE(servers.at(0).serverRoutingList(), f.serverRoutingList);

        mustDo(db->deleteServer(id));
        QCOMPARE(must(db->selectAll()).size(), 1);
    }

    // Values travel as parameters: text that looks like SQL is stored as it is.
    void valuesAreBoundNotSpliced()
    {
        auto db = openAt(freshFolder());
        const QString hostile = QStringLiteral("x'); DROP TABLE emby_servers; --\"");
        EmbyServer::Fields f = newServer(hostile).fields();
        f.remark = hostile;
        must(db->insertOrUpdate(EmbyServer(f)));
        const QList<EmbyServer> servers = must(db->selectAll());
        QCOMPARE(servers.size(), 1);
        QCOMPARE(servers.first().serverName(), hostile);
        QCOMPARE(servers.first().remark(), hostile);
    }

    // A restore replaces every row at once: when one insert fails, the old rows stay.
    void replaceAllIsAllOrNothing()
    {
        auto db = openAt(freshFolder());
        must(db->insertOrUpdate(newServer(QStringLiteral("Old 1"))));
        must(db->insertOrUpdate(newServer(QStringLiteral("Old 2"), 1)));
        mustDo(db->execute(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON emby_servers WHEN NEW.server_name = 'Broken' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END;")));

        const Result<bool> failed = QCoro::waitFor(captureVoid(db->replaceAll(
            {newServer(QStringLiteral("New 1")), newServer(QStringLiteral("Broken"), 1)})));
        QVERIFY(!failed.value);
        QVERIFY(failed.error.contains(QStringLiteral("refused")));
        QList<EmbyServer> servers = must(db->selectAll());
        QCOMPARE(servers.size(), 2);
        QCOMPARE(servers.at(0).serverName(), QStringLiteral("Old 1"));
        QCOMPARE(servers.at(1).serverName(), QStringLiteral("Old 2"));

        mustDo(db->replaceAll({newServer(QStringLiteral("New 1")), newServer(QStringLiteral("New 2"), 1),
                               newServer(QStringLiteral("New 3"), 2)}));
        servers = must(db->selectAll());
        QCOMPARE(servers.size(), 3);
        QCOMPARE(servers.at(2).serverName(), QStringLiteral("New 3"));
    }

    void requiredColumnsAreCheckedBeforeInsert()
    {
        QList<EmbyServer::Column> row = newServer(QStringLiteral("A")).toColumns();
        row.removeIf([](const EmbyServer::Column &c) { return c.first == QLatin1String("server_name"); });
        for (EmbyServer::Column &c : row) {
            if (c.first == QLatin1String("remark"))
                c.second = QVariant();
        }
        try {
            server_rows::validateInsert(row);
            QFAIL("an incomplete row passed");
        } catch (const SqlError &e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY(text.contains(QStringLiteral("serverName: This value was required, but isn't present")));
            QVERIFY(text.contains(QStringLiteral("remark: This column is not nullable")));
        }
        server_rows::validateInsert(newServer(QStringLiteral("A")).toColumns());
    }

    // A protected value that no longer opens (lost key) is never taken as the secret itself.
    void unreadableSecretIsNotUsedAsTheSecret()
    {
        const QString stored = DataProtection::protect(QStringLiteral("pw"));
        QCOMPARE(server_rows::readSecret(stored), QStringLiteral("pw"));
        QCOMPARE(server_rows::readSecret(QStringLiteral("plain-old")), QStringLiteral("plain-old"));
        QTemporaryDir otherKeys;
        DataProtection::setKeyDirectory(otherKeys.path());
        QCOMPARE(server_rows::readSecret(stored), QString());
        DataProtection::setKeyDirectory(_keys.path());
    }

    // A file SQLite reads but this version cannot: reading the list (what start-up does) fails
    // with the sentence that names the file, its folder and what was found, as for a damaged file;
    // the file is left exactly as it was.
    void unreadableContentIsExplained_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("found");
        QTest::newRow("a required field emptied")
            << QStringLiteral("CREATE TABLE t AS SELECT * FROM emby_servers; DROP TABLE emby_servers; "
                              "ALTER TABLE t RENAME TO emby_servers; UPDATE emby_servers SET server_url = NULL;")
            << QStringLiteral("holds a server this version cannot read: the server with id 1: the column "
                              "\"server_url\" holds no value");
        QTest::newRow("a column renamed")
            << QStringLiteral("ALTER TABLE emby_servers RENAME COLUMN server_url TO address;")
            << QStringLiteral("is not laid out as this version reads it: the column \"server_url\" is missing");
        QTest::newRow("two columns renamed")
            << QStringLiteral("ALTER TABLE emby_servers RENAME COLUMN remark TO note; "
                              "ALTER TABLE emby_servers RENAME COLUMN password TO secret;")
            << QStringLiteral("the columns \"password\", \"remark\" are missing");
        QTest::newRow("the table dropped")
            << QStringLiteral("DROP TABLE emby_servers;")
            << QStringLiteral("is not laid out as this version reads it: the table \"emby_servers\" is missing");
        QTest::newRow("not a database") << QString() << QStringLiteral("is damaged and cannot be read");
    }
    void unreadableContentIsExplained()
    {
        QFETCH(QString, damage);
        QFETCH(QString, found);
        const QString folder = freshFolder();
        const QString file = QDir(folder).filePath(QString::fromLatin1(AppDatabase::fileName));
        {
            auto db = openAt(folder);
            QCOMPARE(must(db->insertOrUpdate(newServer(QStringLiteral("A")))), qint64(1));
        }
        if (damage.isEmpty()) {
            QFile bytes(file);
            QVERIFY(bytes.open(QIODevice::WriteOnly));
            bytes.write(QByteArray("these bytes were a server list once\n").repeated(200));
        } else {
            SqliteConnection c;
            c.open(file);
            c.exec(damage);
        }
        QFile before(file);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();

        auto db = openAt(folder);
        const Failure failure = QCoro::waitFor(failureOf(db->selectAll()));
        QVERIFY2(!failure.text.isEmpty(), "the list was read");
        const QString &explanation = failure.explanation;
        QVERIFY2(!explanation.isEmpty(), qPrintable(QStringLiteral("no sentence for the user, only: ") + failure.text));
        QVERIFY2(explanation.startsWith(QStringLiteral("The server database zelvo_database.sqlite, in the folder %1,")
                                            .arg(QDir::toNativeSeparators(folder))),
                 qPrintable(explanation));
        QVERIFY2(explanation.contains(found), qPrintable(explanation));
        db.reset();
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
    }

    // The sentence for the user speaks the language the interface loaded.
    void damageIsExplainedInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");   // %1: the folder
        QTest::newRow("hans") << "hans"
                              << QString::fromUtf8("文件夹 %1 中的服务器数据库 zelvo_database.sqlite 已损坏，无法读取。"
                                                   "它保持原样；将它移到别处后，下次启动时服务器列表为空。");
        QTest::newRow("hant") << "hant"
                              << QString::fromUtf8("資料夾 %1 中的伺服器資料庫 zelvo_database.sqlite 已損壞，無法讀取。"
                                                   "它保持原樣；將它移到別處後，下次啟動時伺服器列表為空。");
    }
    void damageIsExplainedInTheUsersLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        const QString folder = freshFolder();
        QFile bytes(QDir(folder).filePath(QString::fromLatin1(AppDatabase::fileName)));
        QVERIFY(bytes.open(QIODevice::WriteOnly));
        bytes.write(QByteArray("these bytes were a server list once\n").repeated(200));
        bytes.close();
        S::loadForLanguageSetting(language);
        const auto english = qScopeGuard([] { S::load(Locale::english()); });
        auto db = openAt(folder);
        const Failure failure = QCoro::waitFor(failureOf(db->selectAll()));
        QCOMPARE(failure.explanation, expected.arg(QDir::toNativeSeparators(folder)));
    }

    void failedOpenReachesTheCaller()
    {
        const QString folder = freshFolder();
        // A folder where the file should be makes the open fail.
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("zelvo_database.sqlite")));
        auto db = openAt(folder);
        const Result<QList<EmbyServer>> r = QCoro::waitFor(capture(db->selectAll()));
        QVERIFY(!r.value);
        QVERIFY(!r.error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppDatabase)
#include "tst_app_database.moc"
