// The navigation pane's server list, shown alone by the page harness against the fake server:
//   - rows come from the stored list in its order: display name (else server name), remark only
//     where set, the current server marked and no mark without a current server;
//   - a click or Enter on a row makes its server the shell's current one, records it as
//     `lastUsedLibraryId`, reloads home / favourites or else switches to home, and checks the login
//     of a server whose last check failed again (that server only), or, when its stored password
//     cannot be read, sends nothing and opens its dialog to sign in again;
//   - the rows follow the list holder row by row (insert, remove, move), never by a reset;
//   - the avatar falls back from a failing icon to the kind's logo;
//   - screenshots in the dark and the light theme.
#include "page_harness.h"

#include "common/global/app_config_cubit.h"
#include "common/router/app_shell.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "models/local/data_protection.h"
#include "pages/server/server_list_model.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

class TestServerListView : public QObject
{
    Q_OBJECT

    PageHarness _h;

    QQuickItem *row(qint64 id) const { return _h.find(QStringLiteral("serverRow_%1").arg(id)); }
    ServerListModel *model(QQuickItem *view) const { return view->property("model").value<ServerListModel *>(); }
    QStringList names(QQuickItem *view) const
    {
        QStringList list;
        ServerListModel *m = model(view);
        for (int r = 0; r < m->rowCount(); ++r)
            list << m->data(m->index(r), ServerListModel::NameRole).toString();
        return list;
    }
    bool marked(qint64 id) const
    {
        QQuickItem *r = row(id);
        if (!r)
            return false;
        for (QQuickItem *mark : _h.findAll(QStringLiteral("currentMark"))) {
            if (mark->isVisible() && r->isAncestorOf(mark))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(300, 320)));
        // The login check and the pictures: the user answers, pictures are missing.
        _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol"),
                             FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
    }

    void init()
    {
        _h.clear();
        _h.removeAllServers();
        _h.setShellServer(std::nullopt);
        _h.server().clearRequests();
    }

    void emptyListHasNoRows()
    {
        QQuickItem *view = _h.showComponent(QStringLiteral("ServerListView"));
        QVERIFY(view);
        QCOMPARE(model(view)->rowCount(), 0);
        QCOMPARE(model(view)->currentRow(), -1);
        QCOMPARE(view->implicitHeight(), 0.0);
    }

    void rowsFromTheStoredList()
    {
        EmbyServer::Fields living = _h.serverFields(QStringLiteral("emby-1"));
        living.displayName = QStringLiteral("Living room");
        living.remark = QStringLiteral("4K library");
        const qint64 a = _h.addServer(living);
        EmbyServer::Fields blank = _h.serverFields(QStringLiteral("Attic"), true);
        blank.displayName = QString();   // empty: the server name shows
        const qint64 b = _h.addServer(blank);
        const qint64 c = _h.addServer(QStringLiteral("Office <b>NAS</b>"));
        _h.setShellServer(b);

        QQuickItem *view = _h.showComponent(QStringLiteral("ServerListView"));
        QVERIFY(view);
        QCOMPARE(names(view), (QStringList{QStringLiteral("Living room"), QStringLiteral("Attic"), QStringLiteral("Office <b>NAS</b>")}));
        QTRY_VERIFY(row(a) && row(b) && row(c));
        QVERIFY(view->height() >= 3 * 40);
        // The remark line only where there is a remark; server texts stay plain text.
        const QList<QQuickItem *> remarks = _h.findAll(QStringLiteral("serverRemark"));
        QCOMPARE(std::count_if(remarks.begin(), remarks.end(), [](QQuickItem *i) { return i->isVisible(); }), 1);
        for (QQuickItem *name : _h.findAll(QStringLiteral("serverName")))
            QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(model(view)->currentRow(), 1);
        QVERIFY(marked(b));
        QVERIFY(!marked(a) && !marked(c));
        QVERIFY(row(b)->property("highlighted").toBool());

        _h.setShellServer(std::nullopt);
        QTRY_VERIFY(!marked(b));
        QCOMPARE(model(view)->currentRow(), -1);
    }

    // A compact pane shows the avatars only, at 16 pixels.
    void compactRowsShowOnlyTheAvatar()
    {
        const qint64 a = _h.addServer(QStringLiteral("A"));
        QQuickItem *view = _h.showComponent(QStringLiteral("ServerListView"), {{QStringLiteral("compact"), true}});
        QVERIFY(view);
        QTRY_VERIFY(row(a));
        QQuickItem *name = _h.find(QStringLiteral("serverName"));
        QVERIFY(name);
        QVERIFY(!name->isVisible());
        QCOMPARE(_h.find(QStringLiteral("avatarPicture"))->width(), 16.0);
        view->setProperty("compact", false);
        QTRY_VERIFY(name->isVisible());
        QCOMPARE(_h.find(QStringLiteral("avatarPicture"))->width(), 32.0);
    }

    void clickSelects_data()
    {
        QTest::addColumn<QString>("shownPath");   // the page shown before the click
        QTest::addColumn<bool>("refreshes");      // home / favourites reload, anything else goes home
        QTest::newRow("on settings: goes home") << "/settings" << false;
        QTest::newRow("on home: home reloads") << "/" << true;
        QTest::newRow("on favourites: favourites reload") << "/favorite" << true;
    }

    void clickSelects()
    {
        QFETCH(QString, shownPath);
        QFETCH(bool, refreshes);
        const qint64 a = _h.addServer(QStringLiteral("A"));
        const qint64 b = _h.addServer(QStringLiteral("B"));
        _h.setShellServer(a);
        AppRouter *router = _h.router();
        router->goBranch(shownPath == QLatin1String("/") ? 0 : shownPath == QLatin1String("/favorite") ? 1
                                                                                                       : 3);
        QCOMPARE(router->currentPath(), shownPath);

        QQuickItem *view = _h.showComponent(QStringLiteral("ServerListView"));
        QVERIFY(view);
        QTRY_VERIFY(row(b));
        QVERIFY(_h.waitForRendering());
        QSignalSpy reloads(MyAppState::instance()->refreshCubit(), &CubitBase::effect);
        _h.click(row(b));

        QTRY_COMPARE(router->shellServer()->state(), std::optional<qint64>(b));
        QTRY_VERIFY(marked(b));
        QVERIFY(!marked(a));
        QTRY_COMPARE(AppConfigCubit::instance()->state().lastUsedLibraryId, std::optional<qint64>(b));
        QCOMPARE(router->currentPath(), refreshes ? shownPath : QStringLiteral("/"));
        QCOMPARE(reloads.size(), refreshes ? 1 : 0);
        // An active server needs no new login check.
        QCOMPARE(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol")).size(), 0);
    }

    void enterSelectsTheFocusedRow()
    {
        _h.addServer(QStringLiteral("A"));
        const qint64 b = _h.addServer(QStringLiteral("B"));
        QQuickItem *view = _h.showComponent(QStringLiteral("ServerListView"));
        QVERIFY(view);
        QTRY_VERIFY(row(b));
        row(b)->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(row(b)->hasActiveFocus());
        _h.key(Qt::Key_Return);
        QTRY_COMPARE(_h.router()->shellServer()->state(), std::optional<qint64>(b));
    }

    // Only the chosen server's login is checked again, and only when its last check failed.
    void selectingAnInactiveServerChecksItsLogin()
    {
        EmbyServer::Fields inactive = _h.serverFields(QStringLiteral("Down"));
        inactive.isActive = false;
        const qint64 down = _h.addServer(inactive);
        _h.addServer(QStringLiteral("Up"));
        QQuickItem *view = _h.showComponent(QStringLiteral("ServerListView"));
        QVERIFY(view);
        QTRY_VERIFY(row(down));
        QVERIFY(_h.waitForRendering());
        _h.click(row(down));
        QTRY_VERIFY(!_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol")).isEmpty());
        QCOMPARE(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol")).size(), 1);
        // The answer stores the server active again and the row follows.
        QTRY_VERIFY(model(view)->data(model(view)->index(0), ServerListModel::IsActiveRole).toBool());
    }

    // The stored password of the chosen server cannot be read (its key file is gone): nothing is
    // sent, not even the login check, and the server's dialog asks for the password.
    void choosingAServerWhoseKeyIsLostAsksToSignIn()
    {
        EmbyServer::Fields inactive = _h.serverFields(QStringLiteral("Locked"));
        inactive.isActive = false;
        const qint64 locked = _h.addServer(inactive);
        const QString keys = DataProtection::keyDirectory();
        QTemporaryDir elsewhere;
        DataProtection::setKeyDirectory(elsewhere.path());
        const auto keyBack = qScopeGuard([&] { DataProtection::setKeyDirectory(keys); });
        QCoro::waitFor(EmbyServerCubit::instance().getServerList());
        QQuickItem *view = _h.showComponent(QStringLiteral("ServerListView"));
        QVERIFY(view);
        QTRY_VERIFY(row(locked));
        QVERIFY(_h.waitForRendering());
        _h.click(row(locked));

        QQuickItem *dialog = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((dialog = _h.find(QStringLiteral("serverDialogContent"))) && dialog->isVisible(),
                                  "no sign-in dialog after choosing the server", 10000);
        // The chosen server's dialog: its address and user filled in, the password to be typed.
        QCOMPARE(_h.find(QStringLiteral("usernameField"))->property("text").toString(), QStringLiteral("carol"));
        QCOMPARE(_h.find(QStringLiteral("passwordField"))->property("text").toString(), QString());
        QVERIFY(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol")).isEmpty());
        QVERIFY(_h.server().requestsTo(QStringLiteral("/emby/Users/AuthenticateByName")).isEmpty());
    }

    void rowsFollowTheListWithoutReset()
    {
        const qint64 a = _h.addServer(QStringLiteral("A"));
        const qint64 b = _h.addServer(QStringLiteral("B"));
        QQuickItem *view = _h.showComponent(QStringLiteral("ServerListView"));
        QVERIFY(view);
        ServerListModel *m = model(view);
        QTRY_VERIFY(row(a));
        QQuickItem *rowA = row(a);
        QSignalSpy resets(m, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(m, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(m, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(m, &QAbstractItemModel::dataChanged);

        const qint64 c = _h.addServer(QStringLiteral("C"));
        QCOMPARE(inserts.size(), 1);
        QCOMPARE(inserts.first().at(1).toInt(), 2);
        QCOMPARE(names(view), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

        QCoro::waitFor(EmbyServerCubit::instance().updateRemark(embyServerById(b), QStringLiteral("new")));
        QTRY_VERIFY(!changes.isEmpty());
        QCOMPARE(m->data(m->index(1), ServerListModel::RemarkRole).toString(), QStringLiteral("new"));

        QCoro::waitFor(EmbyServerCubit::instance().swap(2, 0));
        QTRY_COMPARE(names(view), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
        QVERIFY(!moves.isEmpty());

        QCoro::waitFor(EmbyServerCubit::instance().deleteServer(embyServerById(c)));
        QTRY_COMPARE(names(view), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(removes.size(), 1);
        QCOMPARE(resets.size(), 0);
        // The row of a server that stayed is the same delegate throughout.
        QCOMPARE(row(a), rowA);
    }

    // A failing icon without an avatar tag gives way to the logo of the server's kind.
    void avatarFallsBackToTheLogo()
    {
        EmbyServer::Fields f = _h.serverFields(QStringLiteral("Icon"), true);
        f.iconUrl = _h.server().url(QStringLiteral("/icons/missing.png")).toString();
        _h.addServer(f);
        QQuickItem *view = _h.showComponent(QStringLiteral("ServerListView"));
        QVERIFY(view);
        QTRY_VERIFY(_h.find(QStringLiteral("avatarPicture")));
        QQuickItem *picture = _h.find(QStringLiteral("avatarPicture"));
        QTRY_COMPARE_WITH_TIMEOUT(picture->property("source").toUrl().toString(),
                                  QStringLiteral("qrc:/qt/qml/ZelvoApp/pages/components/assets/jellyfin.svg"), 10000);
        QTRY_COMPARE(picture->property("status").toInt(), 1);   // Image.Ready
    }

    void screenshotsInBothThemes()
    {
        EmbyServer::Fields living = _h.serverFields(QStringLiteral("emby-1"));
        living.displayName = QStringLiteral("Living room");
        living.remark = QStringLiteral("4K library");
        _h.addServer(living);
        const qint64 jelly = _h.addServer(QStringLiteral("Jellyfin at home"), true);
        EmbyServer::Fields inactive = _h.serverFields(QStringLiteral("Unreachable"));
        inactive.isActive = false;
        _h.addServer(inactive);
        _h.setShellServer(jelly);
        QQuickItem *view = _h.showComponent(QStringLiteral("ServerListView"));
        QVERIFY(view);
        QTRY_COMPARE(_h.findAll(QStringLiteral("avatarPicture")).size(), 3);
        for (QQuickItem *picture : _h.findAll(QStringLiteral("avatarPicture")))
            QTRY_COMPARE(picture->property("status").toInt(), 1);

        _h.moveMouseAway();
        QList<QImage> shots;
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            const QString path = _h.screenshot(dark ? QStringLiteral("server-list-dark") : QStringLiteral("server-list-light"));
            QVERIFY(!path.isEmpty());
            shots << QImage(path);
        }
        // The background follows the theme.
        QVERIFY(qGray(shots.at(0).pixel(shots.at(0).width() - 2, shots.at(0).height() - 2)) < 80);
        QVERIFY(qGray(shots.at(1).pixel(shots.at(1).width() - 2, shots.at(1).height() - 2)) > 200);
        _h.setDark(true);
    }
};

QTEST_MAIN(TestServerListView)
#include "tst_server_list_view.moc"
