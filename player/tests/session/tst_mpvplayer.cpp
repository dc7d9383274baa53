// The playback session end to end: start-up records, the fake media server on loopback, libmpv
// playing clips that ffmpeg makes here (no video or audio device).

#include "mpv.h"
#include "mpvplayer.h"
#include "sessionfixture.h"
#include "startupdatahelper.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

using namespace session;

namespace {

QMutex g_logMutex;
QStringList g_loads;         // "playUrl:" lines in order
QList<qint64> g_loadTimes;   // ms of each, on one clock
QElapsedTimer g_clock;
QtMessageHandler g_previous = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    if (msg.startsWith(QLatin1String("playUrl:"))) {
        QMutexLocker lock(&g_logMutex);
        g_loads << msg;
        g_loadTimes << g_clock.elapsed();
    }
    // SESSION_TEST_VERBOSE=1 shows the session's and libmpv's own lines too.
    static const bool verbose = qEnvironmentVariableIsSet("SESSION_TEST_VERBOSE");
    if (!verbose && (msg.startsWith(QLatin1String("[MPV]")) || type == QtDebugMsg))
        return;
    if (g_previous)
        g_previous(type, ctx, msg);
}

QStringList loads()
{
    QMutexLocker lock(&g_logMutex);
    return g_loads;
}

void clearLoads()
{
    QMutexLocker lock(&g_logMutex);
    g_loads.clear();
    g_loadTimes.clear();
}

int countRequests(const FakeHttpServer &server, const QByteArray &method, const QString &path)
{
    int n = 0;
    for (const FakeRequest &r : server.requests()) {
        if (r.method == method && r.path == path)
            ++n;
    }
    return n;
}

// What the session and libmpv are at, and what the server was asked, for a wait that ran out.
QByteArray describeSession(MpvPlayer *player, const FakeHttpServer &server)
{
    QStringList asked;
    for (const FakeRequest &r : server.requests())
        asked << r.method + QLatin1Char(' ') + r.path;
    QString out = QStringLiteral("phase %1, item %2, loading %3, error \"%4\"")
                      .arg(QString::fromLatin1(QMetaEnum::fromType<PlaybackSession::Phase>().valueToKey(int(player->phase()))),
                           player->getItem().Id, player->getLoading() ? QStringLiteral("yes") : QStringLiteral("no"),
                           player->getErrorMessage());
    if (Mpv *mpv = player->getMpv()) {
        for (const char *name : {"path", "idle-active", "core-idle", "eof-reached"})
            out += QStringLiteral(", %1 %2").arg(QLatin1String(name), mpv->getPropertyString(QString::fromLatin1(name)));
    }
    out += QStringLiteral("; asked: ") + asked.join(QStringLiteral(", "));
    return out.toUtf8();
}

QList<FakeRequest> streamRequests(const FakeHttpServer &server, const QString &itemId)
{
    QList<FakeRequest> out;
    for (const FakeRequest &r : server.requests()) {
        if (r.path == QStringLiteral("/Videos/%1/stream.mkv").arg(itemId))
            out << r;
    }
    return out;
}

std::unique_ptr<MpvPlayer> makePlayer(const Fixture & /* outlives the player */, const QJsonObject &config, const QJsonObject &data)
{
    auto player = std::make_unique<MpvPlayer>(PlayerConfig::fromJson(config), QtPlaybackData::fromJson(data));
    player->setQuitHandler([] {});
    return player;
}

}   // namespace

class TestMpvPlayer : public QObject
{
    Q_OBJECT

private:
    QTranslator _english;

    // Serves the clip for every item, the external subtitles and PlaybackInfo for every item.
    static void serveItems(Fixture &fx, const QByteArray &clip)
    {
        fx.server.onRegex("GET", QRegularExpression("^/Videos/[^/]+/stream\\.mkv$"),
                          FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska"));
        fx.server.onRegex("GET", QRegularExpression("^/emby/Videos/[^/]+/Subtitles/4/Stream\\.srt$"),
                          FakeResponse::text("1\n00:00:00,000 --> 00:00:05,000\nOuter\n\n"));
        fx.server.on("GET", "/emby/Shows/series1/Episodes", FakeResponse::json(QJsonObject{{"Items", QJsonArray{}}}));
        fx.server.on("GET", "/emby/Users/user1/Items/series1", FakeResponse::json(QJsonObject{{"Id", "series1"}}));
        fx.server.onRegex("POST", QRegularExpression("^(/emby)?/Items/([^/]+)/PlaybackInfo$"),
                          [](const FakeRequest &r) {
                              const QString id = r.path.section(QLatin1Char('/'), -2, -2);
                              return FakeResponse::json(playbackInfo(id));
                          });
    }

    // A session whose 3 s clip has played and is held at its end (keep-open), so that nothing
    // more comes from libmpv while a test feeds the session libmpv's signals itself. Its timers run
    // on the fixture's manual clock.
    static std::unique_ptr<MpvPlayer> heldAtEnd(Fixture &fx, int *quits)
    {
        QString error;
        if (!fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error)) {
            qWarning() << error;
            return nullptr;
        }
        serveItems(fx, fx.clip);
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        data.insert("position", 1000000);   // the load starts at second 1
        auto player = std::make_unique<MpvPlayer>(PlayerConfig::fromJson(fx.playerConfigJson()), QtPlaybackData::fromJson(data),
                                                  nullptr, &fx.clock);
        player->setQuitHandler([quits] { ++*quits; });
        if (!QTest::qWaitFor([&] { return player->getDuration() > 0 && player->getPaused(); }, 10000))
            return nullptr;
        QTest::qWait(100);
        return player;
    }

private slots:
    void initTestCase()
    {
        g_clock.start();
        g_previous = qInstallMessageHandler(captureHandler);
        QVERIFY2(_english.load(qEnvironmentVariable("ZELVO_PLAYER_CATALOGUE")), "the player's English catalogue");
        QCoreApplication::installTranslator(&_english);
    }

    void init() { clearLoads(); }

    // The whole road from the start-up file: one PlaybackInfo request, the static stream address,
    // the preferred audio language and the external subtitle that libmpv had not loaded.
    void startupFilePlaysPreferredTracks()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        const QString file = fx.writeStartupFile(fx.playerConfigJson("jpn"), fx.playbackDataJson(episode("ep1", 1)));
        StartupDataHelper::instance().load({QStringLiteral("ZelvoPlayer"), QStringLiteral("--playbackData"), file});

        MpvPlayer player;
        player.setQuitHandler([] {});
        QVERIFY(MpvPlayer::current() == &player);
        QVERIFY(player.getMpv());
        QCOMPARE(player.getErrorMessage(), QString());
        QCOMPARE(player.getItem().Id, QStringLiteral("ep1"));

