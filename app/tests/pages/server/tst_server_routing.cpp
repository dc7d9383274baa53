// The routing dialog's holder: rows from the stored server, marks that follow the stored fields,
// measuring the main and alternative addresses together (a closed port turns red, the measuring
// ends after the last answer, an answer under 1 ms is not taken for "measuring"), deleting the
// chosen address, and the version-8 ids of new addresses.

#include <QSignalSpy>
#include <QTest>

#include "server_test_support.h"
#include "fakehttpserver.h"
#include "l10n/locale.h"
#include "pages/server/server_routing_cubit.h"
#include "pages/server/uuid_v8.h"
#include "s.h"

using namespace server_test;

// Tests ServerRoutingCubit on a stored server whose main address and "r-open" point to a local
// fake server, while "r-closed" points to a port without a listener, so one measuring meets both
// success and failure. Rows are addressed by number: 0 is failover, 1 the main address, and from 2
// on come the alternatives in stored order. The cubit stores its changes asynchronously, so tests
// poll the stored server or wait for a signal before they read the rest. The fake server is shared
// by all tests; the servers are removed before each one.
class TestServerRouting : public QObject
{
    Q_OBJECT

private:
    Environment _env;
    FakeHttpServer _http;
    // Set once in initTestCase(), before any test builds its server from it.
    QString _closedUrl;

    // An empty `selected` means the main address is chosen. "r-closed" has no name on purpose, to
    // cover the row title that falls back to the url.
    EmbyServer addWithRoutings(const QString &selected = QString(), bool failover = false)
    {
        EmbyServer::Fields f = server(_http.baseUrl().toString()).fields();
        f.serverRoutingList = {ServerRouting{QStringLiteral("r-closed"), _closedUrl, std::nullopt},
                               ServerRouting{QStringLiteral("r-open"), _http.baseUrl().toString(), QStringLiteral("Home")}};
        f.selectedServerRoutingId = selected;
        f.enableFailover = failover;
        return addServer(EmbyServer(f));
    }

private slots:
    void initTestCase()
    {
        S::load(Locale::english());
        QVERIFY(_env.setUp());
        QVERIFY(_http.listen());
        _http.setDefaultResponse(FakeResponse::notFound());
        // The 30 ms delay keeps the answers outstanding while a test looks at the state right
        // after startPing() or calls close().
        _http.on("GET", "/emby/System/Info/Public",
                 FakeResponse::json(R"({"ServerName":"Emby","Version":"4.8.10.0"})").withDelay(30));
        // Listening first yields a port that was free on this machine; the url has to be read
        // before close(), and afterwards a connection to it finds no listener.
        FakeHttpServer closed;
        QVERIFY(closed.listen());
        _closedUrl = closed.baseUrl().toString();
        closed.close();
    }

    void init() { removeAllServers(); }

