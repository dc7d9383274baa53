// The table generator stops the build on a faulty table: a missing key, a key without a getter,
// keys out of order or listed twice, and placeholders that do not match the getter's arguments.

#include <QTest>

#include <QProcess>
#include <QTemporaryDir>

namespace {

// Tables are written with single quotes to keep the rows readable.
QByteArray json(const char *text)
{
    // Every single quote is replaced, so a table text written this way cannot hold an apostrophe.
    // For example {'alpha': 'A'} becomes {"alpha": "A"}.
    return QByteArray(text).replace('\'', '"');
}

// The getters take none, one and two arguments. Each table below is measured against this list, so
// a change here needs the same change in goodEnglish and in the rows.
const char *const getters = "# test getters\n"
                            "alpha\n"
                            "beta(int count)\n"
                            "gamma(text first, any second)\n";

struct Run
{
    // Stays -1 when the generator gave no exit code of its own, so neither the check for 0 nor the
    // one for 1 can pass by accident.
    int exitCode = -1;
    QString errors;
};

// Runs the generator on two tables, the second one under the name zh_Hans. The input files go into
// a temporary directory that is removed on return, so output a test wants to look at must go to
// outDir, which the caller owns. An empty outDir leaves out the --out option.
Run generate(const QByteArray &english, const QByteArray &other, const QString &outDir = {})
{
    QTemporaryDir dir;
    // The local QFile is closed and flushed when the lambda returns, so the content is on disk
    // before the generator starts.
    auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    };
    QStringList args{QStringLiteral(ZELVO_SOURCE_DIR "/app/l10n/gen_messages.py"),
                     QStringLiteral("--getters"), write(QStringLiteral("getters.txt"), getters),
                     QStringLiteral("--table"), QStringLiteral("en=") + write(QStringLiteral("en.json"), english),
                     QStringLiteral("--table"), QStringLiteral("zh_Hans=") + write(QStringLiteral("zh.json"), other)};
    if (!outDir.isEmpty())
        args << QStringLiteral("--out") << outDir;
    // Declared after dir and therefore destroyed first: a process still running after a timeout is
    // killed before its input files are deleted.
    QProcess process;
    process.start(QStringLiteral(PYTHON3_EXECUTABLE), args);
    // False on a timeout after 60 seconds and also when the interpreter could not be started. The
    // default Run then has exit code -1 and no error text.
    if (!process.waitForFinished(60000))
        return {};
    // The exit code means something just after a normal exit; a crash is reported as -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// Serves as the English table in every run with test tables, so a reported fault has to come from
// the other table.
const QByteArray goodEnglish = json("{'alpha': 'A', 'beta': '{count} items', 'gamma': '{first} and {second}'}");

}   // namespace

class TestGenerator : public QObject
{
    Q_OBJECT

private slots:
    // Apart from the last row, each table is a good one with a single change, so the expected
    // message can be tied to that change.
    void rejectsFaultyTables_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("fault");   // part of the message that names the fault