        QTRY_VERIFY_WITH_TIMEOUT(!streamRequests(fx.server, "ep1").isEmpty(), 10000);
        QCOMPARE(countRequests(fx.server, "POST", "/emby/Items/ep1/PlaybackInfo"), 1);
        QCOMPARE(QString::fromUtf8(streamRequests(fx.server, "ep1").first().target),
                 QStringLiteral("/Videos/ep1/stream.mkv?Static=true&mediaSourceId=src-ep1&deviceId=dev1"
                                "&api_key=tok123&Tag=etag-src-ep1"));
        QCOMPARE(streamRequests(fx.server, "ep1").first().header("User-Agent"), QByteArray("ZelvoTest/1.0"));

        // jpn is libmpv's second audio track although the server marks eng as the default.
        QTRY_COMPARE_WITH_TIMEOUT(player.getMpv()->getPropertyString("aid"), QStringLiteral("2"), 10000);

        // The external subtitle is fetched from the server and, being the default, selected.
        const QString externalPath = QStringLiteral("/emby/Videos/ep1/Subtitles/4/Stream.srt");
        QTRY_COMPARE_WITH_TIMEOUT(countRequests(fx.server, "GET", externalPath), 1, 10000);
        const QString externalUrl = fx.serverUrl() + externalPath;
        const auto loadedExternal = [&]() -> std::optional<Track> {
            for (const Track &t : player.getSubtitleTracks()) {
                if (t.externalFilename == externalUrl)
                    return t;
            }
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(loadedExternal().has_value(), 10000);
        QVERIFY(loadedExternal()->mediaStream.has_value());
        QCOMPARE(loadedExternal()->mediaStream->DisplayTitle, QStringLiteral("English (external)"));
        QTRY_COMPARE_WITH_TIMEOUT(player.getMpv()->getPropertyString("sid"), QString::number(loadedExternal()->id), 10000);

        // Each menu starts with its off entry; the audio menu marks the jpn stream as chosen.
        const QList<Track> audio = player.getAudioTracks();
        QCOMPARE(audio.size(), 3);
        QCOMPARE(audio.first().id, -1);
        QTRY_VERIFY_WITH_TIMEOUT(player.getAudioTracks().value(2).selected, 10000);
        QCOMPARE(player.getAudioTracks().value(2).mediaStream->Language, QStringLiteral("jpn"));
        QCOMPARE(player.getSubtitleTracks().first().id, -1);
        QVERIFY(player.isPlaybackActive());
        // Held at the end (keep-open pauses there): the display may sleep again.
        QCOMPARE(player.getSleepBlocker().isActive(), !player.getPaused());
    }

    // The start-up data's own PlaybackInfo is used without asking the server; its start position
    // (microseconds) becomes whole seconds, truncated.
    // The statistics overlay (key I, or Settings > Statistics) shows the file line and title that
    // libmpv has for the file: the stream's address there has its access token masked, as the logs
    // show it, while the stream itself is opened with the token.
    void statisticsShowTheAddressMasked()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        auto player = makePlayer(fx, fx.playerConfigJson(), fx.playbackDataJson(episode("ep1", 1)));
        QTRY_VERIFY2_WITH_TIMEOUT(player->getDuration() > 0, describeSession(player.get(), fx.server).constData(), 10000);
        QVERIFY(QString::fromUtf8(streamRequests(fx.server, "ep1").first().target).contains("api_key=tok123"));

