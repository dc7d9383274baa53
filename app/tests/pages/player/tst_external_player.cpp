// The external mpv player against a fake mpv and the loopback fake server: the play list, the
// exact command line, which playback information is fetched, what mpv writes reaching the user
// (one toast per kind of failure), the failures (each one error toast, mpv not started, the call
// still completing), unsafe play addresses, mpv living on after the call and its caller are gone,
// and the access token kept off mpv's command line, which any user of the machine may read. The
// real mpv plays a clip made with ffmpeg to its end without one toast (its status line stays off)
// from addresses whose token it gets from the private list, and a film the server does not have
// reaches the user as mpv's one error line.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "server_test_support.h"
#include "common/state/holder_guard.h"
#include "common/global/app_config_cubit.h"
#include "common/network/error_toast.h"
#include "fakehttpserver.h"
#include "generated/l10n.h"
#include "pages/player/external_player.h"

using namespace server_test;

namespace {

const QByteArray kToken = "tok-emby";

QByteArray episodeJson(int n, const QString &id = {})
{
    return QStringLiteral(R"({"Id":"%1","Name":"Ep %2","Type":"Episode","SeriesName":"Show",)"
                          R"("PremiereDate":"2019-05-01T00:00:00.0000000Z","ParentIndexNumber":1,"IndexNumber":%2})")
        .arg(id.isEmpty() ? QStringLiteral("e%1").arg(n) : id)
        .arg(n)
        .toUtf8();
}

Item episode(int n, const QString &id = {})
{
    return Item::fromJson(json::parse(episodeJson(n, id)));
}

QList<Item> season(int count)
{
    QList<Item> items;
    for (int n = 1; n <= count; ++n)
        items.append(episode(n));
    return items;
}

Item movie()
{
    return Item::fromJson(json::parse(R"({"Id":"m1","Name":"Film","Type":"Movie","ProductionYear":2001})"));
}

// One source of `id`: played through its DirectStreamUrl, with an embedded and an external
// subtitle of its own.
QString sourceJson(const QString &itemId, const QString &sourceId)
{
    return QStringLiteral(
               R"({"Id":"%2","Name":"%2","Container":"mkv","Path":"/media/%2.mkv","Protocol":"File","Type":"Default",)"
               R"("DirectStreamUrl":"/videos/%1/original.mkv?MediaSourceId=%2&api_key=tok-emby",)"
               R"("MediaStreams":[{"Type":"Audio","Index":1,"IsExternal":false},)"
               R"({"Type":"Subtitle","Index":2,"IsExternal":false},)"
               R"({"Type":"Subtitle","Index":3,"IsExternal":true,"DisplayTitle":"English SRT",)"
               R"("DeliveryUrl":"/Videos/%1/%2/Subtitles/3/Stream.srt?api_key=tok-emby"}]})")
        .arg(itemId, sourceId);
}

QByteArray playbackInfoJson(const QString &itemId, int sources)
{
    QStringList list;
    for (int i = 0; i < sources; ++i)
        list << sourceJson(itemId, itemId + QLatin1Char('-') + QChar(u'a' + i));
    return QStringLiteral(R"({"MediaSources":[%1],"PlaySessionId":"ps-%2"})").arg(list.join(QLatin1Char(',')), itemId).toUtf8();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList readArgs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList args;
    for (const QByteArray &part : file.readAll().split('\0'))
        args << QString::fromUtf8(part);
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();
    return args;
}

// The private folder the command line names for mpv's script, or {} when it names none.
QString addressFolder(const QStringList &args)
{
    const QStringList scripts = args.filter(QRegularExpression(QStringLiteral("^--script=")));
    return scripts.isEmpty() ? QString() : QFileInfo(scripts.first().mid(9)).path();
}

// What a local user reads of a process's command line.
QByteArray commandLineOf(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The "--{ ... --}" groups of a command line.
QList<QStringList> groups(const QStringList &args)
{
    QList<QStringList> result;
    QStringList current;
    bool inside = false;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--{")) {
            inside = true;
            current.clear();
        } else if (arg == QLatin1String("--}")) {
            inside = false;
            result.append(current);
        } else if (inside) {
            current.append(arg);
        }
    }
    return result;
}

struct Toast
{
    QString text;
    ToastSeverity severity;
};

// What this process writes to its standard output between start() and stop(), into a file.
class StdoutCapture
{
public:
    bool start(const QString &path)
    {
        _path = path;
        std::fflush(stdout);
        _saved = ::dup(STDOUT_FILENO);
        const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (_saved < 0 || file < 0)
            return false;
        ::dup2(file, STDOUT_FILENO);
        ::close(file);
        return true;
    }
    QByteArray stop()
    {
        std::fflush(stdout);
        if (_saved >= 0) {
            ::dup2(_saved, STDOUT_FILENO);
            ::close(_saved);
            _saved = -1;
        }
        QFile out(_path);
        return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    }
    ~StdoutCapture() { stop(); }

private:
    QString _path;
    int _saved = -1;
};

// A screen that waits for the player and is then closed, as the detail pages do.
class Caller : public QObject
{
public:
    bool done = false;
    QCoro::Task<void> run(EmbyServer server, PlaybackData data)
    {
        const ObjectGuard self(this);
        QCoro::Task<void> playing = ExternalPlayer::play(std::move(server), std::move(data));
        co_await std::move(playing);
        if (self)
            self->done = true;
    }
};

}   // namespace

class TestExternalPlayer : public QObject
{
    Q_OBJECT

