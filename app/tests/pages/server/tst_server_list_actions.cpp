// The server list's actions: choosing a server (current id, the setting, refreshing the home or
// favourites page or switching to home, the login check of an inactive server), the strm toggle
// asking only when turning on, and deleting (switching away only from the current server).

#include <QSignalSpy>
#include <QTest>

#include "server_test_support.h"
#include "common/global/app_config_cubit.h"
#include "common/router/app_router.h"
#include "common/state/item_cubit.h"
#include "l10n/locale.h"
#include "pages/server/server_list_actions.h"
#include "s.h"

using namespace server_test;

// Runs ServerListActions with its own AppRouter and, where needed, a RefreshCubit per test, and
// reads the outcome from the router's shell server, the config state and the EmbyServerCubit
// singleton. Current id, setting and branch are compared straight after a call, while stored
// server changes arrive later and are polled with QTRY. The singleton, the config and the list of
// checked servers outlive a single test: init() empties the servers and that list, but the config
// keeps its last value.
class TestServerListActions : public QObject
{
    Q_OBJECT

private:
    Environment _env;
    AppConfigCubit *_config = nullptr;
    // Server urls in call order, appended by the fetcher that initTestCase() installs.
    QList<QString> _checked;   // servers whose login was checked

private slots:
    void initTestCase()
    {
        S::load(Locale::english());
        QVERIFY(_env.setUp());
        const auto config = run(AppConfigCubit::init(_env.path() + QStringLiteral("/support")));
        QVERIFY(config.ok());
        _config = *config.value;
        QVERIFY(_config);
        // Replaces the login request: it notes the url and answers with a fixed user at once, so a
        // check needs no network. The lambda holds `this`, so the singleton may call it only while
        // this test object lives.
        EmbyServerCubit::instance().setUserInfoFetcher([this](EmbyServer server, bool) -> QCoro::Task<User> {
            _checked.append(server.serverUrl());
            co_return User::fromJson(Json::parse(R"({"Name":"carol","Id":"u-carol"})"));
        });
    }

    void init()
    {
        removeAllServers();
        _checked.clear();
    }

    void select_data()
    {
        QTest::addColumn<int>("branch");
        QTest::addColumn<QString>("refreshed");   // empty: switched to home instead
        QTest::newRow("home refreshes home") << 0 << "/";
        QTest::newRow("favourites refreshes favourites") << 1 << "/favorite";
        QTest::newRow("federated switches to home") << 2 << "";
    }
    void select()
    {
        QFETCH(int, branch);
        QFETCH(QString, refreshed);
        const EmbyServer a = addServer(server(QStringLiteral("http://a.invalid"), QStringLiteral("t"), false, 0));
        EmbyServer::Fields f = server(QStringLiteral("http://b.invalid"), QStringLiteral("t"), false, 1).fields();
        // Only b is inactive, so choosing a must leave _checked empty and choosing b must add
        // exactly one url.
        f.isActive = false;
        const EmbyServer b = addServer(EmbyServer(f));

        AppRouter router;
        RefreshCubit refresh;
        router.goBranch(branch);
        // Attached after the branch is set and before the first selection, so the count holds only
        // what selecting emits.
        QSignalSpy effects(&refresh, &CubitBase::effect);
        ServerListActions actions(&router, &refresh, _config);

        actions.selectServer(*a.id());
        QCOMPARE(router.shellServer()->state(), a.id());
        QCOMPARE(_config->state().lastUsedLibraryId, a.id());
        if (refreshed.isEmpty()) {
            QCOMPARE(effects.size(), 0);
            QCOMPARE(router.currentBranch(), 0);
        } else {
            QCOMPARE(effects.size(), 1);
            // First emission, first argument. A missing path would read as an empty string and
            // fail here, because this branch is reached only with a non-empty expectation.
            const auto effect = effects.at(0).at(0).value<EffectPtr>();
            QCOMPARE(effect->as<RefreshEffect>()->path.value_or(QString()), refreshed);
            QCOMPARE(router.currentBranch(), branch);
        }
        // Has to stand before b is chosen, which fills the list.
        QVERIFY(_checked.isEmpty());

        // An inactive server is checked again, it alone.
        actions.selectServer(*b.id());
        QTRY_COMPARE(_checked, QList<QString>{QStringLiteral("http://b.invalid")});
        QTRY_VERIFY(embyServerById(*b.id()).isActive());
        const QList<ServerListRow> rows = actions.rows();
        QCOMPARE(rows.size(), 2);
        QVERIFY(!rows.at(0).selected);
        QVERIFY(rows.at(1).selected);
    }

