// Skipping intros and outros: ranges from chapter markers, server segments and saved entries, the
// button and countdown states along the position, and the settings file of saved entries (at most
// 100, oldest dropped). Saving goes through a real playback session (libmpv without output; its
// server is a closed loopback port, so only its start-up records matter).

#include "mpvplayer.h"
#include "skipintrooutromanager.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Mode = SkipIntroOutroModeEnum::Value;
using State = SkipIntroOutroStateEnum::Value;
using Sources = SkipIntroOutroManager::Sources;

constexpr qint64 kTick = 10000000;

Chapter marker(int seconds, int type)
{
    Chapter c;
    c.StartPositionTicks = seconds * kTick;
    c.MarkerType = type;
    return c;
}

MediaSegment segment(const QString &type, int start, int end)
{
    return MediaSegment{type, start * kTick, end * kTick};
}

Item episode(int runSeconds = 1440)
{
    Item item;
    item.Id = QStringLiteral("ep1");
    item.SeriesId = QStringLiteral("series1");
    item.SeasonId = QStringLiteral("season1");
    item.ParentIndexNumber = 1;
    item.RunTimeTicks = runSeconds * kTick;
    return item;
}

Sources sourcesWith(Mode mode, const Item &item = episode())
{
    Sources s;
    s.config.introSkipMode = mode;
    s.item = item;
    return s;
}

SkipIntroOutro entry(const QString &seriesId, const QString &seasonId, int introStart, int introEnd, bool skipIntro = true)
{
    SkipIntroOutro e;
    e.seriesId = seriesId;
    e.seasonId = seasonId;
    e.seasonIndex = 1;
    e.introStart = introStart;
    e.introEnd = introEnd;
    e.skipIntro = skipIntro;
    return e;
}

}   // namespace

