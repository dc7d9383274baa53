/*
 * Runs the key-value store against real files in a temporary folder and checks what is left on
 * disk as well as what is read back. A program run is imitated by flushing and closing the store;
 * the next call then opens it again from the files, so values read after that come from disk and
 * not from memory. The main file, its backup and the files set aside as unreadable are compared
 * byte for byte where their content matters. The store is reached through static calls, so each
 * test gets a fresh folder and must close the store before the next one starts.
 */
#include "common/global/storage_util.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that can't be opened gives the same empty result as an empty file, so tests that care
// about existence ask for it separately.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. The file closes on return, so the store opened next sees all the
// bytes; a failure aborts the program, since the test would otherwise run on the wrong input.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// QCoro::waitFor never returns when the awaited task throws; catch inside a coroutine instead.
QCoro::Task<QString> errorOf(QCoro::Task<std::optional<QString>> task)
{
    // Catches StorageError and nothing else. An empty result means the task didn't throw, so
    // callers test for non-empty text.
    try {
        co_await std::move(task);
    } catch (const StorageError &e) {
        co_return QString::fromStdString(e.what());
    }
    co_return QString();
}

}   // namespace

class TestStorageUtil : public QObject
{
    Q_OBJECT

private:
    // Replacing it deletes the previous test's folder, which is why cleanup() has to finish the
    // writes first.
    std::unique_ptr<QTemporaryDir> _dir;

    QString mainPath() const { return _dir->filePath(QString::fromLatin1(StorageUtil::fileName)); }
    QString backupPath() const { return _dir->filePath(QString::fromLatin1(StorageUtil::backupFileName)); }

    // Ends this "run": waits for the writes and forgets the open store.
    void restart()
    {
        // The flush comes first because some tests start writes without waiting for them, and
        // closing would drop the store while they are pending.
        QCoro::waitFor(StorageUtil::flush());
        StorageUtil::closeStore();
    }

