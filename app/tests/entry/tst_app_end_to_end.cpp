// `app` end to end. The parent test runs the real entry twice, each time in a child process with
// the same fresh home, against one loopback fake Emby server:
//   1. first start: nothing stored; the client identity and caches are in place once the root
//      screen shows; a server is added (public information, login, stored row, list reloaded);
//   2. restart: the stored server is listed, the start-up login check asks the server for the
//      user, and a library request passes the whole chain and leaves a response cache entry
//      from which the repeated request is answered.
// The parent checks what reached the server and what was left in the home.
#include "host_application.h"
#include "window_controller_channel.h"

#include "common/app.h"
#include "common/cache/image_cache_manager.h"
#include "common/global/app_config_cubit.h"
#include "common/cache/response_cache_manager.h"
#include "common/network/http_types.h"
#include "common/network/http_util.h"
#include "common/network/network_context.h"
#include "common/network/repository.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/trakt_cubit.h"
#include "fakehttpserver.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

extern "C" int zelvo_app_main(zelvo::host::HostBridge *bridge);

using namespace zelvo::host;

namespace {

constexpr const char *kPhaseVariable = "ZELVO_E2E_PHASE";
constexpr const char *kServerVariable = "ZELVO_E2E_SERVER";

// Runs a task to its end; an exception becomes its text (QCoro::waitFor hangs on a throwing task).
template <class T>
QCoro::Task<std::optional<T>> capture(QCoro::Task<T> task, QString *error)
{
    try {
        T value = co_await std::move(task);
        co_return value;
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
    } catch (...) {
        *error = QStringLiteral("unknown exception");
    }
    co_return std::nullopt;
}

template <class T>
std::optional<T> run(QCoro::Task<T> task, QString *error)
{
    return QCoro::waitFor(capture(std::move(task), error));
}

QString serverAddress()
{
    return qEnvironmentVariable(kServerVariable);
}

// The start every child makes: the host's bridge and window channel around a plain window, then
// the entry, as the host program does it.
class Started
{
public:
    bool start()
    {
        _window = std::make_unique<QQuickWindow>();
        _window->setTitle(QStringLiteral("Zelvo Kivra"));
        _window->setGeometry(kInitialX, kInitialY, kInitialWidth, kInitialHeight);
        _bridge = std::make_unique<HostBridgeImpl>(QStringList(), _window.get());
        registerWindowControllerChannel(_bridge->channels(), _window.get());
        return zelvo_app_main(_bridge.get()) == 0;
    }
    QQuickItem *screen(const char *name) const
    {
        return _window->contentItem()->findChild<QQuickItem *>(QString::fromLatin1(name));
    }

private:
    std::unique_ptr<QQuickWindow> _window;
    std::unique_ptr<HostBridgeImpl> _bridge;
};

QStringList filesUnder(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

}   // namespace

// Child, first start in an empty home.
class FirstStart : public QObject
{
    Q_OBJECT
    Started _app;

private slots:
    void initTestCase()
    {
        QVERIFY(_app.start());
        QTRY_VERIFY_WITH_TIMEOUT(_app.screen("rootScreen") || _app.screen("errorScreen"), 20000);
        QVERIFY2(!_app.screen("errorScreen"), "start-up ended on the error screen");
    }

    void requestsCarryTheApplicationIdentity()
    {
        const ClientIdentity id = network_context::identity();
        QCOMPARE(id.deviceId, App::deviceId());
        QCOMPARE(id.deviceName, App::windowsDeviceInfo().computerName);
        QCOMPARE(id.version, App::packageInfo().version);
        QCOMPARE(HttpUtil::userAgent(), QStringLiteral("Zelvo Windows/%1 (windows; %2)").arg(App::packageInfo().version, App::getDeviceVersion()));
        QCOMPARE(network_context::applicationSupportDir(), App::applicationSupportDirectory());
    }

    void cachesAndImageProviderAreInPlace()
    {
        QVERIFY(ImageCacheManager::hasInstance());
        QVERIFY(ResponseCacheManager::hasInstance());
        QQmlEngine *engine = qmlEngine(_app.screen("rootScreen"));
        QVERIFY(engine);
        QVERIFY(engine->imageProvider(QStringLiteral("zelvo")));
    }

