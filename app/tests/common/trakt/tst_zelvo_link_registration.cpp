// scripts/register-zelvo-links.sh: the desktop entry that makes the desktop start `Zelvo Kivra` with
// zelvo:// links, and the user's default-handler entry, in a home folder of the test's own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives an empty string when the file cannot be opened, so a file the script failed to write shows
// up as a failed comparison in the caller.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the missing parent folders first, since QFile does not. A failed QVERIFY here marks the
// test as failed but returns only from this helper, not from its caller.
void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

}   // namespace

class TestZelvoLinkRegistration : public QObject
{
    Q_OBJECT

private slots:
    void registersTheProgramForZelvoLinks_data()
    {
        QTest::addColumn<QString>("folder");            // where the program lies, inside the test folder
        QTest::addColumn<QByteArray>("existingList");   // mimeapps.list before; empty: none
        QTest::addColumn<QString>("execValue");         // the Exec value, {dir} standing for the test folder
        QTest::addColumn<QStringList>("keptLines");     // lines of the list that must survive

        // The program's name holds a space, so the path must stand in quotes; %u is the desktop
        // entry field code that the launcher replaces with the link.
        QTest::newRow("fresh home") << "bin" << QByteArray() << "\"{dir}/bin/Zelvo Kivra\" %u" << QStringList();
        // The old zelvo handler must be replaced rather than joined by a second one, while the
        // neighbouring handler and the other section stay.
        QTest::newRow("other handlers and an older zelvo entry")
            << "bin"
            << QByteArray("[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/zelvo=old.desktop\n\n"
                          "[Added Associations]\nimage/png=viewer.desktop\n")
            << "\"{dir}/bin/Zelvo Kivra\" %u"
            << QStringList{"text/html=firefox.desktop", "[Added Associations]", "image/png=viewer.desktop"};
        // The list exists but has no default handlers' section, so the script has to add one
        // without losing what is there.
        QTest::newRow("only other sections") << "bin" << QByteArray("[Added Associations]\nimage/png=viewer.desktop\n")
                                             << "\"{dir}/bin/Zelvo Kivra\" %u"
                                             << QStringList{"image/png=viewer.desktop"};
        // The folder 100% "$HOME" must come out as 100%% \"\$HOME\": a lone percent sign would
        // start a field code, and quotes and dollar signs need a backslash inside a quoted
        // argument.
        QTest::newRow("folder name with characters the desktop entry escapes")
            << "100% \"$HOME\"" << QByteArray() << "\"{dir}/100%% \\\"\\$HOME\\\"/Zelvo Kivra\" %u" << QStringList();
    }

    // Every row gets its own temporary folder, which holds both the home and the program, so no
    // row sees files of another.
    void registersTheProgramForZelvoLinks()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, existingList);
        QFETCH(QString, execValue);
        QFETCH(QStringList, keptLines);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString home = dir.filePath("home");
        const QString program = dir.filePath(folder + "/Zelvo Kivra");
        QVERIFY(QDir().mkpath(QFileInfo(program).path()));
        // Any executable will do as the program; QFile::copy carries the permissions over.
        QVERIFY(QFile::copy("/bin/true", program));
        // The icons the build draws beside the program.
        const QString icons = QFileInfo(program).path() + "/data/icons/hicolor";
        for (const char *size : {"48x48", "256x256"}) {
            QVERIFY(QDir().mkpath(icons + "/" + size + "/apps"));
            // The content includes the size, so an icon copied into the wrong size folder is
            // noticed below.
            write(icons + "/" + size + "/apps/zelvo-kivra.png", QByteArray("png ") + size);
        }
        const QString list = home + "/.config/mimeapps.list";
        // With an empty text no file is made at all, so the script meets a home without a list.
        if (!existingList.isEmpty())
            write(list, existingList);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        // Set explicitly, because values inherited from the session would take precedence over the
        // defaults under HOME and lead to the real user's files.
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        // Twice: a second run changes nothing more.
        for (int run = 0; run < 2; ++run) {
            QProcess script;
            script.setProcessEnvironment(env);
            script.start("bash", {QStringLiteral(ZELVO_SOURCE_DIR) + "/scripts/register-zelvo-links.sh", program});
            QVERIFY(script.waitForFinished(20000));
            QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
        }

        const QStringList entry = readAll(home + "/.local/share/applications/zelvo-kivra.desktop").split('\n');
        QCOMPARE(entry.value(0), QStringLiteral("[Desktop Entry]"));
        // Compares whole lines, not parts. The test folder's path is put in unescaped, so it must
        // not itself hold characters the entry escapes.
        QVERIFY(entry.contains("Exec=" + QString(execValue).replace("{dir}", dir.path())));
        QVERIFY(entry.contains("MimeType=x-scheme-handler/zelvo;"));
        QVERIFY(entry.contains("Type=Application"));
        // The entry names the icon, and the icon lies in the user's icon theme folders.
        QVERIFY(entry.contains("Icon=zelvo-kivra"));
        for (const char *size : {"48x48", "256x256"}) {
            QCOMPARE(readAll(home + "/.local/share/icons/hicolor/" + size + "/apps/zelvo-kivra.png"),
                     QString("png ") + size);
        }

        const QStringList lines = readAll(list).split('\n');
        // Exactly one after two runs: the second run must not append its line again.
        QCOMPARE(lines.count("x-scheme-handler/zelvo=zelvo-kivra.desktop"), 1);
        QVERIFY(!lines.contains("x-scheme-handler/zelvo=old.desktop"));
        // The entry belongs to the default handlers' section.
        const qsizetype at = lines.indexOf("x-scheme-handler/zelvo=zelvo-kivra.desktop");
        // Walks back from the handler's line to the nearest section header; with the handler at
        // index 2 and the header at 0 it steps 2, 1, 0. The count above guarantees that the line
        // was found.
        qsizetype section = at;
        while (section > 0 && !lines[section].startsWith('['))
            --section;
        QCOMPARE(lines.value(section), QStringLiteral("[Default Applications]"));
        QCOMPARE(lines.count("[Default Applications]"), 1);
        // A count of one shows that a line was neither dropped nor doubled by the two runs.
        for (const QString &kept : keptLines)
            QCOMPARE(lines.count(kept), 1);
    }

    void refusesAMissingProgram()
    {
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath(".config"));
        env.insert("XDG_DATA_HOME", dir.filePath(".local/share"));
        QProcess script;
        script.setProcessEnvironment(env);
        // The folder "nothing" is never created, so the path leads to no file.
        script.start("bash", {QStringLiteral(ZELVO_SOURCE_DIR) + "/scripts/register-zelvo-links.sh", dir.filePath("nothing/Zelvo Kivra")});
        QVERIFY(script.waitForFinished(20000));
        QCOMPARE(script.exitCode(), 1);
        // Failing is not enough: neither the entry nor the list may be left behind, or links would
        // be handed to a program that does not exist.
        QVERIFY(!QFile::exists(dir.filePath(".local/share/applications/zelvo-kivra.desktop")));
        QVERIFY(!QFile::exists(dir.filePath(".config/mimeapps.list")));
    }
};

QTEST_GUILESS_MAIN(TestZelvoLinkRegistration)
#include "tst_zelvo_link_registration.moc"
