// The rules a playback session decides by before and after libmpv opens a file: version choice,
// stream address, proxy, track lists and track choice, episode neighbours, image addresses and
// libmpv's option map.

#include "playbackselection.h"

#include <QNetworkProxy>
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

    void streamUrl_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("directStreamUrl");
        QTest::addColumn<QString>("transcodingUrl");
        QTest::addColumn<int>("supportsTranscoding");   // -1 absent
        QTest::addColumn<bool>("directLink");           // strm or channel direct link, by type
        QTest::addColumn<bool>("jellyfin");
        QTest::addColumn<QString>("expected");

        const QString staticEmby =
            "http://srv:8096/Videos/i1/stream.mkv?Static=true&mediaSourceId=s1&deviceId=d1&api_key=tok&Tag=e1";
        QTest::newRow("static address") << "Movie"
                                        << "/m/a.mkv"
                                        << ""
                                        << "" << -1 << false << false << staticEmby;
        QTest::newRow("static address on jellyfin")
            << "Movie"
            << "/m/a.mkv"
            << ""
            << "" << -1 << false << true
            << "http://srv:8096/Videos/i1/stream.mkv?Static=true&mediaSourceId=s1&deviceId=d1&ApiKey=tok&Tag=e1";
        QTest::newRow("direct stream address") << "Movie"
                                               << "/m/a.mkv"
                                               << "/videos/i1/x?y=1"
                                               << "" << -1 << false << false
                                               << "http://srv:8096/emby/videos/i1/x?y=1";
        QTest::newRow("direct stream address on jellyfin") << "Movie"
                                                           << "/m/a.mkv"
                                                           << "/videos/i1/x"
                                                           << "" << -1 << false
                                                           << true << "http://srv:8096/videos/i1/x";
        QTest::newRow("transcoding when supported") << "Movie"
                                                    << "/m/a.mkv"
                                                    << ""
                                                    << "/videos/i1/master.m3u8" << 1 << false
                                                    << false << "http://srv:8096/emby/videos/i1/master.m3u8";
        QTest::newRow("transcoding without the flag is not used")
            << "Movie"
            << "/m/a.mkv"
            << ""
            << "/videos/i1/master.m3u8" << -1 << false << false << staticEmby;
        QTest::newRow("strm web link played directly") << "Movie"
                                                       << "HTTPS://cdn/a.mp4"
                                                       << "/d"
                                                       << "" << -1 << true << false
                                                       << "HTTPS://cdn/a.mp4";
        QTest::newRow("strm link off uses the server") << "Movie"
                                                       << "https://cdn/a.mp4"
                                                       << ""
                                                       << "" << -1 << false << false
                                                       << staticEmby;
        QTest::newRow("strm local path is not a link") << "Movie"
                                                       << "/m/a.mkv"
                                                       << ""
                                                       << "" << -1 << true << false
                                                       << staticEmby;
        QTest::newRow("channel web path without server addresses")
            << "TvChannel"
            << "http://tv/live.ts"
            << ""
            << "" << -1 << false << false << "http://tv/live.ts";
        QTest::newRow("channel direct link beats the server address")
            << "TvChannel"
            << "http://tv/live.ts"
            << "/d"
            << "" << -1 << true << false << "http://tv/live.ts";
        QTest::newRow("channel without direct link uses the server address")
            << "TvChannel"
            << "http://tv/live.ts"
            << "/d"
            << "" << -1 << false << false << "http://srv:8096/emby/d";
    }
    void streamUrl()
    {
        QFETCH(QString, type);
        QFETCH(QString, path);
        QFETCH(QString, directStreamUrl);
        QFETCH(QString, transcodingUrl);
        QFETCH(int, supportsTranscoding);
        QFETCH(bool, directLink);
        QFETCH(bool, jellyfin);
        QFETCH(QString, expected);
        Item item;
        item.Id = "i1";
        item.Type = type;
        MediaSource s;
        s.Id = "s1";
        s.Container = "mkv";
        s.ETag = "e1";
        s.Path = path;
        s.DirectStreamUrl = directStreamUrl;
        s.TranscodingUrl = transcodingUrl;
        if (supportsTranscoding >= 0)
            s.SupportsTranscoding = supportsTranscoding == 1;
        StreamContext c;
        c.server.baseUrl = "http://srv:8096";
        c.server.dialect = jellyfin ? ServerDialect::Jellyfin : ServerDialect::Emby;
        c.server.deviceId = "d1";
        c.server.token = "tok";
        c.strmDirectLinkPlay = directLink && type != "TvChannel";
        c.tvChannelDirectLinkPlay = directLink && type == "TvChannel";
        QCOMPARE(buildStreamUrl(item, s, c), expected);
    }

    void playableAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("playable");
        QTest::newRow("http") << "http://127.0.0.1:8096/Videos/1/stream.mkv?x=1" << true;
        QTest::newRow("https, upper case scheme") << "HTTPS://host/live.m3u8" << true;
        QTest::newRow("option-like") << "--script=x" << false;
        QTest::newRow("file address") << "file:///etc/passwd" << false;
        QTest::newRow("local path") << "/etc/passwd" << false;
        QTest::newRow("windows path") << "C:\\video.mkv" << false;
        QTest::newRow("libav device") << "av://v4l2:/dev/video0" << false;
        QTest::newRow("http without host") << "http://" << false;
        QTest::newRow("empty") << "" << false;
        // Live TV channels give addresses of these network schemes as their path.
        QTest::newRow("rtsp") << "rtsp://192.168.1.20:554/live/ch1" << true;
        QTest::newRow("rtsp, upper case scheme") << "RTSP://cam.local/stream" << true;
        QTest::newRow("rtp multicast") << "rtp://239.0.0.1:5004" << true;
        QTest::newRow("udp multicast with @") << "udp://@239.255.0.1:1234" << true;
        QTest::newRow("udp without host") << "udp://:1234" << false;
        QTest::newRow("rtsp without host") << "rtsp://" << false;
        QTest::newRow("option before a network address") << "--stream-dump=x rtsp://host/a" << false;
        QTest::newRow("option with an address as value") << "-script=rtsp://host/a" << false;
        QTest::newRow("space before the scheme") << " rtsp://host/a" << false;
        QTest::newRow("other network scheme") << "rtmp://host/live" << false;
        QTest::newRow("ftp") << "ftp://host/a.mkv" << false;
        QTest::newRow("file address with host") << "file://host/share/a.mkv" << false;
        QTest::newRow("libmpv protocol prefix") << "lavf://rtsp://host/a" << false;
        QTest::newRow("scheme without slashes") << "udp:239.0.0.1" << false;
    }
    void playableAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, playable);
        QCOMPARE(isPlayableStreamUrl(url), playable);
    }

    void maskedAddressHidesToken()
    {
        const QString masked = maskedUrl("http://h/Videos/1/stream.mkv?Static=true&api_key=secret1&Tag=t");
        QVERIFY(!masked.contains("secret1"));
        QVERIFY(masked.contains("Tag=t"));
        QVERIFY(!maskedUrl("http://h/a?ApiKey=secret2").contains("secret2"));
    }

    void proxyAddress_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");   // empty: no proxy
        QTest::newRow("http proxy") << int(QNetworkProxy::HttpProxy) << "proxy.lan"
                                    << ""
                                    << ""
                                    << "http://proxy.lan:3128";
        QTest::newRow("caching proxy counts") << int(QNetworkProxy::HttpCachingProxy) << "cache"
                                              << ""
                                              << ""
                                              << "http://cache:3128";
        QTest::newRow("credentials") << int(QNetworkProxy::HttpProxy) << "p"
                                     << "ann"
                                     << "pw"
                                     << "http://ann:pw@p:3128";
        QTest::newRow("credentials are percent-encoded")
            << int(QNetworkProxy::HttpProxy) << "p"
            << "a@b:c"
            << "p/w@x:y"
            << "http://a%40b%3Ac:p%2Fw%40x%3Ay@p:3128";
        QTest::newRow("user without password: no credentials") << int(QNetworkProxy::HttpProxy) << "p"
                                                               << "ann"
                                                               << ""
                                                               << "http://p:3128";
        QTest::newRow("socks does not count") << int(QNetworkProxy::Socks5Proxy) << "p"
                                              << ""
                                              << ""
                                              << "";
        QTest::newRow("no proxy") << int(QNetworkProxy::NoProxy) << ""
                                  << ""
                                  << ""
                                  << "";
        QTest::newRow("http proxy without host") << int(QNetworkProxy::HttpProxy) << ""
                                                 << ""
                                                 << ""
                                                 << "";
    }
    void proxyAddress()
    {
        QFETCH(int, type);
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        const QNetworkProxy proxy(QNetworkProxy::ProxyType(type), host, 3128, user, password);
        QCOMPARE(proxyUrl(proxy).value_or(QString()), expected);
    }

    // The system's proxy (here from the environment) is handed on with its credentials encoded.
    void systemProxyFromEnvironment()
    {
        const QByteArray saved = qgetenv("http_proxy");
        qputenv("http_proxy", "http://us%40er:p%3Aw%2Fx@127.0.0.1:3128");
        const auto proxied = systemProxyUrl("http://media.example/Videos/1/stream.mkv");
        qunsetenv("http_proxy");
        const auto direct = systemProxyUrl("http://media.example/Videos/1/stream.mkv");
        if (!saved.isEmpty())
            qputenv("http_proxy", saved);
        QCOMPARE(proxied.value_or(QString()), QStringLiteral("http://us%40er:p%3Aw%2Fx@127.0.0.1:3128"));
        QVERIFY(!direct.has_value());
        QVERIFY(!systemProxyUrl("::not a url::").has_value());
    }

    void trackListFromLibmpv()
    {
        const QList<Track> tracks = parseTrackList(QStringLiteral(
            "[{\"id\":1,\"type\":\"video\",\"selected\":true},"
            " {\"id\":2,\"type\":\"audio\",\"lang\":\"jpn\",\"title\":\"Main\",\"selected\":true,\"main-selection\":0},"
            " {\"id\":3,\"type\":\"sub\",\"selected\":true,\"main-selection\":1,\"external\":true,"
            "  \"external-filename\":\"http://s/x.srt\"},"
            " 7, \"text\","
            " {\"id\":4,\"type\":null,\"lang\":null}]"));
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
        QVERIFY(parseTrackList("{\"id\":1}").isEmpty());
        QVERIFY(parseTrackList("not json").isEmpty());
    }

    void streamsAttachToTracks()
    {
        const QString server = "http://srv";
        const QList<MediaStream> subs{subStream("chi"), subStream("eng", true, "/Videos/1/Subtitles/2/Stream.srt"),
                                      subStream("fre", true, "/Videos/1/Subtitles/3/Stream.srt")};
        Track loadedExternal = track(2, "sub");
        loadedExternal.external = true;
        loadedExternal.externalFilename = server + "/Videos/1/Subtitles/2/Stream.srt";
        QList<Track> tracks{track(1, "sub", "chi"), loadedExternal};
        attachMediaStreams("sub", tracks, subs, true, server);
        QCOMPARE(tracks.size(), 3);
        QCOMPARE(tracks.at(0).mediaStream, std::optional<MediaStream>(subs.at(0)));
        QCOMPARE(tracks.at(1).mediaStream, std::optional<MediaStream>(subs.at(1)));
        // The French file is not loaded yet: a placeholder stands for it.
        QCOMPARE(tracks.at(2).id, -1);
        QVERIFY(tracks.at(2).external);
        QCOMPARE(tracks.at(2).type, std::optional<QString>("sub"));
        QCOMPARE(tracks.at(2).mediaStream, std::optional<MediaStream>(subs.at(2)));
        QCOMPARE(realTracks(tracks).size(), 3);
        QVERIFY(realTracks({offSubtitleTrack()}).isEmpty());

        // Counts that differ say nothing about which track is which.
        QList<Track> three{track(1, "sub"), track(2, "sub"), track(3, "sub")};
        attachMediaStreams("sub", three, {subStream("chi"), subStream("eng")}, false, server);
        for (const Track &t : three)
            QVERIFY(!t.mediaStream.has_value());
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

    void neighbours_data()
    {
        QTest::addColumn<QString>("currentId");
        QTest::addColumn<int>("season");   // -1: absent
        QTest::addColumn<int>("number");   // -1: absent
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::newRow("middle by id") << "e2" << 1 << 2 << "e1"
                                      << "e3";
        QTest::newRow("first has no previous") << "e1" << 1 << 1 << ""
                                               << "e2";
        QTest::newRow("last has no next") << "e4" << -1 << -1 << "e3"
                                          << "";
        QTest::newRow("unknown id, same numbers") << "other" << 1 << 2 << "e1"
                                                  << "e3";
        QTest::newRow("absent numbers match absent numbers") << "other" << -1 << -1 << "e3"
                                                             << "";
        QTest::newRow("not in the list") << "other" << 2 << 9 << ""
                                         << "";
    }
    void neighbours()
    {
        QFETCH(QString, currentId);
        QFETCH(int, season);
        QFETCH(int, number);
        QFETCH(QString, previous);
        QFETCH(QString, next);
        const auto ep = [](const QString &id, int s, int n) {
            Item i;
            i.Id = id;
            if (s >= 0)
                i.ParentIndexNumber = s;
            if (n >= 0)
                i.IndexNumber = n;
            return i;
        };
        const QList<Item> list{ep("e1", 1, 1), ep("e2", 1, 2), ep("e3", 1, 3), ep("e4", -1, -1)};
        const Item current = ep(currentId, season, number);
        QCOMPARE(previousEpisode(list, current).value_or(Item{}).Id, previous);
        QCOMPARE(nextEpisode(list, current).value_or(Item{}).Id, next);
        QVERIFY(!nextEpisode({}, current));
    }

    void playlistImage_data()
    {
        QTest::addColumn<QString>("kind");   // what the item has
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own primary, sizes rounded up") << "primary" << 250 << 0 << "/emby"
                                                       << "S/emby/Items/i1/Images/Primary?tag=p1&quality=90&maxWidth=300&maxHeight=0";
        QTest::newRow("play list size") << "primary" << 128 << 72 << "/emby"
                                        << "S/emby/Items/i1/Images/Primary?tag=p1&quality=90&maxWidth=200&maxHeight=100";
        QTest::newRow("exact hundreds stay") << "primary" << 300 << 100 << ""
                                             << "S/Items/i1/Images/Primary?tag=p1&quality=90&maxWidth=300&maxHeight=100";
        QTest::newRow("series primary") << "series" << 128 << 72 << "/emby"
                                        << "S/emby/Items/ser/Images/Primary?tag=sp&quality=90&maxWidth=200&maxHeight=100";
        QTest::newRow("thumb before backdrop") << "thumb+backdrop" << 128 << 72 << "/emby"
                                               << "S/emby/Items/pt/Images/Thumb?tag=t1&quality=90&maxWidth=200&maxHeight=100";
        QTest::newRow("parent backdrop") << "backdrop" << 128 << 72 << "/emby"
                                         << "S/emby/Items/pb/Images/Backdrop?tag=b1&quality=90&maxWidth=200&maxHeight=100";
        QTest::newRow("no image") << "none" << 128 << 72 << "/emby"
                                  << "";
    }
    void playlistImage()
    {
        QFETCH(QString, kind);
        QFETCH(int, maxWidth);
        QFETCH(int, maxHeight);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        Item item;
        item.Id = "i1";
        if (kind == "primary")
            item.ImageTags = ImageTags{"p1", {}, {}};
        if (kind == "series") {
            item.SeriesId = "ser";
            item.SeriesPrimaryImageTag = "sp";
        }
        if (kind.contains("thumb")) {
            item.ParentThumbItemId = "pt";
            item.ParentThumbImageTag = "t1";
        }
        if (kind.contains("backdrop")) {
            item.ParentBackdropItemId = "pb";
            item.ParentBackdropImageTags = QStringList{"b1", "b2"};
        }
        QCOMPARE(firstImageUrl("S", prefix, item, {ImageKind::Primary, ImageKind::Thumb, ImageKind::Backdrop}, maxWidth,
                               maxHeight),
                 expected);
    }

    void providerIds()
    {
        Item item;
        item.ProviderIds = QMap<QString, QString>{{"Imdb", "tt1"}, {"TMDB", "0123"}, {"Tvdb", "abc"}, {"tvdb", "77"}};
        QCOMPARE(numericProviderId(item, "tmdb"), QStringLiteral("0123"));
        QCOMPARE(numericProviderId(item, "tvdb"), QStringLiteral("77"));   // the first that is a number
        QCOMPARE(numericProviderId(item, "imdb"), QString());
        QCOMPARE(numericProviderId(Item{}, "tmdb"), QString());
    }

    void mpvOptions_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");   // "<absent>" when the option must not be set
        QTest::newRow("cache of 301 MiB") << "bufferSize=301"
                                          << "demuxer-max-bytes"
                                          << "315621376";
        QTest::newRow("back cache is half, rounded down") << "bufferSize=301"
                                                          << "demuxer-max-back-bytes"
                                                          << "157286400";
        QTest::newRow("caches of 2 GiB and more do not wrap") << "bufferSize=4096"
                                                              << "demuxer-max-bytes"
                                                              << "4294967296";
        QTest::newRow("log off: warnings only") << ""
                                                << "msg-level"
                                                << "all=warn";
        QTest::newRow("log off: no file") << ""
                                          << "log-file"
                                          << "<absent>";
        QTest::newRow("log on: debug") << "enableMpvLog"
                                       << "msg-level"
                                       << "all=debug";
        QTest::newRow("certificates checked") << ""
                                              << "tls-verify"
                                              << "yes";
        QTest::newRow("certificates ignored") << "ignoreSSLCertificates"
                                              << "tls-verify"
                                              << "no";
        QTest::newRow("empty font: libmpv's own") << ""
                                                  << "sub-font"
                                                  << "<absent>";
        QTest::newRow("font") << "subFont=Noto Sans"
                              << "sub-font"
                              << "Noto Sans";
        QTest::newRow("libmpv output") << ""
                                       << "vo"
                                       << "libmpv";
        QTest::newRow("no drawing context for libmpv output") << ""
                                                              << "gpu-context"
                                                              << "<absent>";
        QTest::newRow("speed g6") << "lastRate=1.23456789"
                                  << "speed"
                                  << "1.23457";
        QTest::newRow("white subtitles") << ""
                                         << "sub-color"
                                         << "#FFFFFFFF";
        QTest::newRow("black border") << ""
                                      << "sub-border-color"
                                      << "#FF000000";
        QTest::newRow("transparent shadow") << ""
                                            << "sub-shadow-color"
                                            << "#00000000";
        QTest::newRow("config folder cleaned") << "configDir=/tmp/a/./b/../mpv/"
                                               << "config-dir"
                                               << "/tmp/a/mpv";
        QTest::newRow("hardware decoding off") << "hwdec=no"
                                               << "hwdec"
                                               << "no";
        QTest::newRow("fast decode") << "fastDecode"
                                     << "vd-lavc-skiploopfilter"
                                     << "nonkey";
        QTest::newRow("stereo") << "forceStereo"
                                << "audio-channels"
                                << "stereo";
    }
    void mpvOptions()
    {
        QFETCH(QString, setting);
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QJsonObject config{{"videoOut", "libmpv"}};
        QJsonObject style;
        QJsonObject data{{"configDir", "/tmp/cfg"}, {"logDir", "/tmp/logs"}};
        const QString key = setting.section('=', 0, 0);
        const QString value = setting.section('=', 1);
        if (key == "bufferSize")
            config.insert(key, value.toInt());
        else if (key == "lastRate")
            config.insert(key, value.toDouble());
        else if (key == "hwdec")
            config.insert(key, value);
        else if (key == "subFont")
            style.insert(key, value);
        else if (key == "configDir")
            data.insert(key, value);
        else if (!key.isEmpty())
            config.insert(key, true);
        config.insert("subtitleStyle", style);
        const auto options = buildMpvOptions(PlayerConfig::fromJson(config), QtPlaybackData::fromJson(data),
                                             QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(options.value(option, "<absent>"), expected);
        if (key == "enableMpvLog")
            QCOMPARE(options.value("log-file"), QStringLiteral("/tmp/logs/26-01-02_03-04-05.log"));
    }
};

QTEST_MAIN(TestPlaybackSelection)
#include "tst_playbackselection.moc"