    Environment _env;
    QTemporaryDir _scratch;
    FakeHttpServer _server;
    EmbyServer _emby;
    QList<Toast> _toasts;
    QSet<QString> _failing;               // items whose playback information fails
    QSet<QString> _singleSource;          // items with one source only
    QSet<QString> _noSource;              // items without sources
    QString _channelPath;                 // the Path of channel "c1"
    QHash<QString, QByteArray> _infoOf;   // playback information of items that have their own
    int _run = 0;

    QString recordDir() const { return _scratch.filePath(QStringLiteral("record-%1").arg(_run)); }
    QString record(const char *name) const { return QDir(recordDir()).filePath(QString::fromLatin1(name)); }

    void setProgram(const std::optional<QString> &path)
    {
        QCoro::waitFor(AppConfigCubit::instance()->update({.externalMpvPath = Wrapped<std::optional<QString>>{path}}));
    }

    int playbackInfoPosts() const
    {
        int count = 0;
        for (const FakeRequest &request : _server.requests())
            if (request.method == "POST" && request.path.endsWith(QLatin1String("/PlaybackInfo")))
                ++count;
        return count;
    }

    // Plays and gives mpv's command line once mpv has ended ({} when it was not started).
    QStringList play(const PlaybackData &data)
    {
        ++_run;
        qputenv("FAKE_MPV_RECORD", recordDir().toUtf8());
        QCoro::waitFor(ExternalPlayer::play(_emby, data));
        if (!QTest::qWaitFor([] { return ExternalPlayer::runningCount() == 0; }, 20000))
            qWarning("mpv did not exit");
        return readArgs(record("args"));
    }

    QString base() const { return _server.baseUrl().toString(); }

