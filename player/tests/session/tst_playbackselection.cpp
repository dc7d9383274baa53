// The choices a playback session makes before and after libmpv opens a file: the version to play
// and the track a file starts with.

#include "playbackselection.h"

#include <QTest>

using namespace playback;

namespace {

MediaStream video(const QString &range, float fps = 0)
{
    MediaStream s;
    s.Type = QStringLiteral("Video");
    s.VideoRange = range;
    if (fps > 0)
        s.AverageFrameRate = fps;
    return s;
}

MediaSource source(const QString &id, const QString &name, qint64 bitrate = 0, const QString &range = {}, float fps = 0)
{
    MediaSource s;
    s.Id = id;
    s.Name = name;
    s.Bitrate = bitrate;
    s.MediaStreams << video(range, fps);
    return s;
}

MediaStream audioStream(const QString &language, bool isDefault = false, const QString &display = {})
{
    MediaStream s;
    s.Type = QStringLiteral("Audio");
    s.Language = language;
    s.DisplayLanguage = display;
    s.IsDefault = isDefault;
    return s;
}

MediaStream subStream(const QString &language, bool external = false, const QString &deliveryUrl = {})
{
    MediaStream s;
    s.Type = QStringLiteral("Subtitle");
    s.Language = language;
    s.IsExternal = external;
    s.DeliveryUrl = deliveryUrl;
    return s;
}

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

// Three versions of one film: 4K HDR, 1080p HDR and 1080p SDR.
QList<MediaSource> versions()
{
    return {source("a", "4K HDR", 30000000, "HDR", 23.976f), source("b", "1080p HDR", 20000000, "HDR", 59.94f),
            source("c", "1080p SDR", 10000000, "SDR", 23.976f)};
}

}   // namespace

class TestPlaybackSelection : public QObject
{
    Q_OBJECT

private slots:
    void preferredVersion_data()
    {
        QTest::addColumn<QList<MediaSource>>("sources");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("expected");   // empty: no choice

        const QList<MediaSource> v = versions();
        QTest::newRow("tag narrows, next line picks") << v << "%HDR%\n1080"
                                                      << "b";
        QTest::newRow("one line matching two takes the first in server order") << v << "1080"
                                                                               << "b";
        QTest::newRow("name test ignores case") << v << "1080P sdr"
                                                << "c";
        QTest::newRow("empty lines are skipped") << v << "\n\n  \nSDR"
                                                 << "c";
        QTest::newRow("no line matches: no choice") << v << "720p\n%DolbyVision%"
                                                    << "";
        QTest::newRow("blank rules: no choice") << v << "   "
                                                << "";
        QTest::newRow("expression between slashes") << v << "/^1080p\\s+s/"
                                                    << "c";
        QTest::newRow("invalid expression matches nothing") << v << "/(/"
                                                            << "";
        QTest::newRow("empty expression matches all, first wins") << v << "//"
                                                                  << "a";
        QTest::newRow("high bitrate") << v << "%HighBitrate%"
                                      << "a";
        QTest::newRow("low bitrate") << v << "%LowBitrate%"
                                     << "c";
        QTest::newRow("high frame rate") << v << "%HighFrameRate%"
                                         << "b";
        QTest::newRow("low frame rate keeps two, first wins") << v << "%LowFrameRate%"
                                                              << "a";
        QTest::newRow("low frame rate then name") << v << "%LowFrameRate%\nSDR"
                                                  << "c";
        QTest::newRow("spaced HDR line is name text, not the tag")
            << QList<MediaSource>{v.at(1), v.at(2)} << "1080\n %HDR% \nSDR"
            << "c";
        QTest::newRow("spaced bitrate line is still the tag")
            << QList<MediaSource>{v.at(1), v.at(2)} << "1080\n %HighBitrate% \nSDR"
            << "b";
        QTest::newRow("bitrate tag with one bitrate source matches nothing")
            << QList<MediaSource>{source("x", "One", 5000000), source("y", "Two")} << "%HighBitrate%"
            << "";
        QTest::newRow("dolby vision tag")
            << QList<MediaSource>{source("x", "Plain", 0, "SDR"), source("y", "Vision", 0, "DolbyVision")}
            << "%DolbyVision%"
            << "y";
    }
    void preferredVersion()
    {
        QFETCH(QList<MediaSource>, sources);
        QFETCH(QString, rules);
        QFETCH(QString, expected);
        const auto chosen = getPreferredVersion(sources, rules);
        QCOMPARE(chosen ? chosen->Id : QString(), expected);
    }

