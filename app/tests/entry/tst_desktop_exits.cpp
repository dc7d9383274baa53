// The real `Zelvo Kivra` ended again and again in the ways a user ends it, on a composited desktop
// (openbox, picom, trayer, the accessibility bus with a screen reader listening), with a Jellyfin
// server stored whose home page it shows: Exit in the tray icon's menu, Alt+F4 on the main window,
// the caption's Close button, the in-app player's own caption Close after a film played in
// libmpv's window (gpu-next), and Exit with an allocator the user preloads (jemalloc). Every end is
// a clean one: exit code 0, never an abort while the process tears down. Each start waits until the
// program is whole (the shell on the bus, libmpv loaded and with it the tray icon and the clean-up
// at exit), as the user sees it before ending it.
//
// ZELVO_TEST_ENDS (environment) gives every way that many ends: many, to measure how often a build
// aborts on a loaded machine (ZELVO_TEST_HOST runs another build's program).
#include "colour_clip.h"
#include "desktop_host.h"
#include "fakehttpserver.h"

#include "common/db/app_database.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

using namespace zelvo::desktop;
using namespace desktop_host;

namespace {

constexpr char kFilm[] = "Film 0";

QJsonObject film(int n)
{
    return QJsonObject{{"Id", QStringLiteral("m%1").arg(n)},
                       {"Name", QStringLiteral("Film %1").arg(n)},
                       {"Type", "Movie"},
                       {"ServerId", "srv"},
                       {"ProductionYear", 2020 + n},
                       {"RunTimeTicks", qint64(90) * 10000000},
                       {"UserData", QJsonObject{{"PlaybackPositionTicks", 0}, {"Played", false}, {"IsFavorite", false}}}};
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}   // namespace

class TestDesktopExits : public QObject
{
    Q_OBJECT

    FakeHttpServer _server;
    QTemporaryDir _scratch;
    // Menus popping up, as a screen reader hears of them.
    AccessibleEvents _popups;

    // A path of the server's API as either kind of server asks for it.
    void serve(const QByteArray &method, const QString &path, const FakeResponse &answer)
    {
        _server.on(method, path, answer);
        _server.on(method, QStringLiteral("/emby") + path, answer);
    }

    // Starts the program and waits until it is whole: its window shown, the shell on the bus, the
    // tray icon up (libmpv has loaded).
    static bool startWhole(Host &host, const QProcessEnvironment &env, QString *error)
    {
        if (!host.start(env)) {
            *error = QStringLiteral("the program did not start");
            return false;
        }
        if (!host.mainWindow()) {
            *error = QStringLiteral("no main window: ") + QString::fromLocal8Bit(host.tail());
            return false;
        }
        if (!host.tree(holds(QStringLiteral("push button"), QString::fromLatin1(kFilm)), error, 60000))
            return false;
        if (!QTest::qWaitFor([&host] { return host.trayIcon().has_value() || !host.running(); }, 60000) || !host.running()) {
            *error = QStringLiteral("no tray icon of the program in the tray host: ") + QString::fromLocal8Bit(host.tail());
            return false;
        }
        return true;
    }

    // Clicks the control of `role` named `name` once the bus shows it enabled.
    static bool press(const Host &host, const QString &role, const QString &name, QString *error)
    {
        const std::optional<AccessibleNode> tree = host.tree(
            [&](const AccessibleNode &t) {
                const AccessibleNode *node = findShown(t, role, name);
                return node && node->states.contains(QStringLiteral("enabled"));
            },
            error, 60000);
        return tree && clickNode(findShown(*tree, role, name));
    }

