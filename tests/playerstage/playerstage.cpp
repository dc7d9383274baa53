/*
 * Plays both of a player's partners in one process: a fake media server answers its requests, and
 * a scripted engine stands where libmpv would. Making a player first sets the server's answers and
 * then builds the player through a factory that keeps hold of the new engine. Scripted reports go
 * out as signals of that engine, while commands come back into a log the stage owns. Reports and
 * reads follow the player made last, and do nothing or give empty results once the players are
 * ended. Ending waits for open requests, then parks the players until the next one is made or the
 * stage goes.
 */
#include "playerstage.h"

#include "danmumanager.h"
#include "mpvproperties.h"
#include "playbackdata.h"
#include "playerconfig.h"
#include "qmlregistration.h"
#include "repository.h"
#include "stdoutmessenger.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

namespace {

// The hold set in player() and the calls that count or release it must use this same name.
const QString kEpisodesGate = QStringLiteral("episodes");

QJsonObject episode(int number)
{
    // Ticks are 100 ns, so a minute has 600,000,000 and 24 minutes make 14,400,000,000. That
    // exceeds a 32-bit int, hence the qint64.
    return QJsonObject{{"Id", QStringLiteral("ep%1").arg(number)},
                       {"Name", QStringLiteral("Episode %1").arg(number)},
                       {"Type", "Episode"},
                       {"SeriesId", "series1"},
                       {"SeriesName", "Show"},
                       {"SeasonId", "season1"},
                       {"IndexNumber", number},
                       {"ParentIndexNumber", 1},
                       {"RunTimeTicks", qint64(24) * 600000000},
                       {"ImageTags", QJsonObject{{"Primary", QStringLiteral("tag-ep%1").arg(number)}}}};
}

// `fields` over `base`, key by key.
QJsonObject merged(QJsonObject base, const QVariantMap &fields)
{
    // The merge is one level deep: an object in `fields` replaces the whole object in `base`, and
    // a null value stays in the result as null.
    const QJsonObject over = QJsonObject::fromVariantMap(fields);
    for (auto it = over.begin(); it != over.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

}   // namespace

PlayerStage::PlayerStage(QObject *parent)
    : QObject(parent)
{
    _server.listen();
    _server.on("GET", "/emby/Users/user1/Items/series1", FakeResponse::json(QJsonObject{{"Id", "series1"}}));
    // The media server has no danmaku, and plays any episode the user switches to from the one
    // source of every item.
    _server.onPrefix("GET", "/emby/api/danmu/", FakeResponse::json(QByteArray(R"({"data":[]})")));
    // The handler reads `_source` when a request arrives, so this one route serves the source of
    // whichever player was made last.
    _server.onRegex("POST", QRegularExpression(QStringLiteral("^/emby/Items/[^/]+/PlaybackInfo$")), [this](const FakeRequest &) {
        return FakeResponse::json(QJsonObject{{"PlaySessionId", "session1"}, {"MediaSources", QJsonArray{_source}}});
    });
    _messages.open(QIODevice::WriteOnly);
    StdoutMessenger::setDevice(&_messages);
}

PlayerStage::~PlayerStage()
{
    // Players go while the server, clock and command log they point to still exist. Left to member
    // destruction, `_commands` would go before them, as it is declared later.
    _players.clear();
    _ended.clear();
    // The messenger must let go of the buffer before the buffer is destroyed with the stage.
    StdoutMessenger::setDevice(nullptr);
}

void PlayerStage::prepareApplication()
{
    registerPlayerQmlTypes();
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral(":/translations/ZelvoPlayer_en_US.qm")))
        QCoreApplication::installTranslator(translator);
}

PlayerStage *PlayerStage::install(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The session's and its HTTP client's debug lines stay out of the test's output.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // The engine is the stage's parent and deletes it; setting a context property passes no
    // ownership.
    auto *stage = new PlayerStage(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("stage"), stage);
    return stage;
}

