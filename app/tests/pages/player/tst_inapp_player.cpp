// The in-app player page opened through the router ("/player") with libmpv playing a clip that
// ffmpeg makes here, served by the loopback fake server (mpv has no audio device: "ao=null" in its
// configuration folder). The controls are driven by the pointer and the keys; what the session
// reports arrives at the fake server.

#include <QTest>

#include "common/global/app_config_cubit.h"
#include "common/router/app_router.h"
#include "ffmpeg_run.h"
#include "models/local/playback_data.h"
#include "mpv.h"
#include "page_harness.h"
#include "pages/player/player_screen_model.h"
#include "utils/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// 40 s of a test pattern with audio eng and jpn and an inner subtitle (chi).
QByteArray makeClip(const QDir &dir, QString *error)
{
    const QString srt = dir.filePath(QStringLiteral("inner.srt"));
    QFile f(srt);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("1\n00:00:00,000 --> 00:00:40,000\nInner subtitle\n\n");
    f.close();
    const QString out = dir.filePath(QStringLiteral("clip.mkv"));
    const QStringList args{"-f", "lavfi", "-i", "testsrc=size=320x180:rate=10:duration=40",
                           "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=40",
                           "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=22050:duration=40",
                           "-i", srt,
                           "-map", "0", "-map", "1", "-map", "2", "-map", "3",
                           "-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-pix_fmt", "yuv420p",
                           "-c:a", "aac", "-b:a", "32k", "-c:s", "srt",
                           "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=jpn",
                           "-metadata:s:s:0", "language=chi", out};
    if (!apptest::runFfmpeg(args, error))
        return {};
    QFile clip(out);
    return clip.open(QIODevice::ReadOnly) ? clip.readAll() : QByteArray();
}

QJsonObject stream(int index, const QString &type, const QString &language, bool external, bool isDefault,
                   const QString &display)
{
    QJsonObject s{{"Index", index}, {"Type", type}, {"IsExternal", external}, {"IsDefault", isDefault}};
    if (!language.isEmpty()) {
        s.insert("Language", language);
        s.insert("DisplayLanguage", display);
        s.insert("DisplayTitle", display);
    }
    return s;
}

QJsonObject playbackInfo()
{
    QJsonObject externalSub = stream(4, "Subtitle", "eng", true, false, "English (external)");
    externalSub.insert("DeliveryUrl", "/Videos/i1/Subtitles/4/Stream.srt");
    const QJsonObject source{{"Id", "src-1"}, {"Name", "1080p"}, {"Container", "mkv"}, {"Path", "/media/clip.mkv"}, {"ETag", "tag"}, {"MediaStreams", QJsonArray{stream(0, "Video", "", false, false, ""), stream(1, "Audio", "eng", false, true, "English"), stream(2, "Audio", "jpn", false, false, "Japanese"), stream(3, "Subtitle", "chi", false, false, "Chinese"), externalSub}}};
    return QJsonObject{{"PlaySessionId", "ps-page"}, {"MediaSources", QJsonArray{source}}};
}