    // The film plays in the in-app player from its page (its tile on the home page, then Play),
    // and the player's own caption Close ends the program. False with `error` at the step that
    // failed.
    bool playAndClose(const Host &host, QString *error)
    {
        const qsizetype started = _server.requestsTo(QStringLiteral("/Sessions/Playing")).size();
        if (!press(host, QStringLiteral("push button"), QString::fromLatin1(kFilm), error)
            || !press(host, QStringLiteral("push button"), QStringLiteral("Play"), error))
            return false;
        if (!QTest::qWaitFor([&] { return _server.requestsTo(QStringLiteral("/Sessions/Playing")).size() > started || !host.running(); },
                             90000)) {
            *error = QStringLiteral("the film did not start playing: ") + QString::fromLocal8Bit(host.tail());
            return false;
        }
        // The pointer resting over the lower part of the picture keeps the controls shown.
        const std::optional<TopLevel> window = host.mainWindow(10000);
        if (!window) {
            *error = QStringLiteral("the main window went during the playback");
            return false;
        }
        const QPoint low(window->geometry.center().x(), window->geometry.bottom() - 60);
        movePointer(low - QPoint(0, 8));
        movePointer(low);
        return press(host, QStringLiteral("push button"), QStringLiteral("Close"), error);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop() && composited() && trayHost(), "runs in the composited test desktop with a tray host");
        QVERIFY(_scratch.isValid());
        QVERIFY(listenAsPeer(_server));
        const QString clipPath = _scratch.filePath(QStringLiteral("clip.mkv"));
        QString error;
        QVERIFY2(apptest::makeColourClip(clipPath, &error), qPrintable(error));
        QFile clipFile(clipPath);
        QVERIFY(clipFile.open(QIODevice::ReadOnly));
        const QByteArray clip = clipFile.readAll();

