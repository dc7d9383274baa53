// The session's track lists: libmpv's "track-list" read into tracks, the server's streams attached
// to them (placeholders for external subtitles libmpv has not loaded) and a placeholder's title.

#include "playbackselection.h"
#include "playbacktracks.h"

#include <QTest>

using namespace playback;

namespace {

// The defaults describe an embedded subtitle; an external one also gets the address the server
// delivers it under.
MediaStream subStream(const QString &language, bool external = false, const QString &deliveryUrl = {})
{
    MediaStream s;
    s.Type = QStringLiteral("Subtitle");
    s.Language = language;
    s.IsExternal = external;
    s.DeliveryUrl = deliveryUrl;
    return s;
}

// An empty language leaves the field unset rather than set to an empty text, as parsing does for a
// null language.
Track track(int id, const QString &type, const QString &lang = {}, std::optional<MediaStream> stream = std::nullopt)
{
    Track t;
    t.id = id;
    t.type = type;
    if (!lang.isEmpty())
        t.lang = lang;
    t.mediaStream = stream;
    return t;
}

}   // namespace

// The tests use plain values and need neither a running libmpv nor a server: the track list is a
// JSON text, and attaching works on a list changed in place.
class TestPlaybackTracks : public QObject
{
    Q_OBJECT

private slots:
    void trackListFromLibmpv()
    {
        // The array mixes four objects with a number and a string. Track 3 is selected with
        // main-selection 1, which makes it the secondary subtitle, and track 4 has null where
        // texts are expected.
        const QList<Track> tracks = parseTrackList(QStringLiteral(
            "[{\"id\":1,\"type\":\"video\",\"selected\":true},"
            " {\"id\":2,\"type\":\"audio\",\"lang\":\"jpn\",\"title\":\"Main\",\"selected\":true,\"main-selection\":0},"
            " {\"id\":3,\"type\":\"sub\",\"selected\":true,\"main-selection\":1,\"external\":true,"
            "  \"external-filename\":\"http://s/x.srt\"},"
            " 7, \"text\","
            " {\"id\":4,\"type\":null,\"lang\":null}]"));
        // The two elements that are not objects are dropped without losing the tracks around them.
        QCOMPARE(tracks.size(), 4);
        QCOMPARE(tracks.at(1).lang, std::optional<QString>("jpn"));
        QVERIFY(tracks.at(1).selected);
        QVERIFY(!tracks.at(1).secondarySelected);
        // A secondary selection is not the main one.
        QVERIFY(!tracks.at(2).selected);
        QVERIFY(tracks.at(2).secondarySelected);
        QVERIFY(tracks.at(2).external);
        QCOMPARE(tracks.at(2).externalFilename, std::optional<QString>("http://s/x.srt"));
        QVERIFY(!tracks.at(3).type.has_value());
        QVERIFY(!tracks.at(3).lang.has_value());
        // Valid JSON that is not an array gives an empty list, just as text that is not JSON does.
        QVERIFY(parseTrackList("{\"id\":1}").isEmpty());
        QVERIFY(parseTrackList("not json").isEmpty());
    }

    void streamsAttachToTracks()
    {
        const QString server = "http://srv";
        // One embedded and two external streams meet two tracks below, so one external stream is
        // left over.
        const QList<MediaStream> subs{subStream("chi"), subStream("eng", true, "/Videos/1/Subtitles/2/Stream.srt"),
                                      subStream("fre", true, "/Videos/1/Subtitles/3/Stream.srt")};
        Track loadedExternal = track(2, "sub");
        loadedExternal.external = true;
        // The stream holds only a path, while the track's file name is the full address. They
        // match once the server address is put in front of the path.
        loadedExternal.externalFilename = server + "/Videos/1/Subtitles/2/Stream.srt";
        QList<Track> tracks{track(1, "sub", "chi"), loadedExternal};
        attachMediaStreams("sub", tracks, subs, true, server);
        // Two tracks came in and three come out: the leftover external stream is appended at the
        // end.
        QCOMPARE(tracks.size(), 3);
        QCOMPARE(tracks.at(0).mediaStream, std::optional<MediaStream>(subs.at(0)));
        QCOMPARE(tracks.at(1).mediaStream, std::optional<MediaStream>(subs.at(1)));
        // The French file is not loaded yet: a placeholder stands for it.
        QCOMPARE(tracks.at(2).id, -1);
        QVERIFY(tracks.at(2).external);
        QCOMPARE(tracks.at(2).type, std::optional<QString>("sub"));
        QCOMPARE(tracks.at(2).mediaStream, std::optional<MediaStream>(subs.at(2)));
        // The placeholder counts as a real track although its id is -1, since it stands for a
        // subtitle that exists. The entry for switching subtitles off does not.
        QCOMPARE(realTracks(tracks).size(), 3);
        QVERIFY(realTracks({offSubtitleTrack()}).isEmpty());

        // Counts that differ say nothing about which track is which.
        QList<Track> three{track(1, "sub"), track(2, "sub"), track(3, "sub")};
        // Three embedded tracks face two embedded streams. Pairing them by order could put a
        // language on the wrong track, so all three stay without a stream.
        attachMediaStreams("sub", three, {subStream("chi"), subStream("eng")}, false, server);
        for (const Track &t : three)
            QVERIFY(!t.mediaStream.has_value());
    }

    // The fields are filled from the weakest to the strongest, and each new one replaces the title
    // before it. The order of preference is DisplayTitle, Title, DisplayLanguage, Language, then
    // und when all are empty.
    void placeholderTitles()
    {
        MediaStream s;
        QCOMPARE(placeholderTitle(s), QStringLiteral("und"));
        s.Language = "eng";
        QCOMPARE(placeholderTitle(s), QStringLiteral("eng"));
        s.DisplayLanguage = "English";
        QCOMPARE(placeholderTitle(s), QStringLiteral("English"));
        s.Title = "Signs";
        QCOMPARE(placeholderTitle(s), QStringLiteral("Signs"));
        s.DisplayTitle = "Signs (ASS)";
        QCOMPARE(placeholderTitle(s), QStringLiteral("Signs (ASS)"));
    }
};

QTEST_MAIN(TestPlaybackTracks)
#include "tst_playbacktracks.moc"
