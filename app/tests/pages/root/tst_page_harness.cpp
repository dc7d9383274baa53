// The page harness itself: a routed page is shown in the shell's page frame with its arguments and
// its own current-server holder, the placeholder names the screen type it stands for (that a route
// without its screen gets it, and says so, is checked by the routing contract test), and the settings, texts and stored servers a screen reads are in place.
#include "page_harness.h"

#include "common/global/app_config_cubit.h"
#include "common/state/emby_server_cubit.h"
#include "models/remote/item_list.h"

#include <QTest>

class TestPageHarness : public QObject
{
    Q_OBJECT

    PageHarness _h;

private slots:
    void initTestCase() { QVERIFY(_h.setUp(QSize(640, 400))); }

    void whatAScreenReadsIsInPlace()
    {
        QVERIFY(AppConfigCubit::instance());
        const qint64 id = _h.addServer(QStringLiteral("Fake"));
        const std::optional<EmbyServer> server = embyServerByIdMaybe(id);
        QVERIFY(server);
        QCOMPARE(server->serverUrl(), _h.server().baseUrl().toString());
        QCOMPARE(server->getUserId(), QStringLiteral("u-carol"));
        _h.removeAllServers();
        QCOMPARE(EmbyServerCubit::instance().state().servers->size(), 0);
    }

    void routedPageGetsItsArgumentsAndServer()
    {
        const qint64 id = _h.addServer(QStringLiteral("Fake"));
        const QVariantMap item{{QStringLiteral("Id"), QStringLiteral("lib-1")}, {QStringLiteral("Type"), QStringLiteral("CollectionFolder")}};
        QQuickItem *screen = _h.showRoute(QStringLiteral("/season"), QVariantList{id, item});
        QVERIFY(screen);
        RoutePage *page = screen->property("routePage").value<RoutePage *>();
        QVERIFY(page);
        QCOMPARE(page->argument().value<Item>().id, QStringLiteral("lib-1"));
        QCOMPARE(page->serverHolder()->state(), std::optional<qint64>(id));
        QVERIFY2(QByteArray(screen->metaObject()->className()).startsWith("SeasonScreen"), screen->metaObject()->className());
        // Were its screen missing, the placeholder would stand in for it, naming the screen's type.
        QQuickItem *placeholder = _h.showComponent(QStringLiteral("RoutePlaceholderPage"),
                                                   {{QStringLiteral("routePage"), QVariant::fromValue(page)}});
        QVERIFY(placeholder);
        QQuickItem *title = _h.find(QStringLiteral("placeholderTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("SeasonScreen"));
        const QImage shot = _h.grab();
        QCOMPARE(shot.size(), QSize(640, 400) * _h.window()->devicePixelRatio());
        _h.router()->pop();
    }
};

QTEST_MAIN(TestPageHarness)
#include "tst_page_harness.moc"