    void rowsAndMarks()
    {
        const EmbyServer s = addWithRoutings(QStringLiteral("r-open"));
        ServerRoutingCubit cubit(*s.id());
        QList<ServerRoutingRow> rows = cubit.rows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).title, QStringLiteral("Failover"));
        QCOMPARE(rows.at(1).title, QStringLiteral("Main Routing"));
        QCOMPARE(rows.at(2).title, _closedUrl);   // no name: the url
        QCOMPARE(rows.at(2).subtitle, QString());
        QCOMPARE(rows.at(3).subtitle, _http.baseUrl().toString());
        QVERIFY(rows.at(3).checked);
        QVERIFY(!rows.at(1).checked);

        // Failover on: only row 0 marked; then choosing the main address turns it off.
        cubit.selectRow(0);
        QTRY_VERIFY(embyServerById(*s.id()).enableFailover());
        rows = cubit.rows();
        QVERIFY(rows.at(0).checked);
        // "r-open" was marked before; failover takes the mark away from the chosen address.
        QVERIFY(!rows.at(3).checked);
        cubit.selectRow(1);
        QTRY_VERIFY(!embyServerById(*s.id()).enableFailover());
        // The main address has no id of its own in the list, so choosing it is stored as an empty
        // id.
        QCOMPARE(embyServerById(*s.id()).selectedServerRoutingId(), QString());
        QVERIFY(cubit.rows().at(1).checked);
    }

    void measuring_data()
    {
        QTest::addColumn<bool>("frozenClock");
        QTest::newRow("real clock") << false;
        QTest::newRow("answers under 1 ms") << true;
    }
    void measuring()
    {
        QFETCH(bool, frozenClock);
        const EmbyServer s = addWithRoutings();
        ServerRoutingCubit::Clock clock;
        // The frozen clock gives 1000 at the start and at the end, a difference of 0 ms. Since 0
        // is the mark for a running measurement, the cubit has to report 1 instead. With the real
        // clock the function stays empty.
        if (frozenClock)
            clock = [] { return qint64(1000); };
        ServerRoutingCubit cubit(*s.id(), nullptr, clock);
        QVERIFY(!cubit.measuring());
        cubit.startPing();
        QVERIFY(cubit.measuring());
        QCOMPARE(cubit.state().at(0).latency, std::nullopt);   // the failover row is never measured
        QTRY_VERIFY_WITH_TIMEOUT(!cubit.measuring(), 20000);
        const auto &rows = cubit.state();
        // Latency values: no value is not measured, 0 is still running, -1 is failed, and 1 or
        // more is the time in milliseconds.
        QCOMPARE(rows.at(2).latency, qint64(-1));
        QVERIFY(cubit.rows().at(2).failed);
        QVERIFY(*rows.at(1).latency >= 1);
        QVERIFY(*rows.at(3).latency >= 1);
        if (frozenClock) {
            QCOMPARE(*rows.at(1).latency, qint64(1));
            QCOMPARE(*rows.at(3).latency, qint64(1));
        }
    }

    void answersAfterCloseAreDropped()
    {
        const EmbyServer s = addWithRoutings();
        ServerRoutingCubit cubit(*s.id());
        cubit.startPing();
        cubit.close();
        // Ten times the delay of the fake answer, so it would have arrived by now; row 1 still
        // holding the 0 set by startPing() shows that it was dropped.
        QTest::qWait(300);
        QCOMPARE(cubit.state().at(1).latency, qint64(0));
    }

    // Rows 0 and 1 stay in place; a move of the others is stored and clears every measurement.
    void reorder()
    {
        const EmbyServer s = addWithRoutings();
        ServerRoutingCubit cubit(*s.id());
        cubit.startPing();
        // The measurements must be complete first, so that the move has values to clear.
        QTRY_VERIFY(!cubit.measuring());
        // Neither a move that starts at a fixed row nor one that ends at a fixed row may change
        // the list; the wait leaves time for a wrong store to appear.
        cubit.moveRow(1, 3);
        cubit.moveRow(3, 0);
        QTest::qWait(100);
        QCOMPARE(embyServerById(*s.id()).serverRoutingList().first().id, QStringLiteral("r-closed"));
        // Row number minus 2 is the index in the stored list: row 3 to 2 moves "r-open" from index
        // 1 to 0, ahead of "r-closed".
        cubit.moveRow(3, 2);
        QTRY_COMPARE(embyServerById(*s.id()).serverRoutingList().first().id, QStringLiteral("r-open"));
        // The rows are rebuilt after the store, so wait for the new order before looking at the
        // latencies.
        QTRY_COMPARE(cubit.state().at(2).serverRouting.id, QStringLiteral("r-open"));
        for (const ServerRoutingData &row : cubit.state())
            QCOMPARE(row.latency, std::nullopt);
    }

    void deletingTheChosenSelectsTheMain()
    {
        const EmbyServer s = addWithRoutings(QStringLiteral("r-open"), true);
        ServerRoutingCubit cubit(*s.id());
        // Row 3 is "r-open", the chosen address; failover, main and "r-closed" remain, hence three
        // rows.
        cubit.deleteRow(3);
        QTRY_COMPARE(cubit.state().size(), 3);
        const EmbyServer stored = embyServerById(*s.id());
        QCOMPARE(stored.selectedServerRoutingId(), QString());
        QVERIFY(stored.enableFailover());   // unchanged
        QCOMPARE(stored.serverRoutingList().size(), 1);
        QCOMPARE(stored.serverRoutingList().first().id, QStringLiteral("r-closed"));
        const auto fromDb = run(Repository::getServerList());
        QCOMPARE(fromDb.value->first().serverRoutingList().size(), 1);
    }

    void addingMeasuresAgain()
    {
        const EmbyServer s = addServer(server(_http.baseUrl().toString()));
        ServerRoutingCubit cubit(*s.id());
        QSignalSpy saved(&cubit, &ServerRoutingCubit::routingSaved);
        // True with an empty id adds an alternative address, whose id the cubit creates; false,
        // further down, edits the main address.
        cubit.submitRouting(true, QString(), QStringLiteral("LAN"), _http.baseUrl().toString() + QStringLiteral("/x"));
        QVERIFY(saved.wait(5000));
        QCOMPARE(cubit.state().size(), 3);
        // Measuring is already running when routingSaved is seen, without a call to startPing()
        // here.
        QVERIFY(cubit.measuring());
        const QString id = embyServerById(*s.id()).serverRoutingList().first().id;
        QCOMPARE(id.size(), 36);
        QTRY_VERIFY(!cubit.measuring());
        // The main address edited without touching its name stores "Main Routing".
        cubit.submitRouting(false, QString(), QStringLiteral("Main Routing"), _http.baseUrl().toString());
        QVERIFY(saved.wait(5000));
        QCOMPARE(embyServerById(*s.id()).mainRoutingName(), QStringLiteral("Main Routing"));
        // Lets the last measuring end before the cubit goes out of scope.
        QTRY_VERIFY(!cubit.measuring());
    }

    void uuidV8()
    {
        const QString a = createUuidV8();
        const QString b = createUuidV8();
        QCOMPARE(a.size(), 36);
        QVERIFY(a != b);
        // In the 8-4-4-4-12 form the third group starts at index 14, whose first digit is the
        // version, and the fourth at index 19. There the top two bits are 10, which leaves 8, 9, a
        // or b.
        QCOMPARE(a.at(14), QLatin1Char('8'));
        QVERIFY(QStringLiteral("89ab").contains(a.at(19)));
        QCOMPARE(QUuid::fromString(a).variant(), QUuid::DCE);   // Qt 6.4 does not know version 8 itself
    }
};

QTEST_GUILESS_MAIN(TestServerRouting)
#include "tst_server_routing.moc"
