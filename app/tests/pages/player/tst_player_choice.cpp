// The in-app player's own choices: which media source it plays and which track a file starts with
// (the table of choice cases both players are checked against, with the in-app player's
// expectations), which entries are real tracks, and which server stream each of mpv's tracks
// stands for (embedded ones by order when the counts match, external ones by address, missing ones
// added only when asked).

#include <QTest>

#include "choice_cases.h"
#include "server_test_support.h"
#include "common/global/app_config_cubit.h"
#include "pages/player/player_choice.h"
#include "pages/player/zelvo_player_cubit.h"
#include "utils/enum_names.h"

using namespace server_test;

// Most tests here take their rows from the shared choice table and carry only a row number, which
// the test uses to look the case up again. The case's plain structs are turned into the player's
// records, handed to the choice function, and the answer is compared with the table's. The stream
// attachment test writes its own rows instead, runs a cubit on them and compares the result as
// lines of text, so a mismatch prints readable values. That cubit needs the server made in
// initTestCase, which Qt Test runs before the rest.
Q_DECLARE_METATYPE(QList<MediaStream>)
Q_DECLARE_METATYPE(QList<Track>)

namespace {

// The two bases differ in host and port, so an address built on one cannot equal an address built
// on the other. The two routing rows depend on this.
const QString kBase = QStringLiteral("http://127.0.0.1:9");
const QString kRouting = QStringLiteral("http://10.1.1.1:8096");

// The table's rows as the in-app player's records.
MediaSource toSource(const choice_cases::Source &row)
{
    MediaSource s;
    s.id = row.id;
    s.name = row.name;
    s.bitrate = row.bitrate;
    // A row with neither a range nor a positive frame rate gives a source with no streams at all,
    // not one with an empty video stream. A rate of 24 with an empty range still gets a video
    // stream.
    if (!row.videoRange.isEmpty() || row.frameRate > 0) {
        MediaStream video;
        video.type = QStringLiteral("Video");
        video.videoRange = row.videoRange;
        if (row.frameRate > 0)
            video.averageFrameRate = row.frameRate;
        s.mediaStreams.append(video);
    }
    return s;
}

MediaStream toStream(const choice_cases::Stream &row)
{
    MediaStream s;
    s.index = row.index;
    s.type = row.type;
    s.language = row.language;
    s.displayLanguage = row.displayLanguage;
    s.isDefault = row.isDefault;
    s.isExternal = row.external;
    s.deliveryUrl = row.deliveryUrl;
    return s;
}

Track toTrack(const choice_cases::Track &row, const QList<choice_cases::Stream> &streams)
{
    Track t;
    t.id = row.id;
    t.type = row.type;
    t.lang = row.lang;
    t.external = row.external;
    t.externalFilename = row.file;
    // The row's stream is a position in the case's own list, not a server index: 0 picks the first
    // stream, whatever index that one carries. It must lie inside the list, as at() does not allow
    // for less.
    if (row.stream)
        t.mediaStream = toStream(streams.at(*row.stream));
    return t;
}

// Every field the choice may read, to tell the chosen track from the others.
QString describeChoice(const std::optional<Track> &t)
{
    if (!t)
        return QStringLiteral("none");
    const auto text = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("-")); };
    // The id is filled in first and the other five values in a single call, so a percent sign
    // inside a file name is not taken for a place marker. A stream without an index shows as -1, a
    // track without a stream as a dash.
    return QStringLiteral("%1 %2 lang=%3 %4 file=%5 stream=%6")
        .arg(t->id)
        .arg(text(t->type), text(t->lang), t->external ? "external" : "embedded", text(t->externalFilename),
             t->mediaStream ? QString::number(t->mediaStream->index.value_or(-1)) : QStringLiteral("-"));
}

