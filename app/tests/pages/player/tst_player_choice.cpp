// The in-app player's own choices: which media source it plays (by id, name, position, the
// preferred version, else the first) and which server stream each of mpv's tracks stands for
// (embedded ones by order when the counts match, external ones by address, missing ones added
// only when asked).

#include <QTest>

#include "server_test_support.h"
#include "common/global/app_config_cubit.h"
#include "pages/player/player_choice.h"
#include "pages/player/zelvo_player_cubit.h"

using namespace server_test;

Q_DECLARE_METATYPE(QList<MediaSource>)
Q_DECLARE_METATYPE(QList<MediaStream>)
Q_DECLARE_METATYPE(QList<Track>)

namespace {

const QString kBase = QStringLiteral("http://127.0.0.1:9");
const QString kRouting = QStringLiteral("http://10.1.1.1:8096");

MediaSource source(const QString &id, const QString &name)
{
    MediaSource s;
    s.id = id;
    s.name = name;
    return s;
}

// A stream told apart by its server index; `external`: none, false or true; `delivery`: its path.
MediaStream stream(qint64 index, std::optional<bool> external, const QString &delivery = {})
{
    MediaStream s;
    s.index = index;
    s.isExternal = external;
    if (!delivery.isEmpty())
        s.deliveryUrl = delivery;
    return s;
}

Track track(qint64 id, bool external = false, const QString &file = {})
{
    Track t;
    t.id = id;
    t.type = QStringLiteral("sub");
    t.external = external;
    if (!file.isEmpty())
        t.externalFilename = file;
    t.selected = id == 1;
    return t;
}

// "id:external:file->stream index" (or "-" without a stream); an added entry also shows its type
// and that it is not selected.
QStringList describe(const QList<Track> &tracks)
{
    QStringList lines;
    for (const Track &t : tracks) {
        QString line = QStringLiteral("%1:%2:%3->%4")
                           .arg(t.id)
                           .arg(t.external ? "ext" : "emb")
                           .arg(t.externalFilename.value_or(QString()))
                           .arg(t.mediaStream && t.mediaStream->index ? QString::number(*t.mediaStream->index)
                                                                      : QStringLiteral("-"));
        if (t.id == -1)
            line += QStringLiteral(" %1%2%3%4")
                        .arg(t.type.value_or(QStringLiteral("?")), t.selected ? "+sel" : "", t.secondarySelected ? "+sec" : "",
                             t.title || t.lang || t.externalFilename ? "+named" : "");
        lines << line;
    }
    return lines;
}

}   // namespace

class TestPlayerChoice : public QObject
{
    Q_OBJECT

    Environment _env;
    EmbyServer _emby;

private slots:
    void initTestCase()
    {
        QVERIFY(_env.setUp());
        QVERIFY(QCoro::waitFor(AppConfigCubit::init(_env.path() + QStringLiteral("/support"))));
        AppConfigCubit::startupMaintenance().waitForFinished();
        _emby = addServer(server(kBase));
    }

    void findBestSource_data()
    {
        QTest::addColumn<QList<MediaSource>>("sources");
        QTest::addColumn<QString>("id");          // "" none
        QTest::addColumn<int>("position");        // -100 none
        QTest::addColumn<QString>("name");        // "" none
        QTest::addColumn<QString>("preferred");   // the setting preferredVersion
        QTest::addColumn<QString>("expected");    // the id chosen, "" none

        const QList<MediaSource> three{source("a", "1080p"), source("b", "4K HDR"), source("c", "720p")};
        // Standard cases.
        QTest::newRow("by id") << three << "b" << 2 << "720p"
                               << ""
                               << "b";
        QTest::newRow("by name") << three << "" << 0 << "720p"
                                 << ""
                                 << "c";
        QTest::newRow("by position") << three << "" << 2 << ""
                                     << ""
                                     << "c";
        QTest::newRow("preferred version") << three << "" << -100 << ""
                                           << "4K"
                                           << "b";
        QTest::newRow("first") << three << "" << -100 << ""
                               << ""
                               << "a";
        // Fall-backs, in order.
        QTest::newRow("unknown id: the name") << three << "zz" << 0 << "720p"
                                              << "4K"
                                              << "c";
        QTest::newRow("unknown id and name: the position") << three << "zz" << 2 << "none"
                                                           << "4K"
                                                           << "c";
        QTest::newRow("position beyond the end: the preferred version")
            << three << "zz" << 3 << "none"
            << "4K"
            << "b";
        QTest::newRow("negative position ignored") << three << "" << -1 << ""
                                                   << ""
                                                   << "a";
        QTest::newRow("preferred rule that matches nothing: the first") << three << "" << 7 << ""
                                                                        << "8K"
                                                                        << "a";
        // Edge cases.
        QTest::newRow("empty list: none") << QList<MediaSource>{} << "a" << 0 << "1080p"
                                          << "4K"
                                          << "";
        QTest::newRow("two with the name: the first of them")
            << QList<MediaSource>{source("x", "Same"), source("y", "Same")} << "" << 1 << "Same"
            << ""
            << "x";
    }