    QStringList asideFiles() const
    {
        return QDir(_dir->path()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files);
    }

private slots:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        StorageUtil::setDirectory(_dir->path());
    }

    void cleanup()
    {
        // Runs after a failed test too, so an open store never reaches the next test's folder.
        restart();
    }

    void firstRunStartsEmptyAndSecondRunBacksUp()
    {
        // The first read opens the store. With no file in the folder there is nothing to copy,
        // hence no backup.
        QCOMPARE(QCoro::waitFor(StorageUtil::getString(QStringLiteral("appConfig"))), std::nullopt);
        QVERIFY(!QFile::exists(backupPath()));
        QVERIFY(QCoro::waitFor(StorageUtil::putString(QStringLiteral("appConfig"), QStringLiteral("{\"a\":1}"))));
        QVERIFY(QCoro::waitFor(StorageUtil::putBool(QStringLiteral("migrationVideoOut"), true)));
        restart();
        QVERIFY(!QFile::exists(backupPath()));

        // Taken before the next call opens the store, so it is the file exactly as the second run
        // finds it.
        const QByteArray firstRunFile = readFile(mainPath());
        QCOMPARE(QCoro::waitFor(StorageUtil::getString(QStringLiteral("appConfig"))), std::optional<QString>(QStringLiteral("{\"a\":1}")));
        // The backup is copied once the first read has its answer, before any write of the run.
        QCoro::waitFor(StorageUtil::flush());
        QCOMPARE(readFile(backupPath()), firstRunFile);
        // Writes of this run leave the backup as the run found the file.
        QVERIFY(QCoro::waitFor(StorageUtil::putString(QStringLiteral("appConfig"), QStringLiteral("{}"))));
        QCoro::waitFor(StorageUtil::flush());
        QCOMPARE(readFile(backupPath()), firstRunFile);
    }

    // The backup is copied after the first reads have their answer: a write asked for at once, in
    // the same turn as the answer, still finds the backup holding the file as this run found it.
    void aWriteRightAfterTheOpenLeavesTheBackupAsFound()
    {
        writeFile(mainPath(), R"({"a":"1"})");
        // Not waited for with waitFor, because the write below has to be issued in the very turn
        // that delivers the answer.
        QCoro::Task<std::optional<QString>> reading = StorageUtil::getString(QStringLiteral("a"));
        std::optional<QString> read;
        QCoro::connect(std::move(reading), this, [&read](std::optional<QString> value) {
            read = value;
            StorageUtil::putString(QStringLiteral("a"), QStringLiteral("2"));
        });
        QTRY_VERIFY2(read.has_value(), "the first read was not answered");
        QCOMPARE(*read, QStringLiteral("1"));
        QCoro::waitFor(StorageUtil::flush());
        QCOMPARE(readFile(backupPath()), QByteArray(R"({"a":"1"})"));
        // Looks for the quoted value alone, so the check doesn't depend on how the store lays out
        // its JSON.
        QVERIFY(readFile(mainPath()).contains("\"2\""));
    }

    void valuesByKind_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<bool>>("defaultValue");
        QTest::addColumn<std::optional<bool>>("expected");
        QTest::newRow("stored true") << "flag" << std::optional<bool>() << std::optional<bool>(true);
        QTest::newRow("absent without default") << "missing" << std::optional<bool>() << std::optional<bool>();
        QTest::newRow("absent with default") << "missing" << std::optional<bool>(true) << std::optional<bool>(true);
        // The key holds the string "true". Were it converted, the result would be true; the
        // expected false is the default.
        QTest::newRow("text is not a boolean") << "text" << std::optional<bool>(false) << std::optional<bool>(false);
    }
    void valuesByKind()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<bool>, defaultValue);
        QFETCH(std::optional<bool>, expected);
        QCoro::waitFor(StorageUtil::putBool(QStringLiteral("flag"), true));
        QCoro::waitFor(StorageUtil::putString(QStringLiteral("text"), QStringLiteral("true")));
        restart();
        QCOMPARE(QCoro::waitFor(StorageUtil::getBool(key, defaultValue)), expected);
    }

    void removeForgetsTheKey()
    {
        QCoro::waitFor(StorageUtil::putString(QStringLiteral("k"), QStringLiteral("v")));
        QVERIFY(QCoro::waitFor(StorageUtil::remove(QStringLiteral("k"))));
        restart();
        QCOMPARE(QCoro::waitFor(StorageUtil::getString(QStringLiteral("k"))), std::nullopt);
    }

    void lastWriteWins()
    {
        // Not waited for, as callers do: the file must end with the last value.
        for (int i = 0; i < 50; ++i)
            StorageUtil::putString(QStringLiteral("counter"), QString::number(i));
        // Flushes all 50 writes before the file is read again; the loop ends at i = 49, so "49"
        // must be what remains.
        restart();
        QCOMPARE(QCoro::waitFor(StorageUtil::getString(QStringLiteral("counter"))), std::optional<QString>(QStringLiteral("49")));
    }

    void concurrentFirstCallsShareOneOpen()
    {
        writeFile(mainPath(), R"({"a":"1","b":"2"})");
        // Both calls are made before the event loop runs again, so the second one arrives while
        // the first one's open is still under way.
        auto first = StorageUtil::getString(QStringLiteral("a"));
        auto second = StorageUtil::getString(QStringLiteral("b"));
        QCOMPARE(QCoro::waitFor(std::move(first)), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(QCoro::waitFor(std::move(second)), std::optional<QString>(QStringLiteral("2")));
        QCoro::waitFor(StorageUtil::flush());
        QCOMPARE(readFile(backupPath()), QByteArray(R"({"a":"1","b":"2"})"));
    }

    void closingDuringTheOpenFailsWaitingCallers()
    {
        // The open is still unanswered when the store is closed, so this caller must get an error
        // instead of waiting forever.
        auto pending = StorageUtil::getString(QStringLiteral("a"));
        StorageUtil::closeStore();
        QVERIFY(!QCoro::waitFor(errorOf(std::move(pending))).isEmpty());
        // A new open works as usual.
        QVERIFY(QCoro::waitFor(StorageUtil::putString(QStringLiteral("a"), QStringLiteral("1"))));
    }

    void damagedFileIsRestoredFromBackup_data()
    {
        QTest::addColumn<QByteArray>("damage");
        // "half" is a marker, not file content: the test replaces it with the first half of the
        // good file.
        QTest::newRow("cut in half") << QByteArray("half");
        QTest::newRow("not an object") << QByteArray("[\"a\"]");
        // An empty file counts as damaged, unlike a missing one, which is an ordinary first start.
        QTest::newRow("empty file") << QByteArray("");
        // The bytes FF and FE never occur in valid UTF-8, though the JSON around them is well
        // formed.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"k\":\"\xff\xfe\"}");
    }
    void damagedFileIsRestoredFromBackup()
    {
        QFETCH(QByteArray, damage);
        // Three runs are needed: the first writes the value, the second opens the file and so
        // makes the backup, and the third meets the damage.
        QCoro::waitFor(StorageUtil::putString(QStringLiteral("appConfig"), QStringLiteral("{\"lastVolume\":40}")));
        restart();
        QCoro::waitFor(StorageUtil::getString(QStringLiteral("appConfig")));   // this run backs it up
        restart();

        const QByteArray good = readFile(mainPath());
        writeFile(mainPath(), damage == "half" ? good.left(good.size() / 2) : damage);
        QCOMPARE(QCoro::waitFor(StorageUtil::getString(QStringLiteral("appConfig"))),
                 std::optional<QString>(QStringLiteral("{\"lastVolume\":40}")));
        // Reading has also put the good bytes back in the main file, not just answered from the
        // backup.
        QCOMPARE(readFile(mainPath()), good);
        // The damaged file is kept for inspection.
        QCOMPARE(asideFiles().size(), 1);
    }

    void bothUnreadableStartEmptyAndKeepTheFiles()
    {
        writeFile(mainPath(), "{\"appConfig\":\"{");
        writeFile(backupPath(), "not json either");
        QCOMPARE(QCoro::waitFor(StorageUtil::getString(QStringLiteral("appConfig"))), std::nullopt);
        const QStringList aside = asideFiles();
        // Both files are set aside, under different names, so neither overwrites the other.
        QCOMPARE(aside.size(), 2);
        QStringList contents;
        for (const QString &name : aside)
            contents << QString::fromUtf8(readFile(_dir->filePath(name)));
        // The listing follows the file names, so the contents are sorted to give a fixed order:
        // "n" comes before "{".
        contents.sort();
        QCOMPARE(contents, (QStringList{QStringLiteral("not json either"), QStringLiteral("{\"appConfig\":\"{")}));

        // The store works for the rest of the run and the next one.
        QVERIFY(QCoro::waitFor(StorageUtil::putString(QStringLiteral("k"), QStringLiteral("v"))));
        restart();
        QCOMPARE(QCoro::waitFor(StorageUtil::getString(QStringLiteral("k"))), std::optional<QString>(QStringLiteral("v")));
    }

    void unicodeSurvives()
    {
        // Mixes non-ASCII text with a quote, a backslash and a line break, which JSON must escape
        // on writing and restore on reading.
        const QString text = QStringLiteral("弹弹Play \"quoted\" \\ line\nbreak");
        QCoro::waitFor(StorageUtil::putString(QStringLiteral("u"), text));
        restart();
        QCOMPARE(QCoro::waitFor(StorageUtil::getString(QStringLiteral("u"))), std::optional<QString>(text));
    }
};

// The store's tasks need an event loop but no display.
QTEST_GUILESS_MAIN(TestStorageUtil)
#include "tst_storage_util.moc"