// A stream told apart by its server index; `external`: none, false or true; `delivery`: its path.
MediaStream stream(qint64 index, std::optional<bool> external, const QString &delivery = {})
{
    MediaStream s;
    s.index = index;
    s.isExternal = external;
    // Without a path the address stays unset rather than empty, which is what the row for an
    // external stream without address needs.
    if (!delivery.isEmpty())
        s.deliveryUrl = delivery;
    return s;
}

Track track(qint64 id, bool external = false, const QString &file = {})
{
    Track t;
    t.id = id;
    // The type is "sub" even in the audio rows, where the asked type is passed to the cubit
    // separately. The check after the call only needs it to come back unchanged.
    t.type = QStringLiteral("sub");
    t.external = external;
    if (!file.isEmpty())
        t.externalFilename = file;
    // Only the track with id 1 is selected, so rows with several tracks hold both values and a
    // lost or moved selection shows.
    t.selected = id == 1;
    return t;
}

// "id:external:file->stream index" (or "-" without a stream); an added entry also shows its type
// and that it is not selected.
QStringList describe(const QList<Track> &tracks)
{
    QStringList lines;
    for (const Track &t : tracks) {
        // An embedded track 1 without a file name, attached to stream 5, reads "1:emb:->5".
        QString line = QStringLiteral("%1:%2:%3->%4")
                           .arg(t.id)
                           .arg(t.external ? "ext" : "emb")
                           .arg(t.externalFilename.value_or(QString()))
                           .arg(t.mediaStream && t.mediaStream->index ? QString::number(*t.mediaStream->index)
                                                                      : QStringLiteral("-"));
        // The marks appear only for fields that are set, so an expected ending of plain " sub"
        // also proves that the added entry is unselected and has no title, language or file name.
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
        // The order matters: the configuration's directory lies under the environment's path, so
        // the environment comes first. A failure here makes Qt Test skip all the tests.
        QVERIFY(_env.setUp());
        QVERIFY(QCoro::waitFor(AppConfigCubit::init(_env.path() + QStringLiteral("/support"))));
        AppConfigCubit::startupMaintenance().waitForFinished();
        _emby = addServer(server(kBase));
    }

    // The table of choice cases, with the in-app player's expectations.
    void findBestSource_data()
    {
        choice_cases::addRows(choice_cases::table().sources);
    }
    void findBestSource()
    {
        QFETCH(int, row);
        const choice_cases::SourceCase &c = choice_cases::table().sources.at(row);
        QList<MediaSource> sources;
        for (const choice_cases::Source &s : c.sources)
            sources.append(toSource(s));
        const std::optional<MediaSource> chosen =
            player_choice::_findBestSource(sources, c.id, c.position, c.sourceName, c.rules);
        // Only ids are compared, so the sources of one case need distinct ids for a wrong pick to
        // show.
        QCOMPARE(chosen ? chosen->id : QStringLiteral("none"), c.expected(choice_cases::Player::inApp).value_or(QStringLiteral("none")));
    }

    void findBestTrack_data()
    {
        choice_cases::addRows(choice_cases::table().tracks);
    }
    void findBestTrack()
    {
        QFETCH(int, row);
        const choice_cases::TrackCase &c = choice_cases::table().tracks.at(row);
        QList<Track> tracks;
        for (const choice_cases::Track &t : c.tracks)
            tracks.append(toTrack(t, c.streams));
        const std::optional<StreamLanguage> preference = enumFromName<StreamLanguage>(c.preference);
        // An unknown name in the table fails the row and prints that name, before the empty value
        // could be dereferenced below.
        QVERIFY2(preference, qPrintable(c.preference));
        const std::optional<Track> chosen = player_choice::_findBestTrack(tracks, c.position, c.language, *preference);
        // The expectation is a position in the case's tracks. It fits the converted list because
        // the loop above keeps the order.
        const std::optional<int> expected = c.expected(choice_cases::Player::inApp);
        QCOMPARE(describeChoice(chosen), describeChoice(expected ? std::optional<Track>(tracks.at(*expected)) : std::nullopt));
    }

    void isRealTrack_data()
    {
        choice_cases::addRows(choice_cases::table().realTracks);
    }
    void isRealTrack()
    {
        QFETCH(int, row);
        const choice_cases::RealTrackCase &c = choice_cases::table().realTracks.at(row);
        QCOMPARE(player_choice::isRealTrack(toTrack(c.track, c.streams)), c.real);
    }

    void applyTrackMediaStream_data()
    {
        // Rows give their values in this column order, so the two booleans before the expected
        // lines are addMissing, then routing.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<Track>>("tracks");
        QTest::addColumn<QList<MediaStream>>("streams");
        QTest::addColumn<bool>("addMissing");
        QTest::addColumn<bool>("routing");
        QTest::addColumn<QStringList>("expected");

        // Streams hold only these paths while loaded tracks hold a full address, so a match needs
        // the right base put in front of the path.
        const QString s1 = QStringLiteral("/Videos/1/s/Subtitles/11/Stream.srt");
        const QString s2 = QStringLiteral("/Videos/1/s/Subtitles/12/Stream.ass");
        // Standard cases.
        QTest::newRow("three embedded audio tracks, three server streams: in order")
            << "audio" << QList<Track>{track(1), track(2), track(3)}
            << QList<MediaStream>{stream(1, false), stream(2, false), stream(3, false)} << false << false
            << QStringList{"1:emb:->1", "2:emb:->2", "3:emb:->3"};
        // With three tracks and two streams nothing tells which track lacks one, so not even the
        // first pair is joined.
        QTest::newRow("three embedded tracks, two server streams: none attached")
            << "audio" << QList<Track>{track(1), track(2), track(3)}
            << QList<MediaStream>{stream(1, false), stream(2, false)} << false << false
            << QStringList{"1:emb:->-", "2:emb:->-", "3:emb:->-"};
        // Embedded and external entries are counted apart: one embedded track meets one embedded
        // stream (5), although each list has two entries.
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
        // Counted as embedded, stream 4 would make it one track against two streams and leave
        // track 1 without any. Counted as external, it would be added with id -1. Neither happens.
        QTest::newRow("stream not saying whether external takes no part")
            << "sub" << QList<Track>{track(1)}
            << QList<MediaStream>{stream(4, std::nullopt, s1), stream(5, false)} << true << false
            << QStringList{"1:emb:->5"};
        QTest::newRow("external stream without address: skipped")
            << "sub" << QList<Track>{track(1)} << QList<MediaStream>{stream(5, false), stream(11, true)} << true
            << false << QStringList{"1:emb:->5"};
        // The address equals that of stream 11, but the track's external flag decides. With no
        // embedded stream to pair with, track 1 stays unattached and stream 11 is added as
        // missing.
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
        // The reverse of the row above: stream 11 is looked for under the routing address, so
        // track 2 stays unattached and a separate entry is added.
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
        // Each row gets its own cubit, so nothing attached in one row carries over to the next.
        ZelvoPlayerCubit cubit(_emby, data);
        const QList<Track> result = cubit._applyTrackMediaStream(type, tracks, streams, addMissing);
        // This comes before the loop because it also settles the length: a shorter result fails
        // here and returns, which keeps result.at(i) below in range.
        QCOMPARE(describe(result), expected);
        // Attaching changes nothing else of a track.
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            // Given tracks keep their positions and added entries follow them, so the same
            // position means the same track. Added entries lie past the loop's end and are covered
            // by the text above.
            QCOMPARE(result.at(i).selected, tracks.at(i).selected);
            QCOMPARE(result.at(i).type, tracks.at(i).type);
        }
    }
};

// No window is needed, so this runs on a QCoreApplication, which still gives the coroutine wait in
// initTestCase an event loop.
QTEST_GUILESS_MAIN(TestPlayerChoice)
#include "tst_player_choice.moc"