    void findBestSource()
    {
        QFETCH(QList<MediaSource>, sources);
        QFETCH(QString, id);
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(QString, preferred);
        QFETCH(QString, expected);
        const std::optional<MediaSource> chosen = player_choice::_findBestSource(
            sources, id.isEmpty() ? std::nullopt : std::optional<QString>(id),
            position == -100 ? std::nullopt : std::optional<qint64>(position),
            name.isEmpty() ? std::nullopt : std::optional<QString>(name), preferred);
        QCOMPARE(chosen ? chosen->id : QString(), expected);
    }

    void applyTrackMediaStream_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<Track>>("tracks");
        QTest::addColumn<QList<MediaStream>>("streams");
        QTest::addColumn<bool>("addMissing");
        QTest::addColumn<bool>("routing");
        QTest::addColumn<QStringList>("expected");

        const QString s1 = QStringLiteral("/Videos/1/s/Subtitles/11/Stream.srt");
        const QString s2 = QStringLiteral("/Videos/1/s/Subtitles/12/Stream.ass");
        // Standard cases.
        QTest::newRow("three embedded audio tracks, three server streams: in order")
            << "audio" << QList<Track>{track(1), track(2), track(3)}
            << QList<MediaStream>{stream(1, false), stream(2, false), stream(3, false)} << false << false
            << QStringList{"1:emb:->1", "2:emb:->2", "3:emb:->3"};
        QTest::newRow("three embedded tracks, two server streams: none attached")
            << "audio" << QList<Track>{track(1), track(2), track(3)}
            << QList<MediaStream>{stream(1, false), stream(2, false)} << false << false
            << QStringList{"1:emb:->-", "2:emb:->-", "3:emb:->-"};
        QTest::newRow("external file mpv loaded: attached, not added again")
            << "sub" << QList<Track>{track(1), track(2, true, kBase + s1)}
            << QList<MediaStream>{stream(5, false), stream(11, true, s1)} << true << false
            << QStringList{"1:emb:->5", "2:ext:" + kBase + s1 + "->11"};
        QTest::newRow("two external files not loaded: two entries with id -1")
            << "sub" << QList<Track>{track(1)}
            << QList<MediaStream>{stream(5, false), stream(11, true, s1), stream(12, true, s2)} << true << false
            << QStringList{"1:emb:->5", "-1:ext:->11 sub", "-1:ext:->12 sub"};
        QTest::newRow("switch off (audio): nothing added")
            << "audio" << QList<Track>{track(1)}
            << QList<MediaStream>{stream(5, false), stream(11, true, s1)} << false << false
            << QStringList{"1:emb:->5"};
        // Edge cases.
        QTest::newRow("loaded external track keeps its place, missing one goes last")
            << "sub" << QList<Track>{track(7, true, kBase + s2), track(1)}
            << QList<MediaStream>{stream(5, false), stream(11, true, s1), stream(12, true, s2)} << true << false
            << QStringList{"7:ext:" + kBase + s2 + "->12", "1:emb:->5", "-1:ext:->11 sub"};
        QTest::newRow("stream not saying whether external takes no part")
            << "sub" << QList<Track>{track(1)}
            << QList<MediaStream>{stream(4, std::nullopt, s1), stream(5, false)} << true << false
            << QStringList{"1:emb:->5"};
        QTest::newRow("external stream without address: skipped")
            << "sub" << QList<Track>{track(1)} << QList<MediaStream>{stream(5, false), stream(11, true)} << true
            << false << QStringList{"1:emb:->5"};
        QTest::newRow("an embedded track with a file name is still embedded")
            << "sub" << QList<Track>{track(1, false, kBase + s1)}
            << QList<MediaStream>{stream(11, true, s1)} << true << false
            << QStringList{"1:emb:" + kBase + s1 + "->-", "-1:ext:->11 sub"};
        QTest::newRow("no tracks, no streams") << "sub" << QList<Track>{} << QList<MediaStream>{} << true << false
                                               << QStringList{};
        // The address mpv was given comes from the request's routing.
        QTest::newRow("routing address")
            << "sub" << QList<Track>{track(2, true, kRouting + s1)} << QList<MediaStream>{stream(11, true, s1)}
            << true << true << QStringList{"2:ext:" + kRouting + s1 + "->11"};
        QTest::newRow("server address while a routing is used: not the same file")
            << "sub" << QList<Track>{track(2, true, kBase + s1)} << QList<MediaStream>{stream(11, true, s1)} << true
            << true << QStringList{"2:ext:" + kBase + s1 + "->-", "-1:ext:->11 sub"};
    }

    void applyTrackMediaStream()
    {
        QFETCH(QString, type);
        QFETCH(QList<Track>, tracks);
        QFETCH(QList<MediaStream>, streams);
        QFETCH(bool, addMissing);
        QFETCH(bool, routing);
        QFETCH(QStringList, expected);

        PlaybackData data;
        if (routing)
            data.serverRouting = ServerRouting{QStringLiteral("r1"), kRouting, std::nullopt};
        ZelvoPlayerCubit cubit(_emby, data);
        const QList<Track> result = cubit._applyTrackMediaStream(type, tracks, streams, addMissing);
        QCOMPARE(describe(result), expected);
        // Attaching changes nothing else of a track.
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            QCOMPARE(result.at(i).selected, tracks.at(i).selected);
            QCOMPARE(result.at(i).type, tracks.at(i).type);
        }
    }
};

QTEST_GUILESS_MAIN(TestPlayerChoice)
#include "tst_player_choice.moc"