MpvPlayer *PlayerStage::player(const QVariantMap &setup)
{
    // The controls the ended players were made with went at the end of their test.
    _ended.clear();
    const QJsonObject item = merged(episode(1), setup.value(QStringLiteral("item")).toMap());

    QJsonArray episodes;
    for (const QVariant &number : setup.value(QStringLiteral("episodes")).toList())
        episodes.append(episode(number.toInt()));
    FakeResponse list = FakeResponse::json(QJsonObject{{"Items", episodes}});
    if (setup.value(QStringLiteral("holdEpisodes")).toBool())
        list.withHold(kEpisodesGate);
    // The route is in place before the player exists, so no request of its session can come ahead
    // of it. Without "episodes" the list is empty.
    _server.on("GET", "/emby/Shows/series1/Episodes", list);

    // Giving "danmuConfig" in the setup replaces that whole object, so its "enable" must be given
    // again if it is still wanted.
    const QJsonObject config = merged(QJsonObject{{"videoOut", "libmpv"},
                                                  {"audioLanguage", "def"},
                                                  {"subtitleLanguage", "def"},
                                                  {"secondarySubtitleLanguage", "off"},
                                                  {"danmuConfig", QJsonObject{{"enable", true}}}},
                                      setup.value(QStringLiteral("config")).toMap());
    _source = QJsonObject{{"Id", "src1"},
                          {"Name", "1080p"},
                          {"Container", "mkv"},
                          {"Path", "/media/ep.mkv"},
                          {"MediaStreams", QJsonArray::fromVariantList(setup.value(QStringLiteral("streams")).toList())}};
    const QJsonObject data{{"embyServerUrl", _server.baseUrl().toString()},
                           {"isJellyfin", false},
                           {"embyUserId", "user1"},
                           {"accessToken", "tok123"},
                           {"deviceId", "dev1"},
                           {"userAgent", "ZelvoTest/1.0"},
                           {"authorization", "MediaBrowser Token=\"tok123\""},
                           {"item", item},
                           {"playbackInfo", QJsonObject{{"PlaySessionId", "session1"}, {"MediaSources", QJsonArray{_source}}}}};

    _engine = nullptr;
    _commands.clear();
    auto factory = [this](QObject *owner, const Mpv::Options &, const QList<Mpv::Observed> &) -> MpvEngine * {
        auto *engine = new ScriptedEngine(owner);
        // The log is attached before the session receives the engine, so even its first command is
        // caught.
        engine->commandLog = &_commands;
        _engine = engine;
        return engine;
    };
    _players.push_back(std::make_unique<MpvPlayer>(PlayerConfig::fromJson(config), QtPlaybackData::fromJson(data), nullptr,
                                                   &_clock, factory));
    MpvPlayer *made = _players.back().get();
    made->setQuitHandler([] {});
    // QML may take ownership of a parentless object returned by an invokable method, and its
    // garbage collector could then delete what the unique_ptr in `_players` owns.
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    return made;
}

void PlayerStage::endPlayers()
{
    // Every session of the process asks through the one client of the program (Repository), whose
    // requests stay on its connections when a session goes: what the test's sessions asked, and
    // what they asked on its answers, is answered now, not during the next test, where it would
    // meet the next test's routes (a held episode list, say). A list still held goes too.
    _server.release(kEpisodesGate);
    // The replies are looked up afresh at each check, so a request sent in reaction to an answer
    // is waited for too.
    const auto answered = [] {
        const QList<QNetworkReply *> replies = Repository::instance()->findChildren<QNetworkReply *>();
        return std::none_of(replies.cbegin(), replies.cend(), [](const QNetworkReply *reply) { return reply->isRunning(); });
    };
    // Events keep being processed during the wait. After 10 seconds a warning is logged and the
    // players are ended all the same.
    if (!QTest::qWaitFor(answered, 10000))
        qWarning("the requests of the players that ended are still unanswered");
    _engine = nullptr;
    _commands.clear();
    // Moving the pointers keeps the players alive for controls still bound to them; the clear
    // below only drops the emptied entries.
    for (std::unique_ptr<MpvPlayer> &made : _players)
        _ended.push_back(std::move(made));
    _players.clear();
}

