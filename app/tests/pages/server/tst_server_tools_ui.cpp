// The per-server dialogs of the server list's menu, opened by a right click on the row in the pane's
// list and driven by clicks and keys against the fake server:
//   - Server Routing: Failover, the main address and two alternatives, one on a closed port: that
//     row turns red, the ring goes once every answer came; a click chooses an address; deleting the
//     chosen one marks the main address and keeps failover as it was; an address added through
//     its dialog is stored and measured; a double click on its Confirm stores it once;
//   - Library: the server's libraries; a click hides and shows one again, the handle reorders,
//     Restore Default clears both;
//   - Library Statistics: the server's counts;
//   - Set Icon: the empty hint, a pack and a single icon added through the add dialog (HEAD decides
//     which, answered as web servers do), tabs "Custom Icons" and the pack's name, a click on an
//     icon stores it as the server's icon; the loading panel while HEAD is asked, and an add
//     dialog closed meanwhile leaves the next one usable;
//   - screenshots in both themes.
#include "servers_ui_support.h"

#include "common/network/repository.h"
#include "pages/server/icon_pack_cubit.h"

#include <QCoro/QCoroTask>

#include <QBuffer>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>

using namespace servers_ui;

class TestServerToolsUi : public QObject
{
    Q_OBJECT

    PageHarness _h;
    quint16 _closedPort = 0;

    QQuickItem *row(qint64 id) const { return _h.find(QStringLiteral("serverRow_%1").arg(id)); }
    QQuickItem *visible(const QString &objectName) const
    {
        for (QQuickItem *item : _h.findAll(objectName)) {
            if (item->isVisible() && item->opacity() > 0)
                return item;
        }
        return nullptr;
    }
    bool shown(const QString &objectName) const { return visible(objectName) != nullptr; }

    void openMenuEntry(qint64 id, const QString &entry)
    {
        QTRY_VERIFY(row(id));
        QVERIFY(_h.waitForRendering());
        _h.click(row(id), Qt::RightButton);
        QTRY_VERIFY2(shown(entry), qPrintable(entry + QStringLiteral(" is not shown")));
        _h.click(visible(entry));
    }

