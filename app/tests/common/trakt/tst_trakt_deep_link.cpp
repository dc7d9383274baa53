// The Trakt login as the browser completes it: this process is the running instance (it holds the
// single-instance socket and feeds what later launches hand over into the deep-link stream, as the
// host does for `app`), and the browser's redirect starts the real `Zelvo Kivra` program with the
// link, which hands it over and ends.
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "common/global/deep_links.h"
#include "common/global/storage_util.h"
#include "common/state/trakt_cubit.h"
#include "models/local/data_protection.h"
#include "single_instance.h"
#include "trakt_test_support.h"

using namespace trakt_test;
using zelvo::host::SingleInstance;

class TestTraktDeepLink : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    FakeHttpServer _server;
    std::unique_ptr<SingleInstance> _instance;

    // Starts the program with `link` as a browser does and expects it to hand over and end with 0.
    void launchWith(const QString &link)
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QStringLiteral(HOST_EXECUTABLE), {link});
        QVERIFY(second.waitForStarted(10000));
        // Wait through the event loop: this process must answer the hand-over meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY(_server.listen());
        useService(_server);
        StorageUtil::setDirectory(_dir.filePath("support"));
        DataProtection::setKeyDirectory(_dir.filePath("keys"));
        serveLogin(_server, QStringLiteral("code-from-trakt"), QStringLiteral("access-from-trakt"),
                   QStringLiteral("carol"));

        _instance = std::make_unique<SingleInstance>();
        QCOMPARE(QCoro::waitFor(_instance->acquire({})), SingleInstance::Role::Primary);
        connect(_instance.get(), &SingleInstance::argumentsReceived, this, [](const QStringList &arguments) {
            for (const QString &argument : arguments)
                DeepLinks::instance()->add(argument);
        });
    }

    void loginCompletedByASecondLaunch()
    {
        TraktCubit cubit(std::nullopt);
        cubit.setEnabledCheck([] { return true; });
        QUrl page;
        cubit.setUrlOpener([&page](const QUrl &url) {
            page = url;
            return true;
        });

        // A link handed over while no login was started changes nothing.
        launchWith(QStringLiteral("zelvo://trakt?code=code-from-trakt&state=guess"));
        QTest::qWait(300);
        QCOMPARE(_server.requestCount(), 0);
        QVERIFY(!cubit.isAuthorized() && !cubit.isAuthorizing());

        QVERIFY(cubit.launchAuthentication());
        const QString state = stateOf(page);
        QVERIFY(!state.isEmpty());

        // Nor does one with another state, and the started login still waits for its own.
        launchWith(QStringLiteral("zelvo://trakt?code=code-from-trakt&state=") + state + QStringLiteral("x"));
        QTest::qWait(300);
        QCOMPARE(_server.requestCount(), 0);
        QVERIFY(cubit.hasPendingLogin());

        launchWith(QStringLiteral("zelvo://trakt?code=code-from-trakt&state=") + state);
        QTRY_VERIFY_WITH_TIMEOUT(cubit.isAuthorized(), 10000);
        QCOMPARE(cubit.userName(), QStringLiteral("carol"));
        QVERIFY(!cubit.isAuthorizing());

        const QList<FakeRequest> tokens = _server.requestsTo(QStringLiteral("/oauth/token"));
        QCOMPARE(tokens.size(), 1);
        const QJsonObject body = tokens.first().jsonObject();
        QCOMPARE(body.value("grant_type").toString(), QStringLiteral("authorization_code"));
        QCOMPARE(body.value("redirect_uri").toString(), QStringLiteral("zelvo://trakt"));
        QCOMPARE(body.value("code").toString(), QStringLiteral("code-from-trakt"));

        // The preferences file holds the login, but not as JSON anybody can read.
        QCoro::waitFor(StorageUtil::flush());
        QFile file(QDir(StorageUtil::directory()).filePath(StorageUtil::fileName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject preferences = QJsonDocument::fromJson(file.readAll()).object();
        const QString stored = preferences.value(TraktCubit::traktConfigKey).toString();
        QVERIFY(DataProtection::isProtected(stored));
        QVERIFY(QJsonDocument::fromJson(stored.toUtf8()).isNull());
        QVERIFY(!stored.contains("access-from-trakt") && !stored.contains("carol"));
        QCOMPARE(QCoro::waitFor(TraktCubit::_getTraktConfig())->token.accessToken, QStringLiteral("access-from-trakt"));
    }

    void cleanupTestCase() { _instance.reset(); }
};

QTEST_GUILESS_MAIN(TestTraktDeepLink)
#include "tst_trakt_deep_link.moc"
