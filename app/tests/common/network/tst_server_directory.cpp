// The server API reads the saved servers and the settings it needs only through the installed
// server directory: requests are built from the directory's record (not the caller's stale copy),
// nothing is sent for a server the directory does not hold, a new login reloads the directory's
// list, and the image sizes and channel addresses follow the directory's settings.

#include <QTest>
#include <QUrlQuery>

#include "server_test_support.h"
#include "common/network/emby_urls.h"
#include "common/network/server_directory.h"
#include "fakehttpserver.h"

using namespace server_test;

namespace {

class FakeDirectory : public ServerDirectory
{
public:
    // No value means the list has not been loaded, which is a different failure from a loaded list
    // that lacks the wanted id.
    std::optional<QList<EmbyServer>> list;
    CoverQuality quality = CoverQuality::medium;
    bool channelDirect = false;
    int reloads = 0;

    std::optional<QList<EmbyServer>> servers() const override { return list; }
    // Counts the call and finishes at once, without touching the list. A test that wants the
    // result of a reload therefore has to read the store itself. The co_return is what makes this
    // function a coroutine.
    QCoro::Task<void> reloadServers() override
    {
        ++reloads;
        co_return;
    }
    CoverQuality coverQuality() const override { return quality; }
    bool tvChannelDirectLinkPlay() const override { return channelDirect; }
};

// Builds a new record from the fields of the given one with another id. The record is taken by
// value, so the caller's own stays as it was.
EmbyServer withId(EmbyServer record, qint64 id)
{
    EmbyServer::Fields f = record.fields();
    f.id = id;
    return EmbyServer(f);
}

// Carries a Primary image tag, for the test that asks for the address of the primary image.
Item itemWithPrimary()
{
    return Item::fromJson(Json::parse(R"({"Id":"i1","Name":"Film","Type":"Movie","ImageTags":{"Primary":"t1"}})"));
}

}   // namespace

// The environment and the HTTP server live for the whole run, while the directory is made anew
// before each test function and each data row.
class TestServerDirectory : public QObject
{
    Q_OBJECT

    Environment _env;
    FakeHttpServer _http;
    std::shared_ptr<FakeDirectory> _directory;

    QString base() const { return _http.baseUrl().toString(); }

private slots:
    // Runs once, before the first init. The item answer registered here has to outlive the
    // clearRequests call in init, since requestsUseTheListedRecord relies on it.
    void initTestCase()
    {
        QVERIFY(_env.setUp());
        QVERIFY(_http.listen());
        _http.onPrefix("GET", "/emby/Users/u-carol/Items/", FakeResponse::json(R"({"Id":"i1","Name":"Film"})"));
    }

    // A fresh directory resets the list, the quality, the channel setting and the reload count, so
    // no row sees what another left. Installing it again also undoes the "no directory" row, which
    // removes it.
    void init()
    {
        _directory = std::make_shared<FakeDirectory>();
        ServerDirectory::install(_directory);
        _http.clearRequests();
    }

    // Empties the shared slot, so that it does not keep the fake after the last test.
    void cleanupTestCase() { ServerDirectory::install(nullptr); }