        // A Jellyfin server of a library of four films.
        serve("GET", QStringLiteral("/Users/u-carol"), FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
        const QJsonObject library{{"Id", "lib-movies"}, {"Name", "Movies"}, {"Type", "CollectionFolder"}, {"CollectionType", "movies"}};
        serve("GET", QStringLiteral("/Users/u-carol/Views"), FakeResponse::json(compact({{"Items", QJsonArray{library}}, {"TotalRecordCount", 1}})));
        QJsonArray films;
        for (int n = 0; n < 4; ++n)
            films.append(film(n));
        serve("GET", QStringLiteral("/Users/u-carol/Items/Latest"), FakeResponse::json(QJsonDocument(films).toJson(QJsonDocument::Compact)));
        const FakeResponse none = FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})");
        serve("GET", QStringLiteral("/Users/u-carol/Items/Resume"), none);
        serve("GET", QStringLiteral("/Users/u-carol/Items"), none);
        serve("GET", QStringLiteral("/Shows/NextUp"), none);
        const QJsonObject playback = apptest::clipPlaybackInfo();
        QJsonObject item = film(0);
        item.insert("MediaSources", playback.value("MediaSources"));
        serve("GET", QStringLiteral("/Users/u-carol/Items/m0"), FakeResponse::json(compact(item)));
        serve("GET", QStringLiteral("/Items/m0"), FakeResponse::json(compact(item)));
        serve("POST", QStringLiteral("/Items/m0/PlaybackInfo"), FakeResponse::json(compact(playback)));
        serve("GET", QStringLiteral("/Videos/m0/stream.mkv"), FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska"));
        for (const char *report : {"/Sessions/Playing", "/Sessions/Playing/Progress", "/Sessions/Playing/Stopped"})
            serve("POST", QString::fromLatin1(report), FakeResponse::of(204));
        // The pictures come slowly, as from a server far away: their downloads still run when the
        // program ends.
        _server.onRegex("GET", QRegularExpression(QStringLiteral("/Items/[^/]+/Images/")),
                        FakeResponse::of(200, QByteArray(4 << 20, '\0')).withHeader("Content-Type", "image/jpeg").withStream(512, 10));

        // Stored as a user stores it: the database row with its login under the home's key; played
        // in the in-app player; libmpv with no sound device, on Mesa's software OpenGL.
        EmbyServer::Fields fields;
        fields.serverName = QStringLiteral("Jellyland");
        fields.serverUrl = _server.baseUrl().toString();
        fields.username = QStringLiteral("carol");
        fields.password = QStringLiteral("pw-carol");
        fields.authenticateJson = QStringLiteral(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-1"})");
        fields.isJellyfin = true;
        const QString support = supportFolder(qEnvironmentVariable("XDG_DATA_HOME"));
        QVERIFY(QDir().mkpath(support + QStringLiteral("/mpv")));
        {
            AppDatabase database(support);
            QVERIFY(QCoro::waitFor(database.insertOrUpdate(EmbyServer(fields))) > 0);
        }
        QVERIFY(writePreferences(qEnvironmentVariable("XDG_DATA_HOME"),
                                 {{QStringLiteral("appConfig"), QStringLiteral(R"({"playerType":1})")}}));
        QFile conf(support + QStringLiteral("/mpv/mpv.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly) && conf.write("ao=null\ngpu-sw=yes\n") > 0);
        conf.close();

        QVERIFY2(_popups.start({QStringLiteral("object:state-changed:showing")}, {QStringLiteral("popup menu")}, &error),
                 qPrintable(error));
    }

    void everyEndIsClean_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("preload");   // LD_PRELOAD of the program
        QTest::newRow("Exit in the tray menu") << "tray"
                                               << "";
        QTest::newRow("Alt+F4") << "alt+F4"
                                << "";
        QTest::newRow("the caption's Close") << "caption"
                                             << "";
        QTest::newRow("the player's caption Close after a playback") << "player"
                                                                     << "";
        QTest::newRow("Exit in the tray menu, jemalloc preloaded") << "tray"
                                                                   << "libjemalloc.so.2";
    }
    void everyEndIsClean()
    {
        QFETCH(QString, way);
        QFETCH(QString, preload);
        // One end each keeps the suite's time small; a run under load asks for more.
        const int ends = qMax(1, qEnvironmentVariableIntValue("ZELVO_TEST_ENDS"));
        QList<QPair<QString, QString>> changes;
        if (!preload.isEmpty())
            changes.append({QStringLiteral("LD_PRELOAD"), preload});
        const QProcessEnvironment env = environment(_server, changes);
        for (int end = 1; end <= ends; ++end) {
            Host host;
            QString error;
            const qsizetype stops = _server.requestsTo(QStringLiteral("/Sessions/Playing/Stopped")).size();
            QVERIFY2(startWhole(host, env, &error), qPrintable(QStringLiteral("start %1: %2").arg(end).arg(error)));
            if (way == "tray") {
                const std::optional<AccessibleNode> menu = openTrayMenu(host, _popups, &error);
                QVERIFY2(menu, qPrintable(error));
                QVERIFY(clickNode(menu->findByName(QStringLiteral("Exit"))));
            } else if (way == "alt+F4") {
                const std::optional<TopLevel> window = host.mainWindow();
                QVERIFY(window);
                QVERIFY(xdotool({"windowactivate", "--sync", QString::number(window->id)}));
                QVERIFY(key(QStringLiteral("alt+F4")));
            } else if (way == "caption") {
                QVERIFY2(press(host, QStringLiteral("push button"), QStringLiteral("Close"), &error), qPrintable(error));
            } else {
                QVERIFY2(playAndClose(host, &error), qPrintable(QStringLiteral("end %1: %2").arg(end).arg(error)));
            }
            const bool clean = host.endsWithin(30000);
            QVERIFY2(clean, qPrintable(QStringLiteral("end %1 of %2: %3\n%4").arg(end).arg(ends).arg(host.howItEnded(), QString::fromLocal8Bit(host.tail()))));
            // The playback ended through the clean-up at exit: its stop report reached the server.
            if (way == "player")
                QVERIFY2(_server.requestsTo(QStringLiteral("/Sessions/Playing/Stopped")).size() > stops,
                         "no stop report reached the server");
            if (!preload.isEmpty())
                QVERIFY2(!host.output().contains(QStringLiteral("cannot be preloaded")),
                         qPrintable(preload + QStringLiteral(" is not installed (libjemalloc2, see scripts/install-deps.sh)")));
        }
    }
};

QTEST_MAIN(TestDesktopExits)
#include "tst_desktop_exits.moc"
