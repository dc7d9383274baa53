// The program's one decision between the Emby and the Jellyfin form of paths and token keys.
#include "common/network/server_dialect.h"

#include <QTest>

// Checks how one flag, Jellyfin or not, changes the paths, the API root and the token key of a
// request, and how it rewrites the token in a finished address. Both tests are table driven: a
// data slot lists inputs and expected texts, and its namesake calls the server_dialect functions
// for each row. These take all they need as arguments, so the rows do not depend on each other.
class TestServerDialect : public QObject
{
    Q_OBJECT

private slots:
    void forms_data()
    {
        QTest::addColumn<bool>("jellyfin");
        QTest::addColumn<QString>("embyPath");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("tokenKey");
        QTest::newRow("Emby keeps the prefix") << false << "/emby/Users/u1/Items" << "/emby/Users/u1/Items" << "/emby"
                                               << "api_key";
        QTest::newRow("Jellyfin drops the prefix") << true << "/emby/Users/u1/Items" << "/Users/u1/Items" << ""
                                                   << "ApiKey";
        QTest::newRow("Jellyfin, path outside the tree") << true << "/MediaSegments/i1" << "/MediaSegments/i1" << ""
                                                         << "ApiKey";
        // The prefix goes only as a whole path segment. A bare text comparison would turn
        // "/embyx/Items" into "x/Items".
        QTest::newRow("Jellyfin, a word starting with emby") << true << "/embyx/Items" << "/embyx/Items" << ""
                                                             << "ApiKey";
        // The Emby form does not add the prefix to a path that lacks it.
        QTest::newRow("Emby, path outside the tree") << false << "/MediaSegments/i1" << "/MediaSegments/i1" << "/emby"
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
        QTest::addColumn<bool>("jellyfin");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected");
        // The address already has a query, so a token is joined to it with "&".
        const QString stream = QStringLiteral("http://h:8096/Videos/i1/stream.mkv?Static=true&mediaSourceId=s1");
        QTest::newRow("Emby keeps api_key") << false << stream + "&api_key=t1&Tag=e" << "t9"
                                            << stream + "&api_key=t1&Tag=e";
        QTest::newRow("Emby gains nothing") << false << stream << "t9" << stream;
        // The old parameter leaves its place and comes back at the end as ApiKey=t1. The token
        // passed in, t9, is not used because the address brought its own.
        QTest::newRow("Jellyfin renames api_key, keeps its value") << true << stream + "&api_key=t1&Tag=e" << "t9"
                                                                   << stream + "&Tag=e&ApiKey=t1";
        QTest::newRow("Jellyfin keeps ApiKey, drops api_key") << true << stream + "&ApiKey=t2&api_key=t1" << "t9"
                                                              << stream + "&ApiKey=t2";
        QTest::newRow("Jellyfin gains the token") << true << stream << "t9" << stream + "&ApiKey=t9";
        // Unescaped, the "&" would end the value after "a+b" and start a new parameter.
        QTest::newRow("Jellyfin token is escaped") << true << stream << "a+b&c=d" << stream + "&ApiKey=a%2Bb%26c%3Dd";
        // An empty token adds no parameter, not even an empty one.
        QTest::newRow("Jellyfin without a token") << true << stream << "" << stream;
        // Escaping the value again would turn "%2B" into "%252B" and so change the token.
        QTest::newRow("Jellyfin leaves an escaped value as it is")
            << true << stream + "&api_key=a%2Bb" << "" << stream + "&ApiKey=a%2Bb";
    }
    void addressWithToken()
    {
        QFETCH(bool, jellyfin);
        QFETCH(QString, address);
        QFETCH(QString, token);
        QFETCH(QString, expected);
        QCOMPARE(server_dialect::addressWithToken(jellyfin, address, token), expected);
    }
};

QTEST_GUILESS_MAIN(TestServerDialect)
#include "tst_server_dialect.moc"
