// The player's server access taken from the start-up record as `app` writes it, and the dialect
// helper's paths, token keys, headers and stream addresses for Emby and Jellyfin.
#include "serveraccess.h"

#include <QTest>

namespace {

// A "playbackData" object in the form the app writes it (keys and query items).
QJsonObject record(bool jellyfin)
{
    // The query item and the authorization header are both built from this one string, so client,
    // device, device id and version agree wherever a test reads them.
    const QString identity = QStringLiteral("Client=\"Zelvo Linux\", Device=\"desk\", DeviceId=\"dev-7\", Version=\"1.0.1\"");
    // The number of items matters: fromStartupRecord() expects these 8, and dialect() expects 9
    // once a call has added one new key. An item added here changes both counts.
    const QJsonObject query{
        {"X-Emby-Authorization", "Emby " + identity},
        {"X-Emby-Client", "Zelvo Linux"},
        {"X-Emby-Device-Name", "desk"},
        {"X-Emby-Device-Id", "dev-7"},
        {"X-Emby-Client-Version", "1.0.1"},
        {"X-Emby-Language", "en-us"},
        {"X-Emby-Token", "tok-9"},
        {"UserId", "user-1"},
    };
    // The token stands in three places (accessToken, the X-Emby-Token item, the header's Token),
    // the device id also in three, but the user id only in embyUserId and the UserId item.
    // tokenFallbacks() takes these away one after another.
    return QJsonObject{
        {"embyServerId", 3},
        {"embyServerUrl", "http://10.0.0.5:8096"},
        {"isJellyfin", jellyfin},
        {"embyUserId", "user-1"},
        {"accessToken", "tok-9"},
        {"queryParameters", query},
        {"authorization", "MediaBrowser " + identity + ", Token=\"tok-9\""},
        {"userAgent", "Zelvo/1.0.1"},
        {"deviceId", "dev-7"},
    };
}

}   // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own record or access, so none depends on another
// having run.
class TestServerAccess : public QObject
{
    Q_OBJECT

private slots:
    void fromStartupRecord_data()
    {
        // The column's name and type must match the QFETCH in the test function, because they are
        // looked up by name at run time and not checked by the compiler.
        QTest::addColumn<bool>("jellyfin");
        QTest::newRow("Emby") << false;
        QTest::newRow("Jellyfin") << true;
    }
    void fromStartupRecord()
    {
        QFETCH(bool, jellyfin);
        const ServerAccess a = ServerAccess::fromJson(record(jellyfin));
        QCOMPARE(a.baseUrl, QStringLiteral("http://10.0.0.5:8096"));
        QCOMPARE(a.dialect, jellyfin ? ServerDialect::Jellyfin : ServerDialect::Emby);
        QCOMPARE(a.isJellyfin(), jellyfin);
        QCOMPARE(a.token, QStringLiteral("tok-9"));
        QVERIFY(a.hasToken());
        QCOMPARE(a.userId, QStringLiteral("user-1"));
        QCOMPARE(a.deviceId, QStringLiteral("dev-7"));
        QCOMPARE(a.deviceName, QStringLiteral("desk"));
        QCOMPARE(a.client, QStringLiteral("Zelvo Linux"));
        QCOMPARE(a.version, QStringLiteral("1.0.1"));
        QCOMPARE(a.userAgent, QStringLiteral("Zelvo/1.0.1"));
        // Only the start is compared; the rest of the header holds the device fields and the
        // token.
        QVERIFY(a.authorization.startsWith(QStringLiteral("MediaBrowser Client=\"Zelvo Linux\"")));
        QCOMPARE(a.queryParameters.size(), 8);
        QCOMPARE(a.queryParameters.value("X-Emby-Language").toString(), QStringLiteral("en-us"));
    }