    void aRefusedTraktAuthorisationShowsTheDialog()
    {
        // The Trakt holder is created alongside the later steps.
        QTRY_VERIFY(TraktCubit::instance());
        QObject *root = _app.screen("rootScreen");
        // Made when the refusal comes, not before.
        QVERIFY(!root->findChild<QObject *>(QStringLiteral("traktAuthExpiredDialog")));
        emit TraktCubit::instance()->effect(std::make_shared<const TraktAuthExpiredEffect>(
            QStringLiteral("Tip"), QStringLiteral("Trakt authorization expired"), QStringLiteral("OK")));
        QPointer<QObject> dialog;
        QTRY_VERIFY((dialog = root->findChild<QObject *>(QStringLiteral("traktAuthExpiredDialog"))));
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Tip"));
        QCOMPARE(dialog->property("message").toString(), QStringLiteral("Trakt authorization expired"));
        QCOMPARE(dialog->property("positiveText").toString(), QStringLiteral("OK"));
        // A second refusal while it is open updates it: one dialog, not two stacked.
        emit TraktCubit::instance()->effect(std::make_shared<const TraktAuthExpiredEffect>(
            QStringLiteral("Tip"), QStringLiteral("Trakt authorization expired again"), QStringLiteral("OK")));
        QTRY_COMPARE(dialog->property("message").toString(), QStringLiteral("Trakt authorization expired again"));
        QCOMPARE(root->findChildren<QObject *>(QStringLiteral("traktAuthExpiredDialog")).size(), 1);
        // Once closed it is gone: the next refusal makes its own.
        QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
        QTRY_VERIFY(dialog.isNull());
    }

    void addsAServerAfterLoggingIn()
    {
        const QString address = serverAddress();
        QString error;
        const std::optional<EmbyServerPublicInfo> info = run(Repository::getServerPublicInfo(address), &error);
        QVERIFY2(info, qPrintable(error));
        const std::optional<Authenticate> login =
            run(Repository::authenticate(QStringLiteral("pw-carol"), address, QStringLiteral("carol")), &error);
        QVERIFY2(login, qPrintable(error));
        QCOMPARE(login->accessToken, QStringLiteral("tok-1"));

        EmbyServer::Fields fields;
        fields.serverName = info->serverName;
        fields.serverUrl = address;
        fields.username = QStringLiteral("carol");
        fields.password = QStringLiteral("pw-carol");
        fields.authenticateJson = QString::fromUtf8(json::dump(login->toJson()));
        fields.isJellyfin = info->isJellyfin();
        const std::optional<qint64> id = run(Repository::saveServer(EmbyServer(fields)), &error);
        QVERIFY2(id, qPrintable(error));

        EmbyServerCubit &cubit = EmbyServerCubit::instance();
        QVERIFY(QCoro::waitFor(capture([&cubit]() -> QCoro::Task<bool> {
                    QCoro::Task<void> loading = cubit.getServerList();
                    co_await loading;
                    co_return true;
                }(),
                                       &error))
                    .value_or(false));
        QVERIFY(cubit.state().servers);
        QCOMPARE(cubit.state().servers->size(), 1);
        QCOMPARE(cubit.state().servers->first().serverName(), QStringLiteral("Fake Emby"));
        QCOMPARE(cubit.state().servers->first().id(), std::optional<qint64>(*id));
    }
};

// Child, second start in the same home.
class Restart : public QObject
{
    Q_OBJECT
    Started _app;

private slots:
    void initTestCase()
    {
        QVERIFY(_app.start());
        QTRY_VERIFY_WITH_TIMEOUT(_app.screen("rootScreen") || _app.screen("errorScreen"), 20000);
        QVERIFY2(!_app.screen("errorScreen"), "start-up ended on the error screen");
    }

