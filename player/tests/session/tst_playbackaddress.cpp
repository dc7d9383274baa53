// The address libmpv plays for each kind of source, the check that only network addresses reach
// it, the address's form for the log and the proxy for it.

#include "playbackaddress.h"

#include <QNetworkProxy>
#include <QTest>

using namespace playback;

class TestPlaybackAddress : public QObject
{
    Q_OBJECT

private slots:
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
};

QTEST_MAIN(TestPlaybackAddress)
#include "tst_playbackaddress.moc"
