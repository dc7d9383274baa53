// The program's one decision between the Emby and the Jellyfin form of paths, token keys and the
// client's identification.
#include "common/network/server_dialect.h"

#include <QTest>

#include <optional>

// addColumn and QFETCH carry these two types through the data tables, which requires them to be
// known to Qt's meta-type system.
Q_DECLARE_METATYPE(ClientIdentity)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestServerDialect : public QObject
{
    Q_OBJECT

private slots:
    // The identification in both forms, byte for byte as the servers receive it.
    void identification_data()
    {
        // Each row holds the inputs (id, language, token) and the two results expected from them:
        // Emby's list of key=value items and Jellyfin's single header text.
        QTest::addColumn<ClientIdentity>("id");
        QTest::addColumn<QString>("language");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QStringList>("embyItems");
        QTest::addColumn<QString>("jellyfinHeader");
        // The fourth value, lab-9, stands in none of the expected texts, so a form that began to
        // send it would fail these rows.
        const ClientIdentity pc{QStringLiteral("TestPC"), QStringLiteral("device-42"), QStringLiteral("1.2.3"),
                                QStringLiteral("lab-9")};
        // The five items shared by the rows come first and in this order, because the lists are
        // compared element by element. The token has no place inside the Emby authorization value;
        // it travels as an item of its own, while Jellyfin carries it inside the one header.
        const QStringList common{
            R"(X-Emby-Authorization=Emby Client="Zelvo Windows", Device="TestPC", DeviceId="device-42", Version="1.2.3")",
            "X-Emby-Client=Zelvo Windows", "X-Emby-Device-Name=TestPC", "X-Emby-Device-Id=device-42",
            "X-Emby-Client-Version=1.2.3"};
        // The language is expected before the token in the Emby list. The Jellyfin header has no
        // part for the language, so zh-cn shows up on the Emby side alone.
        QTest::newRow("with a token") << pc << "zh-cn" << std::optional<QString>(QStringLiteral("secret-token-123"))
                                      << common + QStringList{"X-Emby-Language=zh-cn", "X-Emby-Token=secret-token-123"}
                                      << R"(MediaBrowser Client="Zelvo Windows", Device="TestPC", DeviceId="device-42", )"
                                         R"(Version="1.2.3", Token="secret-token-123")";
        // An optional without a value removes the token altogether: there is no X-Emby-Token item
        // and no Token part at the end of the header.
        QTest::newRow("without a server, no token") << pc << "en-us" << std::optional<QString>()
                                                    << common + QStringList{"X-Emby-Language=en-us"}
                                                    << R"(MediaBrowser Client="Zelvo Windows", Device="TestPC", )"
                                                       R"(DeviceId="device-42", Version="1.2.3")";
        // The optional holds a value here, although the string in it is empty. Whether a token is
        // sent depends on the optional and not on the length of the text, so both forms show the
        // key with nothing after it.
        QTest::newRow("an empty token is still sent") << pc << "en-us" << std::optional<QString>(QString())
                                                      << common + QStringList{"X-Emby-Language=en-us", "X-Emby-Token="}
                                                      << R"(MediaBrowser Client="Zelvo Windows", Device="TestPC", )"
                                                         R"(DeviceId="device-42", Version="1.2.3", Token="")";
    }
    void identification()
    {
        QFETCH(ClientIdentity, id);
        QFETCH(QString, language);
        QFETCH(std::optional<QString>, token);
        QFETCH(QStringList, embyItems);
        QFETCH(QString, jellyfinHeader);
        QStringList items;
        for (const QueryParameter &p : server_dialect::embyIdentification(id, language, token))
            items << p.key + QLatin1Char('=') + p.value.value_or(QStringLiteral("<none>"));
        QCOMPARE(items, embyItems);
        QCOMPARE(server_dialect::jellyfinAuthorization(id, token), jellyfinHeader);
    }

    void forms_data()
    {
        // The root and the token key depend on the server kind alone, so they repeat from row to
        // row; what varies within a kind is the path. Callers write paths in the Emby form, and
        // the path column is what the server is asked for.
        QTest::addColumn<bool>("jellyfin");
        QTest::addColumn<QString>("embyPath");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("tokenKey");
        QTest::newRow("Emby keeps the prefix") << false << "/emby/Users/u1/Items"
                                               << "/emby/Users/u1/Items"
                                               << "/emby"
                                               << "api_key";
        // The first segment is cut and the rest keeps its leading slash. The root is empty to
        // match, so root plus path still makes a valid address path.
        QTest::newRow("Jellyfin drops the prefix") << true << "/emby/Users/u1/Items"
                                                   << "/Users/u1/Items"
                                                   << ""
                                                   << "ApiKey";
        QTest::newRow("Jellyfin, path outside the tree") << true << "/MediaSegments/i1"
                                                         << "/MediaSegments/i1"
                                                         << ""
                                                         << "ApiKey";
        // The prefix counts only as a whole segment. Cutting the five characters of /emby blindly
        // would turn this path into "x/Items".
        QTest::newRow("Jellyfin, a word starting with emby") << true << "/embyx/Items"
                                                             << "/embyx/Items"
                                                             << ""
                                                             << "ApiKey";
        // A path without the prefix does not gain it on Emby either, even though the API root
        // there is /emby.
        QTest::newRow("Emby, path outside the tree") << false << "/MediaSegments/i1"
                                                     << "/MediaSegments/i1"
                                                     << "/emby"
                                                     << "api_key";
    }
    void forms()
    {
        QFETCH(bool, jellyfin);
        QFETCH(QString, embyPath);
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(QString, tokenKey);
        QCOMPARE(server_dialect::path(jellyfin, embyPath), path);
        QCOMPARE(server_dialect::apiRoot(jellyfin), root);
        QCOMPARE(server_dialect::tokenKey(jellyfin), tokenKey);
    }

    // Where a server reads the token of an address: Jellyfin only from "ApiKey".
    void addressWithToken_data()
    {
        // The token column is the one the caller offers. It differs from the tokens already in the
        // addresses (t9 against t1 and t2), so the result shows which of them was used.
        QTest::addColumn<bool>("jellyfin");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected");
        // This address already has a query, so whatever the rows append begins with an ampersand.
        const QString stream = QStringLiteral("http://h:8096/Videos/i1/stream.mkv?Static=true&mediaSourceId=s1");
        // The Emby form returns the address untouched: the t1 in it stays, and the offered t9 is
        // ignored.
        QTest::newRow("Emby keeps api_key") << false << stream + "&api_key=t1&Tag=e"
                                            << "t9"
                                            << stream + "&api_key=t1&Tag=e";
        QTest::newRow("Emby gains nothing") << false << stream << "t9" << stream;
        // The renamed parameter does not stay in its place. It is taken out and added at the end,
        // so "&api_key=t1&Tag=e" becomes "&Tag=e&ApiKey=t1", and t1 wins over the offered t9.
        QTest::newRow("Jellyfin renames api_key, keeps its value") << true << stream + "&api_key=t1&Tag=e"
                                                                   << "t9"
                                                                   << stream + "&Tag=e&ApiKey=t1";
        // An ApiKey already present has the highest rank: t2 stays, while both api_key=t1 and the
        // offered t9 are left out, so the address ends with one token.
        QTest::newRow("Jellyfin keeps ApiKey, drops api_key") << true << stream + "&ApiKey=t2&api_key=t1"
                                                              << "t9"
                                                              << stream + "&ApiKey=t2";
        QTest::newRow("Jellyfin gains the token") << true << stream << "t9" << stream + "&ApiKey=t9";
        // Left raw, the ampersand would end the value early and the plus could be read as a space,
        // so a+b&c=d is written a%2Bb%26c%3Dd.
        QTest::newRow("Jellyfin token is escaped") << true << stream << "a+b&c=d" << stream + "&ApiKey=a%2Bb%26c%3Dd";
        // An empty token adds no parameter at all, unlike the identification above, where an empty
        // one is still sent.
        QTest::newRow("Jellyfin without a token") << true << stream << "" << stream;
        // The value moves to the new key in its encoded form. Escaping it again would give
        // a%252Bb, and decoding it without escaping would give a+b. The offered token is empty, so
        // the value can have come from the address alone.
        QTest::newRow("Jellyfin leaves an escaped value as it is")
            << true << stream + "&api_key=a%2Bb"
            << "" << stream + "&ApiKey=a%2Bb";
    }
    void addressWithToken()
    {
        QFETCH(bool, jellyfin);
        QFETCH(QString, address);
        QFETCH(QString, token);
        QFETCH(QString, expected);
        // The whole text is compared, so the order of the parameters and their escaping count as
        // well as their values.
        QCOMPARE(server_dialect::addressWithToken(jellyfin, address, token), expected);
    }
};

// The guiless main creates a QCoreApplication, which is enough because nothing here draws. The moc
// include below is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestServerDialect)
#include "tst_server_dialect.moc"