    // Older or hand-written records may lack "accessToken" (or more): the token and the identity
    // come from the other places the record carries them, and a record without any token says so.
    void tokenFallbacks_data()
    {
        QTest::addColumn<QStringList>("removed");        // keys of the record taken out
        QTest::addColumn<QStringList>("removedQuery");   // query items taken out
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("userId");
        // Plain literals fit the QString columns because Qt Test stores a const char * as a
        // QString.
        QTest::newRow("no accessToken: the query item") << QStringList{"accessToken"} << QStringList{} << "tok-9"
                                                        << "dev-7"
                                                        << "user-1";
        // Only Token="tok-9" inside the authorization value is left, so the token has to be parsed
        // out of the header.
        QTest::newRow("no accessToken, no query token: the header")
            << QStringList{"accessToken"} << QStringList{"X-Emby-Token"} << "tok-9"
            << "dev-7"
            << "user-1";
        // With all three sources gone the expected token is empty, which also makes the test
        // expect hasToken() to be false.
        QTest::newRow("no token anywhere") << QStringList{"accessToken", "authorization"} << QStringList{"X-Emby-Token"}
                                           << ""
                                           << "dev-7"
                                           << "user-1";
        QTest::newRow("identity from the query") << QStringList{"deviceId", "embyUserId"} << QStringList{} << "tok-9"
                                                 << "dev-7"
                                                 << "user-1";
        // The header carries a DeviceId but no user id, so the device id is still found while the
        // user id stays empty.
        QTest::newRow("identity from the header") << QStringList{"deviceId", "embyUserId"}
                                                  << QStringList{"X-Emby-Device-Id", "UserId"} << "tok-9"
                                                  << "dev-7"
                                                  << "";
    }
    void tokenFallbacks()
    {
        QFETCH(QStringList, removed);
        QFETCH(QStringList, removedQuery);
        QFETCH(QString, token);
        QFETCH(QString, deviceId);
        QFETCH(QString, userId);
        QJsonObject json = record(false);
        for (const QString &key : removed)
            json.remove(key);
        // toObject() returns a copy, so removing keys from it leaves the record unchanged until
        // the insert below puts the edited object back.
        QJsonObject query = json.value("queryParameters").toObject();
        for (const QString &key : removedQuery)
            query.remove(key);
        json.insert("queryParameters", query);
        const ServerAccess a = ServerAccess::fromJson(json);
        QCOMPARE(a.token, token);
        // The expected flag follows from the row's token, so the rows need no column of their own
        // for it.
        QCOMPARE(a.hasToken(), !token.isEmpty());
        QCOMPARE(a.deviceId, deviceId);
        QCOMPARE(a.userId, userId);
    }

    void emptyRecord()
    {
        const ServerAccess a = ServerAccess::fromJson(QJsonObject());
        QVERIFY(a.baseUrl.isEmpty());
        // Without an isJellyfin key the dialect falls back to Emby.
        QCOMPARE(a.dialect, ServerDialect::Emby);
        QVERIFY(!a.hasToken());
    }