    // The next mpv stops after half its error line, recorded, until the returned file exists.
    QString holdNextMpv()
    {
        const QString release = _scratch.filePath(QStringLiteral("release"));
        qputenv("FAKE_MPV_RELEASE", release.toUtf8());
        ++_run;
        qputenv("FAKE_MPV_RECORD", recordDir().toUtf8());
        return release;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_env.setUp());
        QVERIFY(_scratch.isValid());
        QVERIFY(QCoro::waitFor(AppConfigCubit::init(_env.path() + QStringLiteral("/support"))));
        AppConfigCubit::startupMaintenance().waitForFinished();
        QVERIFY(_server.listen());
        connect(&ToastUtil::instance(), &ToastUtil::toastRequested, this,
                [this](const QString &text, ToastSeverity severity) { _toasts.append({text, severity}); });
    }

    void init()
    {
        removeAllServers();
        _server.clearRoutes();
        _server.clearRequests();
        _failing.clear();
        _singleSource.clear();
        _noSource.clear();
        _channelPath.clear();
        _infoOf.clear();
        _toasts.clear();
        qunsetenv("FAKE_MPV_RELEASE");
        qunsetenv("FAKE_MPV_STDOUT");
        qunsetenv("FAKE_MPV_STDERR");
        qunsetenv("FAKE_MPV_ERRORS");
        qunsetenv("FAKE_MPV_LIBRARIES");
        setProgram(QStringLiteral(FAKE_MPV));
        _emby = addServer(server(base(), QString::fromLatin1(kToken)));
        _server.onRegex("POST", QRegularExpression(QStringLiteral("^/emby/Items/([^/]+)/PlaybackInfo$")),
                        [this](const FakeRequest &request) {
                            const QString id = request.path.section(QLatin1Char('/'), 3, 3);
                            if (_failing.contains(id))
                                return FakeResponse::of(500, "broken");
                            if (_infoOf.contains(id))
                                return FakeResponse::json(_infoOf.value(id));
                            if (id == QLatin1String("c1"))
                                return FakeResponse::json(QStringLiteral(R"({"MediaSources":[{"Id":"c1-a","Name":"live",)"
                                                                         R"("Container":"ts","Path":"%1","Protocol":"Http",)"
                                                                         R"("Type":"Default","MediaStreams":[]}]})")
                                                              .arg(_channelPath)
                                                              .toUtf8());
                            if (_noSource.contains(id))
                                return FakeResponse::json(R"({"MediaSources":[],"PlaySessionId":"x"})");
                            return FakeResponse::json(playbackInfoJson(id, _singleSource.contains(id) ? 1 : 2));
                        });
    }

    // How many items the list holds, which, and which playback information is fetched.
    void playList_data()
    {
        QTest::addColumn<Item>("item");
        QTest::addColumn<bool>("withSeason");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QStringList>("expected");   // item ids, in play order

        QTest::newRow("movie: one group") << movie() << false << false << QStringList{"m1"};
        QTest::newRow("movie with its information cached: nothing fetched")
            << movie() << false << true << QStringList{"m1"};
        QTest::newRow("first of a season of 12: five groups")
            << episode(1) << true << false << QStringList{"e1", "e2", "e3", "e4", "e5"};
        QTest::newRow("first cached: the four others fetched")
            << episode(1) << true << true << QStringList{"e1", "e2", "e3", "e4", "e5"};
        QTest::newRow("second to last: two groups") << episode(11) << true << true << QStringList{"e11", "e12"};
        QTest::newRow("last: one group") << episode(12) << true << false << QStringList{"e12"};
        QTest::newRow("found by season and episode number")
            << episode(10, QStringLiteral("other-id")) << true << false << QStringList{"e10", "e11", "e12"};
        QTest::newRow("episode not in the season: alone")
            << episode(40, QStringLiteral("x40")) << true << false << QStringList{"x40"};
        QTest::newRow("episode without a season list: alone") << episode(3) << false << false << QStringList{"e3"};
    }

    void playList()
    {
        QFETCH(Item, item);
        QFETCH(bool, withSeason);
        QFETCH(bool, cached);
        QFETCH(QStringList, expected);

        PlaybackData data;
        data.item = item;
        if (withSeason)
            data.episodes = season(12);
        if (cached)
            data.playbackInfo = PlaybackInfo::fromJson(json::parse(playbackInfoJson(item.id, 2)));
        data.startPosition = std::chrono::seconds(30);
        data.audioStreamIndex = 0;
        data.subtitleStreamIndex = 0;

        const QList<QStringList> played = groups(play(data));
        QCOMPARE(played.size(), expected.size());
        // What mpv's script gives back for the addresses the command line names.
        const QJsonObject whole =
            QJsonDocument::fromJson(readFile(record("addresses"))).object().value(QStringLiteral("addresses")).toObject();
        for (qsizetype i = 0; i < played.size(); ++i) {
            const QStringList &group = played.at(i);
            const QString id = expected.at(i);
            // Its own address and its own subtitle file only.
            const QString video = base() + "/emby/videos/" + id + "/original.mkv?MediaSourceId=" + id + "-a";
            const QString subtitle = base() + "/Videos/" + id + "/" + id + "-a/Subtitles/3/Stream.srt";
            QCOMPARE(group.first(), video);
            const QStringList files = group.filter(QStringLiteral("--sub-file="));
            QCOMPARE(files, QStringList{"--sub-file=" + subtitle});
            QCOMPARE(whole.value(video).toString(), video + "&api_key=" + kToken);
            QCOMPARE(whole.value(subtitle).toString(), subtitle + "?api_key=" + kToken);
            // Start and stream choices for the first item only.
            const bool first = i == 0;
            QCOMPARE(group.contains(QStringLiteral("--start=30")), first);
            QCOMPARE(group.contains(QStringLiteral("--aid=1")), first);
            QCOMPARE(group.contains(QStringLiteral("--sid=1")), first);
        }
        // The item's own cached information serves it; every other item is asked for once.
        QCOMPARE(playbackInfoPosts(), int(expected.size()) - (cached ? 1 : 0));
        QCOMPARE(_toasts.size(), 1);   // mpv's one line
    }

    void exactArguments()
    {
        PlaybackData data;
        data.item = movie();
        data.startPosition = std::chrono::microseconds(90'900'000);
        data.audioStreamIndex = 0;
        data.subtitleStreamIndex = -1;
        const QStringList args = play(data);
        const QString folder = addressFolder(args);
        QVERIFY(!folder.isEmpty());
        const QString list = folder + "/addresses.json";
        const QStringList expected{
            "--quiet",
            "--msg-level=all=error",
            "--ytdl=no",
            "--script=" + folder + "/zelvo-addresses.lua",
            "--script-opts=zelvo-addresses=%" + QString::number(list.toUtf8().size()) + "%" + list,
            "--{",
            base() + "/emby/videos/m1/original.mkv?MediaSourceId=m1-a",
            "--sub-file=" + base() + "/Videos/m1/m1-a/Subtitles/3/Stream.srt",
            "--force-media-title=Film (2001)",
            "--start=90",
            "--aid=1",
            "--sid=no",
            "--}",
            "--force-window=immediate"};
        QCOMPARE(args, expected);
    }

    void episodeTitle()
    {
        PlaybackData data;
        data.item = episode(3);
        const QList<QStringList> played = groups(play(data));
        QCOMPARE(played.size(), 1);
        QVERIFY(played.first().contains(QStringLiteral("--force-media-title=Show (2019) S1E3 - Ep 3")));
    }

    // The version chosen for the first item is taken by position for the following ones; an item
    // without that position plays its first source.
    void sourceCarriedByPosition()
    {
        _singleSource = {QStringLiteral("e3")};
        PlaybackData data;
        data.item = episode(2);
        data.episodes = season(12);
        data.sourceId = QStringLiteral("e2-b");
        const QList<QStringList> played = groups(play(data));
        QCOMPARE(played.size(), 5);
        const QStringList sources{"e2-b", "e3-a", "e4-b", "e5-b", "e6-b"};
        for (qsizetype i = 0; i < played.size(); ++i)
            QVERIFY2(played.at(i).first().contains("MediaSourceId=" + sources.at(i)), qPrintable(played.at(i).first()));
    }

    // The server lists an external subtitle before the embedded one: mpv counts the file's own
    // subtitle first, so choosing the embedded one is track 1 and the external one track 2.
    void subtitleNumbering_data()
    {
        QTest::addColumn<qint64>("choice");
        QTest::addColumn<QString>("expected");
        QTest::newRow("embedded listed second") << qint64(1) << "--sid=1";
        QTest::newRow("external listed first") << qint64(0) << "--sid=2";
    }

    void subtitleNumbering()
    {
        QFETCH(qint64, choice);
        QFETCH(QString, expected);
        _server.on("POST", "/emby/Items/m1/PlaybackInfo", FakeResponse::json(QStringLiteral(R"({"MediaSources":[{"Id":"s","Name":"s","Container":"mkv","Path":"/m.mkv","Protocol":"File",)"
                                                                                            R"("DirectStreamUrl":"/videos/m1/original.mkv?api_key=tok-emby","MediaStreams":[)"
                                                                                            R"({"Type":"Subtitle","Index":3,"IsExternal":true,"DeliveryUrl":"/Videos/m1/s/Subtitles/3/Stream.srt"},)"
                                                                                            R"({"Type":"Subtitle","Index":2,"IsExternal":false}]}]})")
                                                                                 .toUtf8()));
        PlaybackData data;
        data.item = movie();
        data.subtitleStreamIndex = choice;
        const QStringList args = play(data);
        QCOMPARE(args.filter(QStringLiteral("--sid=")), QStringList{expected});
    }

    // Stream choices turned into mpv's track ids, on a source with external subtitles before,
    // between and after the embedded ones, one of them without an address.
    void streamArguments_data()
    {
        QTest::addColumn<std::optional<qint64>>("audio");
        QTest::addColumn<std::optional<qint64>>("subtitle");
        QTest::addColumn<QStringList>("expected");

        const std::optional<qint64> none;
        QTest::newRow("no choices: no arguments") << none << none << QStringList{};
        QTest::newRow("audio off, subtitle off") << std::optional<qint64>(-1) << std::optional<qint64>(-1)
                                                 << QStringList{"--aid=no", "--sid=no"};
        QTest::newRow("third audio") << std::optional<qint64>(2) << none << QStringList{"--aid=3"};
        QTest::newRow("first embedded subtitle, listed second")
            << none << std::optional<qint64>(1) << QStringList{"--sid=1"};
        QTest::newRow("second embedded subtitle") << none << std::optional<qint64>(3) << QStringList{"--sid=2"};
        QTest::newRow("first external: after the embedded ones")
            << none << std::optional<qint64>(0) << QStringList{"--sid=3"};
        QTest::newRow("last external: the unaddressed one is not counted")
            << none << std::optional<qint64>(4) << QStringList{"--sid=4"};
        QTest::newRow("external without an address: no choice")
            << none << std::optional<qint64>(2) << QStringList{};
        QTest::newRow("position outside the list: no choice")
            << none << std::optional<qint64>(9) << QStringList{};
    }

    void streamArguments()
    {
        QFETCH(std::optional<qint64>, audio);
        QFETCH(std::optional<qint64>, subtitle);
        QFETCH(QStringList, expected);

        const auto stream = [](bool external) {
            MediaStream s;
            s.type = QStringLiteral("Subtitle");
            s.isExternal = external;
            return s;
        };
        ExternalPlayer::PlayEntry entry;
        entry.url = QStringLiteral("http://h/v");
        entry.title = QStringLiteral("T");
        entry.subtitleStreams = {stream(true), stream(false), stream(true), stream(false), stream(true)};
        entry.subtitleFiles = {QStringLiteral("http://h/a.srt"), std::nullopt, std::nullopt, std::nullopt,
                               QStringLiteral("http://h/c.srt")};
        const QStringList args = ExternalPlayer::_arguments({entry, entry}, std::nullopt, audio, subtitle);
        QStringList expectedArgs{"--quiet", "--msg-level=all=error", "--ytdl=no", "--{", "http://h/v", "--sub-file=http://h/a.srt",
                                 "--sub-file=http://h/c.srt", "--force-media-title=T"};
        expectedArgs << expected << "--}"
                     << QStringList{"--{", "http://h/v", "--sub-file=http://h/a.srt", "--sub-file=http://h/c.srt",
                                    "--force-media-title=T", "--}", "--force-window=immediate"};
        QCOMPARE(args, expectedArgs);
    }

    // mpv's error line (on its standard output, as mpv writes them) reaches the user as a toast
    // and our own standard output, tokens masked in both; its messages below the error level are
    // not asked for.
    void output()
    {
        qputenv("FAKE_MPV_STDOUT", "[cplayer] Playing: " + base().toUtf8() + "/v?api_key=" + kToken + "\n");
        StdoutCapture capture;
        QVERIFY(capture.start(_scratch.filePath(QStringLiteral("stdout"))));
        PlaybackData data;
        data.item = movie();
        const QStringList args = play(data);
        const QByteArray echoed = capture.stop();
        QVERIFY(!args.isEmpty());

        const QString failed = QStringLiteral("Failed to open \u00e9 ") + base()
            + "/emby/videos/m1/original.mkv?MediaSourceId=m1-a&api_key=<redacted>";
        QCOMPARE(_toasts.size(), 1);
        QCOMPARE(_toasts.first().text, failed);
        QVERIFY2(echoed.contains(failed.toUtf8() + '\n'), echoed);
        QVERIFY2(!echoed.contains("[cplayer]"), echoed);
        QVERIFY(!echoed.contains(kToken));
    }

    // As a curious user of the machine: while mpv plays, its command line (readable by anyone)
    // holds no access token. mpv gets the whole addresses from a list in a folder of the user's
    // own, which its script removes once read; the folder goes when mpv ends.
    void noSecretOnTheCommandLine()
    {
        const QString release = holdNextMpv();
        PlaybackData data;
        data.item = episode(1);
        data.episodes = season(3);
        QCoro::waitFor(ExternalPlayer::play(_emby, data));
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(record("partial")), "mpv did not start", 20000);
        const pid_t pid = pid_t(readFile(record("pid")).toLongLong());
        QVERIFY(pid > 0);

        const QByteArray commandLine = commandLineOf(pid);
        QVERIFY(commandLine.contains("/emby/videos/e1/original.mkv?MediaSourceId=e1-a"));
        QVERIFY2(!commandLine.contains(kToken), commandLine.constData());
        const QJsonObject list = QJsonDocument::fromJson(readFile(record("addresses"))).object();
        const QJsonObject whole = list.value(QStringLiteral("addresses")).toObject();
        QCOMPARE(whole.value(base() + "/emby/videos/e3/original.mkv?MediaSourceId=e3-a").toString(),
                 base() + "/emby/videos/e3/original.mkv?MediaSourceId=e3-a&api_key=" + kToken);
        // The external subtitles' titles, by the names the command line gives their addresses.
        const QJsonObject titles = list.value(QStringLiteral("titles")).toObject();
        QCOMPARE(titles.value(base() + "/Videos/e2/e2-a/Subtitles/3/Stream.srt").toString(), QStringLiteral("English SRT"));
        QVERIFY2(!QJsonDocument(titles).toJson().contains(kToken), QJsonDocument(titles).toJson().constData());
        QCOMPARE(readFile(record("addresses-mode")), QByteArray("600 700"));
        const QString folder = addressFolder(readArgs(record("args")));
        QVERIFY(QFileInfo::exists(folder + "/zelvo-addresses.lua"));
        QVERIFY(!QFileInfo::exists(folder + "/addresses.json"));

        QFile(release).open(QIODevice::WriteOnly);
        QTRY_VERIFY2_WITH_TIMEOUT(ExternalPlayer::runningCount() == 0, "mpv did not end", 20000);
        QVERIFY(!QFileInfo::exists(folder));
        QFile::remove(release);
    }

    // The play's private folder swapped for a link while mpv plays: at its end the link goes, and
    // what it pointed at keeps its files.
    void privateFolderSwappedForALink()
    {
        const QString release = holdNextMpv();
        PlaybackData data;
        data.item = movie();
        QCoro::waitFor(ExternalPlayer::play(_emby, data));
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(record("partial")), "mpv did not start", 20000);
        const QString folder = addressFolder(readArgs(record("args")));
        QVERIFY(!folder.isEmpty());
        const QString outside = _scratch.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        QFile theirs(QDir(outside).filePath(QStringLiteral("theirs.txt")));
        QVERIFY(theirs.open(QIODevice::WriteOnly) && theirs.write("keep") == 4);
        theirs.close();
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(outside, folder));

        QFile(release).open(QIODevice::WriteOnly);
        QTRY_VERIFY2_WITH_TIMEOUT(ExternalPlayer::runningCount() == 0, "mpv did not end", 20000);
        QFile::remove(release);
        // The clean-up follows mpv's end.
        QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo(folder).isSymLink() || !theirs.exists(), "nothing was cleared", 20000);
        QVERIFY2(theirs.exists(), "the link's target was emptied");
        QVERIFY2(!QFileInfo(folder).isSymLink(), "the link stayed");
    }

    // Addresses in the forms servers write them: an id's "#" left unencoded in a path (the rest
    // of the path and the query behind it), items separated by ";", a token's name percent-encoded.
    // While mpv plays, its command line holds no token; mpv gets the whole addresses from the
    // list, and its failure, which names the whole address, reaches the user masked.
    void serverAddressForms_data()
    {
        QTest::addColumn<QString>("streamUrl");
        QTest::addColumn<QString>("subtitleUrl");
        QTest::newRow("a hash in the subtitle's path")
            << "/videos/m1/original.mkv?MediaSourceId=m1-a&api_key=tok-emby"
            << "/Videos/m0001/ms#x/Subtitles/3/0/Stream.srt?api_key=tok-emby";
        QTest::newRow("semicolons between items") << "/videos/m1/original.mkv?Static=true;api_key=tok-emby"
                                                  << "/Videos/m1/m1-a/Subtitles/3/Stream.srt?Static=true;api_key=tok-emby";
        QTest::newRow("an encoded name") << "/videos/m1/original.mkv?Static=true&api%5Fkey=tok-emby"
                                         << "/Videos/m1/m1-a/Subtitles/3/Stream.srt?api%5Fkey=tok-emby";
    }
    void serverAddressForms()
    {
        QFETCH(QString, streamUrl);
        QFETCH(QString, subtitleUrl);
        _infoOf.insert(QStringLiteral("m1"),
                       QStringLiteral(R"({"MediaSources":[{"Id":"m1-a","Name":"m1-a","Container":"mkv",)"
                                      R"("Protocol":"File","Type":"Default","DirectStreamUrl":"%1","MediaStreams":[)"
                                      R"({"Type":"Subtitle","Index":3,"IsExternal":true,"DisplayTitle":"English SRT",)"
                                      R"("DeliveryUrl":"%2"}]}],"PlaySessionId":"ps-m1"})")
                           .arg(streamUrl, subtitleUrl)
                           .toUtf8());
        const QString release = holdNextMpv();
        PlaybackData data;
        data.item = movie();
        QCoro::waitFor(ExternalPlayer::play(_emby, data));
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(record("partial")), "mpv did not start", 20000);
        const pid_t pid = pid_t(readFile(record("pid")).toLongLong());
        QVERIFY(pid > 0);

        const QByteArray commandLine = commandLineOf(pid);
        QVERIFY2(commandLine.contains("--sub-file="), commandLine.constData());
        QVERIFY2(!commandLine.contains(kToken), QByteArray(commandLine).replace('\0', ' ').constData());
        const QJsonObject whole =
            QJsonDocument::fromJson(readFile(record("addresses"))).object().value(QStringLiteral("addresses")).toObject();
        QStringList given;
        for (const QJsonValue &address : whole)
            given << address.toString();
        QStringList expected{base() + "/emby" + streamUrl, base() + subtitleUrl};
        given.sort();
        expected.sort();
        QCOMPARE(given, expected);

        QFile(release).open(QIODevice::WriteOnly);
        QTRY_VERIFY2_WITH_TIMEOUT(ExternalPlayer::runningCount() == 0, "mpv did not end", 20000);
        QFile::remove(release);
        QCOMPARE(_toasts.size(), 1);
        QVERIFY2(_toasts.first().text.startsWith(QStringLiteral("Failed to open \u00e9 ") + base()),
                 qPrintable(_toasts.first().text));
        QVERIFY2(!_toasts.first().text.contains(QString::fromLatin1(kToken)), qPrintable(_toasts.first().text));
    }

    // At most one toast per kind of failure and play: a film the server does not have is one
    // line (mpv's yt-dlp hook, which would add its own two, stays out); on a machine without
    // picture or sound the dozens of lines of mpv and its libraries are one toast for the video
    // output, one for the audio output, mpv's own word on it and the libraries' first line.
    void oneToastPerKindOfFailure_data()
    {
        QTest::addColumn<QByteArray>("errors");      // mpv's lines before the failed open
        QTest::addColumn<QByteArray>("libraries");   // its libraries' lines on standard error
        QTest::addColumn<QStringList>("expected");   // toasts besides the failed open
        QTest::newRow("a film the server does not have") << QByteArray() << QByteArray() << QStringList{};
        const QByteArray errors = "[vo/gpu] Can't open TTY for VT control: No such device or address\n"
                                  "[vo/gpu/opengl] Listing DRM devices with drmGetDevices failed! (No such file or directory)\n"
                                  "[vo/gpu/opengl] Failed to find a usable DRM primary node!\n"
                                  "[vo/gpu-next] Can't open TTY for VT control: No such device or address\n"
                                  "[vo/gpu-next/opengl] Failed to create KMS.\n"
                                  "[ao/alsa] Playback open error: No such file or directory\n"
                                  "[ao/jack] cannot open server\n"
                                  "[ao] Failed to initialize audio driver 'sdl'\n"
                                  "Could not open/initialize audio device -> no sound.\n";
        const QByteArray libraries = "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n"
                                     "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n"
                                     "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n"
                                     "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n";
        QTest::newRow("a machine without picture or sound")
            << errors << libraries
            << QStringList{"[vo/gpu] Can't open TTY for VT control: No such device or address",
                           "[ao/alsa] Playback open error: No such file or directory",
                           "Could not open/initialize audio device -> no sound.",
                           "error: XDG_RUNTIME_DIR is invalid or not set in the environment."};
    }
    void oneToastPerKindOfFailure()
    {
        QFETCH(QByteArray, errors);
        QFETCH(QByteArray, libraries);
        QFETCH(QStringList, expected);
        qputenv("FAKE_MPV_ERRORS", errors);
        qputenv("FAKE_MPV_LIBRARIES", libraries);
        PlaybackData data;
        data.item = movie();
        QVERIFY(!play(data).isEmpty());
        QStringList shown;
        for (const Toast &toast : std::as_const(_toasts))
            shown << toast.text;
        // Standard output and standard error arrive in no fixed order.
        expected << QStringLiteral("Failed to open \u00e9 ") + base()
                + "/emby/videos/m1/original.mkv?MediaSourceId=m1-a&api_key=<redacted>";
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);
    }

    // What mpv's standard error (where the libraries it loads complain) shows: its first line as
    // a toast, none for empty output or blank lines; a line without its end is shown when mpv exits.
    void errorLines_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing") << QByteArray() << QStringList{};
        QTest::newRow("one line") << QByteArray("Error opening input\n") << QStringList{"Error opening input"};
        QTest::newRow("blank lines, then two lines") << QByteArray("\r\n\r\n  \nfirst\nsecond\n") << QStringList{"first"};
        QTest::newRow("a line without its end") << QByteArray("last") << QStringList{"last"};
        // What a terminal would act on is not shown.
        QTest::newRow("colours") << QByteArray("\x1b[1;31m[file] Cannot open file 'a.mkv'\x1b[0m\n")
                                 << QStringList{"[file] Cannot open file 'a.mkv'"};
        QTest::newRow("line erased before it") << QByteArray("\r\x1b[KFailed to open a.mkv.\n")
                                               << QStringList{"Failed to open a.mkv."};
        QTest::newRow("window title and a bell") << QByteArray("\x1b]0;mpv\x07"
                                                               "Error\x07 in a.mkv\n")
                                                 << QStringList{"Error in a.mkv"};
    }

    void errorLines()
    {
        QFETCH(QByteArray, written);
        QFETCH(QStringList, expected);
        qputenv("FAKE_MPV_STDERR", written);
        PlaybackData data;
        data.item = movie();
        QVERIFY(!play(data).isEmpty());
        QStringList shown;
        for (const Toast &toast : std::as_const(_toasts))
            shown << toast.text;
        QCOMPARE(shown, expected);
    }

    // play completes once mpv runs; mpv goes on after the caller is gone, a line it has only half
    // written waits for its end (the cut lies inside "é"), and it is tidied up when it exits.
    void outlivesCaller()
    {
        const QString release = holdNextMpv();
        PlaybackData data;
        data.item = movie();
        auto *caller = new Caller;
        QCoro::waitFor(caller->run(_emby, data));
        QVERIFY(caller->done);
        delete caller;

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record("partial")), 20000);
        QFile pidFile(record("pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(pidFile.readAll().toLongLong());
        QVERIFY(pid > 0);
        QTest::qWait(200);
        QCOMPARE(ExternalPlayer::runningCount(), 1);
        QCOMPARE(::kill(pid, 0), 0);
        QCOMPARE(_toasts.size(), 0);

        QFile(release).open(QIODevice::WriteOnly);
        QTRY_COMPARE_WITH_TIMEOUT(ExternalPlayer::runningCount(), 0, 20000);
        QCOMPARE(_toasts.size(), 1);
        QVERIFY2(_toasts.first().text.startsWith(QStringLiteral("Failed to open \u00e9 http://")),
                 qPrintable(_toasts.first().text));
        QFile::remove(release);
    }

    // Every failure: one error toast, in the interface's language, mpv not started, the call
    // completes.
    void failures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("toastPart");
        QTest::newRow("wrong program path") << 0 << false << "/nonexistent/mpv cannot be started";
        QTest::newRow("a following episode's information fails") << 1 << false << "broken";
        QTest::newRow("an item without sources") << 2 << false << "Ep 2 has no media source";
        QTest::newRow("channel path taken as an option") << 3 << false << "Not a web address";
        QTest::newRow("channel path on this machine") << 4 << false << "Not a web address";
        QTest::newRow("channel path without scheme") << 5 << false << "Not a web address";
        QTest::newRow("wrong program path, zh_Hans") << 0 << true << QString::fromUtf8("无法启动 /nonexistent/mpv");
        QTest::newRow("an item without sources, zh_Hans") << 2 << true << QString::fromUtf8("Ep 2 没有媒体源");
        QTest::newRow("channel path taken as an option, zh_Hans") << 3 << true << QString::fromUtf8("不是网址，未播放");
        // An id the address holds encoded three times as long: over the system's limit of one
        // argument, which the user is told.
        QTest::newRow("an address longer than the system takes")
            << 6 << false << "was not started: one of its arguments is 180";
    }

    void failures()
    {
        QFETCH(int, kind);
        QFETCH(bool, chinese);
        QFETCH(QString, toastPart);
        S::load(chinese ? Locale::simplifiedChinese() : Locale::english());
        const auto english = qScopeGuard([] { S::load(Locale::english()); });
        PlaybackData data;
        data.item = episode(1);
        data.episodes = season(3);
        switch (kind) {
        case 0:
            setProgram(QStringLiteral("/nonexistent/mpv"));
            break;
        case 1:
            _failing = {QStringLiteral("e3")};
            break;
        case 2:
            _noSource = {QStringLiteral("e2")};
            break;
        case 6:
            _infoOf.insert(QStringLiteral("e1"),
                           QStringLiteral(R"({"MediaSources":[{"Id":"%1","Name":"long","Container":"mkv",)"
                                          R"("Path":"/media/long.mkv","Protocol":"File","Type":"Default",)"
                                          R"("MediaStreams":[]}],"PlaySessionId":"ps-e1"})")
                               .arg(QString(60000, QLatin1Char('#')))
                               .toUtf8());
            break;
        default:
            data.item = Item::fromJson(json::parse(R"({"Id":"c1","Name":"News","Type":"TvChannel"})"));
            data.episodes.reset();
            _channelPath = kind == 3 ? QStringLiteral("--script=x.lua")
                                     : (kind == 4 ? QStringLiteral("file:///etc/passwd") : QStringLiteral("/dev/video0"));
            break;
        }
        const QStringList args = play(data);
        QVERIFY2(args.isEmpty(), qPrintable(args.join(QLatin1Char(' '))));
        QVERIFY(!QFile::exists(record("pid")));
        QCOMPARE(_toasts.size(), 1);
        QCOMPARE(_toasts.first().severity, ToastSeverity::error);
        QVERIFY2(_toasts.first().text.contains(toastPart), qPrintable(_toasts.first().text));
        // No list of whole addresses stays behind.
        QTRY_COMPARE(QDir(AppConfigCubit::qtLaunchCacheDir()).entryList({QStringLiteral("mpv-*")}, QDir::AllEntries | QDir::System),
                     QStringList());
    }

    void safeAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("safe");
        QTest::newRow("http") << "http://10.0.0.2:8096/emby/videos/1/original.mkv?api_key=t" << true;
        QTest::newRow("https, upper-case scheme") << "HTTPS://example.org/live.m3u8" << true;
        QTest::newRow("live channel with a space") << "http://tv.example.org/ch 1.ts" << true;
        QTest::newRow("leading space") << " http://example.org/a.mkv" << false;
        QTest::newRow("option") << "--script=x.lua" << false;
        QTest::newRow("file address") << "file:///etc/passwd" << false;
        QTest::newRow("local path") << "/srv/media/a.mkv" << false;
        QTest::newRow("other protocol") << "rtmp://example.org/live" << false;
        QTest::newRow("no host") << "http:///etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }

    void safeAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, safe);
        QCOMPARE(ExternalPlayer::isSafePlayUrl(address), safe);
    }

    // The real mpv (no picture, no sound) against the server, which answers only addresses with
    // the token: a short clip and its subtitle, named without the token on mpv's command line
    // (read while mpv plays), reach it whole through mpv's script and the clip plays to its end
    // without one toast (its status line, redrawn many times a second while it plays, stays off);
    // a film the server does not have reaches the user as mpv's one error line, token masked
    // (mpv's yt-dlp hook stays out).
    void realMpv_data()
    {
        QTest::addColumn<bool>("served");
        QTest::newRow("plays to its end") << true;
        QTest::newRow("address not found") << false;
    }

    void realMpv()
    {
        QFETCH(bool, served);
        const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (mpv.isEmpty() || ffmpeg.isEmpty())
            QSKIP("mpv and ffmpeg are not installed (scripts/install-deps.sh)");
        const auto withToken = [](const FakeRequest &r) { return r.queryItem(QStringLiteral("api_key")) == QString::fromLatin1(kToken); };
        if (served) {
            const QString clip = _scratch.filePath(QStringLiteral("clip.mkv"));
            QProcess make;
            make.start(ffmpeg, {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine=frequency=440", "-t", "2", "-c:v", "mpeg4", "-c:a", "mp2", "-shortest", clip});
            QVERIFY2(make.waitForFinished(60000) && make.exitCode() == 0, make.readAllStandardError().constData());
            QFile clipFile(clip);
            QVERIFY(clipFile.open(QIODevice::ReadOnly));
            // The first answer waits until the test has read mpv's command line.
            auto held = std::make_shared<bool>(false);
            _server.on("GET", "/emby/videos/m1/original.mkv",
                       [withToken, held, video = clipFile.readAll()](const FakeRequest &r) {
                           if (!withToken(r))
                               return FakeResponse::of(401);
                           FakeResponse answer = FakeResponse::of(200, video).withHeader("Content-Type", "video/x-matroska");
                           if (!std::exchange(*held, true))
                               answer.withHold(QStringLiteral("video"));
                           return answer;
                       });
            // The film's external subtitle, which mpv fetches beside it.
            _server.on("GET", "/Videos/m1/m1-a/Subtitles/3/Stream.srt", [withToken](const FakeRequest &r) {
                return withToken(r) ? FakeResponse::of(200, "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n")
                                          .withHeader("Content-Type", "application/x-subrip")
                                    : FakeResponse::of(401);
            });
        } else {
            _server.on("GET", "/emby/videos/m1/original.mkv", FakeResponse::of(404, "Not Found"));
        }
        // The user's mpv, told to draw and sound nothing; it reads no configuration of this
        // machine. It notes its process id first.
        const QString pidFile = _scratch.filePath(QStringLiteral("mpv-pid"));
        QFile::remove(pidFile);
        const QString wrapper = _scratch.filePath(QStringLiteral("mpv-null"));
        QFile script(wrapper);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // A script of the test's own notes the track list mpv shows once the file is open.
        const QString tracksFile = _scratch.filePath(QStringLiteral("mpv-tracks"));
        QFile::remove(tracksFile);
        const QString probe = _scratch.filePath(QStringLiteral("probe.lua"));
        QFile probeScript(probe);
        QVERIFY(probeScript.open(QIODevice::WriteOnly));
        probeScript.write("mp.register_event('file-loaded', function()\n"
                          "    local f = io.open('"
                          + QFile::encodeName(tracksFile) + "', 'w')\n"
                                                            "    f:write(mp.get_property('track-list'))\n"
                                                            "    f:close()\n"
                                                            "end)\n");
        probeScript.close();
        script.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nexec '" + QFile::encodeName(mpv)
                     + "' --no-config --vo=null --ao=null '--script=" + QFile::encodeName(probe) + "' \"$@\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        setProgram(wrapper);

        StdoutCapture capture;
        QVERIFY(capture.start(_scratch.filePath(QStringLiteral("mpv-stdout"))));
        PlaybackData data;
        data.item = movie();
        QCoro::waitFor(ExternalPlayer::play(_emby, data));
        if (served) {
            QTRY_VERIFY2_WITH_TIMEOUT(_server.heldCount(QStringLiteral("video")) == 1, "mpv did not ask for the clip", 60000);
            const QByteArray commandLine = commandLineOf(pid_t(readFile(pidFile).trimmed().toLongLong()));
            QVERIFY(commandLine.contains("/emby/videos/m1/original.mkv?MediaSourceId=m1-a"));
            QVERIFY2(!commandLine.contains(kToken), commandLine.constData());
            _server.release(QStringLiteral("video"));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(ExternalPlayer::runningCount() == 0, "mpv did not end", 60000);
        const QByteArray echoed = capture.stop();

        const QList<FakeRequest> asked = _server.requestsTo(QStringLiteral("/emby/videos/m1/original.mkv"));
        QVERIFY(!asked.isEmpty());
        QVERIFY(std::all_of(asked.cbegin(), asked.cend(), withToken));
        QVERIFY2(!echoed.contains(kToken), echoed.constData());
        QStringList shown;
        for (const Toast &toast : std::as_const(_toasts))
            shown << toast.text;
        const QString all = shown.join(QLatin1Char('\n')).replace(QChar(0x1b), QStringLiteral("\\e"));
        if (served) {
            QCOMPARE(_server.requestsTo(QStringLiteral("/Videos/m1/m1-a/Subtitles/3/Stream.srt")).size(), 1);
            // The subtitle is listed under its stream's title, not under the end of its address.
            const QJsonArray tracks = QJsonDocument::fromJson(readFile(tracksFile)).array();
            QJsonObject subtitle;
            for (const QJsonValue &track : tracks)
                if (track.toObject().value(QStringLiteral("type")).toString() == QLatin1String("sub"))
                    subtitle = track.toObject();
            QVERIFY2(subtitle.value(QStringLiteral("external")).toBool(), readFile(tracksFile).constData());
            QCOMPARE(subtitle.value(QStringLiteral("title")).toString(), QStringLiteral("English SRT"));
            QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("%1 toasts: %2").arg(shown.size()).arg(all)));
            return;
        }
        // mpv's own words: the failed open, its address masked; nothing a terminal would act on.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral("Failed to open ") + base()), qPrintable(all));
        QVERIFY2(!all.contains(kToken) && all.contains(QStringLiteral("api_key=<redacted>")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("\\e")) && !all.contains(QStringLiteral("AV:")), qPrintable(all));
    }

    void program()
    {
        setProgram(std::nullopt);
        QCOMPARE(ExternalPlayer::program(), QStringLiteral("mpv"));
        setProgram(QString());
        QCOMPARE(ExternalPlayer::program(), QStringLiteral("mpv"));
        setProgram(QStringLiteral("/opt/mpv/bin/mpv"));
        QCOMPARE(ExternalPlayer::program(), QStringLiteral("/opt/mpv/bin/mpv"));
    }
};

QTEST_GUILESS_MAIN(TestExternalPlayer)
#include "tst_external_player.moc"