    void theStoredServerIsListedAndItsLoginChecked()
    {
        EmbyServerCubit &cubit = EmbyServerCubit::instance();
        // The list is loaded before the root screen shows.
        QVERIFY(cubit.state().servers);
        QCOMPARE(cubit.state().servers->size(), 1);
        QCOMPARE(cubit.state().servers->first().serverUrl(), serverAddress());
        // The server now names the user differently: the check stores the new name.
        QTRY_COMPARE_WITH_TIMEOUT(cubit.state().servers->first().authenticate().user.name,
                                  QStringLiteral("Carol B."), 10000);
        QCOMPARE(cubit.state().servers->first().authenticate().accessToken, QStringLiteral("tok-1"));
        QVERIFY(cubit.state().servers->first().isActive());
    }

    void aLibraryRequestIsCachedAndAnsweredFromTheCache()
    {
        const EmbyServer server = EmbyServerCubit::instance().state().servers->first();
        const QString cacheDir = App::applicationSupportDirectory() + QStringLiteral("/cache/response");
        QString error;
        const std::optional<ItemList> views = run(Repository::getViews(server, CacheMode::cacheFirst), &error);
        QVERIFY2(views, qPrintable(error));
        QCOMPARE(views->items.size(), 2);
        QCOMPARE(views->items.at(0).name, QStringLiteral("Movies"));
        // The entry is written after the answer has been handed on.
        QTRY_VERIFY_WITH_TIMEOUT(!filesUnder(cacheDir).isEmpty(), 5000);

        // Any further request may now fail (the parent counts them); the fresh entry answers instead.
        const std::optional<ItemList> again = run(Repository::getViews(server, CacheMode::cacheFirst), &error);
        QVERIFY2(again, qPrintable(error));
        QCOMPARE(again->items.size(), 2);
        QCOMPARE(again->items.at(1).name, QStringLiteral("Shows"));
    }

    // The HTTP stack reads the settings holder: switched off, the stored entry is not used.
    void aSwitchedOffResponseCacheIsNotUsed()
    {
        const EmbyServer server = EmbyServerCubit::instance().state().servers->first();
        QString error;
        QVERIFY(run(Repository::getViews(server, CacheMode::cacheOnly), &error));

        QVERIFY(AppConfigCubit::instance());
        QVERIFY(run(AppConfigCubit::instance()->update({.enableResponseCache = false}), &error).value_or(false));
        QCOMPARE(network_context::settings().enableResponseCache, false);
        QVERIFY(!run(Repository::getViews(server, CacheMode::cacheOnly), &error));
    }
};

// Parent: the fake server, the home, and what the two starts left behind.
class TestAppEndToEnd : public QObject
{
    Q_OBJECT
    FakeHttpServer _fake;
    QTemporaryDir _home;
    QString _childOutput;

