// The player program keeps its own table of Anime4K chains; the app's table of presets (used by
// the player inside the main window) must name the same shader files in the same order and the
// same on-screen names, or a mode would look different in the two players.

#include "anime4k.h"
#include "models/local/anime_4k.h"

#include <QTest>

class TestAnime4KTables : public QObject
{
    Q_OBJECT

private slots:
    void tablesAgree_data()
    {
        QTest::addColumn<int>("mode");
        for (int mode = Anime4KEnum::ModeAHQ; mode <= Anime4KEnum::ModeCAFast; ++mode)
            QTest::addRow("%s", qPrintable(anime4KDisplayName(mode))) << mode;
    }

    void tablesAgree()
    {
        QFETCH(int, mode);
        QCOMPARE(anime4KShaders(mode), shaderFiles(Anime4K(mode)));
        QCOMPARE(anime4KDisplayName(mode), displayText(Anime4K(mode)));
    }

    void offAndUnknownHaveNoShaders()
    {
        QVERIFY(anime4KShaders(Anime4KEnum::Off).isEmpty());
        QVERIFY(shaderFiles(Anime4K::off).isEmpty());
        QVERIFY(anime4KShaders(-1).isEmpty());
        QVERIFY(anime4KShaders(13).isEmpty());
        QCOMPARE(anime4KDisplayName(13), QString());
        // Fourteen distinct files across the twelve chains.
        QSet<QString> files;
        for (int mode = 1; mode <= 12; ++mode) {
            for (const QString &f : anime4KShaders(mode))
                files.insert(f);
        }
        QCOMPARE(files.size(), 14);
    }
};

QTEST_GUILESS_MAIN(TestAnime4KTables)
#include "tst_anime4ktables.moc"