    void selectMediaSource_data()
    {
        QTest::addColumn<QList<MediaSource>>("sources");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("index");   // -99: none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("expected");

        const QList<MediaSource> v = versions();
        QTest::newRow("id wins") << v << "c" << 0 << "4K HDR"
                                 << ""
                                 << "c";
        QTest::newRow("unknown id falls to the name") << v << "zzz" << -99 << "1080P hdr"
                                                      << ""
                                                      << "b";
        QTest::newRow("unknown name falls to the index") << v << "" << 2 << "720p"
                                                         << ""
                                                         << "c";
        QTest::newRow("index out of range falls to the preferred version") << v << "" << 3 << ""
                                                                           << "SDR"
                                                                           << "c";
        QTest::newRow("nothing requested nor preferred: first") << v << "" << -99 << ""
                                                                << ""
                                                                << "a";
        QTest::newRow("no sources") << QList<MediaSource>{} << "a" << 0 << "x"
                                    << ""
                                    << "";
    }
    void selectMediaSource()
    {
        QFETCH(QList<MediaSource>, sources);
        QFETCH(QString, id);
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, rules);
        QFETCH(QString, expected);
        PlaybackInfo info;
        info.MediaSources = sources;
        const auto chosen = playback::selectMediaSource(
            info, id.isEmpty() ? std::nullopt : std::optional<QString>(id),
            index == -99 ? std::nullopt : std::optional<int>(index), name.isEmpty() ? std::nullopt : std::optional<QString>(name),
            rules);
        QCOMPARE(chosen ? chosen->Id : QString(), expected);
    }

    void bestTrack_data()
    {
        QTest::addColumn<QList<Track>>("tracks");
        QTest::addColumn<QList<MediaStream>>("streams");
        QTest::addColumn<int>("position");   // -99: none
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("expected");   // track id; -99: no track

        const MediaStream eng = audioStream("eng", true, "English");
        const MediaStream jpn = audioStream("jpn", false, "Japanese");
        const QList<MediaStream> audio{eng, jpn};
        const QList<Track> matched{track(1, "audio", "eng", eng), track(2, "audio", "jpn", jpn)};
        const QList<Track> unmatched{track(1, "audio", "eng"), track(2, "audio", "jpn")};

        QTest::newRow("position -1 is off") << matched << audio << -1 << "jpn" << 6 << -99;
        QTest::newRow("position and language agree") << matched << audio << 1 << "jpn" << 1 << 2;
        QTest::newRow("language beats a position that disagrees") << matched << audio << 0 << "jpn" << 1 << 2;
        QTest::newRow("language alone") << matched << audio << -99 << "jpn" << 1 << 2;
        QTest::newRow("position alone") << matched << audio << 1 << "" << 1 << 2;
        QTest::newRow("position outside the list: preference decides") << matched << audio << 7 << "" << 6 << 2;
        QTest::newRow("preferred jpn over the default stream") << matched << audio << -99 << "" << 6 << 2;
        QTest::newRow("preferred off") << matched << audio << -99 << "" << 0 << -99;
        QTest::newRow("default when nothing else") << QList<Track>{track(1, "audio", "jpn", jpn), track(2, "audio", "eng", eng)}
                                                   << audio << -99 << "" << 1 << 2;
        QTest::newRow("preferred language nobody has: default stream") << matched << audio << -99 << "" << 7 << 1;
        QTest::newRow("unmatched tracks: first track") << unmatched << audio << -99 << "" << 6 << 1;
        QTest::newRow("no tracks") << QList<Track>{} << audio << -99 << "" << 1 << -99;

        // libmpv and the server order the streams differently (the server lists its external
        // subtitle first): position 0 names the external stream, wherever libmpv has its track.
        const MediaStream ext = subStream("eng", true, "/s/0.srt");
        const MediaStream inner = subStream("chi");
        Track extTrack = track(-1, "sub", "", ext);
        extTrack.external = true;
        const QList<Track> subs{track(1, "sub", "chi", inner), extTrack};
        QTest::newRow("position names the server stream, not libmpv's index")
            << subs << QList<MediaStream>{ext, inner} << 0 << "" << 1 << -1;
        QTest::newRow("second server stream is libmpv's first")
            << subs << QList<MediaStream>{ext, inner} << 1 << "" << 1 << 1;
        QTest::newRow("no track carries the stream: libmpv's index")
            << unmatched << audio << 1 << "" << 1 << 2;
    }
    void bestTrack()
    {
        QFETCH(QList<Track>, tracks);
        QFETCH(QList<MediaStream>, streams);
        QFETCH(int, position);
        QFETCH(QString, language);
        QFETCH(int, code);
        QFETCH(int, expected);
        TrackRequest request;
        if (position != -99)
            request.position = position;
        if (!language.isEmpty())
            request.language = language;
        request.preferredCode = code;
        const auto chosen = findBestTrack(tracks, request, streams);
        QCOMPARE(chosen ? chosen->id : -99, expected);
        if (chosen && expected == -1)
            QVERIFY(chosen->mediaStream->IsExternal.value_or(false));
    }
};

QTEST_MAIN(TestPlaybackSelection)
#include "tst_playbackselection.moc"