        QTest::newRow("missing key") << json("{'alpha': '甲', 'gamma': '{first}和{second}'}")
                                     << "beta: missing from the table";
        // delta stands between beta and gamma to keep the order ascending; its lack of a getter is
        // the sole fault.
        QTest::newRow("key without getter")
            << json("{'alpha': '甲', 'beta': '{count}项', 'delta': '丁', 'gamma': '{first}和{second}'}")
            << "delta: no getter has this key";
        // The message names alpha, the key that comes too late, and not beta before it.
        QTest::newRow("keys out of order") << json("{'beta': '{count}项', 'alpha': '甲', 'gamma': '{first}和{second}'}")
                                           << "alpha: out of ascending key order";
        // A JSON reader that fills a map keeps one value per key, so the repetition has to be
        // noticed while the pairs are read.
        QTest::newRow("key listed twice")
            << json("{'alpha': '甲', 'alpha': '乙', 'beta': '{count}项', 'gamma': '{first}和{second}'}")
            << "alpha: listed twice";
        // Here {count} is absent as well, but the row asks for the message about the unknown name.
        QTest::newRow("unknown placeholder") << json("{'alpha': '甲', 'beta': '{number}项', 'gamma': '{first}和{second}'}")
                                             << "beta: unknown placeholder {number}";
        // gamma has two arguments and {second} appears zero times; the next row breaks the same
        // rule with two appearances of {count}.
        QTest::newRow("argument left out") << json("{'alpha': '甲', 'beta': '{count}项', 'gamma': '{first}'}")
                                           << "gamma: placeholder {second} must appear exactly once";
        QTest::newRow("argument used twice")
            << json("{'alpha': '甲', 'beta': '{count}项{count}', 'gamma': '{first}和{second}'}")
            << "beta: placeholder {count} must appear exactly once";
        // alpha takes no arguments, so no placeholder name can be valid in it.
        QTest::newRow("placeholder in a text entry") << json("{'alpha': '{x}', 'beta': '{count}项', 'gamma': '{first}和{second}'}")
                                                     << "alpha: unknown placeholder {x}";
        QTest::newRow("stray brace") << json("{'alpha': '甲}', 'beta': '{count}项', 'gamma': '{first}和{second}'}")
                                     << "alpha: stray brace";
        // The number 1 is valid JSON, so this fault shows up when the entry's type is checked and
        // not when the file is parsed.
        QTest::newRow("text that is not a string") << json("{'alpha': 1, 'beta': '{count}项', 'gamma': '{first}和{second}'}")
                                                   << "alpha: the text is not a string";
        // Bypasses json() because the text is meant to fail in the parser: the key has no quotes
        // and the object is never closed.
        QTest::newRow("not JSON") << QByteArray("{alpha: ") << "unreadable table";
    }

    void rejectsFaultyTables()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, fault);
        QTemporaryDir out;
        const Run run = generate(goodEnglish, table, out.path());
        // Python also exits with 1 on an uncaught exception, so the code alone does not prove that
        // the fault was recognised; the message check that follows does.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(fault), qPrintable(run.errors));
        // A failed run leaves no half-written accessor behind.
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("generated/l10n.h"))));
    }

    void acceptsGoodTables()
    {
        QTemporaryDir out;
        // gamma names {second} before {first}: a translation may reorder the arguments as long as
        // each appears once.
        const Run run = generate(goodEnglish, json("{'alpha': '甲', 'beta': '{count}项', 'gamma': '{second}和{first}'}"), out.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // The last two names follow from the table names en and zh_Hans given on the command line.
        for (const char *file : {"s.h", "generated/l10n.h", "generated/l10n.cpp", "generated/intl/messages_en.cpp",
                                 "generated/intl/messages_zh_Hans.cpp"})
            QVERIFY2(QFile::exists(out.filePath(QString::fromLatin1(file))), file);
    }

    // The committed tables pass the same checks.
    void projectTablesPass()
    {
        // Unlike the tests above, this one reads the real getters and all three tables straight
        // from the source tree and passes no --out.
        const QString dir = QStringLiteral(ZELVO_SOURCE_DIR "/app/l10n/");
        QProcess process;
        process.start(QStringLiteral(PYTHON3_EXECUTABLE),
                      {dir + QStringLiteral("gen_messages.py"), QStringLiteral("--getters"), dir + QStringLiteral("getters.txt"),
                       QStringLiteral("--table"), QStringLiteral("en=") + dir + QStringLiteral("messages_en.json"),
                       QStringLiteral("--table"), QStringLiteral("zh_Hans=") + dir + QStringLiteral("messages_zh_Hans.json"),
                       QStringLiteral("--table"), QStringLiteral("zh_Hant=") + dir + QStringLiteral("messages_zh_Hant.json")});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    }
};

QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_l10n_generator.moc"