    // Runs this program as the child of `phase`; the event loop keeps running for the fake server.
    int runChild(const QString &phase)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = _home.path();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QString::fromLatin1(kPhaseVariable), phase);
        env.insert(QString::fromLatin1(kServerVariable), _fake.baseUrl().toString());
        // The launch event goes to the fake as well; no proxy of the machine stands in between.
        env.insert(QStringLiteral("ZELVO_GA_ENDPOINT"), _fake.url(QStringLiteral("/collect")).toString());
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            env.remove(QString::fromLatin1(name));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForStarted(10000))
            return -1;
        const bool ended = QTest::qWaitFor([&child] { return child.state() == QProcess::NotRunning; }, 60000);
        _childOutput = QString::fromLocal8Bit(child.readAll());
        if (!ended) {
            child.kill();
            child.waitForFinished(5000);
            return -2;
        }
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -3;
    }

    QList<FakeRequest> requestsTo(const QString &path) const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &r : _fake.requests())
            if (r.path == path)
                found << r;
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        QVERIFY(_fake.listen());
        _fake.on("GET", "/emby/System/Info/Public",
                 FakeResponse::json(QByteArray("{\"ServerName\":\"Fake Emby\",\"Version\":\"4.8.0\",\"Id\":\"srv\"}")));
        _fake.on("POST", "/emby/Users/AuthenticateByName", [](const FakeRequest &r) {
            if (r.jsonObject().value("Pw").toString() != "pw-carol")
                return FakeResponse::of(401);
            return FakeResponse::json(
                QByteArray("{\"User\":{\"Name\":\"carol\",\"Id\":\"u-carol\"},\"AccessToken\":\"tok-1\"}"));
        });
        _fake.on("GET", "/emby/Users/u-carol", [](const FakeRequest &r) {
            return r.queryItem("X-Emby-Token") == "tok-1"
                ? FakeResponse::json(QByteArray("{\"Name\":\"Carol B.\",\"Id\":\"u-carol\"}"))
                : FakeResponse::of(401);
        });
        const QByteArray views("{\"Items\":[{\"Name\":\"Movies\",\"Id\":\"v1\",\"Type\":\"CollectionFolder\"},"
                               "{\"Name\":\"Shows\",\"Id\":\"v2\",\"Type\":\"CollectionFolder\"}],"
                               "\"TotalRecordCount\":2}");
        // Two good answers: the home page of the second start asks for the libraries on its own,
        // before or after the child's first read; any request beyond those two would fail, so the
        // child's repeated read shows that the cache answered it.
        _fake.onSequence("GET", "/emby/Users/u-carol/Views",
                         {FakeResponse::json(views), FakeResponse::json(views), FakeResponse::of(500)});
        _fake.onPrefix("POST", "/collect", FakeResponse::of(204));
    }

    void firstStartAddsAServer()
    {
        const int rc = runChild(QStringLiteral("first"));
        QVERIFY2(rc == 0, qPrintable(_childOutput));

        const QList<FakeRequest> logins = requestsTo(QStringLiteral("/emby/Users/AuthenticateByName"));
        QCOMPARE(logins.size(), 1);
        // The identity the entry set up, as the server sees it.
        const WindowsDeviceInfo device = App::readDeviceInfo();
        const PackageInfo package = App::readPackageInfo();
        const FakeRequest &login = logins.first();
        QCOMPARE(login.queryItem("X-Emby-Device-Id"), App::computeDeviceId(device.machineId));
        QCOMPARE(login.queryItem("X-Emby-Device-Name"), device.computerName);
        QCOMPARE(login.queryItem("X-Emby-Client-Version"), package.version);
        QCOMPARE(QString::fromUtf8(login.header("user-agent")),
                 QStringLiteral("Zelvo Windows/%1 (windows; %2)").arg(package.version, device.buildLab));
        // Nothing asked for the library yet.
        QVERIFY(requestsTo(QStringLiteral("/emby/Users/u-carol/Views")).isEmpty());
    }

    void restartChecksTheLoginAndCachesTheLibrary()
    {
        _fake.clearRequests();
        const int rc = runChild(QStringLiteral("restart"));
        QVERIFY2(rc == 0, qPrintable(_childOutput));

        const QList<FakeRequest> checks = requestsTo(QStringLiteral("/emby/Users/u-carol"));
        QVERIFY(!checks.isEmpty());
        QCOMPARE(checks.first().queryItem("X-Emby-Token"), QStringLiteral("tok-1"));
        QVERIFY(requestsTo(QStringLiteral("/emby/Users/AuthenticateByName")).isEmpty());
        // The home page asks for the libraries itself (its network pass); the child's two
        // cache-first reads add at most one request: the repeated one was answered by the cache.
        const qsizetype views = requestsTo(QStringLiteral("/emby/Users/u-carol/Views")).size();
        QVERIFY2(views >= 1 && views <= 2, qPrintable(QString::number(views)));

        QStringList entries;
        for (const QString &file : filesUnder(_home.path()))
            if (file.contains(QStringLiteral("/cache/response/")))
                entries << file;
        QVERIFY2(!entries.isEmpty(), "no response cache entry in the home");
    }
};

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZELVO_SOURCE_DIR "/app/tests/entry/screens.json");
    QGuiApplication app(argc, argv);
    const QByteArray phase = qgetenv(kPhaseVariable);
    if (phase == "first") {
        FirstStart test;
        return QTest::qExec(&test, argc, argv);
    }
    if (phase == "restart") {
        Restart test;
        return QTest::qExec(&test, argc, argv);
    }
    TestAppEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_end_to_end.moc"
