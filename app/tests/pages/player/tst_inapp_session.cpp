// The in-app playback session against real libmpv, through the router's "/player" page, with clips
// that ffmpeg makes here served by the loopback fake server: streams that break off mid-body, the
// move to the next episode, and the options and log file mpv is started with.
//
// The test's mpv.conf (in mpv's configuration folder, which overrides options given through the
// API) has no audio device and lets libavformat reconnect to a broken stream once, at once,
// instead of waiting up to 11 s in rising steps: each failure then comes in about a second.

#include <QTest>

#include "common/global/app_config_cubit.h"
#include "common/network/error_toast.h"
#include "common/router/app_router.h"
#include "ffmpeg_run.h"
#include "models/local/playback_data.h"
#include "mpv.h"
#include "page_harness.h"
#include "pages/player/player_screen_model.h"
#include "utils/json.h"

#include <mpv/client.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

constexpr qint64 kTicksPerSecond = 10000000;

// 40 s of a test pattern with two audio tracks (languages in `audio`, in file order) and an inner
// subtitle (chi). The index sits at the front, so a player seeks without reading the file's end.
QByteArray makeClip(const QDir &dir, const QString &name, const QStringList &audio, QString *error)
{
    const QString srt = dir.filePath(QStringLiteral("inner.srt"));
    QFile f(srt);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("1\n00:00:00,000 --> 00:00:40,000\nInner subtitle\n\n");
    f.close();
    const QString out = dir.filePath(name);
    const QStringList args{"-f", "lavfi", "-i", "testsrc=size=320x180:rate=10:duration=40",
                           "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=40",
                           "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=22050:duration=40",
                           "-i", srt,
                           "-map", "0", "-map", "1", "-map", "2", "-map", "3",
                           "-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-pix_fmt", "yuv420p",
                           "-c:a", "aac", "-b:a", "32k", "-c:s", "srt", "-cues_to_front", "1",
                           "-metadata:s:a:0", "language=" + audio.value(0), "-metadata:s:a:1", "language=" + audio.value(1),
                           "-metadata:s:s:0", "language=chi", out};
    if (!apptest::runFfmpeg(args, error))
        return {};
    QFile clip(out);
    return clip.open(QIODevice::ReadOnly) ? clip.readAll() : QByteArray();
}

QJsonObject stream(int index, const QString &type, const QString &language, bool isDefault)
{
    QJsonObject s{{"Index", index}, {"Type", type}, {"IsExternal", false}, {"IsDefault", isDefault}};
    if (!language.isEmpty()) {
        s.insert("Language", language);
        s.insert("DisplayLanguage", language);
        s.insert("DisplayTitle", language);
    }
    return s;
}

// A source of the clip: video, the two audio streams in `audio` order, the inner subtitle.
QJsonObject source(const QString &id, const QString &name, const QStringList &audio, bool subtitleDefault)
{
    return QJsonObject{{"Id", id}, {"Name", name}, {"Container", "mkv"}, {"Path", "/media/" + id + ".mkv"}, {"ETag", "tag"}, {"MediaStreams", QJsonArray{stream(0, "Video", "", false), stream(1, "Audio", audio.value(0), true), stream(2, "Audio", audio.value(1), false), stream(3, "Subtitle", "chi", subtitleDefault)}}};
}

QJsonObject itemJson(const QString &id, const QString &name)
{
    return QJsonObject{{"Id", id}, {"Name", name}, {"Type", "Movie"}, {"RunTimeTicks", 40 * kTicksPerSecond}};
}

QJsonObject episodeJson(const QString &id, const QString &name, int number)
{
    return QJsonObject{{"Id", id}, {"Name", name}, {"Type", "Episode"}, {"SeriesId", "s1"}, {"SeriesName", "The Show"}, {"ParentIndexNumber", 1}, {"IndexNumber", number}, {"RunTimeTicks", 40 * kTicksPerSecond}};
}