    // The rows fail one step later each time: no directory, a directory without a list, a list
    // without the id. In the first row the fake is filled but not installed, so its list must not
    // be consulted.
    void lookUpFailsCleanlyAndSendsNothing_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("message");
        QTest::newRow("no directory") << false << true << "No server list is installed";
        QTest::newRow("list not loaded") << true << false << "The server list is not loaded";
        QTest::newRow("unknown id") << true << true << "No saved server has the id 7";
    }
    void lookUpFailsCleanlyAndSendsNothing()
    {
        QFETCH(bool, installed);
        QFETCH(bool, loaded);
        QFETCH(QString, message);
        // The _directory member still owns the fake after this, so filling its list on the next
        // lines stays valid.
        if (!installed)
            ServerDirectory::install(nullptr);
        // The list holds id 3 and the request asks for id 7, which makes the third row's look-up
        // miss.
        if (loaded)
            _directory->list = QList<EmbyServer>{withId(server(base()), 3)};
        const Result<Item> answer =
            run(Repository::getItemInfo(withId(server(base()), 7), CacheMode::networkOnly, QStringLiteral("i1")));
        QVERIFY(!answer.ok());
        QCOMPARE(answer.errorText(), message);
        // The Maybe form reports these three failures as an empty result, where getItemInfo gives
        // an error text.
        QVERIFY(!ServerDirectory::serverByIdMaybe(7));
        // Runs the event loop for a moment, so a request sent late would reach the server and be
        // counted. Checking at once could pass before it arrived.
        QTest::qWait(50);
        QCOMPARE(_http.requests().size(), 0);
    }

    // The caller's copy is stale (old address, old token): the request uses the listed record.
    void requestsUseTheListedRecord()
    {
        // The listed record alone points at the fake server; the stale copy has the same id but
        // another address. One request arriving here with tok-now shows that only the id was taken
        // from the caller's copy.
        _directory->list = QList<EmbyServer>{withId(server(base(), QStringLiteral("tok-now")), 7)};
        const EmbyServer stale = withId(server(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("tok-old")), 7);
        const Result<Item> answer = run(Repository::getItemInfo(stale, CacheMode::networkOnly, QStringLiteral("i1")));
        QVERIFY2(answer.ok(), qPrintable(answer.errorText()));
        QCOMPARE(answer.value->name, QStringLiteral("Film"));
        QCOMPARE(_http.requests().size(), 1);
        QCOMPARE(_http.lastRequest().queryItem(QStringLiteral("X-Emby-Token")), QStringLiteral("tok-now"));
        QCOMPARE(ServerDirectory::serverById(7).authenticate().accessToken, QStringLiteral("tok-now"));
    }

    // A new login stores the server and has the directory reload its list.
    void reLoginReloadsTheDirectory()
    {
        // The two answers a login needs: the server's public information and the authentication,
        // which hands out tok-fresh.
        _http.on("GET", "/emby/System/Info/Public",
                 FakeResponse::json(R"({"ServerName":"Den","Version":"4.8.0.0","Id":"s1"})"));
        _http.on("POST", "/emby/Users/AuthenticateByName",
                 FakeResponse::json(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-fresh"})"));
        // Saving first yields the id the store gave the record. The directory's list then uses
        // that same id, so the look-up and the stored row mean the same server.
        const Result<qint64> id = run(Repository::saveServer(server(base())));
        QVERIFY(id.ok());
        _directory->list = QList<EmbyServer>{withId(server(base()), *id.value)};
        const Result<bool> done = runVoid(Repository::reLogin(withId(server(base()), *id.value)));
        QVERIFY2(done.ok(), qPrintable(done.errorText()));
        QCOMPARE(_directory->reloads, 1);
        // The fake's reload does not change its list, so the new token is looked for in the stored
        // list. Taking the first entry works because this is the one test that saves a server.
        const Result<QList<EmbyServer>> stored = run(Repository::getServerList());
        QVERIFY(stored.ok());
        QCOMPARE(stored.value->first().authenticate().accessToken, QStringLiteral("tok-fresh"));
    }

    // With a requested width of 200 and a pixel ratio of 1.0, low halves the width to 100, medium
    // keeps 200 and high doubles it to 400. The enum travels as an int and is cast back in the
    // test.
    void imageSizesFollowTheCoverQuality_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("maxWidth");
        QTest::newRow("low") << int(CoverQuality::low) << "100";
        QTest::newRow("medium") << int(CoverQuality::medium) << "200";
        QTest::newRow("high") << int(CoverQuality::high) << "400";
    }
    void imageSizesFollowTheCoverQuality()
    {
        QFETCH(int, quality);
        QFETCH(QString, maxWidth);
        _directory->list = QList<EmbyServer>{withId(server(base()), 7)};
        _directory->quality = CoverQuality(quality);
        // Pins the pixel ratio, so the expected widths do not depend on the screen of the machine
        // running the test.
        EmbyUrls::setDevicePixelRatioProvider([] { return 1.0; });
        const std::optional<QString> address =
            EmbyUrls::getPrimaryImageUrl(withId(server(base()), 7), itemWithPrimary(), std::nullopt, 200.0);
        QVERIFY(address);
        // Reads the one parameter from the parsed query, so the order of the others does not
        // matter.
        QCOMPARE(QUrlQuery(QUrl(*address)).queryItemValue(QStringLiteral("maxWidth")), maxWidth);
    }

    void channelPathsFollowTheDirectLinkSetting()
    {
        _directory->list = QList<EmbyServer>{withId(server(base()), 7)};
        MediaSource source;
        source.path = QStringLiteral("http://tv.example/ch1.ts");
        // The setting is off in a fresh directory. Once it is on, the channel's own path is
        // returned unchanged, and not an address on the saved server.
        _directory->channelDirect = true;
        QCOMPARE(EmbyUrls::getPlayUrl(withId(server(base()), 7), QStringLiteral("c1"), source, true),
                 QStringLiteral("http://tv.example/ch1.ts"));
    }
};

QTEST_GUILESS_MAIN(TestServerDirectory)
#include "tst_server_directory.moc"