    void strmAsksOnlyWhenTurningOn()
    {
        const EmbyServer a = addServer(server(QStringLiteral("http://a.invalid")));
        AppRouter router;
        ServerListActions actions(&router, nullptr, _config);
        // True tells the caller to ask first: nothing is stored until
        // setStrmDirectLinkPlayConfirmed() is called. False, as below, means the change needs no
        // question and is already under way.
        QVERIFY(actions.toggleStrmDirectLinkPlay(*a.id()));   // asks
        QVERIFY(!embyServerById(*a.id()).strmDirectLinkPlay());
        actions.setStrmDirectLinkPlayConfirmed(*a.id());
        QTRY_VERIFY(embyServerById(*a.id()).strmDirectLinkPlay());
        QVERIFY(!actions.toggleStrmDirectLinkPlay(*a.id()));   // off at once
        QTRY_VERIFY(!embyServerById(*a.id()).strmDirectLinkPlay());
    }

    void moveAndEditResult()
    {
        const EmbyServer a = addServer(server(QStringLiteral("http://a.invalid"), QStringLiteral("t"), false, 0));
        const EmbyServer b = addServer(server(QStringLiteral("http://b.invalid"), QStringLiteral("t"), false, 1));
        AppRouter router;
        RefreshCubit refresh;
        QSignalSpy effects(&refresh, &CubitBase::effect);
        ServerListActions actions(&router, &refresh, _config);
        QSignalSpy rows(&actions, &ServerListActions::rowsChanged);
        actions.moveServer(1, 1);   // the same place: nothing happens
        // A signal that must not come cannot be polled for, so the event loop gets 100 ms in which
        // a wrong store or row change would show up.
        QTest::qWait(100);
        QCOMPARE(rows.size(), 0);
        actions.moveServer(1, 0);
        QTRY_COMPARE(actions.rows().first().id, *b.id());
        // Read from the repository as well, so the new order b, a is known to be stored and not
        // just held in memory.
        QCOMPARE(run(Repository::getServerList()).value->first().id(), b.id());

        // Leaves home first, otherwise the return to branch 0 after editing would prove nothing.
        router.goBranch(2);
        actions.editFinished(*a.id());
        QCOMPARE(router.shellServer()->state(), a.id());
        QCOMPARE(router.currentBranch(), 0);
        QCOMPARE(effects.size(), 1);
        // Finishing an edit sends a refresh without a path, whereas selecting a server names the
        // page to reload.
        QVERIFY(!effects.at(0).at(0).value<EffectPtr>()->as<RefreshEffect>()->path.has_value());
    }

    void deleteSwitchesOnlyFromTheCurrent()
    {
        const EmbyServer a = addServer(server(QStringLiteral("http://a.invalid"), QStringLiteral("t"), false, 0));
        const EmbyServer b = addServer(server(QStringLiteral("http://b.invalid"), QStringLiteral("t"), false, 1));
        const EmbyServer c = addServer(server(QStringLiteral("http://c.invalid"), QStringLiteral("t"), false, 2));
        AppRouter router;
        ServerListActions actions(&router, nullptr, _config);
        // Makes b current directly, without going through selectServer().
        router.shellServer()->emitServerId(b.id());
        router.goBranch(2);

        actions.deleteServer(*c.id());   // not current: nothing else changes
        // Wait until c is really gone: the next deletion picks a replacement from the remaining
        // list, which must then be a and b.
        QTRY_COMPARE(EmbyServerCubit::instance().state().servers->size(), 2);
        QCOMPARE(router.shellServer()->state(), b.id());
        QCOMPARE(router.currentBranch(), 2);

        actions.deleteServer(*b.id());   // current: the first other one, home shown
        QCOMPARE(router.shellServer()->state(), a.id());
        QCOMPARE(router.currentBranch(), 0);
        QTRY_COMPARE(EmbyServerCubit::instance().state().servers->size(), 1);

        actions.deleteServer(*a.id());   // the only one: none left current
        QCOMPARE(router.shellServer()->state(), std::nullopt);
        // The value dates from the switch to a when b was deleted; clearing the current server
        // leaves it alone.
        QCOMPARE(_config->state().lastUsedLibraryId, a.id());   // the setting keeps the last choice
        // Also lets the last deletion finish inside this test, before the router and the actions
        // are destroyed.
        QTRY_COMPARE(EmbyServerCubit::instance().state().servers->size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServerListActions)
#include "tst_server_list_actions.moc"
