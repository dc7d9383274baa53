// The program's one decision between the Emby and the Jellyfin form of paths and token keys.
#include "common/network/server_dialect.h"

#include <QTest>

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
        QTest::newRow("Jellyfin, a word starting with emby") << true << "/embyx/Items" << "/embyx/Items" << ""
                                                             << "ApiKey";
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
};

QTEST_GUILESS_MAIN(TestServerDialect)
#include "tst_server_dialect.moc"
