/*
 * Each test drives a CatalogueSwitcher built on a file name pattern and checks the outcome through
 * settingsText(), which asks the application for a translation just as program code does. The
 * source text is lower-case "settings" while the English catalogue gives "Settings", so a loaded
 * English catalogue can be told from none at all. Translations are shared by the whole process, so
 * each switcher is local to its test and must take its catalogue away when it is destroyed.
 */
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "catalogueswitcher.h"

// Catalogues of this test: ":/catalogues/tst_<tag>.qm" for the tags "en" and "zh_CN".
class TstCatalogueSwitcher : public QObject
{
    Q_OBJECT

    static QString settingsText() { return QCoreApplication::translate("Sample", "settings"); }

private slots:
    void switchesBetweenCatalogues()
    {
        CatalogueSwitcher switcher(QStringLiteral(":/catalogues/tst_%1.qm"));
        QSignalSpy changed(&switcher, &CatalogueSwitcher::languageChanged);
        QVERIFY(switcher.switchLanguage(QStringLiteral("en")));
        QCOMPARE(settingsText(), QStringLiteral("Settings"));
        QVERIFY(switcher.switchLanguage(QStringLiteral("zh_CN")));
        QCOMPARE(settingsText(), QStringLiteral("设置"));
        QCOMPARE(switcher.currentLanguage(), QStringLiteral("zh_CN"));
        // One signal for "en" and one for "zh_CN"; the repeated switch below must leave the count
        // at 2.
        QCOMPARE(changed.count(), 2);
        // The language already loaded: nothing happens.
        QVERIFY(switcher.switchLanguage(QStringLiteral("zh_CN")));
        QCOMPARE(changed.count(), 2);
    }

    // A catalogue that cannot be loaded keeps the one in use and its tag, so texts stay translated and
    // switching back to another language still works.
    void failedLoadKeepsCatalogueInUse_data()
    {
        // Each row runs the test afresh, with its own directory and switcher.
        QTest::addColumn<QString>("badTag");
        QTest::newRow("missing file") << QStringLiteral("fr_FR");
        QTest::newRow("empty tag") << QString();
        QTest::newRow("corrupt file") << QStringLiteral("corrupt");
    }
    void failedLoadKeepsCatalogueInUse()
    {
        QFETCH(QString, badTag);
        // The good catalogues are copied out of the resources, which are read-only, so that a
        // damaged file can lie beside them under the same name pattern.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char *tag : {"en", "zh_CN"})
            QVERIFY(QFile::copy(QStringLiteral(":/catalogues/tst_%1.qm").arg(QLatin1String(tag)),
                                dir.filePath(QStringLiteral("tst_%1.qm").arg(QLatin1String(tag)))));
        QFile corrupt(dir.filePath(QStringLiteral("tst_corrupt.qm")));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("this is not a catalogue");
        // Closing flushes the text to disk before the switcher tries to load the file.
        corrupt.close();

        CatalogueSwitcher switcher(dir.filePath(QStringLiteral("tst_%1.qm")));
        QVERIFY(switcher.switchLanguage(QStringLiteral("zh_CN")));
        QSignalSpy changed(&switcher, &CatalogueSwitcher::languageChanged);
        // Must be registered before the failing call. It also makes the warning compulsory: the
        // test fails if no matching message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to load translation file:")));
        QVERIFY(!switcher.switchLanguage(badTag));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(switcher.currentLanguage(), QStringLiteral("zh_CN"));
        QVERIFY(switcher.hasCatalogue());
        // The text is checked as well as the tag, since the tag alone would not show that the
        // catalogue is still installed.
        QCOMPARE(settingsText(), QStringLiteral("设置"));
        QVERIFY(switcher.switchLanguage(QStringLiteral("en")));
        QCOMPARE(settingsText(), QStringLiteral("Settings"));
    }

    void destructionRemovesCatalogue()
    {
        {
            CatalogueSwitcher switcher(QStringLiteral(":/catalogues/tst_%1.qm"));
            QVERIFY(switcher.switchLanguage(QStringLiteral("zh_CN")));
            QCOMPARE(settingsText(), QStringLiteral("设置"));
        }
        // The inner scope has destroyed the switcher, so the lookup falls back to the untranslated
        // source text.
        QCOMPARE(settingsText(), QStringLiteral("settings"));
    }
};

QTEST_GUILESS_MAIN(TstCatalogueSwitcher)
#include "tst_catalogueswitcher.moc"