    // The row a delegate shows, its members by name (the holders' rows are typed records).
    QVariantMap rowData(const QString &objectName) const
    {
        QQuickItem *item = visible(objectName);
        if (!item)
            return {};
        const QVariant row = item->property("modelData");
        const QMetaObject *meta = row.metaType().metaObject();
        if (!meta)
            return row.toMap();
        QVariantMap members;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            members.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).readOnGadget(row.constData()));
        return members;
    }

    void screenshots(const QString &name)
    {
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            _h.moveMouseAway();
            QVERIFY(_h.waitForRendering());
            _h.screenshot(name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        }
    }

    void drag(QQuickItem *handle, QQuickItem *onto)
    {
        QVERIFY(handle && onto);
        QVERIFY(_h.waitForRendering());
        const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        const int toY = int(onto->mapToScene(QPointF(0, 4)).y());
        QTest::mousePress(_h.window(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(_h.window(), QPoint(from.x(), from.y() + (toY - from.y()) * step / 8));
        QTest::mouseRelease(_h.window(), Qt::LeftButton, Qt::NoModifier, QPoint(from.x(), toY));
    }

    void openAddIcon()
    {
        _h.click(visible(QStringLiteral("iconMoreButton")));
        QTRY_VERIFY(shown(QStringLiteral("addIconEntry")));
        _h.click(visible(QStringLiteral("addIconEntry")));
        QTRY_VERIFY(shown(QStringLiteral("iconAddDialogContent")));
        QTRY_VERIFY(_h.find(QStringLiteral("iconUrlField"))->hasActiveFocus());
    }

    QStringList customIcons() const
    {
        QQuickItem *tabs = visible(QStringLiteral("iconTabs"));
        if (!tabs || tabs->property("model").toStringList().value(0) != QLatin1String("Custom Icons"))
            return {};
        QStringList urls;
        for (int i = 0; QQuickItem *tile = visible(QStringLiteral("iconTile_%1").arg(i)); ++i)
            urls << tile->property("modelData").value<IconPackIcon>().url;
        return urls;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(900, 700)));
        FakeHttpServer &http = _h.server();
        http.onPrefix("GET", QStringLiteral("/emby/Users/u-carol/Views"),
                      FakeResponse::json(R"({"Items":[{"Id":"l1","Name":"Movies"},{"Id":"l2","Name":"Shows"},
                                            {"Id":"l3","Name":"Music"}],"TotalRecordCount":3})"));
        http.on("GET", QStringLiteral("/emby/Users/u-carol"), FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
        http.on("GET", QStringLiteral("/emby/System/Info/Public"),
                FakeResponse::json(R"({"ServerName":"Embyland","Version":"4.8.10.0"})"));
        http.onPrefix("GET", QStringLiteral("/emby/Items/Counts"),
                      FakeResponse::json(R"({"MovieCount":12,"SeriesCount":3,"EpisodeCount":140})"));

        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(QColor(0x2e, 0x86, 0xde));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const QByteArray base = http.baseUrl().toString().toUtf8();
        // Answered as a web server does: a HEAD gets the GET's head, with the length of its body.
        http.on("GET", QStringLiteral("/cat.png"), FakeResponse::of(200, png).withHeader("Content-Type", "image/png"));
        http.on("GET", QStringLiteral("/single.png"), FakeResponse::of(200, png).withHeader("Content-Type", "image/png"));
        http.on("GET", QStringLiteral("/slow.png"),
                FakeResponse::of(200, png).withHeader("Content-Type", "image/png").withHold(QStringLiteral("slow")));
        http.on("GET", QStringLiteral("/pack-a.json"),
                FakeResponse::json("{\"url\":\"http://elsewhere.invalid/a.json\",\"name\":\"Pack A\","
                                   "\"description\":\"Round icons\",\"icons\":[{\"name\":\"Cat\",\"url\":\""
                                   + base + "/cat.png\"}]}"));

        // A port nobody listens on.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        _closedPort = probe.serverPort();
        probe.close();
    }

    void init()
    {
        _h.clear();
        _h.removeAllServers();
        _h.setShellServer(std::nullopt);
        _h.server().clearRequests();
        _h.setDark(false);
    }

    void routing()
    {
        EmbyServer::Fields fields = _h.serverFields(QStringLiteral("Embyland"));
        const QString good = _h.server().baseUrl().toString();
        fields.serverRoutingList = {
            ServerRouting{QStringLiteral("r-closed"), QStringLiteral("http://127.0.0.1:%1").arg(_closedPort), QStringLiteral("Outside")},
            ServerRouting{QStringLiteral("r-ok"), good, QString()}};
        const qint64 id = _h.addServer(fields);
        QVERIFY(_h.showComponent(QStringLiteral("MyHomePage")));
        openMenuEntry(id, QStringLiteral("serverRoutingEntry"));
        QTRY_VERIFY(shown(QStringLiteral("serverRoutingDialogContent")));
        QTRY_VERIFY(shown(QStringLiteral("routingRow_3")));
        QCOMPARE(rowData(QStringLiteral("routingRow_0")).value(QStringLiteral("title")).toString(), QStringLiteral("Failover"));
        QCOMPARE(rowData(QStringLiteral("routingRow_1")).value(QStringLiteral("title")).toString(), QStringLiteral("Main Routing"));
        // An address without a name shows its url as its title and no second line.
        QCOMPARE(rowData(QStringLiteral("routingRow_3")).value(QStringLiteral("title")).toString(), good);
        QCOMPARE(rowData(QStringLiteral("routingRow_3")).value(QStringLiteral("subtitle")).toString(), QString());
        // Main address chosen (failover off, nothing selected).
        QVERIFY(rowData(QStringLiteral("routingRow_1")).value(QStringLiteral("checked")).toBool());

        QTRY_VERIFY2_WITH_TIMEOUT(rowData(QStringLiteral("routingRow_2")).value(QStringLiteral("failed")).toBool(),
                                  "the closed port's row did not turn red", 15000);
        QTRY_VERIFY2_WITH_TIMEOUT(!shown(QStringLiteral("routingMeasuring")), "the ring stays after the last answer", 15000);
        QVERIFY(!rowData(QStringLiteral("routingRow_1")).value(QStringLiteral("failed")).toBool());
        QVERIFY(!rowData(QStringLiteral("routingRow_3")).value(QStringLiteral("failed")).toBool());
        screenshots(QStringLiteral("routing"));

        // Choose the alternative without a name, then delete it: the main address is chosen again.
        _h.click(visible(QStringLiteral("routingRow_3")));
        QTRY_COMPARE(stored(id)->selectedServerRoutingId(), QStringLiteral("r-ok"));
        QVERIFY(!stored(id)->enableFailover());
        QTRY_VERIFY(rowData(QStringLiteral("routingRow_3")).value(QStringLiteral("checked")).toBool());
        QVERIFY(!rowData(QStringLiteral("routingRow_1")).value(QStringLiteral("checked")).toBool());
        _h.click(visible(QStringLiteral("routingDelete_3")));
        QTRY_VERIFY(shown(QStringLiteral("positiveButton")));
        _h.click(visible(QStringLiteral("positiveButton")));
        QTRY_COMPARE(stored(id)->serverRoutingList().size(), 1);
        QCOMPARE(stored(id)->selectedServerRoutingId(), QString());
        QVERIFY(!stored(id)->enableFailover());
        QTRY_VERIFY(rowData(QStringLiteral("routingRow_1")).value(QStringLiteral("checked")).toBool());

        // Failover: only row 0 is marked.
        _h.click(visible(QStringLiteral("routingRow_0")));
        QTRY_VERIFY(stored(id)->enableFailover());
        QTRY_VERIFY(rowData(QStringLiteral("routingRow_0")).value(QStringLiteral("checked")).toBool());
        QVERIFY(!rowData(QStringLiteral("routingRow_1")).value(QStringLiteral("checked")).toBool());

        // Add an address through its dialog, by keys.
        _h.server().clearRequests();
        _h.click(visible(QStringLiteral("confirmButton")));
        QTRY_VERIFY(shown(QStringLiteral("routingEditDialogContent")));
        QTRY_VERIFY(_h.find(QStringLiteral("routingNameField"))->hasActiveFocus());
        servers_ui::keyClicks(_h, QStringLiteral("Backup"));
        _h.key(Qt::Key_Return);
        servers_ui::keyClicks(_h, good);
        _h.key(Qt::Key_Return);
        _h.key(Qt::Key_Return);
        _h.key(Qt::Key_Return);   // Enter in the path field confirms
        QTRY_COMPARE(stored(id)->serverRoutingList().size(), 2);
        const ServerRouting added = stored(id)->serverRoutingList().last();
        QCOMPARE(added.name.value_or(QString()), QStringLiteral("Backup"));
        QCOMPARE(added.url, good);
        QCOMPARE(added.id.size(), 36);
        QTRY_VERIFY(!shown(QStringLiteral("routingEditDialogContent")));
        QTRY_COMPARE(rowData(QStringLiteral("routingRow_3")).value(QStringLiteral("title")).toString(), QStringLiteral("Backup"));
        // Every address is measured again.
        QTRY_VERIFY(_h.server().requestsTo(QStringLiteral("/emby/System/Info/Public")).size() >= 2);
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("serverRoutingDialogContent")));
    }

    // A double click on Confirm of the add dialog stores the address once: one row, one id.
    void aDoubleClickOnConfirmStoresOneAddress()
    {
        const qint64 id = _h.addServer(QStringLiteral("Embyland"));
        QVERIFY(_h.showComponent(QStringLiteral("MyHomePage")));
        openMenuEntry(id, QStringLiteral("serverRoutingEntry"));
        QTRY_VERIFY(shown(QStringLiteral("serverRoutingDialogContent")));
        _h.click(visible(QStringLiteral("confirmButton")));   // Add Server Routing
        QTRY_VERIFY(shown(QStringLiteral("routingEditDialogContent")));
        QTRY_VERIFY(_h.find(QStringLiteral("routingNameField"))->hasActiveFocus());
        servers_ui::keyClicks(_h, QStringLiteral("Outside"));
        QQuickItem *edit = visible(QStringLiteral("routingEditDialogContent"));
        QQuickItem *address = PageHarness::findIn(edit, QStringLiteral("addressField"));
        _h.click(address);
        QTRY_VERIFY(address->hasActiveFocus());
        servers_ui::keyClicks(_h, _h.server().baseUrl().toString());

        QQuickItem *confirm = PageHarness::findIn(edit, QStringLiteral("confirmButton"));
        QVERIFY(confirm && confirm->isVisible());
        QVERIFY(_h.waitForRendering());
        const QPoint centre = confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint();
        // The dialog fades out as in the program (the harness switches fading off): the second
        // click of a double click comes while it fades.
        QQmlComponent themeOf(qmlEngine(_h.window()->contentItem()->childItems().value(0)));
        themeOf.setData("import QtQml\nimport Zelvo.Fluent\nQtObject { property QtObject theme: FluTheme }", QUrl());
        std::unique_ptr<QObject> holder(themeOf.create());
        QVERIFY2(holder, qPrintable(themeOf.errorString()));
        QObject *theme = holder->property("theme").value<QObject *>();
        QVERIFY(theme);
        theme->setProperty("animationEnabled", true);
        // A double click: the first click's address is saved within the double-click time (a few
        // milliseconds on the database's worker), the second click comes right after.
        QMetaObject::Connection second = connect(&EmbyServerCubit::instance(), &CubitBase::stateChanged, this, [&] {
            disconnect(second);
            QTimer::singleShot(0, this, [&] {
                QTest::mousePress(_h.window(), Qt::LeftButton, Qt::NoModifier, centre);
                QTest::mouseRelease(_h.window(), Qt::LeftButton, Qt::NoModifier, centre);
            });
        });
        QTest::mouseClick(_h.window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_VERIFY2(!shown(QStringLiteral("routingEditDialogContent")), "the add dialog stays open");
        theme->setProperty("animationEnabled", false);
        disconnect(second);

        // What the database holds once every write that was started has run.
        QTRY_COMPARE(stored(id)->serverRoutingList().size(), 1);
        QTest::qWait(200);   // a second save would come now
        const QList<EmbyServer> rows = QCoro::waitFor(Repository::getServerList());
        QCOMPARE(rows.size(), 1);
        const QList<ServerRouting> routings = rows.first().serverRoutingList();
        QCOMPARE(routings.size(), 1);
        QCOMPARE(routings.first().name.value_or(QString()), QStringLiteral("Outside"));
        QCOMPARE(routings.first().url, _h.server().baseUrl().toString());
        QCOMPARE(stored(id)->serverRoutingList().size(), 1);
        QTRY_COMPARE(rowData(QStringLiteral("routingRow_2")).value(QStringLiteral("title")).toString(), QStringLiteral("Outside"));
        QVERIFY(!shown(QStringLiteral("routingRow_3")));
    }

    void libraries()
    {
        const qint64 id = _h.addServer(QStringLiteral("Embyland"));
        QVERIFY(_h.showComponent(QStringLiteral("MyHomePage")));
        openMenuEntry(id, QStringLiteral("libraryEntry"));
        QTRY_VERIFY(shown(QStringLiteral("libraryManageDialogContent")));
        QTRY_VERIFY2(shown(QStringLiteral("libraryRow_l3")), "the server's libraries are not listed");
        QVERIFY(!_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/Views")).isEmpty());

        _h.click(visible(QStringLiteral("libraryRow_l2")));
        QTRY_COMPARE(stored(id)->hideLibraryList(), QStringList{QStringLiteral("l2")});
        QTRY_VERIFY(rowData(QStringLiteral("libraryRow_l2")).value(QStringLiteral("hidden")).toBool());
        screenshots(QStringLiteral("libraries"));

        drag(visible(QStringLiteral("libraryHandle_l3")), visible(QStringLiteral("libraryRow_l1")));
        QTRY_COMPARE(stored(id)->libraryOrderIndexList(),
                     (QStringList{QStringLiteral("l3"), QStringLiteral("l1"), QStringLiteral("l2")}));

        _h.click(visible(QStringLiteral("libraryRow_l2")));
        QTRY_VERIFY(stored(id)->hideLibraryList().isEmpty());

        _h.click(visible(QStringLiteral("libraryRow_l1")));
        QTRY_COMPARE(stored(id)->hideLibraryList(), QStringList{QStringLiteral("l1")});
        _h.click(visible(QStringLiteral("confirmButton")));   // Restore Default
        QTRY_VERIFY(stored(id)->hideLibraryList().isEmpty());
        QVERIFY(stored(id)->libraryOrderIndexList().isEmpty());
        QVERIFY(shown(QStringLiteral("libraryManageDialogContent")));
    }

    void statistics()
    {
        const qint64 id = _h.addServer(QStringLiteral("Embyland"));
        QVERIFY(_h.showComponent(QStringLiteral("MyHomePage")));
        openMenuEntry(id, QStringLiteral("libraryStatisticsEntry"));
        QTRY_VERIFY(shown(QStringLiteral("libraryStatisticsDialogContent")));
        QTRY_COMPARE(text(_h, QStringLiteral("movieCount")), QStringLiteral("Movie Count: 12"));
        QCOMPARE(text(_h, QStringLiteral("seriesCount")), QStringLiteral("Series Count: 3"));
        QCOMPARE(text(_h, QStringLiteral("episodeCount")), QStringLiteral("Episode Count: 140"));
        screenshots(QStringLiteral("statistics"));
    }

    void iconPacks()
    {
        const qint64 id = _h.addServer(QStringLiteral("Embyland"));
        const QString base = _h.server().baseUrl().toString();
        QVERIFY(_h.showComponent(QStringLiteral("MyHomePage")));
        openMenuEntry(id, QStringLiteral("setIconEntry"));
        QTRY_VERIFY(shown(QStringLiteral("iconPackDialogContent")));
        QTRY_VERIFY2(shown(QStringLiteral("iconPackEmpty")), "no empty hint");

        // A pack, then a single picture: HEAD tells which is which.
        for (const QString &address : {base + QStringLiteral("/pack-a.json"), base + QStringLiteral("/single.png")}) {
            openAddIcon();
            servers_ui::keyClicks(_h, address);
            _h.click(visible(QStringLiteral("confirmButton")));
            QTRY_VERIFY2(!shown(QStringLiteral("iconAddDialogContent")), "the add dialog stays open");
        }
        QQuickItem *tabs = visible(QStringLiteral("iconTabs"));
        QVERIFY(tabs);
        QTRY_COMPARE(tabs->property("model").toStringList(), (QStringList{QStringLiteral("Custom Icons"), QStringLiteral("Pack A")}));
        QTRY_VERIFY(shown(QStringLiteral("iconTile_0")));
        screenshots(QStringLiteral("icons-custom"));

        QVariant tab;
        QVERIFY(QMetaObject::invokeMethod(tabs, "tabAt", Q_RETURN_ARG(QVariant, tab), Q_ARG(QVariant, 1)));
        _h.click(tab.value<QQuickItem *>());
        QTRY_COMPARE(text(_h, QStringLiteral("iconPackDescription")), QStringLiteral("Round icons"));
        QTest::qWait(300);   // the pictures fade in
        screenshots(QStringLiteral("icons-pack"));
        _h.click(visible(QStringLiteral("iconTile_0")));
        QTRY_COMPARE(stored(id)->iconUrl().value_or(QString()), base + QStringLiteral("/cat.png"));
        QTRY_VERIFY(!shown(QStringLiteral("iconPackDialogContent")));
    }

    // Confirm shows the loading panel over the add dialog while HEAD is asked. Escape closes the
    // dialog meanwhile; the next add dialog is not busy and adds at once. The answer of the first
    // one, when it comes, still adds its icon.
    void addIconClosedWhileBusy()
    {
        const qint64 id = _h.addServer(QStringLiteral("Embyland"));
        const QString base = _h.server().baseUrl().toString();
        QVERIFY(_h.showComponent(QStringLiteral("MyHomePage")));
        openMenuEntry(id, QStringLiteral("setIconEntry"));
        QTRY_VERIFY(shown(QStringLiteral("iconPackDialogContent")));
        QVERIFY(_h.waitForRendering());
        const QStringList before = customIcons();   // what earlier tests added stays stored

        openAddIcon();
        servers_ui::keyClicks(_h, base + QStringLiteral("/slow.png"));
        _h.click(visible(QStringLiteral("confirmButton")));
        QTRY_COMPARE_WITH_TIMEOUT(_h.server().heldCount(QStringLiteral("slow")), 1, 10000);
        QQuickItem *dialog = visible(QStringLiteral("iconAddDialogContent"));
        QVERIFY(dialog);
        QQuickItem *panel = PageHarness::findIn(visible(QStringLiteral("busyCover")), QStringLiteral("loadingPanel"));
        QVERIFY2(panel && panel->isVisible(), "no loading view over the add dialog");
        QVERIFY2(panel->property("color").value<QColor>().alpha() > 0, "the loading ring has no panel");
        screenshots(QStringLiteral("icon-add-busy"));

        _h.key(Qt::Key_Escape);
        QTRY_VERIFY2(!shown(QStringLiteral("iconAddDialogContent")), "Escape did not close the busy add dialog");
        openAddIcon();
        QVERIFY2(!shown(QStringLiteral("busyCover")), "the new add dialog is busy with the one closed");
        servers_ui::keyClicks(_h, base + QStringLiteral("/single.png"));
        _h.click(visible(QStringLiteral("confirmButton")));
        QTRY_VERIFY2(!shown(QStringLiteral("iconAddDialogContent")), "the second add dialog stays open");
        const QStringList afterSecond = before + QStringList{base + QStringLiteral("/single.png")};
        QTRY_COMPARE(customIcons(), afterSecond);

        _h.server().release(QStringLiteral("slow"));
        const QStringList afterBoth = afterSecond + QStringList{base + QStringLiteral("/slow.png")};
        QTRY_COMPARE(customIcons(), afterBoth);
        QVERIFY(!shown(QStringLiteral("iconAddDialogContent")));
    }
};

QTEST_MAIN(TestServerToolsUi)
#include "tst_server_tools_ui.moc"