Item movie()
{
    const QJsonObject o{{"Id", "i1"}, {"Name", "The Clip"}, {"Type", "Movie"}, {"ProductionYear", 2024}, {"RunTimeTicks", qint64(40) * 10000000}};
    return Item::fromJson(json::parse(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

// The clip as the detail pages know it: a film (i1), and the first of two episodes (e1, e2) of
// the series "ser1" with one season (sea1). Once the server has taken a stop report of the clip in
// (`watched`), the film and the first episode resume at 87.8 % and the series goes on with e2.
QJsonObject libraryItem(const QString &id, bool watched)
{
    const qint64 resumeTicks = watched ? qint64(351200000) : 0;
    const QJsonObject userData{{"PlaybackPositionTicks", resumeTicks}, {"PlayedPercentage", watched ? 87.8 : 0.0}, {"Played", false}, {"IsFavorite", false}};
    const QJsonObject series{{"SeriesId", "ser1"}, {"SeriesName", "Harbour Lights"}};
    QJsonObject o;
    if (id == QLatin1String("i1"))
        o = QJsonObject{{"Id", "i1"}, {"Name", "The Clip"}, {"Type", "Movie"}, {"UserData", userData}};
    else if (id == QLatin1String("ser1"))
        o = QJsonObject{{"Id", "ser1"}, {"Name", "Harbour Lights"}, {"Type", "Series"}, {"ChildCount", 1}};
    else if (id == QLatin1String("sea1"))
        o = QJsonObject{{"Id", "sea1"}, {"Name", "Season 1"}, {"Type", "Season"}, {"IndexNumber", 1}};
    else
        o = QJsonObject{{"Id", id}, {"Name", id == QLatin1String("e1") ? "Night crossing" : "Fog"}, {"Type", "Episode"}, {"SeasonId", "sea1"}, {"ParentIndexNumber", 1}, {"IndexNumber", id == QLatin1String("e1") ? 1 : 2}, {"UserData", id == QLatin1String("e1") ? userData : QJsonObject{{"PlaybackPositionTicks", 0}}}};
    if (id != QLatin1String("i1") && id != QLatin1String("ser1"))
        for (auto it = series.begin(); it != series.end(); ++it)
            o.insert(it.key(), it.value());
    o.insert("RunTimeTicks", qint64(40) * 10000000);
    return o;
}

QByteArray libraryList(const QStringList &ids, bool watched)
{
    QJsonArray items;
    for (const QString &id : ids)
        items.append(libraryItem(id, watched));
    return QJsonDocument(QJsonObject{{"Items", items}, {"TotalRecordCount", items.size()}}).toJson(QJsonDocument::Compact);
}

}   // namespace

class TestInAppPlayer : public QObject
{
    Q_OBJECT

    PageHarness _h;
    QTemporaryDir _clipDir;
    QByteArray _clip;
    qint64 _serverId = -1;
    // The library's state on the server: whether it has taken the stop report in (libraryItem).
    bool _watched = false;
    // The server holds its answers to stop reports until the test releases them.
    bool _stopsHeld = false;

    QList<FakeRequest> reports(const QString &path) { return _h.server().requestsTo(path); }
    QStringList events()
    {
        QStringList out;
        for (const FakeRequest &r : reports(QStringLiteral("/emby/Sessions/Playing/Progress")))
            out << r.jsonObject().value("EventName").toString();
        return out;
    }
    void showControls()
    {
        QTest::mouseMove(_h.window(), QPoint(_h.window()->width() / 2, _h.window()->height() / 3));
        QTest::mouseMove(_h.window(), QPoint(_h.window()->width() / 2 + 5, _h.window()->height() / 3));
        QTRY_VERIFY_WITH_TIMEOUT(_h.find("fadingLayer") && _h.find("fadingLayer")->opacity() == 1.0, 5000);
    }

    PlayerScreenModel *open()
    {
        PlaybackData data;
        data.item = movie();
        QQuickItem *page = _h.showRoute(QStringLiteral("/player"), QVariantList{_serverId, QVariant::fromValue(data)});
        if (!page)
            return nullptr;
        auto *model = page->findChild<PlayerScreenModel *>();
        if (model && !QTest::qWaitFor([&] { return model->duration() > 0 && model->pos() > 0.3; }, 60000))
            qWarning() << "playback did not start";
        return model;
    }
    void activate()
    {
        _h.focusScene();
        QTRY_VERIFY2_WITH_TIMEOUT(_h.find("keyListener")->hasActiveFocus(), "the player page has no keyboard focus", 5000);
    }
    void close()
    {
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(_h.router()->rootStack()->isEmpty(), "Escape did not close the page", 10000);
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
    }
    void sendKey(QEvent::Type type, int key, bool autoRepeat = false)
    {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QGuiApplication::sendEvent(_h.window(), &event);
    }
    // mpv.conf of the configuration folder, read by each new mpv: it overrides the options given
    // through the API.
    static bool writeMpvConf(const QByteArray &text)
    {
        QDir().mkpath(AppConfigCubit::configDir());
        QFile conf(AppConfigCubit::configDir() + QStringLiteral("/mpv.conf"));
        return conf.open(QIODevice::WriteOnly) && conf.write(text) == text.size();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(960, 540)));
        QString error;
        _clip = makeClip(QDir(_clipDir.path()), &error);
        const QByteArray &clip = _clip;
        QVERIFY2(!clip.isEmpty(), qPrintable(error));

        // No audio device here, and only a software OpenGL (llvmpipe): mpv.conf of the configuration
        // folder overrides the options given through the API.
        QDir().mkpath(AppConfigCubit::configDir());
        QFile conf(AppConfigCubit::configDir() + QStringLiteral("/mpv.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("ao=null\nopengl-sw=yes\n");
        conf.close();

        FakeHttpServer &server = _h.server();
        server.on("POST", "/emby/Items/i1/PlaybackInfo", FakeResponse::json(playbackInfo()));
        server.on("GET", "/emby/Items/i1/PlaybackInfo", FakeResponse::json(playbackInfo()));
        for (const QString &path : {QStringLiteral("/emby/Videos/i1/stream.mkv"), QStringLiteral("/Videos/i1/stream.mkv")})
            server.on("GET", path, FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska"));
        for (const QString &path : {QStringLiteral("/emby/Videos/i1/Subtitles/4/Stream.srt"), QStringLiteral("/Videos/i1/Subtitles/4/Stream.srt")})
            server.on("GET", path, FakeResponse::text("1\n00:00:00,000 --> 00:00:40,000\nExternal subtitle\n\n"));
        for (const QString &path : {QStringLiteral("/emby/Sessions/Playing"), QStringLiteral("/emby/Sessions/Playing/Progress"),
                                    QStringLiteral("/emby/Sessions/Playing/Stopped")})
            server.on("POST", path, FakeResponse::of(204));

        _serverId = _h.addServer(QStringLiteral("Living room"));
        _h.setShellServer(_serverId);
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update(
            {.audioLanguage = StreamLanguage::jpn, .videoOut = VideoOut::libmpv})));
    }

    // A case that failed half-way leaves no page, no mpv and no settings of its own behind.
    void cleanup()
    {
        if (_stopsHeld) {
            _h.server().on("POST", "/emby/Sessions/Playing/Stopped", FakeResponse::of(204));
            _h.server().release(QStringLiteral("stop"));
            _stopsHeld = false;
            QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.playerType = 0})));
        }
        if (!_h.router()->rootStack()->isEmpty()) {
            _h.router()->pop();
            QTRY_VERIFY_WITH_TIMEOUT(_h.router()->rootStack()->isEmpty(), 10000);
        }
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.videoOut = VideoOut::libmpv})));
        QVERIFY(writeMpvConf("ao=null\nopengl-sw=yes\n"));
    }

    void cleanupTestCase()
    {
        _h.clear();
        // libmpv lets go of its threads in the background: wait before the window goes.
        QVERIFY(Mpv::waitForShutdowns(20000));
    }

    // The option set handed to mpv, from the settings.
    void mpvOptions_data()
    {
        QTest::addColumn<bool>("libmpv");
        QTest::addColumn<bool>("log");
        QTest::addColumn<bool>("ignoreSsl");
        QTest::addColumn<bool>("fastDecode");
        QTest::newRow("defaults") << false << false << false << false;
        QTest::newRow("libmpv, log, no verification, fast decoding") << true << true << true << true;
    }
    void mpvOptions()
    {
        QFETCH(bool, libmpv);
        QFETCH(bool, log);
        QFETCH(bool, ignoreSsl);
        QFETCH(bool, fastDecode);
        AppConfig config;
        config = config.copyWith({.fastDecode = fastDecode, .enableMpvLog = log, .ignoreSSLCertificates = ignoreSsl, .videoOut = libmpv ? VideoOut::libmpv : VideoOut::gpuNext});
        const QDateTime opened(QDate(2026, 3, 4), QTime(5, 6, 7));
        const QMap<QString, QString> o = PlayerScreenModel::mpvOptions(config, "/cfg/mpv", "/tmp/zelvo", opened);
        QCOMPARE(o.contains("scale"), libmpv);
        QCOMPARE(o.value("cscale", "-"), libmpv ? QStringLiteral("bilinear") : QStringLiteral("-"));
        QCOMPARE(o.value("vo"), libmpv ? QStringLiteral("libmpv") : QStringLiteral("gpu-next"));
        QCOMPARE(o.value("hwdec"), QStringLiteral("auto"));
        QCOMPARE(o.value("tls-verify"), ignoreSsl ? QStringLiteral("no") : QStringLiteral("yes"));
        QCOMPARE(o.value("msg-level"), log ? QStringLiteral("all=debug") : QStringLiteral("all=warn"));
        QCOMPARE(o.value("log-file", "-"), log ? QStringLiteral("/cfg/mpv/Logs/26-03-04_05-06-07.log") : QStringLiteral("-"));
        QCOMPARE(o.contains("vd-lavc-fast"), fastDecode);
        QCOMPARE(o.contains("vd-lavc-skiploopfilter"), fastDecode);
        QCOMPARE(o.value("config-dir"), QStringLiteral("/cfg/mpv"));
        QCOMPARE(o.value("gpu-shader-cache-dir"), QStringLiteral("/tmp/zelvo"));
        QCOMPARE(o.value("sub-scale"), QStringLiteral("1.0"));
        QCOMPARE(o.value("sub-color"), QStringLiteral("#FFFFFFFF"));
        QCOMPARE(o.value("sub-border-color"), QStringLiteral("#FF000000"));
        QCOMPARE(o.value("sub-shadow-color"), QStringLiteral("#00000000"));
        QCOMPARE(o.value("sub-ass-override"), QStringLiteral("no"));
        QCOMPARE(o.value("secondary-sub-ass-override"), QStringLiteral("strip"));
        QVERIFY(!o.contains("audio-channels"));
        QVERIFY(!o.contains("sub-font"));
    }

    // The time labels follow the total: within the hour "mm:ss", else "h:mm:ss".
    void labelTime_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("label");
        QTest::newRow("short file") << 65.9 << 1800.0 << "01:05";
        QTest::newRow("five minutes of two hours") << 300.0 << 7200.0 << "0:05:00";
        QTest::newRow("past an hour") << 3725.0 << 7200.0 << "1:02:05";
        QTest::newRow("negative") << -42.0 << 600.0 << "00:42";
        QTest::newRow("nothing loaded") << 0.0 << 0.0 << "00:00";
    }
    void labelTime()
    {
        QFETCH(double, time);
        QFETCH(double, total);
        QFETCH(QString, label);
        QCOMPARE(PlayerScreenModel::labelTime(time, total), label);
    }

    void playsAndReports()
    {
        PlaybackData data;
        data.item = movie();
        QQuickItem *page = _h.showRoute(QStringLiteral("/player"), QVariantList{_serverId, QVariant::fromValue(data)});
        QVERIFY(page);
        auto *model = page->findChild<PlayerScreenModel *>();
        QVERIFY(model);
        QTRY_VERIFY2_WITH_TIMEOUT(model->ready(), "mpv was not created", 10000);

        // One start report, without a path, in the order of the 20 keys.
        QTRY_VERIFY2_WITH_TIMEOUT(reports("/emby/Sessions/Playing").size() == 1, "no start report", 60000);
        const FakeRequest start = reports("/emby/Sessions/Playing").first();
        QCOMPARE(start.jsonObject().value("ItemId").toString(), QStringLiteral("i1"));
        QCOMPARE(start.jsonObject().value("PlaySessionId").toString(), QStringLiteral("ps-page"));
        QCOMPARE(start.jsonObject().size(), 20);

        // audioLanguage jpn plays the jpn track; the server's external subtitle was added.
        QTRY_COMPARE_WITH_TIMEOUT(model->mpv()->getPropertyString(QStringLiteral("aid")), QStringLiteral("2"), 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(model->mpv()->getPropertyString(QStringLiteral("track-list")).contains("Subtitles/4/Stream.srt"),
                                  "the external subtitle was not added", 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(model->duration() > 0 && model->pos() > 0.3, "playback did not start", 60000);
        QCOMPARE(model->titleLine(), QStringLiteral("The Clip"));
        QCOMPARE(model->secondLine(), QStringLiteral("2024"));
        QTRY_COMPARE_WITH_TIMEOUT(model->audioTracks().size(), 3, 10000);      // none, eng, jpn
        QTRY_COMPARE_WITH_TIMEOUT(model->subtitleTracks().size(), 3, 10000);   // none, inner, external

        // The controls appear with the pointer; the play button pauses.
        showControls();
        QVERIFY(_h.find("playerPlayButton")->isVisible());
        QVERIFY(!_h.find("skipNextButton")->isVisible());   // a movie: no episode buttons
        QVERIFY(_h.find("audioButton")->isVisible());
        QVERIFY(_h.find("subtitleButton")->isVisible());
        _h.click(_h.find("playerPlayButton"));
        QTRY_VERIFY2_WITH_TIMEOUT(model->paused(), "the play button did not pause", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(events().contains("Pause"), "no Pause report", 10000);
        // The pause shows in the button.
        QCOMPARE(_h.find("playerPlayButton")->property("iconSource").toInt(), 0xE037);

        _h.moveMouseAway();   // rests in the bottom 128 px: the controls stay
        QVERIFY(_h.waitForRendering());
        _h.setDark(true);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("player-paused-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("player-paused-light"));

        // Space toggles the pause; Right seeks ahead by 10 s: a progress report by distance.
        // Keys go to the scene's focused item (no window manager activates the window here).
        _h.focusScene();
        QTRY_VERIFY2_WITH_TIMEOUT(_h.find("keyListener")->hasActiveFocus(), "the player page has no keyboard focus", 5000);
        _h.key(Qt::Key_Space);
        QTRY_VERIFY2_WITH_TIMEOUT(!model->paused(), "Space did not unpause", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(events().contains("Unpause"), "no Unpause report", 10000);

        // Playing with the controls shown (the pointer rests in the bottom 128 px), dark and light.
        showControls();
        _h.moveMouseAway();
        for (const bool dark : {true, false}) {
            _h.setDark(dark);
            const double shownAt = model->pos();
            QTRY_VERIFY_WITH_TIMEOUT(model->pos() > shownAt + 0.2, 10000);   // a new picture since
            QVERIFY(_h.waitForRendering());
            QVERIFY(!model->paused());
            QCOMPARE(_h.find("fadingLayer")->opacity(), 1.0);
            _h.screenshot(dark ? QStringLiteral("player-playing-dark") : QStringLiteral("player-playing-light"));
        }
        const double before = model->pos();
        _h.key(Qt::Key_Right);
        QTRY_VERIFY2_WITH_TIMEOUT(model->pos() >= before + 9, "Right did not seek", 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(events().contains("TimeUpdate"), "no progress report after the seek", 20000);

        // Up and Down change the volume by 10.
        _h.key(Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(model->volume(), 90, 10000);
        _h.key(Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(model->volume(), 100, 10000);

        // The speed menu: 1.25x.
        showControls();
        _h.click(_h.find("speedButton"));
        QTRY_VERIFY_WITH_TIMEOUT(_h.find("speedEntry_5") && _h.find("speedEntry_5")->isVisible(), 5000);
        _h.click(_h.find("speedEntry_5"));
        QTRY_COMPARE_WITH_TIMEOUT(model->speed(), 1.25, 10000);

        // A click on the video toggles the pause (after the double-click time).
        QTest::mouseClick(_h.window(), Qt::LeftButton, Qt::NoModifier, QPoint(_h.window()->width() / 2, 200));
        QTRY_VERIFY2_WITH_TIMEOUT(model->paused(), "a click on the video did not pause", 10000);

        // Escape leaves: the page closes and the stop report carries the place reached.
        const double reached = model->pos();
        QVERIFY(reached > 9);
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(_h.router()->rootStack()->isEmpty(), "Escape did not close the page", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(reports("/emby/Sessions/Playing/Stopped").size() == 1, "no stop report", 10000);
        const qint64 ticks = reports("/emby/Sessions/Playing/Stopped").first().jsonObject().value("PositionTicks").toInteger();
        QVERIFY2(ticks >= qint64(reached - 1) * 10000000, qPrintable(QString::number(ticks)));
        QCOMPARE(reports("/emby/Sessions/Playing").size(), 1);
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
    }

    // Back from the in-app player, the detail page shows what the server holds once it has taken
    // the stop report in, however late the server answers it: the resume point of what was played
    // (Play reads "Resume" on the film's page and on its season's page) and the series' next
    // episode (the series' Play moves on). While the report waits for its answer, the page asks
    // the server nothing.
    void detailPageAfterPlayback_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("shows");   // the item whose text tells
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("the film's playback information") << "/playbackInfo"
                                                         << "i1"
                                                         << "playButton"
                                                         << "Play"
                                                         << "Resume";
        QTest::newRow("the season of the episode") << "/season"
                                                   << "sea1"
                                                   << "playButton"
                                                   << "Play"
                                                   << "Resume";
        QTest::newRow("the series of the episode") << "/series"
                                                   << "ser1"
                                                   << "nextEpisodeLine"
                                                   << "S1:E1 - Night crossing"
                                                   << "S1:E2 - Fog";
    }
    void detailPageAfterPlayback()
    {
        QFETCH(QString, path);
        QFETCH(QString, item);
        QFETCH(QString, shows);
        QFETCH(QString, before);
        QFETCH(QString, after);
        FakeHttpServer &server = _h.server();
        _watched = false;
        for (const QString id : {"i1", "e1", "e2", "sea1", "ser1"})
            server.on("GET", QStringLiteral("/emby/Users/u-carol/Items/") + id, [this, id](const FakeRequest &) {
                return FakeResponse::json(libraryItem(id, _watched));
            });
        server.on("GET", "/emby/Shows/ser1/Episodes",
                  [this](const FakeRequest &) { return FakeResponse::json(libraryList({"e1", "e2"}, _watched)); });
        server.on("GET", "/emby/Shows/ser1/Seasons",
                  [this](const FakeRequest &) { return FakeResponse::json(libraryList({"sea1"}, _watched)); });
        server.on("GET", "/emby/Shows/NextUp", [this](const FakeRequest &) {
            return FakeResponse::json(libraryList({_watched ? "e2" : "e1"}, _watched));
        });
        server.on("POST", "/emby/Items/e1/PlaybackInfo", FakeResponse::json(playbackInfo()));
        for (const QString &stream : {QStringLiteral("/emby/Videos/e1/stream.mkv"), QStringLiteral("/Videos/e1/stream.mkv")})
            server.on("GET", stream, FakeResponse::of(200, _clip).withHeader("Content-Type", "video/x-matroska"));
        server.on("POST", "/emby/Sessions/Playing/Stopped", FakeResponse::of(204).withHold(QStringLiteral("stop")));
        _stopsHeld = true;
        server.clearRequests();
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.playerType = 1})));

        // The page in the shell, then Play as a user presses it.
        QVERIFY(_h.showComponent(QStringLiteral("MyApp")));
        QVERIFY(_h.router()->pushRoute(path, QVariantList{_serverId, libraryItem(item, false).toVariantMap()}));
        QTRY_VERIFY2_WITH_TIMEOUT(_h.visibleText(shows) == before && _h.findVisible(QStringLiteral("playButton")),
                                  qPrintable(shows + QStringLiteral(" reads \"") + _h.visibleText(shows) + '"'), 20000);
        QVERIFY(_h.waitForRendering());
        QVERIFY(_h.clickAt(_h.findVisible(QStringLiteral("playButton"))));
        PlayerScreenModel *model = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT(_h.find(QStringLiteral("playerScreen"))
                                      && (model = _h.find(QStringLiteral("playerScreen"))->findChild<PlayerScreenModel *>())
                                      && model->pos() > 1,
                                  qPrintable(_h.router()->currentPath() + QStringLiteral(": the in-app player did not play")), 60000);

        // Escape leaves the player; the server has the stop report but does not answer yet.
        activate();
        const QString itemPath = QStringLiteral("/emby/Users/u-carol/Items/") + item;
        const qsizetype asked = server.requestsTo(itemPath).size();
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY2_WITH_TIMEOUT(!_h.router()->isFullWindow(), "Escape did not leave the player", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(server.heldCount(QStringLiteral("stop")) == 1, "no stop report", 10000);
        QCOMPARE(_h.router()->currentPath(), path);
        // Nothing more happens meanwhile: the page does not ask the server for its item.
        QTest::qWait(500);
        QCOMPARE(server.requestsTo(itemPath).size(), asked);

        // The server takes the report in and answers it; the page then shows its new state.
        _watched = true;
        QCOMPARE(server.release(QStringLiteral("stop")), 1);
        QTRY_VERIFY2_WITH_TIMEOUT(_h.visibleText(shows) == after,
                                  qPrintable(shows + QStringLiteral(" reads \"") + _h.visibleText(shows) + '"'), 20000);
        QVERIFY(server.requestsTo(itemPath).size() > asked);

        _h.router()->pop();
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
    }

    // Auto-hide, held keys and muting, on the page's own timers (bounds only guard against
    // "never").
    void controlsAndKeys()
    {
        PlayerScreenModel *model = open();
        QVERIFY(model);
        activate();
        QQuickItem *fading = _h.find("fadingLayer");

        // The pointer resting over the bottom 128 px keeps the controls; higher up they hide.
        QTest::mouseMove(_h.window(), QPoint(300, _h.window()->height() - 60));
        QTRY_COMPARE_WITH_TIMEOUT(fading->opacity(), 1.0, 5000);
        QTest::qWait(3500);
        QCOMPARE(fading->isEnabled(), true);
        QTest::mouseMove(_h.window(), QPoint(300, 100));
        QTRY_VERIFY2_WITH_TIMEOUT(!fading->isEnabled(), "the controls did not hide", 10000);
        QTRY_COMPARE_WITH_TIMEOUT(fading->opacity(), 0.0, 5000);

        // Space held (with the platform's repeats) toggles once.
        const bool pausedBefore = model->paused();
        sendKey(QEvent::KeyPress, Qt::Key_Space);
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(100);
            sendKey(QEvent::KeyPress, Qt::Key_Space, true);
        }
        sendKey(QEvent::KeyRelease, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(model->paused(), !pausedBefore, 10000);
        QTest::qWait(500);
        QCOMPARE(model->paused(), !pausedBefore);
        if (model->paused())
            model->unPause();

        // Up held raises the volume at once and keeps raising it, stopping at 100.
        model->setVolume(20);
        QTRY_COMPARE_WITH_TIMEOUT(model->volume(), 20, 10000);
        sendKey(QEvent::KeyPress, Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(model->volume(), 30, 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(model->volume() >= 50, "a held Up did not repeat", 10000);
        sendKey(QEvent::KeyRelease, Qt::Key_Up);
        QTest::qWait(300);
        const int released = model->volume();
        QTest::qWait(400);
        QCOMPARE(model->volume(), released);

        // Mute and unmute: back to the volume before muting.
        model->setVolume(70);
        QTRY_COMPARE_WITH_TIMEOUT(model->volume(), 70, 10000);
        QTest::mouseMove(_h.window(), QPoint(300, _h.window()->height() - 60));
        QTRY_COMPARE_WITH_TIMEOUT(fading->opacity(), 1.0, 5000);
        _h.click(_h.find("volumeIcon"));
        QTRY_COMPARE_WITH_TIMEOUT(model->volume(), 0, 10000);
        _h.click(_h.find("volumeIcon"));
        QTRY_COMPARE_WITH_TIMEOUT(model->volume(), 70, 10000);

        close();
    }
};

QTEST_MAIN(TestInAppPlayer)
#include "tst_inapp_player.moc"