        player->getSession()->onShortPress(Qt::Key_I);
        Mpv *mpv = player->getMpv();
        QVERIFY(mpv);
        for (const char *name : {"filename", "media-title", "path"}) {
            const QString shown = mpv->getPropertyString(QString::fromLatin1(name));
            QVERIFY2(!shown.isEmpty() && !shown.contains("tok123"), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), shown)));
        }
        QVERIFY2(mpv->getPropertyString("filename").contains("api_key=***"), qPrintable(mpv->getPropertyString("filename")));
    }

    void startupPlaybackInfoIsUsedAsIs_data()
    {
        QTest::addColumn<qint64>("positionUs");   // -1: none in the start-up data
        QTest::addColumn<int>("start");
        QTest::newRow("no position") << qint64(-1) << 0;
        QTest::newRow("just under two seconds") << qint64(1999999) << 1;
        QTest::newRow("two seconds") << qint64(2000000) << 2;
    }
    void startupPlaybackInfoIsUsedAsIs()
    {
        QFETCH(qint64, positionUs);
        QFETCH(int, start);
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        if (positionUs >= 0)
            data.insert("position", positionUs);
        auto player = makePlayer(fx, fx.playerConfigJson(), data);
        QCOMPARE(player->getCurrentStart(), std::optional<int>(start));
        QTRY_VERIFY_WITH_TIMEOUT(!streamRequests(fx.server, "ep1").isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->getDuration() > 0, 10000);
        QVERIFY(player->getPosition() >= start);
        QCOMPARE(countRequests(fx.server, "POST", "/emby/Items/ep1/PlaybackInfo"), 0);
    }

    // The program's start-up: the session window exists before libmpv is open (opened aside, on a
    // worker thread). The session asks the server for nothing and loads nothing until libmpv has
    // started; what it is asked meanwhile (a volume) reaches libmpv once the engine is made, and
    // the start-up item's information is asked for once.
    void engineOpenedAside()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        const QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        MpvPlayer::setOpensLibmpvAside(true);
        auto player = makePlayer(fx, fx.playerConfigJson(), data);
        MpvPlayer::setOpensLibmpvAside(false);
        QVERIFY(player->isEngineOpening());
        QVERIFY(!player->getMpv());
        QSignalSpy opened(player.get(), &MpvPlayer::engineOpened);
        player->setVolume(37);
        // Nothing is made, asked or loaded before the opening is started.
        QTest::qWait(200);
        QCOMPARE(opened.count(), 0);
        QCOMPARE(fx.server.requestCount(), 0);
        QVERIFY(!player->getLoading());
        QVERIFY(!player->getSleepBlocker().isActive());

        MpvPlayer::startOpeningLibmpv();
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 10000);
        QVERIFY(!player->isEngineOpening());
        QVERIFY(player->getMpv() && player->getMpv()->handle());
        // The information is asked for at once; the load waits for the video item's render
        // context, which the window's first frame with libmpv makes.
        QTRY_COMPARE_WITH_TIMEOUT(countRequests(fx.server, "POST", "/emby/Items/ep1/PlaybackInfo"), 1, 10000);
        QTest::qWait(300);
        QVERIFY(streamRequests(fx.server, "ep1").isEmpty());
        player->pictureSurfaceReady();
        QTRY_VERIFY_WITH_TIMEOUT(!streamRequests(fx.server, "ep1").isEmpty(), 10000);
        QCOMPARE(countRequests(fx.server, "POST", "/emby/Items/ep1/PlaybackInfo"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(player->getDuration() > 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player->getVolume(), 37, 10000);
        QCOMPARE(player->getErrorMessage(), QString());
        QCOMPARE(opened.count(), 1);
        // The secondary subtitle's settings show as there exactly when this libmpv takes them.
        const auto takes = [&player](const QString &name, const QString &value) {
            player->getMpv()->setPropertyString(name, value);
            bool ok = false;
            return player->getMpv()->getPropertyString(name, &ok) == value && ok;
        };
        QCOMPARE(player->getSecondarySubPosAvailable(), takes("secondary-sub-pos", "40"));
        QCOMPARE(player->getSecondarySubDelayAvailable(), takes("secondary-sub-delay", "1.500000"));
        QCOMPARE(player->getSecondarySubAssOverrideAvailable(), takes("secondary-sub-ass-override", "force"));
    }

    // libmpv opened aside that cannot start (its configuration asks for a window at once from an
    // output that does not exist): the session ends there with "Init mpv failed!" and nothing
    // else: nothing asked of the server, nothing loading, the display left to sleep, and a close
    // that ends at once.
    void libmpvThatCannotStartEndsTheSession()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"force-window=immediate", "vo=none-such"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        MpvPlayer::setOpensLibmpvAside(true);
        auto player = makePlayer(fx, fx.playerConfigJson(), fx.playbackDataJson(episode("ep1", 1)));
        MpvPlayer::setOpensLibmpvAside(false);
        QSignalSpy loading(player.get(), &MpvPlayer::loadingChanged);
        MpvPlayer::startOpeningLibmpv();
        QTRY_COMPARE_WITH_TIMEOUT(player->getErrorMessage(), QStringLiteral("Init mpv failed!"), 10000);
        player->pictureSurfaceReady();
        // Whatever would follow a start would be on its way by now.
        QTest::qWait(500);
        QVERIFY2(fx.server.requests().isEmpty(), describeSession(player.get(), fx.server).constData());
        QVERIFY(!player->getLoading());
        QCOMPARE(loading.count(), 0);
        QVERIFY(!player->getSleepBlocker().isActive());
        QVERIFY(!player->getMpv());
        QCOMPARE(player->getErrorMessage(), QStringLiteral("Init mpv failed!"));
        QSignalSpy done(player.get(), &MpvPlayer::cleanupDone);
        player->cleanup();
        QCOMPARE(done.count(), 1);
        QVERIFY(fx.server.requests().isEmpty());
    }

    // The first start report says what plays: the tracks libmpv chose (the preferred audio
    // language, the default subtitle) and that it is not paused, as the next progress report does.
    void startReportCarriesTheChosenTracks()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        fx.server.onRegex("POST", QRegularExpression("^/emby/Sessions/Playing.*$"), FakeResponse::of(204, {}));
        auto player = makePlayer(fx, fx.playerConfigJson(), fx.playbackDataJson(episode("ep1", 1)));
        const auto reports = [&fx](const QString &path) {
            QList<QJsonObject> out;
            for (const FakeRequest &r : fx.server.requests()) {
                if (r.method == "POST" && r.path == path)
                    out << QJsonDocument::fromJson(r.body).object();
            }
            return out;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(!reports(QStringLiteral("/emby/Sessions/Playing")).isEmpty(),
                                  describeSession(player.get(), fx.server).constData(), 15000);
        const QJsonObject start = reports(QStringLiteral("/emby/Sessions/Playing")).constFirst();
        // The chosen entries as the session lists them (each list starts with its off entry).
        const auto chosen = [](const QList<Track> &tracks) {
            for (int i = 0; i < tracks.size(); ++i) {
                if (tracks.at(i).selected)
                    return i - 1;
            }
            return -2;
        };
        // jpn, the second audio stream
        QTRY_COMPARE_WITH_TIMEOUT(chosen(player->getAudioTracks()), 1, 5000);
        // the external default subtitle, selected once libmpv has fetched it
        QTRY_COMPARE_WITH_TIMEOUT(chosen(player->getSubtitleTracks()), 1, 5000);
        QCOMPARE(start.value("AudioStreamIndex").toInt(), chosen(player->getAudioTracks()));
        QCOMPARE(start.value("SubtitleStreamIndex").toInt(), chosen(player->getSubtitleTracks()));
        QCOMPARE(start.value("IsPaused").toBool(), false);
        QCOMPARE(reports(QStringLiteral("/emby/Sessions/Playing")).size(), 1);
    }

    // A PlaybackInfo answer that cannot be played reaches the user as an error and loads nothing:
    // the status and a short sentence (the server's own when it has one), never a whole error page
    // or a raw JSON text.
    void unusablePlaybackInfoShowsError_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("server error with its own text") << FakeResponse::of(500, QByteArray("Item is offline"))
                                                        << "500: Internal Server Error\nItem is offline";
        QTest::newRow("a proxy's error page")
            << FakeResponse::of(502, QByteArray("<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head><body><center><h1>502 "
                                                "Bad Gateway</h1></center><hr><center>nginx</center></body></html>"))
            << "502: Bad Gateway";
        QTest::newRow("a JSON error with its message")
            << FakeResponse::of(500, QByteArray("{\n  \"Message\": \"Item is offline\",\n  \"StackTrace\": \"at Emby.Server...\"\n}"))
            << "500: Internal Server Error\nItem is offline";
        QTest::newRow("a JSON error that only repeats the status")
            << FakeResponse::of(404, QByteArray("{\"type\":\"https://tools.ietf.org/html/rfc9110#section-15.5.5\",\"title\":\"Not Found\",\"status\":404,"
                                                "\"traceId\":\"00-1\"}"))
            << "404: Not Found";
        QTest::newRow("a long text") << FakeResponse::of(500, QByteArray(2000, 'x')) << "500: Internal Server Error";
        QTest::newRow("login expired") << FakeResponse::of(401, QByteArray())
                                       << "401: Unauthorized\nLogin credentials have expired, please log in again";
        QTest::newRow("no media source") << FakeResponse::of(200, QByteArray("{\"MediaSources\":[],\"PlaySessionId\":\"x\"}")) << "source is empty";
        // Without end: given up at the size limit.
        QTest::newRow("an answer without end")
            << FakeResponse::endless("{\"Id\":\"s\",\"Name\":\"" + QByteArray(1000, 'n') + "\"},", "application/json",
                                     "{\"MediaSources\":[")
            << "The answer is larger than 32 MiB and was not read";
        QTest::newRow("not JSON") << FakeResponse::of(200, QByteArray("<html>proxy login</html>")) << "200: The answer is not valid JSON";
    }
    void unusablePlaybackInfoShowsError()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, expected);
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        fx.server.onRegex("POST", QRegularExpression("PlaybackInfo$"), answer);
        auto player = makePlayer(fx, fx.playerConfigJson(), fx.playbackDataJson(episode("ep1", 1)));
        QTRY_VERIFY_WITH_TIMEOUT(!player->getErrorMessage().isEmpty(), 10000);
        QCOMPARE(player->getErrorMessage(), expected);
        QVERIFY(!player->getCurrentUrl().has_value());
        QVERIFY(loads().isEmpty());
        QVERIFY(!player->getErrorMessage().contains("tok123"));
    }

    // The tracks chosen for one episode are asked for again in the next one, above the preferred
    // languages: audio by its server stream (the second, jpn), subtitles off.
    void trackChoiceCarriesToNextEpisode()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        data.insert("audioStreamIndex", 1);
        data.insert("subtitleStreamIndex", -1);
        auto player = makePlayer(fx, fx.playerConfigJson("eng"), data);
        QTRY_COMPARE_WITH_TIMEOUT(player->getMpv()->getPropertyString("aid"), QStringLiteral("2"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->getAudioTracks().value(2).selected, 10000);
        QCOMPARE(player->getMpv()->getPropertyString("sid"), QStringLiteral("no"));
        QTest::qWait(300);   // the external subtitle is left alone
        QCOMPARE(countRequests(fx.server, "GET", "/emby/Videos/ep1/Subtitles/4/Stream.srt"), 1);
        QCOMPARE(player->getMpv()->getPropertyString("sid"), QStringLiteral("no"));

        player->switchEpisode(Item::fromJson(episode("ep2", 2)));
        QTRY_VERIFY_WITH_TIMEOUT(!streamRequests(fx.server, "ep2").isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->getDuration() > 0 && player->getAudioTracks().size() == 3, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player->getMpv()->getPropertyString("aid"), QStringLiteral("2"), 10000);
        QTest::qWait(300);
        QCOMPARE(player->getMpv()->getPropertyString("aid"), QStringLiteral("2"));
        QCOMPARE(player->getMpv()->getPropertyString("sid"), QStringLiteral("no"));
    }

    // An episode left while the external subtitle chosen for it is still on its way: the file's end
    // gives the download up rather than waiting for it (a server may take long to extract a
    // subtitle), the next episode plays and the session still ends.
    void switchWhileTheSubtitleDownloads()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        fx.server.onRegex("GET", QRegularExpression("^/emby/Videos/ep1/Subtitles/4/Stream\\.srt$"),
                          FakeResponse::text("1\n00:00:00,000 --> 00:00:05,000\nLate\n\n").withHold("subtitle"));
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        auto player = makePlayer(fx, fx.playerConfigJson(), data);
        QTRY_COMPARE_WITH_TIMEOUT(countRequests(fx.server, "GET", "/emby/Videos/ep1/Subtitles/4/Stream.srt"), 1, 10000);
        player->switchEpisode(Item::fromJson(episode("ep2", 2)));
        QTRY_VERIFY2_WITH_TIMEOUT(!streamRequests(fx.server, "ep2").isEmpty(), describeSession(player.get(), fx.server).constData(), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(player->getDuration() > 0 && player->getItem().Id == QLatin1String("ep2"),
                                  describeSession(player.get(), fx.server).constData(), 10000);
        fx.server.release(QStringLiteral("subtitle"));
        player.reset();
        QTRY_VERIFY_WITH_TIMEOUT(Mpv::pendingShutdowns() == 0, 15000);
    }

    // Streams that break before their end: the reload comes a second later from where playback
    // stopped, and after five retries the session gives up with "Load Fail", also when every
    // reload opens fine and then breaks again at the same place.
    void brokenStreamEndsInLoadFail_data()
    {
        QTest::addColumn<bool>("dropConnection");
        QTest::newRow("connection dropped mid-body") << true;
        QTest::newRow("body ends early") << false;
    }
    void brokenStreamEndsInLoadFail()
    {
        QFETCH(bool, dropConnection);
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(8, {"untimed=yes", "ao-null-untimed=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        const qint64 cut = fx.clip.size() * 45 / 100;
        FakeResponse broken = dropConnection ? FakeResponse::closeMidBody(cut, fx.clip)
                                             : FakeResponse::of(200, fx.clip.left(cut)).withoutRanges();
        fx.server.onRegex("GET", QRegularExpression("^/Videos/[^/]+/stream\\.mkv$"), broken);

        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        auto player = makePlayer(fx, fx.playerConfigJson(), data);
        QList<int> positionsAtFailure;
        QList<int> startsOfFailedLoads;
        connect(player->getMpv(), &Mpv::endFileReceived, this, [&](mpv_end_file_reason, int) {
            positionsAtFailure << player->getPosition();
            startsOfFailedLoads << player->getCurrentStart().value_or(-1);
        });

        QTRY_COMPARE_WITH_TIMEOUT(player->getErrorMessage(), QStringLiteral("Load Fail"), 60000);
        const QStringList made = loads();
        QCOMPARE(made.size(), 6);   // the first load and five retries
        QVERIFY(!player->isPlaybackActive());
        QVERIFY(!player->getSleepBlocker().isActive());
        for (int i = 1; i < g_loadTimes.size(); ++i)
            QVERIFY2(g_loadTimes.at(i) - g_loadTimes.at(i - 1) >= 950, "a reload came sooner than a second");
        // The token never reaches the log.
        for (const QString &line : made)
            QVERIFY2(!line.contains("tok123"), qPrintable(line));
        // Playback got somewhere before breaking, and the reload started there.
        QVERIFY(!positionsAtFailure.isEmpty());
        QVERIFY(positionsAtFailure.first() > 0);
        QCOMPARE(startsOfFailedLoads.first(), 0);
        for (int i = 1; i < startsOfFailedLoads.size(); ++i)
            QCOMPARE(startsOfFailedLoads.at(i), positionsAtFailure.at(i - 1));
        QTest::qWait(1500);
        QCOMPARE(loads().size(), 6);   // nothing more after giving up
    }

    // A stream that breaks off once: a second later it is loaded again from where playback broke
    // off, and plays on past that place. The positions are followed as they come: libmpv plays as
    // fast as the machine allows here, so the end of the healthy stream may come before a poll and,
    // with the last position libmpv reported lagging on a loaded machine, look like a break itself.
    void streamRecoversAfterOneBreak()
    {
        Fixture fx;
        QString error;
        // Long enough that its last whole second is past 90 % of its length.
        QVERIFY2(fx.setUp(20, {"untimed=yes", "ao-null-untimed=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        bool healthy = false;
        const QByteArray clip = fx.clip;
        fx.server.onRegex("GET", QRegularExpression("^/Videos/[^/]+/stream\\.mkv$"), [&healthy, clip](const FakeRequest &) {
            return healthy ? FakeResponse::of(200, clip) : FakeResponse::of(200, clip.left(clip.size() / 2)).withoutRanges();
        });
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        auto player = std::make_unique<MpvPlayer>(PlayerConfig::fromJson(fx.playerConfigJson()), QtPlaybackData::fromJson(data));
        player->setQuitHandler([] {});
        int positionAtBreak = -1;
        connect(player->getMpv(), &Mpv::endFileReceived, this, [&](mpv_end_file_reason, int) {
            if (!healthy) {
                positionAtBreak = player->getPosition();
                healthy = true;
            }
        });
        // Of the load after the break: where it started, and the furthest place it reached.
        int startOfReload = -1;
        int furthestAfterReload = -1;
        int loadsWhenPastTheBreak = 0;
        connect(player.get(), &MpvPlayer::positionChanged, this, [&] {
            if (!healthy || loads().size() != 2)
                return;
            startOfReload = player->getCurrentStart().value_or(-1);
            furthestAfterReload = std::max(furthestAfterReload, player->getPosition());
            if (furthestAfterReload > positionAtBreak && loadsWhenPastTheBreak == 0)
                loadsWhenPastTheBreak = int(loads().size());
        });
        QTRY_VERIFY2_WITH_TIMEOUT(loadsWhenPastTheBreak > 0, describeSession(player.get(), fx.server).constData(), 30000);
        QVERIFY(positionAtBreak > 0);
        QCOMPARE(loadsWhenPastTheBreak, 2);   // the first load and one reload
        QCOMPARE(startOfReload, positionAtBreak);
        QCOMPARE(player->getErrorMessage(), QString());
    }

    // A second play while the first still waits for the server: only the second item plays,
    // whichever answer arrives first. Both answers are held and sent in the row's order.
    void onlyTheLatestPlayStarts_data()
    {
        QTest::addColumn<bool>("olderFirst");
        QTest::newRow("older answer arrives last") << false;
        QTest::newRow("older answer arrives first") << true;
    }
    void onlyTheLatestPlayStarts()
    {
        QFETCH(bool, olderFirst);
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        fx.server.on("POST", "/emby/Items/ep2/PlaybackInfo", FakeResponse::json(playbackInfo("ep2")).withHold("ep2"));
        fx.server.on("POST", "/emby/Items/ep3/PlaybackInfo", FakeResponse::json(playbackInfo("ep3")).withHold("ep3"));
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        auto player = makePlayer(fx, fx.playerConfigJson(), data);
        QTRY_VERIFY_WITH_TIMEOUT(!streamRequests(fx.server, "ep1").isEmpty(), 10000);

        Item ep2 = Item::fromJson(episode("ep2", 2));
        Item ep3 = Item::fromJson(episode("ep3", 3));
        player->switchEpisode(ep2);
        player->switchEpisode(ep3);
        QCOMPARE(player->getItem().Id, QStringLiteral("ep3"));
        QTRY_VERIFY2_WITH_TIMEOUT(fx.server.heldCount("ep2") == 1 && fx.server.heldCount("ep3") == 1,
                                  describeSession(player.get(), fx.server).constData(), 20000);
        if (olderFirst) {
            QCOMPARE(fx.server.release("ep2"), 1);
            QTest::qWait(300);   // the older answer is handled meanwhile: nothing of it plays
            QCOMPARE(streamRequests(fx.server, "ep2").size(), 0);
            QCOMPARE(fx.server.release("ep3"), 1);
            QTRY_VERIFY2_WITH_TIMEOUT(!streamRequests(fx.server, "ep3").isEmpty(),
                                      describeSession(player.get(), fx.server).constData(), 20000);
        } else {
            QCOMPARE(fx.server.release("ep3"), 1);
            QTRY_VERIFY2_WITH_TIMEOUT(!streamRequests(fx.server, "ep3").isEmpty(),
                                      describeSession(player.get(), fx.server).constData(), 20000);
            QCOMPARE(fx.server.release("ep2"), 1);
            QTest::qWait(300);   // the older answer is handled meanwhile: nothing of it plays
        }
        QCOMPARE(streamRequests(fx.server, "ep2").size(), 0);
        QCOMPARE(player->getItem().Id, QStringLiteral("ep3"));
        QVERIFY(player->getCurrentUrl().has_value());
        QVERIFY(player->getCurrentUrl()->contains("/Videos/ep3/"));
        QCOMPARE(player->getCurrentPlaybackInfo()->PlaySessionId, QStringLiteral("session-ep3"));
        QCOMPARE(player->getErrorMessage(), QString());
    }

    void episodeListAndNeighbours()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        fx.server.on("GET", "/emby/Shows/series1/Episodes",
                     FakeResponse::json(QJsonObject{{"Items", QJsonArray{episode("ep1", 1), episode("ep2", 2), episode("ep3", 3)}},
                                                    {"TotalRecordCount", 3}}));
        fx.server.on("GET", "/emby/Users/user1/Items/series1",
                     FakeResponse::json(QJsonObject{{"Id", "series1"}, {"Type", "Series"}, {"ProviderIds", QJsonObject{{"Imdb", "tt0001"}, {"Tmdb", "42"}, {"Tvdb", "x7"}}}}));
        auto player = makePlayer(fx, fx.playerConfigJson(), fx.playbackDataJson(episode("ep1", 1)));
        QSignalSpy episodesSpy(player.get(), &MpvPlayer::episodesChanged);
        QTRY_COMPARE_WITH_TIMEOUT(player->getEpisodes().size(), 3, 10000);
        QVERIFY(!player->previousEpisode());
        QCOMPARE(player->nextEpisode()->Id, QStringLiteral("ep2"));
        QVERIFY(player->getPreviousEpisode().isNull());
        QCOMPARE(player->getNextEpisode().value<Item>().Id, QStringLiteral("ep2"));
        QTRY_VERIFY_WITH_TIMEOUT(player->getSeriesTmdbId().has_value(), 10000);
        QCOMPARE(*player->getSeriesImdbId(), QStringLiteral("tt0001"));
        QCOMPARE(*player->getSeriesTmdbId(), QStringLiteral("42"));
        QCOMPARE(*player->getSeriesTvdbId(), QString());   // not a number

        // A normal end of the first episode moves on to the next one.
        QTRY_VERIFY_WITH_TIMEOUT(player->getDuration() > 0 && player->getPaused(), 10000);
        emit player->getMpv()->propertyChangedInt("time-pos", player->getDuration());
        emit player->getMpv()->endFileReceived(MPV_END_FILE_REASON_EOF, 0);
        QCOMPARE(player->getItem().Id, QStringLiteral("ep2"));
        QTRY_VERIFY2_WITH_TIMEOUT(!streamRequests(fx.server, "ep2").isEmpty(), describeSession(player.get(), fx.server).constData(), 10000);
        QCOMPARE(player->previousEpisode()->Id, QStringLiteral("ep1"));
        QCOMPARE(player->nextEpisode()->Id, QStringLiteral("ep3"));
        QVERIFY(player->skipNext());
        QVERIFY(!player->skipNext());   // the last episode
        QCOMPARE(player->getItem().Id, QStringLiteral("ep3"));
        QTRY_VERIFY2_WITH_TIMEOUT(!streamRequests(fx.server, "ep3").isEmpty(), describeSession(player.get(), fx.server).constData(), 10000);

        QCOMPARE(countRequests(fx.server, "GET", "/emby/Shows/series1/Episodes"), 1);
        QCOMPARE(countRequests(fx.server, "GET", "/emby/Users/user1/Items/series1"), 1);
        QCOMPARE(episodesSpy.count(), 1);
        // The play list asks for 128 by 72.
        QCOMPARE(player->getPlaylistImageUrl(Item::fromJson(episode("ep2", 2)), 128, 72),
                 fx.serverUrl() + "/emby/Items/ep2/Images/Primary?tag=tag-ep2&quality=90&maxWidth=200&maxHeight=100");
    }

    // Jellyfin serves media segments and wants its token as "ApiKey" without the "/emby" prefix;
    // an Emby server is never asked for segments.
    void serverKindDecidesAddressesAndSegments_data()
    {
        QTest::addColumn<bool>("jellyfin");
        QTest::addColumn<QString>("playbackInfoPath");
        QTest::addColumn<QString>("streamTarget");
        QTest::addColumn<int>("segmentRequests");
        QTest::newRow("emby") << false << "/emby/Items/ep1/PlaybackInfo"
                              << "/Videos/ep1/stream.mkv?Static=true&mediaSourceId=src-ep1&deviceId=dev1&api_key=tok123&Tag=etag-src-ep1"
                              << 0;
        QTest::newRow("jellyfin") << true << "/Items/ep1/PlaybackInfo"
                                  << "/Videos/ep1/stream.mkv?Static=true&mediaSourceId=src-ep1&deviceId=dev1&ApiKey=tok123&Tag=etag-src-ep1"
                                  << 1;
    }
    void serverKindDecidesAddressesAndSegments()
    {
        QFETCH(bool, jellyfin);
        QFETCH(QString, playbackInfoPath);
        QFETCH(QString, streamTarget);
        QFETCH(int, segmentRequests);
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        fx.server.on("GET", "/MediaSegments/ep1",
                     FakeResponse::json(QJsonObject{{"Items", QJsonArray{QJsonObject{{"Type", "Intro"}, {"StartTicks", 0}, {"EndTicks", 300000000}}}}}));
        QJsonObject item = episode("ep1", 1);
        item.remove("SeriesId");
        auto player = makePlayer(fx, fx.playerConfigJson(), fx.playbackDataJson(item, jellyfin));
        QTRY_VERIFY_WITH_TIMEOUT(!streamRequests(fx.server, "ep1").isEmpty(), 10000);
        QCOMPARE(countRequests(fx.server, "POST", playbackInfoPath), 1);
        QCOMPARE(QString::fromUtf8(streamRequests(fx.server, "ep1").first().target), streamTarget);
        if (jellyfin)
            QTRY_VERIFY_WITH_TIMEOUT(player->getMediaSegments().has_value(), 10000);
        QTest::qWait(200);
        QCOMPARE(countRequests(fx.server, "GET", "/MediaSegments/ep1"), segmentRequests);
        QCOMPARE(player->getMediaSegments().has_value(), jellyfin);
        // A film: no episode request.
        QCOMPARE(countRequests(fx.server, "GET", "/emby/Shows/series1/Episodes"), 0);
    }

    // Segments that arrive after the user has moved to another episode belong to the old one.
    // Both answers are held: the left episode's goes first, the current one's after it.
    void segmentsOfALeftEpisodeAreDropped()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        const QJsonObject segments{{"Items", QJsonArray{QJsonObject{{"Type", "Intro"}, {"StartTicks", 0}, {"EndTicks", 300000000}}}}};
        fx.server.on("GET", "/MediaSegments/ep1", FakeResponse::json(segments).withHold("ep1"));
        fx.server.on("GET", "/MediaSegments/ep2", FakeResponse::json(QJsonObject{{"Items", QJsonArray{}}}).withHold("ep2"));
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1), true);
        data.insert("playbackInfo", playbackInfo("ep1"));
        auto player = makePlayer(fx, fx.playerConfigJson(), data);
        QTRY_VERIFY2_WITH_TIMEOUT(fx.server.heldCount("ep1") == 1, describeSession(player.get(), fx.server).constData(), 20000);
        player->switchEpisode(Item::fromJson(episode("ep2", 2)));
        QCOMPARE(fx.server.release("ep1"), 1);
        QTRY_VERIFY2_WITH_TIMEOUT(fx.server.heldCount("ep2") == 1, describeSession(player.get(), fx.server).constData(), 20000);
        QTest::qWait(300);   // ep1's answer is handled meanwhile, ep2's is still held
        QVERIFY(!player->getMediaSegments().has_value());
        QCOMPARE(fx.server.release("ep2"), 1);
        QTRY_VERIFY2_WITH_TIMEOUT(player->getMediaSegments().has_value(), "the current episode's segments", 20000);
        QVERIFY(player->getMediaSegments()->isEmpty());
    }

    // A TV channel's server "Path" goes to libmpv only when it is a web address.
    void channelPathMustBeWebAddress_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("plays");
        QTest::newRow("option-like text") << "--script=x" << false;
        QTest::newRow("local file address") << "file:///etc/passwd" << false;
        QTest::newRow("local path") << "/etc/passwd" << false;
        QTest::newRow("device address") << "av://v4l2:/dev/video0" << false;
        QTest::newRow("http address") << "%1/Videos/ch1/stream.mkv" << true;
        // Live TV over other network schemes reaches libmpv too (nothing listens there).
        QTest::newRow("rtsp address") << "rtsp://127.0.0.1:1/live/ch1" << true;
        QTest::newRow("udp multicast address") << "udp://@239.255.0.1:1234" << true;
    }
    void channelPathMustBeWebAddress()
    {
        QFETCH(QString, path);
        QFETCH(bool, plays);
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        const QString resolved = path.contains("%1") ? path.arg(fx.serverUrl()) : path;
        QJsonObject source{{"Id", "chsrc"}, {"Name", "Live"}, {"Container", "ts"}, {"Path", resolved}};
        QJsonObject data = fx.playbackDataJson(QJsonObject{{"Id", "ch1"}, {"Name", "Channel"}, {"Type", "TvChannel"}});
        data.insert("playbackInfo", QJsonObject{{"MediaSources", QJsonArray{source}}});
        auto player = makePlayer(fx, fx.playerConfigJson(), data);
        if (plays) {
            QCOMPARE(player->getCurrentUrl().value_or(QString()), resolved);
            QCOMPARE(loads().size(), 1);
            if (resolved.startsWith(fx.serverUrl()))
                QTRY_VERIFY_WITH_TIMEOUT(!streamRequests(fx.server, "ch1").isEmpty(), 10000);
            QCOMPARE(player->getErrorMessage(), QString());
        } else {
            QCOMPARE(player->getErrorMessage(), QStringLiteral("Unsupported stream address"));
            QVERIFY(!player->getCurrentUrl().has_value());
            QVERIFY(!player->isPlaybackActive());
            QVERIFY(!player->getLoading());
            QVERIFY(loads().isEmpty());
        }
    }

    // What the end of a file leads to: a reload a second later (from the last position, or from
    // the start of the last load when playback had reached the end), the end of the session, or
    // nothing.
    void endOfFileDecides_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("reloadFrom");
        QTest::newRow("ends before 90 %: reload where it stopped") << int(MPV_END_FILE_REASON_EOF) << 0 << 89 << 100 << "reload" << 89;
        QTest::newRow("ends at 90 %: finished") << int(MPV_END_FILE_REASON_EOF) << 0 << 90 << 100 << "finished" << -1;
        QTest::newRow("unknown length: finished") << int(MPV_END_FILE_REASON_EOF) << 0 << 5 << 0 << "finished" << -1;
        QTest::newRow("libmpv error") << int(MPV_END_FILE_REASON_ERROR) << -13 << 40 << 100 << "reload" << 40;
        QTest::newRow("failed redirect") << int(MPV_END_FILE_REASON_REDIRECT) << -2 << 40 << 100 << "reload" << 40;
        QTest::newRow("error at the very end: reload from the last start")
            << int(MPV_END_FILE_REASON_ERROR) << -13 << 100 << 100 << "reload" << 1;
        QTest::newRow("plain redirect") << int(MPV_END_FILE_REASON_REDIRECT) << 0 << 40 << 100 << "nothing" << -1;
        QTest::newRow("stopped") << int(MPV_END_FILE_REASON_STOP) << 0 << 40 << 100 << "nothing" << -1;
        QTest::newRow("quit") << int(MPV_END_FILE_REASON_QUIT) << 0 << 40 << 100 << "nothing" << -1;
    }
    void endOfFileDecides()
    {
        QFETCH(int, reason);
        QFETCH(int, error);
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(QString, outcome);
        QFETCH(int, reloadFrom);
        Fixture fx;
        int quits = 0;
        auto player = heldAtEnd(fx, &quits);
        QVERIFY(player);
        QCOMPARE(player->getCurrentStart(), std::optional<int>(1));
        const int loadsBefore = int(loads().size());
        Mpv *mpv = player->getMpv();
        emit mpv->propertyChangedInt("duration", duration);
        emit mpv->propertyChangedInt("time-pos", position);
        emit mpv->endFileReceived(mpv_end_file_reason(reason), error);
        if (outcome == "reload") {
            fx.clock.advance(999);
            QCOMPARE(int(loads().size()), loadsBefore);   // not sooner than a second
            fx.clock.advance(1);
            QCOMPARE(int(loads().size()), loadsBefore + 1);
            QCOMPARE(player->getCurrentStart(), std::optional<int>(reloadFrom));
            QCOMPARE(player->getRetryCount(), 1);
            QCOMPARE(quits, 0);
        } else {
            fx.clock.advance(5000);
            QCOMPARE(int(loads().size()), loadsBefore);
            if (outcome == "finished")
                QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 5000);   // once the stop report is answered
            else
                QCOMPARE(quits, 0);
            QCOMPARE(player->getRetryCount(), 0);
        }
        QCOMPARE(player->getErrorMessage(), QString());
    }

    // The retry count starts again only after playback has got well past the place it was
    // restarted from; a stream that keeps breaking near one place runs out of retries.
    void retriesCountUntilPlaybackMovesOn()
    {
        Fixture fx;
        int quits = 0;
        auto player = heldAtEnd(fx, &quits);
        QVERIFY(player);
        Mpv *mpv = player->getMpv();
        emit mpv->propertyChangedInt("duration", 1000);
        const auto breakAt = [&](int position) {
            emit mpv->propertyChangedInt("time-pos", position);
            emit mpv->endFileReceived(MPV_END_FILE_REASON_ERROR, -13);
        };
        breakAt(100);
        QCOMPARE(player->getRetryCount(), 1);
        // The reload opens and plays on a little, then breaks again.
        emit mpv->fileLoadedReceived();
        breakAt(104);
        QCOMPARE(player->getRetryCount(), 2);
        // Well past the restart point the stream counts as healthy again.
        emit mpv->fileLoadedReceived();
        emit mpv->propertyChangedInt("time-pos", 130);
        QCOMPARE(player->getRetryCount(), 0);
        for (int i = 1; i <= 5; ++i) {
            breakAt(130);
            QCOMPARE(player->getRetryCount(), i);
        }
        QCOMPARE(player->getErrorMessage(), QString());
        breakAt(130);
        QCOMPARE(player->getErrorMessage(), QStringLiteral("Load Fail"));
        QVERIFY(!player->isPlaybackActive());
    }

    void propertyChangesReachProperties_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("speed shows two decimals") << "double"
                                                  << "speed" << QVariant(1.2345) << QByteArray("speed") << QVariant(1.23);
        QTest::newRow("speed rounds to nearest") << "double"
                                                 << "speed" << QVariant(1.236) << QByteArray("speed") << QVariant(1.24);
        QTest::newRow("subtitle scale") << "double"
                                        << "sub-scale" << QVariant(1.5) << QByteArray("subScale") << QVariant(1.5);
        QTest::newRow("subtitle delay") << "double"
                                        << "sub-delay" << QVariant(-0.25) << QByteArray("subDelay") << QVariant(-0.25);
        QTest::newRow("secondary delay") << "double"
                                         << "secondary-sub-delay" << QVariant(2.0) << QByteArray("secondarySubDelay")
                                         << QVariant(2.0);
        QTest::newRow("outline size is the border size") << "int"
                                                         << "sub-outline-size" << QVariant(qint64(7))
                                                         << QByteArray("subBorderSize") << QVariant(7);
        QTest::newRow("volume keeps the low 32 bits") << "int"
                                                      << "volume" << QVariant(qint64(0x100000032LL))
                                                      << QByteArray("volume") << QVariant(50);
        QTest::newRow("buffered seconds") << "int"
                                          << "demuxer-cache-time" << QVariant(qint64(33)) << QByteArray("bufferPos")
                                          << QVariant(33);
        QTest::newRow("cache speed") << "int"
                                     << "cache-speed" << QVariant(qint64(123456)) << QByteArray("bufferSpeed")
                                     << QVariant(123456);
        QTest::newRow("subtitle position") << "int"
                                           << "sub-pos" << QVariant(qint64(90)) << QByteArray("subPos") << QVariant(90);
        QTest::newRow("ass override") << "string"
                                      << "sub-ass-override" << QVariant("force") << QByteArray("subAssOverride")
                                      << QVariant("force");
        QTest::newRow("secondary ass override") << "string"
                                                << "secondary-sub-ass-override" << QVariant("no")
                                                << QByteArray("secondarySubAssOverride") << QVariant("no");
        QTest::newRow("bold") << "bool"
                              << "sub-bold" << QVariant(true) << QByteArray("subBold") << QVariant(true);
    }
    void propertyChangesReachProperties()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);
        Fixture fx;
        int quits = 0;
        auto player = heldAtEnd(fx, &quits);
        QVERIFY(player);
        Mpv *mpv = player->getMpv();
        if (kind == "double")
            emit mpv->propertyChangedDouble(name, value.toDouble());
        else if (kind == "int")
            emit mpv->propertyChangedInt(name, value.toLongLong());
        else if (kind == "string")
            emit mpv->propertyChangedString(name, value.toString());
        else
            emit mpv->propertyChangedBool(name, value.toBool());
        QCOMPARE(player->property(property.constData()), expected);
    }

    void pauseAndLoadingFlags()
    {
        Fixture fx;
        int quits = 0;
        auto player = heldAtEnd(fx, &quits);
        QVERIFY(player);
        Mpv *mpv = player->getMpv();
        QSignalSpy pausedSpy(player.get(), &MpvPlayer::pausedChanged);
        QSignalSpy loadingSpy(player.get(), &MpvPlayer::loadingChanged);

        emit mpv->propertyChangedBool("pause", false);
        QVERIFY(!player->getPaused());
        QVERIFY(player->getSleepBlocker().isActive());
        emit mpv->propertyChangedBool("pause", false);   // no change: nothing happens
        QCOMPARE(pausedSpy.count(), 1);
        emit mpv->propertyChangedBool("pause", true);
        QVERIFY(!player->getSleepBlocker().isActive());
        QCOMPARE(pausedSpy.count(), 2);

        // Both flags share one property: the last change decides.
        emit mpv->propertyChangedBool("seeking", true);
        QVERIFY(player->getLoading());
        emit mpv->propertyChangedBool("paused-for-cache", false);
        QVERIFY(!player->getLoading());
        QCOMPARE(loadingSpy.count(), 2);

        // An error ends the playing phase; unpausing afterwards keeps the display free to sleep.
        emit mpv->propertyChangedBool("pause", false);
        QVERIFY(player->getSleepBlocker().isActive());
        QSignalSpy errorSpy(player.get(), &MpvPlayer::errorMessageChanged);
        player->setErrorMessage("Load Fail");
        QVERIFY(!player->getSleepBlocker().isActive());
        emit mpv->propertyChangedBool("pause", true);
        emit mpv->propertyChangedBool("pause", false);
        QVERIFY(!player->getSleepBlocker().isActive());
        player->setErrorMessage("Load Fail");   // the same text is announced again
        QCOMPARE(errorSpy.count(), 2);
    }

    // Subtitles the user picks from disk: only an existing local file reaches libmpv.
    void addSubtitleTakesLocalFilesOnly()
    {
        Fixture fx;
        int quits = 0;
        auto player = heldAtEnd(fx, &quits);
        QVERIFY(player);
        QCOMPARE(player->getOriginalSpeedUp(), -1);
        const auto loadedFrom = [&player](const QString &what) {
            for (const auto &track : player->getSubtitleTracks()) {
                if (track.id != -1 && track.externalFilename.value_or(QString()).endsWith(what))
                    return true;
            }
            return false;
        };
        // The server's external subtitle is added by the session itself once the tracks are first
        // chosen, which a loaded machine may finish only now: counted once it is in.
        QTRY_VERIFY2_WITH_TIMEOUT(loadedFrom("/Subtitles/4/Stream.srt"), "the server's external subtitle in libmpv", 10000);
        const int before = int(player->getSubtitleTracks().size());
        player->addSubtitle(QUrl(fx.serverUrl() + "/emby/Videos/ep1/Subtitles/4/Stream.srt"));
        player->addSubtitle(QUrl::fromLocalFile(fx.dir.filePath("missing.srt")));
        const QString local = fx.dir.filePath("picked.srt");
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:00:01,000\nPicked\n\n");
        f.close();
        player->addSubtitle(QUrl::fromLocalFile(local));
        QTRY_VERIFY2_WITH_TIMEOUT(loadedFrom(local), "the picked file in libmpv", 10000);
        QTest::qWait(200);
        QCOMPARE(int(player->getSubtitleTracks().size()), before + 1);
    }

    void rememberedAspectAppliedAtStart()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        QJsonObject config = fx.playerConfigJson();
        config.insert("enableRememberVideoAspect", true);
        config.insert("rememberVideoAspect", "crop");
        auto player = makePlayer(fx, config, fx.playbackDataJson(episode("ep1", 1)));
        QCOMPARE(player->getVideoAspect(), VideoAspectEnum::Crop);
        // The writes are queued; libmpv applies them in order.
        QTRY_COMPARE_WITH_TIMEOUT(player->getMpv()->getPropertyString("panscan").toDouble(), 1.0, 5000);
        QCOMPARE(player->getMpv()->getPropertyString("keepaspect"), QStringLiteral("yes"));
    }

    void missingStartupRecordLeavesSessionIdle()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {}, &error), qPrintable(error));
        MpvPlayer player(std::nullopt, QtPlaybackData::fromJson(fx.playbackDataJson(episode("ep1", 1))));
        QCOMPARE(player.getErrorMessage(), QStringLiteral("Init config failed!"));
        QVERIFY(!player.getMpv());
        QSignalSpy done(&player, &MpvPlayer::cleanupDone);
        player.cleanup();
        QCOMPARE(done.count(), 1);
        QTest::qWait(100);
        QCOMPARE(fx.server.requestCount(), 0);
    }

    void startupHeaderValuesWithLineBreaks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("header");
        QTest::newRow("CR LF in the user agent") << "userAgent"
                                                 << "Zelvo\r\nX-Injected: 1"
                                                 << "User-Agent";
        QTest::newRow("LF in the user agent") << "userAgent"
                                              << "Zelvo\nX-Injected: 1"
                                              << "User-Agent";
        QTest::newRow("CR LF in the authorisation")
            << "authorization"
            << R"(MediaBrowser Token="abc")"
               "\r\nX-Injected: 1"
            << "Authorization";
    }

    // A start-up file whose user agent or authorisation holds a line break starts nothing (no
    // server call, no libmpv) and the window says why.
    void startupHeaderValuesWithLineBreaks()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, header);
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {}, &error), qPrintable(error));
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert(key, value);
        MpvPlayer player(PlayerConfig::fromJson(fx.playerConfigJson()), QtPlaybackData::fromJson(data));
        QVERIFY2(player.getErrorMessage().startsWith(QLatin1String("Init config failed! The value of the header ") + header),
                 qPrintable(player.getErrorMessage()));
        QVERIFY(!player.getErrorMessage().contains(QLatin1String("abc")));
        QVERIFY(!player.getMpv());
        QTest::qWait(100);
        QCOMPARE(fx.server.requestCount(), 0);
    }

    void cleanupStopsAndSignalsOnce()
    {
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(3, {"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"}, &error), qPrintable(error));
        serveItems(fx, fx.clip);
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        auto player = makePlayer(fx, fx.playerConfigJson(), data);
        QTRY_VERIFY_WITH_TIMEOUT(player->getDuration() > 0, 10000);
        QSignalSpy done(player.get(), &MpvPlayer::cleanupDone);
        player->cleanup();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 11000);
        QVERIFY(!player->isPlaybackActive());
        QCOMPARE(player->getPosition(), 0);
        QCOMPARE(player->getDuration(), 0);
        QTest::qWait(300);
        QCOMPARE(done.count(), 1);
    }
};

QTEST_MAIN(TestMpvPlayer)
#include "tst_mpvplayer.moc"
