#pragma once
// What the report tests share: the session reports the fake server received, the lines the
// player wrote for the app, and a session held at the end of a short clip.

#include "mpvplayer.h"
#include "sessionfixture.h"
#include "stdoutmessenger.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <memory>

namespace report {

using namespace session;

struct Report
{
    QString path;   // "/emby/Sessions/Playing", ".../Progress" or ".../Stopped"
    QJsonObject body;
    qint64 atMs = 0;   // since the server started listening

    QString kind() const { return path.section(QLatin1Char('/'), 4, 4); }   // "", "Progress", "Stopped"
    QString event() const { return body.value(QStringLiteral("EventName")).toString(); }
    // "kind:event:paused", e.g. "Progress:pause:true", ":" for the start report's missing parts.
    QString summary() const
    {
        return kind() + QLatin1Char(':') + event() + QLatin1Char(':')
            + (body.value(QStringLiteral("IsPaused")).toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    }
};

inline QList<Report> reports(const FakeHttpServer &server)
{
    QList<Report> out;
    for (const FakeRequest &r : server.requests()) {
        if (r.method == "POST" && r.path.startsWith(QStringLiteral("/emby/Sessions/Playing")))
            out << Report{r.path, r.jsonObject(), r.elapsedMs};
    }
    return out;
}

inline QStringList summaries(const QList<Report> &list)
{
    QStringList out;
    for (const Report &r : list)
        out << r.summary();
    return out;
}

inline QList<Report> ofKind(const QList<Report> &list, const QString &kind, const QString &event = QString())
{
    QList<Report> out;
    for (const Report &r : list) {
        if (r.kind() == kind && (event.isNull() || r.event() == event))
            out << r;
    }
    return out;
}

// Captures what the player writes for the app while it lives.
struct OutputCapture
{
    QBuffer buffer;
    OutputCapture()
    {
        buffer.open(QIODevice::WriteOnly);
        StdoutMessenger::setDevice(&buffer);
    }
    ~OutputCapture() { StdoutMessenger::setDevice(nullptr); }

    QList<QByteArray> lines() const
    {
        QList<QByteArray> out = buffer.data().split('\n');
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
    QList<QJsonObject> messages(const QString &type) const
    {
        QList<QJsonObject> out;
        for (const QByteArray &line : lines()) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value(QStringLiteral("type")).toString() == type)
                out << o;
        }
        return out;
    }
};

// The clip for every item, its subtitles and PlaybackInfo for every item; no episodes.
inline void serveItems(Fixture &fx)
{
    fx.server.onRegex("GET", QRegularExpression("^/Videos/[^/]+/stream\\.mkv$"),
                      FakeResponse::of(200, fx.clip).withHeader("Content-Type", "video/x-matroska"));
    fx.server.onRegex("GET", QRegularExpression("^/emby/Videos/[^/]+/Subtitles/4/Stream\\.srt$"),
                      FakeResponse::text("1\n00:00:00,000 --> 00:00:05,000\nOuter\n\n"));
    fx.server.on("GET", "/emby/Shows/series1/Episodes", FakeResponse::json(QJsonObject{{"Items", QJsonArray{}}}));
    fx.server.on("GET", "/emby/Users/user1/Items/series1", FakeResponse::json(QJsonObject{{"Id", "series1"}}));
    fx.server.onRegex("POST", QRegularExpression("^(/emby)?/Items/([^/]+)/PlaybackInfo$"), [](const FakeRequest &r) {
        const QString id = r.path.section(QLatin1Char('/'), -2, -2);
        return FakeResponse::json(playbackInfo(id));
    });
    fx.server.onPrefix("POST", "/emby/Sessions/Playing", FakeResponse::of(204));
}

struct SessionOptions
{
    QString itemId = QStringLiteral("ep1");
    qint64 startUs = 1000000;   // the load starts at second 1; -1: no start position
    int embyServerId = 7;
    QJsonObject configExtra;
    QStringList mpvConf;     // extra lines for libmpv's configuration file
    QJsonObject dataExtra;   // start-up data keys set over the defaults
    bool realTime = false;   // Qt's timers instead of the fixture's manual clock
};

// A session whose 3 s clip has played to its end and is held there (keep-open pauses), so that a
// test can feed it libmpv's signals itself. `routes` runs before the session starts. Its timers
// run on the fixture's manual clock unless `options.realTime`.
inline std::unique_ptr<MpvPlayer> heldAtEnd(Fixture &fx, int *quits, const SessionOptions &options = {},
                                            const std::function<void(Fixture &)> &routes = {})
{
    QString error;
    if (!fx.setUp(3, QStringList{"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"} + options.mpvConf, &error)) {
        qWarning() << error;
        return nullptr;
    }
    serveItems(fx);
    if (routes)
        routes(fx);
    QJsonObject data = fx.playbackDataJson(episode(options.itemId, 1));
    data.insert("playbackInfo", playbackInfo(options.itemId));
    if (options.startUs >= 0)
        data.insert("position", options.startUs);
    data.insert("embyServerId", options.embyServerId);
    for (auto it = options.dataExtra.begin(); it != options.dataExtra.end(); ++it)
        data.insert(it.key(), it.value());
    QJsonObject config = fx.playerConfigJson();
    for (auto it = options.configExtra.begin(); it != options.configExtra.end(); ++it)
        config.insert(it.key(), it.value());
    auto player = std::make_unique<MpvPlayer>(PlayerConfig::fromJson(config), QtPlaybackData::fromJson(data), nullptr,
                                              options.realTime ? nullptr : &fx.clock);
    player->setQuitHandler([quits] { ++*quits; });
    if (!QTest::qWaitFor([&] { return player->getDuration() > 0 && player->getPaused(); }, 10000))
        return nullptr;
    // Let the report one second after the last seek go out, so that nothing is still due.
    if (options.realTime) {
        QTest::qWait(1300);
    } else {
        fx.clock.advance(1000);
        // libmpv's last reports of the position at the end settle within a few tenths of a second.
        int steady = 0;
        int last = player->getPosition();
        for (int i = 0; i < 30 && steady < 3; ++i) {
            QTest::qWait(100);
            steady = player->getPosition() == last ? steady + 1 : 0;
            last = player->getPosition();
        }
    }
    return player;
}

}   // namespace report