Item toItem(const QJsonObject &o)
{
    return Item::fromJson(json::parse(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

// The first byte a request asks for ("Range: bytes=N-"); 0 without a range.
qint64 firstByte(const FakeRequest &request)
{
    static const QRegularExpression range(QStringLiteral("^bytes=(\\d+)-"));
    const QRegularExpressionMatch m = range.match(QString::fromLatin1(request.header("Range").trimmed()));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// A server whose copy of the file ends at byte `cut`: every answer (ranges honoured) announces
// the whole length, sends the bytes before `cut` and closes.
FakeHandler brokenAt(const QByteArray &clip, qint64 cut)
{
    return [clip, cut](const FakeRequest &request) {
        const qint64 first = qBound<qint64>(0, firstByte(request), clip.size());
        FakeResponse r = FakeResponse::closeMidBody(qMax<qint64>(0, cut - first), clip.mid(first), "video/x-matroska");
        r.withHeader("Accept-Ranges", "bytes");
        if (request.hasHeader("Range")) {
            r.status = 206;
            r.withHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(clip.size() - 1) + '/' + QByteArray::number(clip.size()));
        }
        return r;
    };
}

}   // namespace

class TestInAppSession : public QObject
{
    Q_OBJECT

    PageHarness _h;
    QTemporaryDir _clipDir;
    QByteArray _clip;        // audio eng, jpn
    QByteArray _clipJpn;     // audio jpn, eng
    QByteArray _clipOther;   // audio fre, ger
    qint64 _serverId = -1;
    QStringList _toasts;

    // The page of "/player" for `data`; null with a test failure.
    PlayerScreenModel *open(const PlaybackData &data)
    {
        QQuickItem *page = _h.showRoute(QStringLiteral("/player"), QVariantList{_serverId, QVariant::fromValue(data)});
        if (!page)
            return nullptr;
        return page->findChild<PlayerScreenModel *>();
    }
    bool waitPlaying(PlayerScreenModel *model, double from = 0.0)
    {
        return QTest::qWaitFor([&] { return model->duration() > 0 && model->pos() > from + 0.3; }, 60000);
    }
    // Leaves as the back button does (the window may have no keyboard focus here).
    void closePage(PlayerScreenModel *model)
    {
        model->exit();
        QTRY_VERIFY2_WITH_TIMEOUT(_h.router()->rootStack()->isEmpty(), "the page did not close", 10000);
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
    }
    void showControls()
    {
        QTest::mouseMove(_h.window(), QPoint(_h.window()->width() / 2, _h.window()->height() / 3));
        QTest::mouseMove(_h.window(), QPoint(_h.window()->width() / 2 + 5, _h.window()->height() / 3));
        QTRY_VERIFY_WITH_TIMEOUT(_h.find("fadingLayer") && _h.find("fadingLayer")->isEnabled(), 5000);
    }
    void serveItem(const QString &id, const QJsonObject &info)
    {
        for (const char *method : {"GET", "POST"})
            _h.server().on(method, "/emby/Items/" + id + "/PlaybackInfo", FakeResponse::json(info));
    }
    void serveStream(const QString &id, const FakeResponse &response)
    {
        for (const QString &root : {QStringLiteral("/emby"), QString()})
            _h.server().on("GET", root + "/Videos/" + id + "/stream.mkv", response);
    }
    void serveStream(const QString &id, const FakeHandler &handler)
    {
        for (const QString &root : {QStringLiteral("/emby"), QString()})
            _h.server().on("GET", root + "/Videos/" + id + "/stream.mkv", handler);
    }
    QList<FakeRequest> streamRequests(const QString &id)
    {
        return _h.server().requestsTo("/emby/Videos/" + id + "/stream.mkv") + _h.server().requestsTo("/Videos/" + id + "/stream.mkv");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(960, 540)));
        QString error;
        _clip = makeClip(QDir(_clipDir.path()), QStringLiteral("clip.mkv"), {"eng", "jpn"}, &error);
        QVERIFY2(!_clip.isEmpty(), qPrintable(error));
        _clipJpn = makeClip(QDir(_clipDir.path()), QStringLiteral("clip-jpn.mkv"), {"jpn", "eng"}, &error);
        QVERIFY2(!_clipJpn.isEmpty(), qPrintable(error));
        _clipOther = makeClip(QDir(_clipDir.path()), QStringLiteral("clip-other.mkv"), {"fre", "ger"}, &error);
        QVERIFY2(!_clipOther.isEmpty(), qPrintable(error));

        QDir().mkpath(AppConfigCubit::configDir());
        QFile conf(AppConfigCubit::configDir() + QStringLiteral("/mpv.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("ao=null\nopengl-sw=yes\nstream-lavf-o-append=reconnect_delay_max=0\n");
        conf.close();

        for (const QString &path : {QStringLiteral("/emby/Sessions/Playing"), QStringLiteral("/emby/Sessions/Playing/Progress"),
                                    QStringLiteral("/emby/Sessions/Playing/Stopped")})
            _h.server().on("POST", path, FakeResponse::of(204));
        connect(&ToastUtil::instance(), &ToastUtil::toastRequested, this,
                [this](const QString &text, ToastSeverity) { _toasts << text; });

        _serverId = _h.addServer(QStringLiteral("Living room"));
        _h.setShellServer(_serverId);
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.videoOut = VideoOut::libmpv})));
    }

    void cleanupTestCase()
    {
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
    }

    // A stream that breaks off mid-body is loaded again 1 s after each failure, from the position
    // reached; the sixth failure in a row shows "load fail" and closes the page. A stream that
    // loads and plays but always breaks at the same place ends the same way: its count starts
    // over only once playback got 10 s past the place of the retry, which it never does.
    void brokenStream_data()
    {
        QTest::addColumn<double>("cutAt");     // seconds of the clip before the break (0: the header)
        QTest::addColumn<double>("startAt");   // where the page starts playing
        QTest::newRow("cut inside the header") << 0.0 << 0.0;
        QTest::newRow("loads, then always breaks at the same place") << 24.0 << 18.0;
    }
    void brokenStream()
    {
        QFETCH(double, cutAt);
        QFETCH(double, startAt);
        const QString id = QStringLiteral("b%1").arg(int(cutAt));
        serveItem(id, QJsonObject{{"PlaySessionId", "ps-" + id}, {"MediaSources", QJsonArray{source("src-" + id, "1080p", {"eng", "jpn"}, false)}}});
        // The clip's bytes are about even over its length.
        const qint64 cut = cutAt > 0 ? qint64(double(_clip.size()) * cutAt / 40.0) : 300;
        serveStream(id, brokenAt(_clip, cut));
        _toasts.clear();

        // Each load opens the file at its first byte: when each began, and the other places in the
        // file each read from (where it seeks to).
        QList<qint64> loads;
        QList<QList<qint64>> seeks;
        QMetaObject::Connection watch = connect(&_h.server(), &FakeHttpServer::requestReceived, this,
                                                [&](const FakeRequest &request) {
                                                    if (!request.path.endsWith("/Videos/" + id + "/stream.mkv"))
                                                        return;
                                                    if (firstByte(request) == 0) {
                                                        loads << request.elapsedMs;
                                                        seeks << QList<qint64>();
                                                    } else if (!seeks.isEmpty()) {
                                                        seeks.last() << firstByte(request);
                                                    }
                                                });
        const auto unwatch = qScopeGuard([&] { disconnect(watch); });

        PlaybackData data;
        data.item = toItem(itemJson(id, QStringLiteral("Broken")));
        if (startAt > 0)
            data.startPosition = std::chrono::microseconds(qint64(startAt * 1e6));
        PlayerScreenModel *model = open(data);
        QVERIFY(model);

        QTRY_VERIFY2_WITH_TIMEOUT(_h.router()->rootStack()->isEmpty(),
                                  qPrintable(QStringLiteral("the page is still open after %1 loads").arg(loads.size())),
                                  120000);
        QCOMPARE(loads.size(), 6);
        for (qsizetype i = 1; i < loads.size(); ++i)
            QVERIFY2(loads.at(i) - loads.at(i - 1) >= 990,
                     qPrintable(QStringLiteral("load %1 came %2 ms after the one before").arg(i).arg(loads.at(i) - loads.at(i - 1))));
        QCOMPARE(_toasts.count(QStringLiteral("load fail")), 1);
        if (cutAt > 0) {
            // The first load seeks to the page's start; every retry to the break, not back there.
            const auto offset = [&](double seconds) { return qint64(double(_clip.size()) * seconds / 40.0); };
            const auto nearest = [](const QList<qint64> &places) {
                return places.isEmpty() ? qint64(-1) : *std::min_element(places.cbegin(), places.cend());
            };
            const qint64 between = offset((startAt + cutAt) / 2);
            QVERIFY2(nearest(seeks.at(0)) > 0 && nearest(seeks.at(0)) < between,
                     qPrintable(QStringLiteral("the first load read from %1").arg(nearest(seeks.at(0)))));
            for (qsizetype i = 1; i < seeks.size(); ++i)
                QVERIFY2(nearest(seeks.at(i)) >= between,
                         qPrintable(QStringLiteral("load %1 read from byte %2 of %3 (the break: %4)")
                                        .arg(i + 1)
                                        .arg(nearest(seeks.at(i)))
                                        .arg(_clip.size())
                                        .arg(cut)));
        }
        _h.clear();
        QVERIFY(Mpv::waitForShutdowns(20000));
    }

    // The next episode plays the source of the same name (here at another place in its list) from
    // the beginning, with the audio chosen on the episode before matched by position and language
    // (the language wins: the second episode has its audio in the other order; the third has not
    // the language, so the position decides), and a subtitle turned off stays off although the
    // server marks the next episodes' subtitle as their default.
    void nextEpisode()
    {
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update(
            {.subtitleLanguage = StreamLanguage::def, .audioLanguage = StreamLanguage::jpn})));
        const QJsonObject e1 = episodeJson(QStringLiteral("e1"), QStringLiteral("Pilot"), 1);
        const QJsonObject e2 = episodeJson(QStringLiteral("e2"), QStringLiteral("Second"), 2);
        const QJsonObject e3 = episodeJson(QStringLiteral("e3"), QStringLiteral("Third"), 3);
        serveItem("e1", QJsonObject{{"PlaySessionId", "ps-e1"}, {"MediaSources", QJsonArray{source("a1", "1080p", {"eng", "jpn"}, false), source("a2", "720p", {"eng", "jpn"}, false)}}});
        serveItem("e2", QJsonObject{{"PlaySessionId", "ps-e2"}, {"MediaSources", QJsonArray{source("b1", "720p", {"jpn", "eng"}, true), source("b2", "1080p", {"jpn", "eng"}, true)}}});
        serveStream("e1", FakeResponse::of(200, _clip).withHeader("Content-Type", "video/x-matroska"));
        serveItem("e3", QJsonObject{{"PlaySessionId", "ps-e3"}, {"MediaSources", QJsonArray{source("c1", "720p", {"fre", "ger"}, true)}}});
        serveStream("e2", FakeResponse::of(200, _clipJpn).withHeader("Content-Type", "video/x-matroska"));
        serveStream("e3", FakeResponse::of(200, _clipOther).withHeader("Content-Type", "video/x-matroska"));
        _h.server().on("GET", "/emby/Shows/s1/Episodes",
                       FakeResponse::json(QJsonObject{{"Items", QJsonArray{e1, e2, e3}}, {"TotalRecordCount", 3}}));

        PlaybackData data;
        data.item = toItem(e1);
        data.sourceId = QStringLiteral("a2");
        PlayerScreenModel *model = open(data);
        QVERIFY(model);
        QVERIFY2(waitPlaying(model), "the first episode did not play");
        QCOMPARE(streamRequests("e1").first().queryItem("mediaSourceId"), QStringLiteral("a2"));
        // The preference picks the jpn audio; the subtitle is the first (no default on the server).
        QTRY_COMPARE_WITH_TIMEOUT(model->mpv()->getPropertyString("aid"), QStringLiteral("2"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(model->mpv()->getPropertyString("sid"), QStringLiteral("1"), 10000);

        // The user takes the eng audio (first in the list after "none") and turns the subtitle off.
        model->setAudioTrack(1);
        model->setSubtitleTrack(0);
        QTRY_COMPARE_WITH_TIMEOUT(model->mpv()->getPropertyString("aid"), QStringLiteral("1"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(model->mpv()->getPropertyString("sid"), QStringLiteral("no"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(model->audioTracks().value(1).selected, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(model->subtitleTracks().value(0).selected, 10000);

        // On to the next episode with the button.
        QTRY_VERIFY2_WITH_TIMEOUT(model->hasNext(), "the episode list did not arrive", 10000);
        showControls();
        QQuickItem *next = _h.find("skipNextButton");
        QVERIFY(next && next->isVisible());
        _h.click(next);
        QTRY_VERIFY2_WITH_TIMEOUT(!streamRequests("e2").isEmpty(), "the next episode was not loaded", 20000);
        QCOMPARE(streamRequests("e2").first().queryItem("mediaSourceId"), QStringLiteral("b1"));
        QTRY_VERIFY2_WITH_TIMEOUT(model->secondLine().contains("E2"), qPrintable(model->secondLine()), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(model->pos() > 0.3 && model->pos() < 20, "the next episode did not play", 60000);
        QTRY_COMPARE_WITH_TIMEOUT(model->mpv()->getPropertyString("aid"), QStringLiteral("2"), 10000);
        QCOMPARE(model->mpv()->getPropertyString("sid"), QStringLiteral("no"));
        // Still so once playback runs (nothing chose again later).
        const double at = model->pos();
        QTRY_VERIFY_WITH_TIMEOUT(model->pos() > at + 1, 20000);
        QCOMPARE(model->mpv()->getPropertyString("aid"), QStringLiteral("2"));
        QCOMPARE(model->mpv()->getPropertyString("sid"), QStringLiteral("no"));
        QVERIFY(model->audioTracks().value(2).selected);
        QVERIFY(model->subtitleTracks().value(0).selected);

        // No eng audio in the third episode: the second position (eng's in the second episode).
        QTRY_VERIFY2_WITH_TIMEOUT(model->hasNext(), "no episode after the second", 10000);
        QVERIFY(model->skipNext());
        QTRY_VERIFY2_WITH_TIMEOUT(model->secondLine().contains("E3"), qPrintable(model->secondLine()), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(model->pos() > 0.3 && model->pos() < 20, "the third episode did not play", 60000);
        QTRY_COMPARE_WITH_TIMEOUT(model->mpv()->getPropertyString("aid"), QStringLiteral("2"), 10000);
        QCOMPARE(model->mpv()->getPropertyString("sid"), QStringLiteral("no"));
        QVERIFY(model->audioTracks().value(2).selected);
        closePage(model);
    }

    // mpv's demuxer keeps half the buffer setting behind the playback position (libmpv takes
    // the byte size only as an integer text); with the log on, the log file is named by the time
    // the page opened and the access token in the stream address is masked.
    void optionsAndLog_data()
    {
        QTest::addColumn<qint64>("bufferMiB");
        QTest::addColumn<bool>("log");
        QTest::newRow("100 MiB, log") << qint64(100) << true;
        QTest::newRow("default 300 MiB, no log") << qint64(300) << false;
    }
    void optionsAndLog()
    {
        QFETCH(qint64, bufferMiB);
        QFETCH(bool, log);
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update({.bufferSize = bufferMiB, .enableMpvLog = log})));
        const auto restore = qScopeGuard([] {
            auto resetting = AppConfigCubit::instance()->update({.bufferSize = 300, .enableMpvLog = false});
            QCoro::waitFor(std::move(resetting));
        });
        serveItem("m1", QJsonObject{{"PlaySessionId", "ps-m1"}, {"MediaSources", QJsonArray{source("src-m1", "1080p", {"eng", "jpn"}, false)}}});
        serveStream("m1", FakeResponse::of(200, _clip).withHeader("Content-Type", "video/x-matroska"));
        const QDir logs(AppConfigCubit::configDir() + QStringLiteral("/Logs"));
        const QStringList before = logs.entryList({"*.log"}, QDir::Files);

        PlaybackData data;
        data.item = toItem(itemJson(QStringLiteral("m1"), QStringLiteral("Options")));
        const QDateTime openedFrom = QDateTime::currentDateTime();
        PlayerScreenModel *model = open(data);
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(model->ready(), 10000);
        const QDateTime openedBy = QDateTime::currentDateTime();
        QVERIFY2(waitPlaying(model), "the clip did not play");

        int64_t back = 0;
        QCOMPARE(mpv_get_property(model->mpv()->handle(), "demuxer-max-back-bytes", MPV_FORMAT_INT64, &back), 0);
        QCOMPARE(qint64(back), bufferMiB * 1048576 / 2);
        int64_t ahead = 0;
        QCOMPARE(mpv_get_property(model->mpv()->handle(), "demuxer-max-bytes", MPV_FORMAT_INT64, &ahead), 0);
        QCOMPARE(qint64(ahead), bufferMiB * 1048576);
        closePage(model);

        QStringList added = logs.entryList({"*.log"}, QDir::Files);
        for (const QString &name : before)
            added.removeAll(name);
        if (!log) {
            QVERIFY2(added.isEmpty(), qPrintable(added.join(", ")));
            return;
        }
        QCOMPARE(added.size(), 1);
        const QString name = added.first();
        const QDateTime named = QDateTime::fromString(name.chopped(4), QStringLiteral("yy-MM-dd_HH-mm-ss")).addYears(100);
        QVERIFY2(named.isValid(), qPrintable(name));
        QVERIFY2(named >= openedFrom.addMSecs(-openedFrom.time().msec()) && named <= openedBy,
                 qPrintable(QStringLiteral("%1 opened between %2 and %3").arg(name, openedFrom.toString(Qt::ISODateWithMs), openedBy.toString(Qt::ISODateWithMs))));
        QFile file(logs.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("/Videos/m1/stream.mkv"), "the stream address is not in the log");
        QVERIFY2(text.contains("api_key"), "no access key in the logged address");
        QVERIFY2(!text.contains("tok-test"), "the access token is in the log");
    }
};

QTEST_MAIN(TestInAppSession)
#include "tst_inapp_session.moc"