    void dialect_data()
    {
        QTest::addColumn<bool>("jellyfin");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("itemsUrl");
        QTest::addColumn<QString>("tokenKey");
        QTest::addColumn<QString>("directStream");
        QTest::addColumn<QString>("staticStream");
        // For Emby, API paths and the server's own stream path get the /emby prefix, but the
        // static stream address does not. The token appears only in the static address, under
        // api_key.
        QTest::newRow("Emby") << false << "/emby"
                              << "http://10.0.0.5:8096/emby/Items/i1"
                              << "api_key"
                              << "http://10.0.0.5:8096/emby/Videos/i1/stream?Static=true"
                              << "http://10.0.0.5:8096/Videos/i1/stream.mkv?Static=true&mediaSourceId=s1&deviceId=dev-7"
                                 "&api_key=tok-9&Tag=e1";
        // Jellyfin has no prefix, so the API and stream paths follow the base address directly,
        // and the static address differs from Emby's only in the token's key, ApiKey.
        QTest::newRow("Jellyfin") << true << ""
                                  << "http://10.0.0.5:8096/Items/i1"
                                  << "ApiKey"
                                  << "http://10.0.0.5:8096/Videos/i1/stream?Static=true"
                                  << "http://10.0.0.5:8096/Videos/i1/stream.mkv?Static=true&mediaSourceId=s1&deviceId=dev-7"
                                     "&ApiKey=tok-9&Tag=e1";
    }
    void dialect()
    {
        QFETCH(bool, jellyfin);
        QFETCH(QString, prefix);
        QFETCH(QString, itemsUrl);
        QFETCH(QString, tokenKey);
        QFETCH(QString, directStream);
        QFETCH(QString, staticStream);
        const ServerApi api(ServerAccess::fromJson(record(jellyfin)));
        QCOMPARE(api.isJellyfin(), jellyfin);
        QCOMPARE(api.apiPrefix(), prefix);
        QCOMPARE(api.apiPath("/Items/i1"), prefix + "/Items/i1");
        QCOMPARE(api.apiUrl("/Items/i1"), itemsUrl);
        // The expected address is the same for both rows: rootUrl() leaves the prefix out even for
        // Emby.
        QCOMPARE(api.rootUrl("/MediaSegments/i1"), QStringLiteral("http://10.0.0.5:8096/MediaSegments/i1"));
        QCOMPARE(api.tokenQueryKey(), tokenKey);
        QCOMPARE(api.serverStreamUrl("/Videos/i1/stream?Static=true"), directStream);
        // The item, container, source and tag come from the arguments, while the device id and
        // token come from the access.
        QCOMPARE(api.staticStreamUrl("i1", "mkv", "s1", "e1"), staticStream);

        // The header is the app's value as it is.
        const QVariantMap headers = api.headers();
        // Comparing the whole key list also fails if a second header is added.
        QCOMPARE(headers.keys(), QStringList{"Authorization"});
        QCOMPARE(headers.value("Authorization").toString(), api.access().authorization);

        // The query: the start-up items, the token under the dialect's key, the call's keys on top.
        const QVariantMap query = api.query({{"Fields", "Genres"}, {"UserId", "other"}});
        QCOMPARE(query.value("Fields").toString(), QStringLiteral("Genres"));
        // The record has user-1 under the same key, so this shows that the call's value replaces
        // the start-up one.
        QCOMPARE(query.value("UserId").toString(), QStringLiteral("other"));
        QCOMPARE(query.value("X-Emby-Client").toString(), QStringLiteral("Zelvo Linux"));
        // In the query Emby's token stays under X-Emby-Token, not under the api_key that
        // tokenQueryKey() gives for addresses; Jellyfin's moves to ApiKey.
        QCOMPARE(query.contains("X-Emby-Token"), !jellyfin);
        QCOMPARE(query.contains("ApiKey"), jellyfin);
        QCOMPARE(query.value(jellyfin ? "ApiKey" : "X-Emby-Token").toString(), QStringLiteral("tok-9"));
        // 8 start-up items plus Fields make 9: UserId replaces an existing item, and for Jellyfin
        // ApiKey takes the place of X-Emby-Token.
        QCOMPARE(query.size(), 9);
    }

    // A Jellyfin query that already has "ApiKey" keeps it; "api_key" and "X-Emby-Token" go.
    void jellyfinKeepsItsOwnKey()
    {
        // Filled in by hand, with three different values, so the result shows which key's value
        // survived. The token field is not set here.
        ServerAccess a;
        a.dialect = ServerDialect::Jellyfin;
        a.queryParameters = {{"api_key", "old"}, {"ApiKey", "kept"}, {"X-Emby-Token", "old2"}};
        const QVariantMap query = ServerApi(a).query();
        // Comparing the whole map proves both that the value is kept and that the other two keys
        // are gone.
        QCOMPARE(query, (QVariantMap{{"ApiKey", "kept"}}));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestServerAccess)
#include "tst_serveraccess.moc"