void PlayerStage::reportTracks(const QVariantList &tracks)
{
    if (_engine)
        _engine->reportTracks(QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(tracks)).toJson(QJsonDocument::Compact)));
}

void PlayerStage::report(const QString &name, const QVariant &value)
{
    const std::optional<MpvProp> property = mpvPropertyNamed(name);
    if (!_engine || !property)
        return;
    // The session's own table decides which signal carries the value: a 1 reported for a Flag row
    // goes out as true. A property without a row sends nothing, and a None row drops the value.
    for (const PlaybackSession::PropertyRow &row : PlaybackSession::propertyTable()) {
        if (row.property != *property)
            continue;
        switch (row.format) {
        case Mpv::Format::Int:
            emit _engine->propertyChangedInt(name, value.toLongLong());
            break;
        case Mpv::Format::Double:
            emit _engine->propertyChangedDouble(name, value.toDouble());
            break;
        case Mpv::Format::Flag:
            emit _engine->propertyChangedBool(name, value.toBool());
            break;
        case Mpv::Format::String:
            emit _engine->propertyChangedString(name, value.toString());
            break;
        case Mpv::Format::None:
            emit _engine->propertyChangedGeneric(name);
            break;
        }
    }
}

QStringList PlayerStage::writes() const
{
    // Writes are kept in the engine and vanish with it, whereas commands outlive it in the stage's
    // log.
    return _engine ? _engine->writes : QStringList();
}

QString PlayerStage::lastWrite(const QString &name) const
{
    return _engine ? _engine->lastWrite(name) : QString();
}

QStringList PlayerStage::commands(const QString &name) const
{
    QStringList out;
    for (const QStringList &command : _commands) {
        // The first word must match exactly: after {"loadfile", "a"} and {"stop"}, asking for
        // "loadfile" gives just "loadfile a".
        if (!command.isEmpty() && command.first() == name)
            out << command.join(QLatin1Char(' '));
    }
    return out;
}

void PlayerStage::clearCalls()
{
    // The engine's own `commands` list is left as it is; commands() reads the stage's log.
    if (_engine)
        _engine->writes.clear();
    _commands.clear();
}

void PlayerStage::servePictures(const QString &file)
{
    QFile picture(file);
    // An unreadable file adds no route and reports nothing. Otherwise the bytes are read once,
    // here, so later changes to the file are not served.
    if (!picture.open(QIODevice::ReadOnly))
        return;
    const QByteArray type = file.endsWith(QLatin1String(".svg")) ? "image/svg+xml" : "image/png";
    _server.onRegex("GET", QRegularExpression(QStringLiteral("^/emby/Items/[^/]+/Images/")),
                    FakeResponse::of(200, picture.readAll()).withHeader("Content-Type", type));
}

bool PlayerStage::episodesAsked() const
{
    // Turns true only when the request has reached the server, so a test can wait for it before
    // releasing the list.
    return _server.heldCount(kEpisodesGate) > 0;
}

void PlayerStage::releaseEpisodes()
{
    _server.release(kEpisodesGate);
}

void PlayerStage::failWith(const QString &text)
{
    // Acts on the player made last; after endPlayers() there is none and the call does nothing.
    if (!_players.empty())
        _players.back()->setErrorMessage(text);
}

bool PlayerStage::pointerHidden() const
{
    // The override cursor belongs to the whole application, and the topmost one counts.
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BlankCursor;
}

void PlayerStage::showPointer()
{
    // Override cursors stack: two set calls need two restores, so this repeats until none is left.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void PlayerStage::resetDanmaku()
{
    // The manager is the process's single instance, so its tracks would otherwise carry over from
    // one test to the next.
    DanmuManager::instance(QCoreApplication::instance())->reset();
}
