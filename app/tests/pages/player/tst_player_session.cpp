// The in-app playback session against a scripted player engine and the loopback fake server: the
// start-up properties, the load, the track choice at "on_preloaded", the reports (start, progress
// by distance, pause de-duplication, stop) as the server receives them, retries on the manual
// clock, the end of a file, the next episode and the volume save.

#include <QSignalSpy>
#include <QTest>

#include "server_test_support.h"
#include "common/global/app_config_cubit.h"
#include "common/network/error_toast.h"
#include "fakehttpserver.h"
#include "generated/l10n.h"
#include "pages/player/zelvo_player_cubit.h"
#include "timersource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace server_test;
using namespace std::chrono_literals;

namespace {

// A player engine that records what the session asks of it and lets the test play libmpv's part:
// changes of the followed properties in text form, hooks, ends of files.
class ScriptedPlayer : public MpvEngine
{
public:
    QList<QPair<QString, QString>> sets;
    QList<QStringList> commands;

    void setPropertyAsync(const QString &name, const QVariant &value) override { sets.append({name, value.toString()}); }
    void commandAsync(const QStringList &arguments) override { commands.append(arguments); }

    void property(const QString &name, const QString &value) { emit propertyChangedString(name, value); }
    void hook(const QString &name) { emit hookReceived(name); }
    void endFile(int reason, int error = 0) { emit endFileReceived(mpv_end_file_reason(reason), error); }
    // The last value the session gave `name`, or "<unset>".
    QString last(const QString &name) const
    {
        for (auto it = sets.crbegin(); it != sets.crend(); ++it)
            if (it->first == name)
                return it->second;
        return QStringLiteral("<unset>");
    }
    QList<QStringList> commandsNamed(const QString &name) const
    {
        QList<QStringList> out;
        for (const QStringList &c : commands)
            if (c.value(0) == name)
                out.append(c);
        return out;
    }
};

QJsonObject stream(int index, const QString &type, const QString &language, std::optional<bool> external,
                   bool isDefault = false, const QString &displayLanguage = {})
{
    QJsonObject s{{"Index", index}, {"Type", type}, {"IsDefault", isDefault}};
    if (!language.isEmpty())
        s.insert("Language", language);
    if (!displayLanguage.isEmpty())
        s.insert("DisplayLanguage", displayLanguage);
    if (external)
        s.insert("IsExternal", *external);
    return s;
}

// Video, audio eng (default), audio jpn, an inner subtitle (chi) and an external one (eng).
QJsonObject mediaSourceJson(const QString &id, const QString &name)
{
    QJsonObject externalSub = stream(4, "Subtitle", "eng", true, false, "English");
    externalSub.insert("DeliveryUrl", "/Videos/i1/Subtitles/4/Stream.srt?api_key=tok-sub");
    return QJsonObject{{"Id", id}, {"Name", name}, {"Container", "mkv"}, {"Path", "/media/" + id + ".mkv"}, {"ETag", "tag"}, {"RunTimeTicks", qint64(1200) * 10000000}, {"MediaStreams", QJsonArray{stream(0, "Video", "", false), stream(1, "Audio", "eng", false, true, "English"), stream(2, "Audio", "jpn", false, false, "Japanese"), stream(3, "Subtitle", "chi", false, false, "Chinese"), externalSub}}};
}

QJsonObject playbackInfoJson(const QString &session, const QJsonArray &sources)
{
    return QJsonObject{{"PlaySessionId", session}, {"MediaSources", sources}};
}

// Each test case reports under a play session of its own, so that reports of an earlier case
// still on their way cannot be counted.
QString currentSession()
{
    return QStringLiteral("%1/%2").arg(QString::fromLatin1(QTest::currentTestFunction()),
                                       QString::fromLatin1(QTest::currentDataTag()));
}

PlaybackInfo playbackInfo(const QString &session = currentSession())
{
    const QJsonObject o = playbackInfoJson(session, QJsonArray{mediaSourceJson("src-1", "1080p")});
    return PlaybackInfo::fromJson(json::parse(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

Item item(const QString &id, std::optional<QString> seriesId = std::nullopt, qint64 number = 1)
{
    Item i;
    i.id = id;
    i.name = QStringLiteral("Name of ") + id;
    i.type = seriesId ? QStringLiteral("Episode") : QStringLiteral("Movie");
    i.seriesId = seriesId;
    if (seriesId) {
        i.parentIndexNumber = 1;
        i.indexNumber = number;
    }
    return i;
}

// mpv's track list of the clip: one video, audio eng and jpn, the inner subtitle; `externalUrl`
// adds the external subtitle as mpv reports it once added. `selectedAudio`: mpv id or 0.
QString trackList(int selectedAudio = 1, int selectedSub = 1, const QString &externalUrl = {})
{
    QJsonArray list{QJsonObject{{"id", 1}, {"type", "video"}, {"selected", true}, {"external", false}},
                    QJsonObject{{"id", 1}, {"type", "audio"}, {"lang", "eng"}, {"selected", selectedAudio == 1}, {"external", false}},
                    QJsonObject{{"id", 2}, {"type", "audio"}, {"lang", "jpn"}, {"selected", selectedAudio == 2}, {"external", false}},
                    QJsonObject{{"id", 1}, {"type", "sub"}, {"lang", "chi"}, {"selected", selectedSub == 1}, {"external", false}}};
    if (!externalUrl.isEmpty())
        list.append(QJsonObject{{"id", 2}, {"type", "sub"}, {"lang", "eng"}, {"selected", selectedSub == 2}, {"external", true}, {"external-filename", externalUrl}});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

const QStringList kBodyKeys{"EventName", "VolumeLevel", "IsMuted", "IsPaused", "RepeatMode", "SubtitleOffset",
                            "PlaybackRate", "MaxStreamingBitrate", "PositionTicks", "PlaybackStartTimeTicks",
                            "SubtitleStreamIndex", "AudioStreamIndex", "PlayMethod", "PlaySessionId", "MediaSourceId",
                            "CanSeek", "ItemId", "PlaylistIndex", "PlaylistLength", "NowPlayingQueue"};

// The keys of a JSON object in the order they were sent.
QStringList keysInOrder(const QByteArray &body)
{
    QStringList keys;
    const Json parsed = json::parse(body);
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

}   // namespace

class TestPlayerSession : public QObject
{
    Q_OBJECT

    Environment _env;
    FakeHttpServer _server;
    EmbyServer _emby;

    struct Session
    {
        ManualTimerSource clock;
        ScriptedPlayer player;
        std::unique_ptr<ZelvoPlayerCubit> cubit;
    };

    std::unique_ptr<Session> start(PlaybackData data)
    {
        auto s = std::make_unique<Session>();
        s->cubit = std::make_unique<ZelvoPlayerCubit>(_emby, data, nullptr, s->clock);
        s->cubit->init(&s->player);
        ZelvoPlayerCubit::PlayOptions options;
        options.playbackInfo = data.playbackInfo;
        if (data.startPosition)
            options.position = std::chrono::duration_cast<std::chrono::milliseconds>(*data.startPosition);
        options.sourceId = data.sourceId;
        auto playing = s->cubit->play(data.item, options);
        Q_UNUSED(playing);
        return s;
    }

    // Plays mpv's part of a load up to playback: tracks, preloaded, the video output started
    // (`videoOutput`, none when empty), duration, unpaused.
    // libmpv usually reports the list before "on_preloaded"; `listFirst` false plays the list
    // arriving after the hook.
    static void preload(ScriptedPlayer &player, const QString &tracks = trackList(), const QString &duration = "1200.0",
                        const QString &videoOutput = QStringLiteral("gpu-next"), bool listFirst = true)
    {
        player.property("pause", "no");
        player.hook("on_load");
        if (listFirst)
            player.property("track-list", tracks);
        player.hook("on_preloaded");
        player.property("track-list", tracks);
        if (!videoOutput.isEmpty())
            player.property("current-vo", videoOutput);
        player.property("duration", duration);
    }

    // The series s1 on the server: episodes e1 and e2, e2's playback information with `sources`.
    void serveTwoEpisodes(const QJsonArray &sourcesOfSecond)
    {
        const QJsonArray episodes{QJsonObject{{"Id", "e1"}, {"Name", "One"}, {"Type", "Episode"}, {"SeriesId", "s1"}, {"ParentIndexNumber", 1}, {"IndexNumber", 1}},
                                  QJsonObject{{"Id", "e2"}, {"Name", "Two"}, {"Type", "Episode"}, {"SeriesId", "s1"}, {"ParentIndexNumber", 1}, {"IndexNumber", 2}}};
        _server.on("GET", "/emby/Shows/s1/Episodes", FakeResponse::json(QJsonObject{{"Items", episodes}, {"TotalRecordCount", 2}}));
        _server.on("POST", "/emby/Items/e2/PlaybackInfo",
                   FakeResponse::json(playbackInfoJson(currentSession() + "-e2", sourcesOfSecond)));
    }
    // A session playing e1 of that series, its episode list asked for.
    std::unique_ptr<Session> startFirstEpisode()
    {
        PlaybackData data{item("e1", QStringLiteral("s1"), 1)};
        data.playbackInfo = playbackInfo();
        auto s = start(data);
        auto loading = s->cubit->getEpisodes(data.item);
        Q_UNUSED(loading);
        return s;
    }

    QList<FakeRequest> reports(const QString &path)
    {
        QList<FakeRequest> out;
        for (const FakeRequest &r : _server.requestsTo(path))
            if (r.jsonObject().value("PlaySessionId").toString().startsWith(currentSession()))
                out.append(r);
        return out;
    }

    void setLanguages(StreamLanguage audio, StreamLanguage subtitle)
    {
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.subtitleLanguage = subtitle, .audioLanguage = audio})));
    }

private slots:
    void initTestCase()
    {
        S::load(Locale::english());
        QVERIFY(_env.setUp());
        QVERIFY(QCoro::waitFor(AppConfigCubit::init(_env.path() + QStringLiteral("/support"))));
        AppConfigCubit::startupMaintenance().waitForFinished();
        QVERIFY(_server.listen());
        for (const QString &path : {QStringLiteral("/emby/Sessions/Playing"), QStringLiteral("/emby/Sessions/Playing/Progress"),
                                    QStringLiteral("/emby/Sessions/Playing/Stopped")})
            _server.on("POST", path, FakeResponse::of(204));
        QString base = _server.baseUrl().toString();
        if (base.endsWith('/'))
            base.chop(1);
        _emby = addServer(server(base));
    }

    void init()
    {
        _server.clearRequests();
        setLanguages(StreamLanguage::def, StreamLanguage::def);
    }

    // Start-up properties, the load, the track choice and the one start report.
    void startsAndReports()
    {
        PlaybackData data{item("i1")};
        data.playbackInfo = playbackInfo();
        data.startPosition = std::chrono::microseconds(65'500'000);
        auto s = start(data);
        ScriptedPlayer &p = s->player;

        QStringList observed;
        for (const Mpv::Observed &property : ZelvoPlayerCubit::observedProperties())
            observed.append(property.name);
        QCOMPARE(observed, (QStringList{"time-pos", "demuxer-cache-time", "duration", "speed", "volume", "pause", "cache-speed", "paused-for-cache", "seeking", "track-list", "current-vo"}));
        QCOMPARE(p.last("speed"), QStringLiteral("1.0"));
        QCOMPARE(p.last("volume"), QStringLiteral("100"));
        QCOMPARE(p.last("demuxer-max-bytes"), QStringLiteral("314572800"));
        // An integer text: libmpv refuses "157286400.0".
        QCOMPARE(p.last("demuxer-max-back-bytes"), QStringLiteral("157286400"));
        QCOMPARE(p.last("cache-secs"), QStringLiteral("300"));

        const QList<QStringList> loads = p.commandsNamed("loadfile");
        QCOMPARE(loads.size(), 1);
        QVERIFY2(loads[0][1].startsWith(_emby.serverUrl()), qPrintable(loads[0][1]));
        QVERIFY(loads[0][1].contains("mediaSourceId=src-1"));
        QCOMPARE(loads[0].mid(2), (QStringList{"replace", "0", "start=65"}));
        QCOMPARE(p.last("title"), QStringLiteral("Name of i1"));
        QCOMPARE(p.last("pause"), QStringLiteral("no"));
        QCOMPARE(s->cubit->state().mediaSource->id, QStringLiteral("src-1"));

        preload(p);
        // The server's default audio (eng) and subtitle; the external subtitle is added.
        QCOMPARE(p.last("aid"), QStringLiteral("1"));
        const QList<QStringList> added = p.commandsNamed("sub-add");
        QCOMPARE(added.size(), 1);
        QVERIFY2(added[0][1].contains("/Videos/i1/Subtitles/4/Stream.srt"), qPrintable(added[0][1]));
        // Titled by its stream: libmpv would title it after its address, "Stream.srt?api_key=...".
        QCOMPARE(added[0].value(3), QStringLiteral("English"));
        QCOMPARE(s->cubit->state().audioTracks.size(), 3);      // none, eng, jpn
        QCOMPARE(s->cubit->state().subtitleTracks.size(), 3);   // none, chi, the external one (-1)
        QCOMPARE(s->cubit->state().subtitleTracks.at(2).id, -1);

        QTRY_COMPARE_WITH_TIMEOUT(reports("/emby/Sessions/Playing").size(), 1, 10000);
        const FakeRequest startReport = reports("/emby/Sessions/Playing").first();
        QCOMPARE(keysInOrder(startReport.body), kBodyKeys);
        const QJsonObject body = startReport.jsonObject();
        QVERIFY(body.value("EventName").isNull());
        QCOMPARE(body.value("PositionTicks").toInteger(), qint64(65'500) * 10000);
        QCOMPARE(body.value("PlaySessionId").toString(), currentSession());
        QCOMPARE(body.value("MediaSourceId").toString(), QStringLiteral("src-1"));
        QCOMPARE(body.value("ItemId").toString(), QStringLiteral("i1"));
        QVERIFY(body.value("PlaybackStartTimeTicks").toInteger() > 0);
        QCOMPARE(s->cubit->playStatus(), PlayStatus::playing);
        // The server record remembers when it was last watched.
        QTRY_VERIFY_WITH_TIMEOUT(embyServerById(*_emby.id()).lastWatchedDate().has_value(), 10000);
    }

    // Progress goes out once the position moved floor(speed x 10) s either way.
    void progressByDistance_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QStringList>("positions");
        QTest::addColumn<int>("reports");
        QTest::newRow("1.0: at 10 s") << "1.000000" << QStringList{"3.0", "9.9", "10.0", "15.0", "19.9"} << 1;
        QTest::newRow("1.25: at 12 s") << "1.250000" << QStringList{"10.0", "11.9", "12.0", "23.9", "24.0"} << 2;
        QTest::newRow("0.5: every 5 s") << "0.500000" << QStringList{"5.0", "9.9", "10.0"} << 2;
        QTest::newRow("a seek back counts") << "1.000000" << QStringList{"30.0", "19.0", "15.0"} << 2;
    }
    void progressByDistance()
    {
        QFETCH(QString, speed);
        QFETCH(QStringList, positions);
        QFETCH(int, reports);
        PlaybackData data{item("i1")};
        data.playbackInfo = playbackInfo();
        auto s = start(data);
        preload(s->player);
        s->player.property("speed", speed);
        for (const QString &position : positions)
            s->player.property("time-pos", position);
        QTRY_COMPARE_WITH_TIMEOUT(this->reports("/emby/Sessions/Playing/Progress").size(), reports, 10000);
        QTest::qWait(100);   // nothing more follows
        const QList<FakeRequest> sent = this->reports("/emby/Sessions/Playing/Progress");
        QCOMPARE(sent.size(), reports);
        for (const FakeRequest &r : sent)
            QCOMPARE(r.jsonObject().value("EventName").toString(), QStringLiteral("TimeUpdate"));
    }

    void pauseReports()
    {
        PlaybackData data{item("i1")};
        data.playbackInfo = playbackInfo();
        auto s = start(data);
        ScriptedPlayer &p = s->player;
        // Before the start report: nothing.
        p.property("duration", "1200.0");
        p.property("pause", "yes");
        p.property("pause", "no");
        QCOMPARE(s->cubit->playStatus(), PlayStatus::none);
        preload(p);
        p.property("time-pos", "5.0");
        s->cubit->togglePaused();
        QCOMPARE(p.last("pause"), QStringLiteral("yes"));
        p.property("pause", "yes");
        p.property("pause", "yes");   // twice at one place: one report
        p.property("pause", "no");
        // A seek at the place of the last report is held back; elsewhere it gives "Pause" with
        // IsPaused false, then "Unpause" at the new place.
        p.property("seeking", "yes");
        p.property("seeking", "no");
        p.property("time-pos", "6.0");
        p.property("seeking", "yes");
        p.property("time-pos", "7.0");
        p.property("seeking", "no");
        QTRY_COMPARE_WITH_TIMEOUT(reports("/emby/Sessions/Playing/Progress").size(), 4, 10000);
        QTest::qWait(100);
        const QList<FakeRequest> sent = reports("/emby/Sessions/Playing/Progress");
        QStringList events;
        for (const FakeRequest &r : sent)
            events << r.jsonObject().value("EventName").toString() + (r.jsonObject().value("IsPaused").toBool() ? "+paused" : "");
        // Reports travel on connections of their own, so a loaded machine may deliver them in
        // another order than they were sent: compare what was sent, not the order of arrival.
        events.sort();
        QCOMPARE(events, (QStringList{"Pause", "Pause+paused", "Unpause", "Unpause"}));
        QVERIFY(!s->cubit->state().isLoading);

        // After the stop: no pause and no progress.
        s->cubit->stop();
        p.property("duration", "1200.0");
        p.property("pause", "yes");
        p.property("time-pos", "100.0");
        QTRY_COMPARE_WITH_TIMEOUT(reports("/emby/Sessions/Playing/Stopped").size(), 1, 10000);
        QTest::qWait(100);
        QCOMPARE(reports("/emby/Sessions/Playing/Progress").size(), 4);
    }

    // The stop body carries the position reached; then the positions are zero and mpv stops.
    // Closing after the engine was released sends only the report.
    void stopAndClose()
    {
        PlaybackData data{item("i1")};
        data.playbackInfo = playbackInfo();
        auto s = start(data);
        preload(s->player);
        s->player.property("time-pos", "42.5");
        s->cubit->releasePlayer();
        const int commandsBefore = s->player.commands.size();
        s->cubit->closeSession();
        QCOMPARE(s->player.commands.size(), commandsBefore);
        QTRY_COMPARE_WITH_TIMEOUT(reports("/emby/Sessions/Playing/Stopped").size(), 1, 10000);
        QCOMPARE(reports("/emby/Sessions/Playing/Stopped").first().jsonObject().value("PositionTicks").toInteger(),
                 qint64(42'500) * 10000);
        QVERIFY(s->cubit->isClosed());
        // Handlers do nothing after close.
        s->player.property("time-pos", "100.0");
        s->player.hook("on_preloaded");
        QCOMPARE(s->cubit->state().pos, 0ms);
        QCOMPARE(s->cubit->playStatus(), PlayStatus::stop);

        // stop() while open: command "stop" and zero positions.
        auto t = start(data);
        preload(t->player);
        t->player.property("time-pos", "8.0");
        t->cubit->stop();
        QCOMPARE(t->player.commands.last(), QStringList{"stop"});
        QCOMPARE(t->cubit->state().pos, 0ms);
        QCOMPARE(t->cubit->state().duration, 0ms);
        QCOMPARE(t->cubit->playStatus(), PlayStatus::stop);
    }

    // The track choice and the start report wait at "on_preloaded" for the opened file's own
    // track list, whether it came before the hook or comes after it; the list of the file before
    // (left from an earlier load) is not taken for it.
    void tracksBeforeOrAfterPreloaded_data()
    {
        QTest::addColumn<bool>("listFirst");
        QTest::newRow("list before the hook") << true;
        QTest::newRow("list after the hook") << false;
    }
    void tracksBeforeOrAfterPreloaded()
    {
        QFETCH(bool, listFirst);
        PlaybackData data{item("i1")};
        data.playbackInfo = playbackInfo();
        auto s = start(data);
        ScriptedPlayer &p = s->player;
        p.property("track-list", trackList(2, 0));   // the file before
        p.property("pause", "no");
        p.hook("on_load");
        if (listFirst)
            p.property("track-list", trackList());
        p.hook("on_preloaded");
        QCOMPARE(p.last("aid") == QStringLiteral("<unset>"), !listFirst);
        if (!listFirst)
            p.property("track-list", trackList());
        QCOMPARE(p.last("aid"), QStringLiteral("1"));
        QCOMPARE(p.commandsNamed("sub-add").size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(reports("/emby/Sessions/Playing").size(), 1, 10000);
        QCOMPARE(reports("/emby/Sessions/Playing").first().jsonObject().value("AudioStreamIndex").toInt(), 0);
    }

    void trackSwitching()
    {
        PlaybackData data{item("i1")};
        data.playbackInfo = playbackInfo();
        auto s = start(data);
        preload(s->player);
        const QList<Track> audio = s->cubit->state().audioTracks;
        s->cubit->setAudioTrack(audio.at(2));
        QCOMPARE(s->player.last("aid"), QStringLiteral("2"));
        s->cubit->setSubtitleTrack(s->cubit->state().subtitleTracks.at(0));
        QCOMPARE(s->player.last("sid"), QStringLiteral("no"));
        s->cubit->setSpeed(1.5);
        QCOMPARE(s->player.last("speed"), QStringLiteral("1.50"));
        // The report names the selected entries by their place in the lists.
        s->player.property("track-list", trackList(2, 0));
        QCOMPARE(s->cubit->_buildBody(std::nullopt).audioStreamIndex, 1);
        QCOMPARE(s->cubit->_buildBody(std::nullopt).subtitleStreamIndex, -1);
        // Anything but a JSON list leaves the lists as they are.
        s->player.property("track-list", "{\"id\":1}");
        QCOMPARE(s->cubit->state().audioTracks.size(), 3);
    }

    // The preferred language picks by the same rules as the detail page: "jpn" finds the stream
    // whose display language is "Japanese"; "off" selects nothing; "def" the server's default.
    void languagePreference_data()
    {
        QTest::addColumn<int>("audio");   // StreamLanguage
        QTest::addColumn<QString>("aid");
        QTest::newRow("jpn") << int(StreamLanguage::jpn) << "2";
        QTest::newRow("eng") << int(StreamLanguage::eng) << "1";
        QTest::newRow("off") << int(StreamLanguage::off) << "no";
        QTest::newRow("def") << int(StreamLanguage::def) << "1";
    }
    void languagePreference()
    {
        QFETCH(int, audio);
        QFETCH(QString, aid);
        setLanguages(StreamLanguage(audio), StreamLanguage::def);
        PlaybackData data{item("i1")};
        data.playbackInfo = playbackInfo();
        auto s = start(data);
        preload(s->player);
        QCOMPARE(s->player.last("aid"), aid);
    }

    // A failed load is retried 1 s later; the sixth failure in a row gives "load fail" and exits.
    // A stream that opens and then always breaks at one place is not retried for ever.
    void retries_data()
    {
        QTest::addColumn<bool>("reachesPreloaded");
        QTest::newRow("never opens") << false;
        QTest::newRow("opens, then breaks at one place") << true;
    }
    void retries()
    {
        QFETCH(bool, reachesPreloaded);
        PlaybackData data{item("i1")};
        data.playbackInfo = playbackInfo();
        data.startPosition = std::chrono::microseconds(30'000'000);
        auto s = start(data);
        ScriptedPlayer &p = s->player;
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        for (int failure = 1; failure <= 6; ++failure) {
            p.hook("on_load");
            if (reachesPreloaded) {
                preload(p);
                p.property("time-pos", "33.0");
            } else {
                p.hook("on_load_fail");
            }
            p.endFile(reachesPreloaded ? 0 : 4);
            if (failure == 6)
                break;
            QVERIFY(!s->cubit->state().exit);
            const int loads = p.commandsNamed("loadfile").size();
            s->clock.advance(999ms);
            QCOMPARE(p.commandsNamed("loadfile").size(), loads);
            s->clock.advance(1ms);
            QCOMPARE(p.commandsNamed("loadfile").size(), loads + 1);
            // Before any duration the retry starts from the requested place, else from the one reached.
            QCOMPARE(p.commandsNamed("loadfile").last().last(),
                     reachesPreloaded ? QStringLiteral("start=33") : QStringLiteral("start=30"));
        }
        QVERIFY(s->cubit->state().exit);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("load fail"));
    }

    // Playing on 10 s past the retry place counts as recovered: the count starts again.
    void retryCountClearsAfterRecovery()
    {
        PlaybackData data{item("i1")};
        data.playbackInfo = playbackInfo();
        auto s = start(data);
        ScriptedPlayer &p = s->player;
        for (int round = 0; round < 3; ++round) {
            for (int failure = 0; failure < 5; ++failure) {
                preload(p);
                p.property("time-pos", "100.0");
                p.endFile(4);
                s->clock.advance(1000ms);
            }
            preload(p);
            p.property("time-pos", "110.0");
        }
        QVERIFY(!s->cubit->state().exit);
    }

    // Each file starts with its own count: the failures of an episode that broke off are not held
    // against the next one, which gets its five retries.
    void retryCountIsPerFile()
    {
        serveTwoEpisodes(QJsonArray{mediaSourceJson("src-e2", "1080p")});
        auto s = startFirstEpisode();
        QTRY_VERIFY_WITH_TIMEOUT(s->cubit->getNextEpisode().has_value(), 10000);
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        ScriptedPlayer &p = s->player;
        const auto failOnce = [&] {
            p.hook("on_load");
            p.hook("on_load_fail");
            p.endFile(4);
        };

        // The first episode fails four times, then plays; the user moves on at once.
        for (int failure = 0; failure < 4; ++failure) {
            failOnce();
            s->clock.advance(1000ms);
        }
        QCOMPARE(p.commandsNamed("loadfile").size(), 5);
        preload(p);
        p.property("time-pos", "3.0");
        QVERIFY(s->cubit->skipNext());
        p.hook("on_unload");
        p.endFile(2);
        QTRY_COMPARE_WITH_TIMEOUT(p.commandsNamed("loadfile").size(), 6, 10000);
        QCOMPARE(s->cubit->state().item.id, QStringLiteral("e2"));

        // The second one fails five times in a row: each is retried a second later.
        for (int failure = 1; failure <= 5; ++failure) {
            failOnce();
            QVERIFY2(!s->cubit->state().exit, qPrintable(QStringLiteral("failure %1 of the next episode ended the session").arg(failure)));
            s->clock.advance(1000ms);
            QCOMPARE(p.commandsNamed("loadfile").size(), 6 + failure);
        }
        QVERIFY(toasts.isEmpty());
        // Its sixth ends it.
        failOnce();
        QVERIFY(s->cubit->state().exit);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("load fail"));
    }

    // A video output that cannot start (mpv's own window, gpu or gpu-next, without a GPU context)
    // is not a broken stream: the file is not loaded again, the user reads which setting chooses
    // another output, and the page closes. A stream that breaks, an audio-only file and the form
    // drawn through the page's scene (whose output may start only once the scene is drawn) are
    // retried as before.
    void videoOutputFailure_data()
    {
        QTest::addColumn<int>("videoOut");
        QTest::addColumn<bool>("video");          // the file has a picture
        QTest::addColumn<QString>("currentVo");   // the output mpv started, "" for none
        QTest::addColumn<bool>("outputFailed");
        QTest::newRow("gpu, no output started") << int(VideoOut::gpu) << true << "" << true;
        QTest::newRow("gpu-next, no output started") << int(VideoOut::gpuNext) << true << "" << true;
        QTest::newRow("gpu, output started, the stream broke") << int(VideoOut::gpu) << true << "gpu" << false;
        QTest::newRow("gpu, a file without a picture") << int(VideoOut::gpu) << false << "" << false;
        QTest::newRow("libmpv, no output yet") << int(VideoOut::libmpv) << true << "" << false;
    }
    void videoOutputFailure()
    {
        QFETCH(int, videoOut);
        QFETCH(bool, video);
        QFETCH(QString, currentVo);
        QFETCH(bool, outputFailed);
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.videoOut = VideoOut(videoOut)})));
        PlaybackData data{item("i1")};
        data.playbackInfo = playbackInfo();
        auto s = start(data);
        ScriptedPlayer &p = s->player;
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        QString tracks = trackList();
        if (!video)
            tracks.replace(QStringLiteral("\"type\":\"video\""), QStringLiteral("\"type\":\"data\""));
        // As mpv reports it: the tracks, the hook, then (perhaps) the output, the file loaded
        // without a picture, its track list emptied and the end with an error.
        preload(p, tracks, "1200.0", currentVo);
        p.property("track-list", "[]");
        p.endFile(4, -20);
        s->clock.advance(60s);
        const int loads = p.commandsNamed("loadfile").size();
        QCOMPARE(s->cubit->state().exit, outputFailed);
        QCOMPARE(loads, outputFailed ? 1 : 2);
        if (outputFailed) {
            QCOMPARE(toasts.size(), 1);
            const QString message = toasts.first().first().toString();
            QVERIFY2(message.contains(QStringLiteral("video output could not start")), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("Settings \u203A Player \u203A Video Output Driver")), qPrintable(message));
            QCOMPARE(toasts.first().at(1).value<ToastSeverity>(), ToastSeverity::error);
        } else {
            QVERIFY(toasts.isEmpty());
        }
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.videoOut = VideoOut::libmpv})));
    }

    // The end of a file: below 90 % of a known duration it is a failure; else the next episode,
    // or the screen closes without one. A quit switches the video output off and closes.
    void endOfFile_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<bool>("exits");
        QTest::addColumn<bool>("retries");
        QTest::newRow("end at 89 %") << 0 << "89.0"
                                     << "100.0" << false << true;
        QTest::newRow("end at 90 %") << 0 << "90.0"
                                     << "100.0" << true << false;
        QTest::newRow("end without duration") << 0 << "0"
                                              << "0" << true << false;
        QTest::newRow("stopped") << 2 << "10.0"
                                 << "100.0" << false << false;
        QTest::newRow("quit") << 3 << "10.0"
                              << "100.0" << true << false;
        QTest::newRow("redirect, no error") << 5 << "10.0"
                                            << "100.0" << false << false;
        QTest::newRow("redirect with error") << 5 << "10.0"
                                             << "100.0" << false << true;
    }
    void endOfFile()
    {
        QFETCH(int, reason);
        QFETCH(QString, position);
        QFETCH(QString, duration);
        QFETCH(bool, exits);
        QFETCH(bool, retries);
        PlaybackData data{item("i1")};
        data.playbackInfo = playbackInfo();
        auto s = start(data);
        preload(s->player, trackList(), duration);
        s->player.property("time-pos", position);
        s->player.endFile(reason, QByteArray(QTest::currentDataTag()).contains("with error") ? -13 : 0);
        QCOMPARE(s->cubit->state().exit, exits);
        const int loads = s->player.commandsNamed("loadfile").size();
        s->clock.advance(1000ms);
        QCOMPARE(s->player.commandsNamed("loadfile").size(), loads + (retries ? 1 : 0));
        if (reason == 3)
            QCOMPARE(s->player.last("vo"), QStringLiteral("null"));
    }

    // The next episode: the source of the same name, the remembered track choice (no subtitle
    // stays off, the audio language carries), from the beginning; the last one closes the screen.
    void nextEpisode()
    {
        serveTwoEpisodes(QJsonArray{mediaSourceJson("other", "720p"), mediaSourceJson("src-e2", "1080p")});
        auto s = startFirstEpisode();
        QTRY_VERIFY_WITH_TIMEOUT(s->cubit->state().episodes.has_value(), 10000);
        QVERIFY(!s->cubit->getPreviousEpisode());
        QCOMPARE(s->cubit->getNextEpisode()->id, QStringLiteral("e2"));

        ScriptedPlayer &p = s->player;
        preload(p);
        // The user picks jpn audio and no subtitle.
        p.property("track-list", trackList(2, 0));
        p.property("time-pos", "1199.0");
        p.hook("on_unload");
        p.endFile(0);
        QTRY_COMPARE_WITH_TIMEOUT(p.commandsNamed("loadfile").size(), 2, 10000);
        const QStringList load = p.commandsNamed("loadfile").last();
        QVERIFY2(load[1].contains("mediaSourceId=src-e2"), qPrintable(load[1]));
        QCOMPARE(load.last(), QStringLiteral("start=0"));
        QCOMPARE(s->cubit->state().item.id, QStringLiteral("e2"));
        preload(p);
        QCOMPARE(p.last("aid"), QStringLiteral("2"));
        QCOMPARE(p.last("sid"), QStringLiteral("no"));
        QCOMPARE(p.commandsNamed("sub-add").last().value(2), QStringLiteral("auto"));
        QTRY_COMPARE_WITH_TIMEOUT(reports("/emby/Sessions/Playing").size(), 2, 10000);
        QCOMPARE(reports("/emby/Sessions/Playing").last().jsonObject().value("PlaySessionId").toString(), currentSession() + "-e2");
        QCOMPARE(reports("/emby/Sessions/Playing/Stopped").size(), 1);

        // The last episode has no next one: its end closes the screen.
        QVERIFY(!s->cubit->getNextEpisode());
        QCOMPARE(s->cubit->getPreviousEpisode()->id, QStringLiteral("e1"));
        p.property("time-pos", "1200.0");
        p.endFile(0);
        QVERIFY(s->cubit->state().exit);
    }

    // A skip's "stop" may reach mpv's unload only after the next episode's information arrived:
    // the tracks are still remembered against the episode they were chosen on, so the position
    // carries to an episode without the chosen language.
    void skipWithLateUnload()
    {
        setLanguages(StreamLanguage::def, StreamLanguage::def);
        // The next episode has its audio in other languages: fre (the server's default), ger.
        const QJsonObject other{{"Id", "src-e2"}, {"Name", "1080p"}, {"Container", "mkv"}, {"Path", "/media/e2.mkv"}, {"MediaStreams", QJsonArray{stream(0, "Video", "", false), stream(1, "Audio", "fre", false, true), stream(2, "Audio", "ger", false, false), stream(3, "Subtitle", "chi", false, true)}}};
        serveTwoEpisodes(QJsonArray{other});
        auto s = startFirstEpisode();
        QTRY_VERIFY_WITH_TIMEOUT(s->cubit->getNextEpisode().has_value(), 10000);

        ScriptedPlayer &p = s->player;
        preload(p);
        p.property("track-list", trackList(2, 0));   // jpn, the second audio stream; no subtitle
        QVERIFY(s->cubit->skipNext());
        QCOMPARE(p.commandsNamed("stop").size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(p.commandsNamed("loadfile").size(), 2, 10000);
        QCOMPARE(s->cubit->state().mediaSource->id, QStringLiteral("src-e2"));
        // Only now does mpv unload the first episode.
        p.hook("on_unload");
        p.endFile(2);
        const QJsonArray tracks{QJsonObject{{"id", 1}, {"type", "video"}, {"selected", true}, {"external", false}},
                                QJsonObject{{"id", 1}, {"type", "audio"}, {"lang", "fre"}, {"selected", true}, {"external", false}},
                                QJsonObject{{"id", 2}, {"type", "audio"}, {"lang", "ger"}, {"selected", false}, {"external", false}},
                                QJsonObject{{"id", 1}, {"type", "sub"}, {"lang", "chi"}, {"selected", true}, {"external", false}}};
        preload(p, QString::fromUtf8(QJsonDocument(tracks).toJson(QJsonDocument::Compact)));
        QCOMPARE(p.last("aid"), QStringLiteral("2"));
        QCOMPARE(p.last("sid"), QStringLiteral("no"));
    }

    // The volume is clamped and only the last of quick changes is saved, 300 ms later.
    void volumeSave()
    {
        PlaybackData data{item("i1")};
        data.playbackInfo = playbackInfo();
        auto s = start(data);
        s->cubit->setVolume(50);
        s->cubit->setVolume(110);
        QCOMPARE(s->player.last("volume"), QStringLiteral("100"));
        s->clock.advance(299ms);
        s->cubit->setVolume(-10);
        QCOMPARE(s->player.last("volume"), QStringLiteral("0"));
        s->clock.advance(299ms);
        QCOMPARE(AppConfigCubit::instance()->state().lastVolume, 100);
        s->clock.advance(1ms);
        QTRY_COMPARE_WITH_TIMEOUT(AppConfigCubit::instance()->state().lastVolume, 0, 10000);
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.lastVolume = 100})));
    }

    // Without a source asked for, the user's version rules (the setting preferredVersion) choose
    // the source the session loads.
    void preferredVersionSetting()
    {
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.preferredVersion = QStringLiteral("720")})));
        PlaybackData data{item("i1")};
        const QJsonObject info =
            playbackInfoJson(currentSession(), QJsonArray{mediaSourceJson("src-1", "1080p"), mediaSourceJson("src-2", "720p")});
        data.playbackInfo = PlaybackInfo::fromJson(json::parse(QJsonDocument(info).toJson(QJsonDocument::Compact)));
        auto s = start(data);
        // The choice is made as the play starts; the next cases play without rules.
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.preferredVersion = QString()})));
        QCOMPARE(s->cubit->state().mediaSource->id, QStringLiteral("src-2"));
        const QList<QStringList> loads = s->player.commandsNamed("loadfile");
        QCOMPARE(loads.size(), 1);
        QVERIFY2(loads[0][1].contains("mediaSourceId=src-2"), qPrintable(loads[0][1]));
    }

    // A failed information request and an address that is not http(s) both end the session.
    void failedStart()
    {
        _server.on("POST", "/emby/Items/gone/PlaybackInfo", FakeResponse::of(500, "broken"));
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        auto s = start(PlaybackData{item("gone")});
        QTRY_VERIFY_WITH_TIMEOUT(s->cubit->state().exit, 10000);
        QVERIFY(s->player.commandsNamed("loadfile").isEmpty());
        QVERIFY(!toasts.isEmpty());

        // An empty source list.
        PlaybackData empty{item("i1")};
        empty.playbackInfo = PlaybackInfo{};
        auto t = start(empty);
        QTRY_VERIFY_WITH_TIMEOUT(t->cubit->state().exit, 10000);
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("source is empty"));

        // A live channel whose address is a local file never reaches the engine.
        PlaybackData channel{item("tv")};
        channel.item.type = QStringLiteral("TvChannel");
        QJsonObject local = mediaSourceJson("tv-src", "live");
        local.insert("Path", "/etc/passwd");
        channel.playbackInfo = PlaybackInfo::fromJson(
            json::parse(QJsonDocument(playbackInfoJson("ps-tv", QJsonArray{local})).toJson(QJsonDocument::Compact)));
        auto u = start(channel);
        QTRY_VERIFY_WITH_TIMEOUT(u->cubit->state().exit, 10000);
        QVERIFY(u->player.commandsNamed("loadfile").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlayerSession)
#include "tst_player_session.moc"