class TestSkipIntroOutro : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    QString iniPath() const { return dir.filePath(QStringLiteral("skip_intro_outro_config.ini")); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        qputenv("CONFIG_DIR", dir.path().toUtf8());
    }

    void init() { QFile::remove(iniPath()); }

    void settingsFileLivesInConfigDir()
    {
        QCOMPARE(SkipIntroOutroManager::settingsFilePath(), iniPath());
    }

    // Each source overrides the one before: chapters, then segments, then a saved entry.
    void rangesFromTheSources_data()
    {
        QTest::addColumn<QList<Chapter>>("chapters");
        QTest::addColumn<QList<MediaSegment>>("segments");
        QTest::addColumn<bool>("segmentsLoaded");
        QTest::addColumn<QList<SkipIntroOutro>>("saved");
        QTest::addColumn<QList<int>>("intro");   // start, end, mode; empty: none
        QTest::addColumn<QList<int>>("outro");   // length, mode; empty: none

        const int show = SkipIntroOutroModeEnum::ShowSkipButton;
        const int autoSkip = SkipIntroOutroModeEnum::AutoSkip;
        const QList<Chapter> markers{marker(0, Chapter::MarkerChapter), marker(31, Chapter::MarkerIntroStart),
                                     marker(92, Chapter::MarkerIntroEnd), marker(1350, Chapter::MarkerCreditsStart)};
        QTest::newRow("chapter markers") << markers << QList<MediaSegment>{} << false << QList<SkipIntroOutro>{}
                                         << QList<int>{31, 92, show} << QList<int>{90, show};
        QTest::newRow("intro start without end: no intro")
            << QList<Chapter>{marker(31, Chapter::MarkerIntroStart), marker(1350, Chapter::MarkerCreditsStart)}
            << QList<MediaSegment>{} << false << QList<SkipIntroOutro>{} << QList<int>{} << QList<int>{90, show};
        QTest::newRow("the last marker of a kind counts")
            << QList<Chapter>{marker(10, Chapter::MarkerIntroStart), marker(40, Chapter::MarkerIntroStart),
                              marker(100, Chapter::MarkerIntroEnd)}
            << QList<MediaSegment>{} << false << QList<SkipIntroOutro>{} << QList<int>{40, 100, show} << QList<int>{};
        QTest::newRow("credits after the end: no outro")
            << QList<Chapter>{marker(1500, Chapter::MarkerCreditsStart)} << QList<MediaSegment>{} << false
            << QList<SkipIntroOutro>{} << QList<int>{} << QList<int>{};
        QTest::newRow("segments replace chapters")
            << markers << QList<MediaSegment>{segment("Commercial", 1, 2), segment("Intro", 30, 90), segment("Outro", 1320, 1440)}
            << true << QList<SkipIntroOutro>{} << QList<int>{30, 90, show} << QList<int>{120, show};
        QTest::newRow("segment types are exact") << QList<Chapter>{} << QList<MediaSegment>{segment("intro", 30, 90)} << true
                                                 << QList<SkipIntroOutro>{} << QList<int>{} << QList<int>{};
        QTest::newRow("saved entry wins over a segment")
            << QList<Chapter>{} << QList<MediaSegment>{segment("Intro", 30, 90)} << true
            << QList<SkipIntroOutro>{[] { auto e = entry("series1", "season1", 10, 80); e.skipMode = SkipIntroOutroModeEnum::AutoSkip; return e; }()}
            << QList<int>{10, 80, autoSkip} << QList<int>{};
        QTest::newRow("saved entry with skipIntro off keeps the segment")
            << QList<Chapter>{} << QList<MediaSegment>{segment("Intro", 30, 90)} << true
            << QList<SkipIntroOutro>{entry("series1", "season1", 10, 80, false)} << QList<int>{30, 90, show} << QList<int>{};
        QTest::newRow("saved empty intro sets none")
            << QList<Chapter>{} << QList<MediaSegment>{} << true << QList<SkipIntroOutro>{entry("series1", "season1", 50, 50)}
            << QList<int>{} << QList<int>{};
        QTest::newRow("newest matching entry counts")
            << QList<Chapter>{} << QList<MediaSegment>{} << true
            << QList<SkipIntroOutro>{entry("series1", "season1", 1, 20), entry("other", "x", 3, 4), entry("series1", "season1", 5, 60)}
            << QList<int>{5, 60, show} << QList<int>{};
        QTest::newRow("entry of another season does not match without ids")
            << QList<Chapter>{} << QList<MediaSegment>{} << true << QList<SkipIntroOutro>{entry("series1", "season2", 5, 60)}
            << QList<int>{} << QList<int>{};
    }

    void rangesFromTheSources()
    {
        QFETCH(QList<Chapter>, chapters);
        QFETCH(QList<MediaSegment>, segments);
        QFETCH(bool, segmentsLoaded);
        QFETCH(QList<SkipIntroOutro>, saved);
        QFETCH(QList<int>, intro);
        QFETCH(QList<int>, outro);

        SkipIntroOutroManager m;
        for (const SkipIntroOutro &e : saved)
            m.storeEntry(e);
        Item item = episode();
        if (!chapters.isEmpty())
            item.Chapters = chapters;
        Sources s = sourcesWith(SkipIntroOutroModeEnum::ShowSkipButton, item);
        if (segmentsLoaded)
            s.segments = segments;
        m.resolve(s);

        if (intro.isEmpty()) {
            QVERIFY(!m.getIntroRange());
        } else {
            QVERIFY(m.getIntroRange());
            QCOMPARE(m.getIntroRange()->start, intro[0]);
            QCOMPARE(m.getIntroRange()->end, intro[1]);
            QCOMPARE(int(m.getIntroRange()->mode), intro[2]);
        }
        if (outro.isEmpty()) {
            QVERIFY(!m.getOutroRange());
        } else {
            QVERIFY(m.getOutroRange());
            QCOMPARE(m.getOutroRange()->duration, outro[0]);
            QCOMPARE(int(m.getOutroRange()->mode), outro[1]);
        }
        QCOMPARE(m.hasSkipIntroOutro(), !saved.isEmpty() && !(saved.size() == 1 && saved[0].seasonId == "season2"));
    }

    void providerIdsMatchAcrossSeasons()
    {
        SkipIntroOutroManager m;
        SkipIntroOutro e = entry("series1", "season1", 5, 60);
        e.tvdb = QStringLiteral("7788");
        m.storeEntry(e);
        Item second = episode();
        second.SeasonId = QStringLiteral("season2");
        Sources s = sourcesWith(SkipIntroOutroModeEnum::ShowSkipButton, second);
        m.resolve(s);
        QVERIFY(!m.hasSkipIntroOutro());
        s.tvdb = QStringLiteral("7788");
        m.resolve(s);
        QVERIFY(m.hasSkipIntroOutro());
        QCOMPARE(m.getSkipIntroOutro().tvdb, QStringLiteral("7788"));
        // An empty id matches nothing.
        s.tvdb = QString();
        s.imdb = QString();
        m.resolve(s);
        QVERIFY(!m.hasSkipIntroOutro());
    }

    // Positions walked in order through one file; each step gives the state after it.
    void statesAlongThePosition_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hasNext");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QList<int>>("states");
        const int show = SkipIntroOutroModeEnum::ShowSkipButton;
        const int autoSkip = SkipIntroOutroModeEnum::AutoSkip;
        const int idle = SkipIntroOutroStateEnum::Idle;
        QTest::newRow("auto skip: countdown 5 s early")
            << autoSkip << true << QList<int>{24, 25, 84, 85}
            << QList<int>{idle, SkipIntroOutroStateEnum::SkipIntroCountdownButton, SkipIntroOutroStateEnum::SkipIntroCountdownButton, idle};
        QTest::newRow("button from start to end")
            << show << true << QList<int>{29, 30, 89, 90}
            << QList<int>{idle, SkipIntroOutroStateEnum::SkipIntroButton, SkipIntroOutroStateEnum::SkipIntroButton, idle};
        QTest::newRow("outro button with a next episode")
            << show << true << QList<int>{1319, 1320, 1439}
            << QList<int>{idle, SkipIntroOutroStateEnum::SkipOutroButton, SkipIntroOutroStateEnum::SkipOutroButton};
        QTest::newRow("outro countdown")
            << autoSkip << true << QList<int>{1314, 1315, 1434, 1435}
            << QList<int>{idle, SkipIntroOutroStateEnum::SkipOutroCountdownButton, SkipIntroOutroStateEnum::SkipOutroCountdownButton, idle};
        QTest::newRow("last episode: no outro button") << show << false << QList<int>{1320, 1400, 1439}
                                                       << QList<int>{idle, idle, idle};
        QTest::newRow("mode off: never a button") << int(SkipIntroOutroModeEnum::Off) << true << QList<int>{30, 60, 1330}
                                                  << QList<int>{idle, idle, idle};
    }

    void statesAlongThePosition()
    {
        QFETCH(int, mode);
        QFETCH(bool, hasNext);
        QFETCH(QList<int>, positions);
        QFETCH(QList<int>, states);
        SkipIntroOutroManager m;
        Sources s = sourcesWith(Mode(mode));
        s.segments = QList<MediaSegment>{segment("Intro", 30, 90), segment("Outro", 1320, 1440)};
        m.resolve(s);
        for (int i = 0; i < positions.size(); ++i) {
            m.updatePosition(positions[i], 1440, [hasNext] { return hasNext; });
            QVERIFY2(int(m.getSkipIntroOutroState()) == states[i],
                     qPrintable(QStringLiteral("at %1: %2").arg(positions[i]).arg(int(m.getSkipIntroOutroState()))));
        }
    }

    void cancelledButtonReturnsOnlyAfterLeavingTheWindow()
    {
        SkipIntroOutroManager m;
        Sources s = sourcesWith(SkipIntroOutroModeEnum::ShowSkipButton);
        s.segments = QList<MediaSegment>{segment("Intro", 30, 90)};
        m.resolve(s);
        QSignalSpy spy(&m, &SkipIntroOutroManager::skipIntroOutroStateChanged);
        const auto next = [] { return true; };
        m.updatePosition(35, 1440, next);
        QCOMPARE(m.getSkipIntroOutroState(), SkipIntroOutroStateEnum::SkipIntroButton);
        m.updatePosition(36, 1440, next);
        QCOMPARE(spy.count(), 1);   // the same candidate again: no signal
        m.cancelSkip();
        m.updatePosition(40, 1440, next);
        QCOMPARE(m.getSkipIntroOutroState(), SkipIntroOutroStateEnum::Idle);
        m.updatePosition(95, 1440, next);
        m.updatePosition(40, 1440, next);   // seeking back into the window
        QCOMPARE(m.getSkipIntroOutroState(), SkipIntroOutroStateEnum::SkipIntroButton);
        // A recomputation inside the window shows the button again on the next update.
        m.cancelSkip();
        m.resolve(s);
        m.updatePosition(41, 1440, next);
        QCOMPARE(m.getSkipIntroOutroState(), SkipIntroOutroStateEnum::SkipIntroButton);
        // Before the length is known nothing is offered.
        m.updatePosition(42, 0, next);
        QCOMPARE(m.getSkipIntroOutroState(), SkipIntroOutroStateEnum::Idle);
    }

    void resetForgetsTheItem()
    {
        SkipIntroOutroManager m;
        m.storeEntry(entry("series1", "season1", 10, 80));
        m.resolve(sourcesWith(SkipIntroOutroModeEnum::ShowSkipButton));
        m.updatePosition(20, 1440, [] { return true; });
        QCOMPARE(m.getSkipIntroOutroState(), SkipIntroOutroStateEnum::SkipIntroButton);
        QSignalSpy entryChanged(&m, &SkipIntroOutroManager::skipIntroOutroChanged);
        m.reset();
        QCOMPARE(entryChanged.count(), 1);
        QCOMPARE(m.getSkipIntroOutroState(), SkipIntroOutroStateEnum::Idle);
        QVERIFY(!m.getIntroRange() && !m.getOutroRange() && !m.hasSkipIntroOutro());
        QCOMPARE(m.getSkipIntroOutro(), SkipIntroOutro{});
    }

    void fileKeepsTheNewest100()
    {
        {
            SkipIntroOutroManager m;
            for (int i = 1; i <= 101; ++i)
                m.storeEntry(entry(QStringLiteral("series%1").arg(i), QStringLiteral("season%1").arg(i), i, i + 60));
        }
        // What another run of the player reads back.
        SkipIntroOutroManager again;
        const QList<SkipIntroOutro> entries = again.readEntries();
        QCOMPARE(entries.size(), 100);
        QCOMPARE(entries.first().seriesId, QStringLiteral("series2"));
        QCOMPARE(entries.last().seriesId, QStringLiteral("series101"));
        QCOMPARE(entries.last().introEnd, 161);
        QSettings raw(iniPath(), QSettings::IniFormat);
        QCOMPARE(raw.value("SkipIntroOutro/size").toInt(), 100);
        QVERIFY(!raw.contains("SkipIntroOutro/101/seriesId"));

        // Saving for a series already stored replaces its entry and moves it to the end.
        again.storeEntry(entry("series50", "season50", 1, 2));
        const QList<SkipIntroOutro> after = again.readEntries();
        QCOMPARE(after.size(), 100);
        QCOMPARE(after.last().introEnd, 2);
        int count50 = 0;
        for (const SkipIntroOutro &e : after)
            count50 += e.seriesId == QLatin1String("series50");
        QCOMPARE(count50, 1);
    }

    void malformedFileReadsAsEmptyOrDefaults()
    {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[SkipIntroOutro]\nsize=-4\n");
        f.close();
        {
            SkipIntroOutroManager m;
            QTest::ignoreMessage(QtWarningMsg, "Invalid array size in settings");
            QVERIFY(m.readEntries().isEmpty());
        }
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[SkipIntroOutro]\nsize=1\n1\\seriesId=series1\n1\\seasonId=season1\n1\\introEnd=oops\n");
        f.close();
        SkipIntroOutroManager m;
        const QList<SkipIntroOutro> entries = m.readEntries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().seriesId, QStringLiteral("series1"));
        QCOMPARE(entries.first().introEnd, 0);
        QCOMPARE(entries.first().skipIntro, false);
    }

    void savingGoesThroughThePlaybackSession()
    {
        QTemporaryDir mpvDir;
        QVERIFY(mpvDir.isValid());
        QFile conf(mpvDir.filePath("mpv.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("vo=null\nao=null\n");
        conf.close();
        const auto makePlayer = [&](const QJsonObject &item) {
            const QJsonObject config{{"videoOut", "libmpv"}, {"hwdec", "no"}, {"introSkipMode", "auto"}};
            const QJsonObject data{{"embyServerUrl", "http://127.0.0.1:9"}, {"embyUserId", "u"}, {"accessToken", "t"}, {"deviceId", "d"}, {"configDir", mpvDir.path()}, {"logDir", mpvDir.filePath("logs")}, {"item", item}};
            auto p = std::make_unique<MpvPlayer>(PlayerConfig::fromJson(config), QtPlaybackData::fromJson(data));
            p->setQuitHandler([] {});
            return p;
        };

        SkipIntroOutroManager *m = SkipIntroOutroManager::instance(this);
        QCOMPARE(SkipIntroOutroManager::instance(), m);
        {
            // A film has no series: nothing is stored.
            auto film = makePlayer(QJsonObject{{"Id", "film1"}, {"Type", "Movie"}});
            QVERIFY(film->getMpv());
            m->saveSkipIntroOutro(true, 10, 80, false, 0, 1);
            QVERIFY(!QFile::exists(iniPath()) || m->readEntries().isEmpty());
            QVERIFY(!m->hasSkipIntroOutro());
        }
        auto player = makePlayer(QJsonObject{{"Id", "ep1"}, {"Type", "Episode"}, {"SeriesId", "series1"}, {"SeasonId", "season1"}, {"ParentIndexNumber", 2}, {"RunTimeTicks", qint64(1440) * kTick}});
        QSignalSpy changed(m, &SkipIntroOutroManager::skipIntroOutroChanged);
        m->saveSkipIntroOutro(true, 10, 80, true, 100, SkipIntroOutroModeEnum::AutoSkip);
        QVERIFY(changed.count() >= 1);
        QVERIFY(m->hasSkipIntroOutro());
        const SkipIntroOutro saved = m->getSkipIntroOutro();
        QCOMPARE(saved.seriesId, QStringLiteral("series1"));
        QCOMPARE(saved.seasonId, QStringLiteral("season1"));
        QCOMPARE(saved.seasonIndex, 2);
        QCOMPARE(saved.skipMode, SkipIntroOutroModeEnum::AutoSkip);
        QCOMPARE(m->readEntries(), QList<SkipIntroOutro>{saved});
        // The reload after saving applies the entry at once.
        QVERIFY(m->getIntroRange());
        QCOMPARE(m->getIntroRange()->end, 80);
        QCOMPARE(m->getOutroRange()->duration, 100);
        m->updatePosition(6, 1440, [] { return false; });
        QCOMPARE(m->getSkipIntroOutroState(), SkipIntroOutroStateEnum::SkipIntroCountdownButton);
        player.reset();
        // Without a session, saving and reloading do nothing.
        m->saveSkipIntroOutro(true, 1, 2, false, 0, 0);
        m->reload();
        QCOMPARE(m->readEntries().size(), 1);
    }
};

QTEST_MAIN(TestSkipIntroOutro)
#include "tst_skipintrooutro.moc"
