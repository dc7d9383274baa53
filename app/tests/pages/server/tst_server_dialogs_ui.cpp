// The server list in the real shell, driven by clicks and keys against loopback fake servers:
//   - Add Server: the address typed one character at a time never splits; a pasted address fills
//     Port and Path; Login stores one row (path as typed, scheme and host in lower case, Jellyfin
//     told by its version), makes it current and shows home; a second Login while one runs stores
//     nothing more; a refused login toasts the server's text and stores nothing; empty fields show
//     their errors and send nothing; a port outside 1 to 65535 is refused under its field and
//     nothing is sent; Escape first leaves the field, then closes;
//   - the row's menu: edit (prefilled, title "Add Server"), remark (50 characters at most), strm
//     direct-link play (asks when turning on only), password (a mismatch sends nothing; a change
//     is sent and stored), delete (switches away only from the current server); the strm and
//     delete confirmations close on Escape and a click beside them, doing nothing;
//   - reordering by the handle; a compact pane shows 16-pixel avatars and no handles;
//   - screenshots in both themes.
#include "servers_ui_support.h"

#include "common/network/error_toast.h"
#include "common/router/app_shell.h"

#include <QClipboard>
#include <QSignalSpy>

using namespace servers_ui;

namespace {

// Answers a login like Emby does (or Jellyfin behind a proxy path, without the "/emby" routes).
void installLogin(FakeHttpServer &http, const QString &prefix, bool jellyfin, int *logins = nullptr,
                  const QString &gate = QString())
{
    // The flag picks both the routes and the answer. With prefix "/Proxy" and jellyfin true the
    // info route is "/Proxy/System/Info/Public"; with an empty prefix and false it is
    // "/emby/System/Info/Public". A client that asks under the wrong base finds no login here.
    const QString p = prefix + (jellyfin ? QString() : QStringLiteral("/emby"));
    http.on("GET", p + QStringLiteral("/System/Info/Public"),
            FakeResponse::json(jellyfin ? R"({"ServerName":"Jelly","Version":"10.9.11"})"
                                        : R"({"ServerName":"Embyland","Version":"4.8.10.0"})"));
    // The handler runs later, on each request, so it holds copies of the counter's pointer and of
    // the gate's name. Whatever the pointer refers to has to live as long as the route does.
    http.on("POST", p + QStringLiteral("/Users/AuthenticateByName"), [logins, gate](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        // Only this exact pair gets a token. Anything else is answered with 401 and a plain text,
        // and the tests of a refused login look for that text in the toast and in the alert.
        if (body.value(QStringLiteral("Username")).toString() != QLatin1String("carol")
            || body.value(QStringLiteral("Pw")).toString() != QLatin1String("pw-carol"))
            return FakeResponse::text("Invalid username or password entered.", 401);
        if (logins)
            ++*logins;
        FakeResponse ok = FakeResponse::json(
            R"({"User":{"Name":"carol","Id":"u-carol","PrimaryImageTag":"av"},"AccessToken":"tok-1"})");
        // With a gate named, the answer is held back until a test calls release() with the same
        // name, which keeps a login running for as long as the test needs.
        if (!gate.isEmpty())
            ok.withHold(gate);
        return ok;
    });
}

}   // namespace

// The harness and both fake servers live for the whole run, so the tests share one window and one
// server store. init() puts that state back before each data row, and a test may count on an empty
// store, no current server and the light theme. The data functions read the fake servers' URLs,
// which works because Qt Test runs initTestCase() before them.
class TestServerDialogsUi : public QObject
{
    Q_OBJECT

    PageHarness _h;
    // A second server on its own port, so that the Jellyfin routes under "/Proxy" never mix with
    // the Emby routes of the harness's server.
    FakeHttpServer _jelly;
    int _logins = 0;

    QQuickItem *row(qint64 id) const { return _h.find(QStringLiteral("serverRow_%1").arg(id)); }
    // Several items can carry the same object name, so this takes the first one that is really on
    // screen. isVisible() already takes hidden parents into account, while opacity() is the item's
    // own value only. Null means that none is shown.
    QQuickItem *visible(const QString &objectName) const
    {
        for (QQuickItem *item : _h.findAll(objectName)) {
            if (item->isVisible() && item->opacity() > 0)
                return item;
        }
        return nullptr;
    }
    // Searches anew on every call, so QTRY_VERIFY can poll it while a dialog or a menu opens or
    // closes.
    bool shown(const QString &objectName) const { return visible(objectName) != nullptr; }

    // Gives null when the component could not be shown, so callers wrap it in QVERIFY. The wait
    // for a frame lets the items get their places before a test clicks on them.
    QQuickItem *showShell()
    {
        QQuickItem *shell = _h.showComponent(QStringLiteral("MyHomePage"));
        if (shell)
            _h.waitForRendering();
        return shell;
    }

    // Needs the shell on screen, so it comes after showShell() or the showing of MyApp. It returns
    // only once the address field has the focus, since callers start typing at once and keys go to
    // whatever is focused. A failed check in here leaves this helper only, not the test that
    // called it.
    void openAddDialog()
    {
        QQuickItem *entry = paneEntry(_h, QStringLiteral("Add Server"));
        QVERIFY(entry);
        _h.click(entry);
        QTRY_VERIFY2(shown(QStringLiteral("serverDialogContent")), "the add dialog did not open");
        QTRY_VERIFY2(_h.find(QStringLiteral("addressField"))->hasActiveFocus(), "the address field has no focus");
    }

    // Types into the focused field and moves on with Enter.
    void typeAndEnter(const QString &text)
    {
        // The dialog decides what Enter does: in the tests below it moves to the next field, and
        // in the last field it confirms. Calls in a row therefore walk through the form in its
        // order.
        servers_ui::keyClicks(_h, text);
        _h.key(Qt::Key_Return);
    }

    // The row may still be on its way after the server was added, so it is waited for, and a frame
    // is awaited so that the right click lands on its final place. The entry is clicked only once
    // it is visible. The dialog or action behind it may come later, so callers wait for that
    // themselves.
    void openMenuEntry(qint64 id, const QString &entry)
    {
        QTRY_VERIFY(row(id));
        QVERIFY(_h.waitForRendering());
        _h.click(row(id), Qt::RightButton);
        QTRY_VERIFY2(shown(entry), qPrintable(entry + QStringLiteral(" is not shown")));
        _h.click(visible(entry));
    }

private slots:
    void initTestCase()
    {
        // The tests that click at fixed points, such as (900, 660), count on this window size.
        // Changing it means checking those points again.
        QVERIFY(_h.setUp(QSize(1000, 700)));
        _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol"),
                             FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
        QVERIFY(_jelly.listen());
        // A path that is not registered is answered with "not found", so a login that leaves out
        // "/Proxy" or tries "/emby" on this server fails instead of passing by chance.
        _jelly.setDefaultResponse(FakeResponse::notFound());
        installLogin(_jelly, QStringLiteral("/Proxy"), true);
    }

    // Runs before each test and each data row. The old page goes first, then the servers and the
    // current server, so no page is left showing what is being removed. The request logs are
    // emptied after that, so that a check for "nothing sent" does not see requests logged earlier.
    void init()
    {
        _h.clear();
        _h.removeAllServers();
        _h.setShellServer(std::nullopt);
        // Starts away from branch 0, so that finding branch 0 after a login proves that the login
        // went there.
        _h.router()->goBranch(3);
        _logins = 0;
        // Installed anew for each test, because one test puts a login with a gate on the same
        // route.
        installLogin(_h.server(), QString(), false, &_logins);
        _h.server().clearRequests();
        _jelly.clearRequests();
        _h.setDark(false);
    }

    void addServer_data()
    {
        QTest::addColumn<bool>("jellyfin");
        QTest::addColumn<QString>("typedAddress");
        QTest::addColumn<QString>("typedPath");
        QTest::addColumn<QString>("storedUrl");   // scheme and host lower case, the path as typed
        const QString emby = _h.server().baseUrl().toString();
        const QString jelly = _jelly.baseUrl().toString();
        QTest::newRow("emby, no path, scheme in capitals") << false << emby.toUpper() << QString() << emby;
        // The path is typed without its slash and has to be stored with one: "Proxy" becomes
        // "/Proxy" after the base URL. Its capital P shows that lower case is applied to scheme
        // and host but not to the path.
        QTest::newRow("jellyfin behind /Proxy") << true << jelly << QStringLiteral("Proxy")
                                                << jelly + QStringLiteral("/Proxy");
    }

    // Goes through the whole form by keyboard, checking at several stops that Enter moved the
    // focus to the expected field, and then compares the stored row, the pane's row, the current
    // server and the branch.
    void addServer()
    {
        QFETCH(bool, jellyfin);
        QFETCH(QString, typedAddress);
        QFETCH(QString, typedPath);
        QFETCH(QString, storedUrl);
        QVERIFY(showShell());
        openAddDialog();
        QCOMPARE(text(_h, QStringLiteral("dialogTitle")), QStringLiteral("Add Server"));

        // One character at a time: never taken for a paste, the port stays empty.
        typeAndEnter(typedAddress);
        // The typed address contains a port of its own, yet it stays whole in this field and the
        // port field stays empty. Only a paste is split up.
        QCOMPARE(text(_h, QStringLiteral("addressField")), typedAddress);
        QCOMPARE(text(_h, QStringLiteral("portField")), QString());
        QVERIFY(_h.find(QStringLiteral("portField"))->hasActiveFocus());
        _h.key(Qt::Key_Return);
        // In the Emby row the path is empty, so this is a bare Enter that leaves the field blank
        // and moves on to the user name.
        typeAndEnter(typedPath);
        QVERIFY(_h.find(QStringLiteral("usernameField"))->hasActiveFocus());
        typeAndEnter(QStringLiteral("carol"));
        QVERIFY(_h.find(QStringLiteral("passwordField"))->hasActiveFocus());
        typeAndEnter(QStringLiteral("pw-carol"));   // Enter in the password field logs in

        // The login runs over the network, and a stored row is the sign that it succeeded. The
        // lines after it take the first server and its id, which is sound only once this count is
        // reached.
        QTRY_COMPARE_WITH_TIMEOUT(storedCount(), 1, 10000);
        const EmbyServer server = EmbyServerCubit::instance().state().servers->first();
        const qint64 id = *server.id();
        QCOMPARE(server.serverUrl(), storedUrl);
        QCOMPARE(server.isJellyfin(), jellyfin);
        QCOMPARE(server.serverName(), jellyfin ? QStringLiteral("Jelly") : QStringLiteral("Embyland"));
        // An unset display name and an empty one count as the same here. The name shown in the row
        // therefore comes from the server's own answer.
        QCOMPARE(server.displayName().value_or(QString()), QString());
        // The row shows the server's own name, the server is current and home is shown.
        QTRY_VERIFY2(row(id), "the new server has no row");
        QTRY_COMPARE(row(id)->property("text").toString(), server.serverName());
        QTRY_COMPARE(_h.router()->shellServer()->state(), std::optional<qint64>(id));
        QCOMPARE(_h.router()->currentBranch(), 0);
        QTRY_VERIFY(!shown(QStringLiteral("serverDialogContent")));
    }

    void aSecondLoginWhileOneRunsStoresNothingMore()
    {
        // Replaces the login that init() installed with one held at the gate "auth", so the first
        // login cannot finish before the second attempt is made.
        installLogin(_h.server(), QString(), false, &_logins, QStringLiteral("auth"));
        QVERIFY(showShell());
        openAddDialog();
        typeAndEnter(_h.server().baseUrl().toString());
        // Two bare Enters step over the port and the path, leaving both empty. The address holds
        // the port already.
        _h.key(Qt::Key_Return);
        _h.key(Qt::Key_Return);
        typeAndEnter(QStringLiteral("carol"));
        // No Enter after the password, since that would log in by itself. The first login has to
        // come from the click on the button below.
        servers_ui::keyClicks(_h, QStringLiteral("pw-carol"));
        QQuickItem *login = _h.find(QStringLiteral("confirmButton"));
        _h.click(login);
        // Once the request has reached the server, the login is certainly running and waits at the
        // gate. Only then do the checks of the busy state and the second attempts mean anything.
        QTRY_VERIFY(!_h.server().requestsTo(QStringLiteral("/emby/Users/AuthenticateByName")).isEmpty());
        QVERIFY(shown(QStringLiteral("busyCover")));
        QVERIFY(!login->isEnabled());
        // Tries both ways of logging in, the button and Enter, while the first login is still
        // held. Releasing the gate comes after them, or they could arrive when the dialog has
        // closed.
        _h.click(login);
        _h.key(Qt::Key_Return);
        _h.server().release(QStringLiteral("auth"));
        QTRY_COMPARE_WITH_TIMEOUT(storedCount(), 1, 10000);
        QTRY_VERIFY(!shown(QStringLiteral("serverDialogContent")));
        QTest::qWait(100);   // nothing more comes
        QCOMPARE(storedCount(), 1);
        // One stored row alone would not prove it, as a second login might be sent and then
        // dropped. Counting the requests shows that it never left.
        QCOMPARE(_h.server().requestsTo(QStringLiteral("/emby/Users/AuthenticateByName")).size(), 1);
    }

    void aRefusedLoginToastsAndStoresNothing()
    {
        // The spy has to exist before the login, as it records only what is emitted after its
        // creation. Each entry holds the toast's text at 0 and its severity at 1.
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        QVERIFY(showShell());
        openAddDialog();
        typeAndEnter(_h.server().baseUrl().toString());
        _h.key(Qt::Key_Return);
        _h.key(Qt::Key_Return);
        typeAndEnter(QStringLiteral("carol"));
        typeAndEnter(QStringLiteral("wrong"));
        QTRY_VERIFY2(!toasts.isEmpty(), "no error toast");
        // Checks for the server's text within the message, so the toast may put words of its own
        // around it.
        QVERIFY2(toasts.last().at(0).toString().contains(QStringLiteral("Invalid username or password entered.")),
                 qPrintable(toasts.last().at(0).toString()));
        QCOMPARE(toasts.last().at(1).value<ToastSeverity>(), ToastSeverity::error);
        // The cover has to go while the dialog stays, as the last part of this test corrects the
        // password in that same dialog and logs in again.
        QTRY_VERIFY(!shown(QStringLiteral("busyCover")));
        QVERIFY(shown(QStringLiteral("serverDialogContent")));
        QCOMPARE(storedCount(), 0);
        _h.setDark(true);
        _h.moveMouseAway();
        _h.screenshot(QStringLiteral("add-dialog-dark"));
        _h.setDark(false);
        _h.screenshot(QStringLiteral("add-dialog-light"));

        // Corrected, the same dialog logs in.
        type(_h, _h.find(QStringLiteral("passwordField")), QStringLiteral("pw-carol"));
        _h.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(storedCount(), 1, 10000);
    }

    // A screen reader names each field of Add Server by its label and the eye by what it does; the
    // message of a refused login is an alert carrying its text.
    void namedForScreenReadersAndTheToastIsAnAlert()
    {
        QVERIFY(_h.showComponent(QStringLiteral("MyApp")));
        QVERIFY(_h.waitForRendering());
        openAddDialog();
        QQuickItem *dialog = visible(QStringLiteral("serverDialogContent"));
        QStringList fields;
        // Collects the names of the editable nodes in the order in which they are reported, and
        // checks on the way that only the field named "Password" is marked as a password. The mark
        // is a single bit of a bit field, so it is turned into a bool to match the other side of
        // QCOMPARE.
        for (const AccessibleNode &node : accessibleNodes(_h, dialog)) {
            if (node.role == QAccessible::EditableText) {
                fields << node.name;
                QCOMPARE(bool(node.state.passwordEdit), node.name == QLatin1String("Password"));
            }
        }
        // Joined into one string, the comparison covers names, number and order at once, and a
        // failure prints the whole list.
        QCOMPARE(fields.join(QStringLiteral(" | ")), QStringLiteral("Display Name | Server Address | Port | Path | Username | Password"));
        // Walks the nodes again on each call, so the state it returns is the one after the latest
        // click. The eye is found as the dialog's first checkable button, not by its name, which
        // is what the test goes on to check.
        auto eye = [this, dialog]() -> std::optional<AccessibleNode> {
            for (const AccessibleNode &node : accessibleNodes(_h, dialog)) {
                if (node.role == QAccessible::Button && node.state.checkable)
                    return node;
            }
            return std::nullopt;
        };
        QVERIFY2(eye(), "the password's eye is not on the accessibility bus");
        QCOMPARE(eye()->name, QStringLiteral("Show password"));
        QVERIFY(!eye()->state.checked);
        QVERIFY(_h.clickAt(_h.findVisible(QStringLiteral("passwordEye"))));
        QTRY_VERIFY(eye()->state.checked);

        // The address field has the focus since the dialog opened.
        typeAndEnter(_h.server().baseUrl().toString());
        _h.key(Qt::Key_Return);
        _h.key(Qt::Key_Return);
        typeAndEnter(QStringLiteral("carol"));
        typeAndEnter(QStringLiteral("wrong"));
        // Gives the text of the first alert in the whole scene, not just in the dialog, or an
        // empty string while there is none. The wait below polls it, and its failure message shows
        // what was found instead.
        auto alert = [this] {
            for (const AccessibleNode &node : accessibleNodes(_h)) {
                if (node.role == QAccessible::AlertMessage)
                    return node.name;
            }
            return QString();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(alert().contains(QStringLiteral("Invalid username or password entered.")),
                                  qPrintable(QStringLiteral("no alert with the server's text; found: \"%1\"").arg(alert())),
                                  10000);
        // The password field still has the focus after the refused login, so the first Escape
        // leaves the field and the second closes the dialog.
        _h.key(Qt::Key_Escape);
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("serverDialogContent")));
    }

    void emptyFieldsShowTheirErrorsAndEscapeLeavesTheFieldFirst()
    {
        QVERIFY(showShell());
        openAddDialog();
        // Everything is still empty, so one click has to bring up the errors of both required
        // fields together.
        _h.click(_h.find(QStringLiteral("confirmButton")));
        QTRY_COMPARE(text(_h, QStringLiteral("addressError")), QStringLiteral("Please enter the server address"));
        QCOMPARE(text(_h, QStringLiteral("usernameError")), QStringLiteral("Please enter the username"));
        type(_h, _h.find(QStringLiteral("addressField")), QStringLiteral("127.0.0.1"));
        _h.click(_h.find(QStringLiteral("confirmButton")));
        QTRY_COMPARE(text(_h, QStringLiteral("addressError")), QStringLiteral("Invalid server address format"));
        // Gives a request that was wrongly started time to arrive, so that the empty log below
        // means something.
        QTest::qWait(50);
        QVERIFY(_h.server().requests().isEmpty());

        QQuickItem *address = _h.find(QStringLiteral("addressField"));
        // The click on the button may have taken the focus away. Escape behaves differently with
        // and without a focused field, so the field is focused again first.
        QVERIFY(_h.clickInto(address));
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!address->hasActiveFocus());
        QVERIFY(shown(QStringLiteral("serverDialogContent")));
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("serverDialogContent")));
        QCOMPARE(storedCount(), 0);
        QCOMPARE(_h.router()->shellServer()->state(), std::nullopt);
    }

    // One click beside the add dialog, its address field focused as it opens (typed into or not),
    // closes it: on the pane, on the page, on the title bar. Nothing is stored and the click
    // reaches nothing under the shade.
    void oneClickBesideTheAddDialogClosesIt_data()
    {
        // The points are window coordinates for the size set in initTestCase(). Each has to lie
        // outside the dialog and over something that could react, or the row would show nothing
        // about clicks getting through the shade.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("typed");
        QTest::newRow("the pane, beside Home") << QPoint(120, 90) << QString();
        QTest::newRow("the page below the dialog") << QPoint(900, 660) << QString();
        QTest::newRow("the title bar's caption") << QPoint(200, 25) << QString();
        QTest::newRow("the page, an address typed") << QPoint(900, 400) << QStringLiteral("10.0.0.2");
    }
    void oneClickBesideTheAddDialogClosesIt()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, typed);
        QVERIFY(showShell());
        // Branch 1 is chosen so that a click that got through to another entry of the pane would
        // show: the test ends by checking that the branch is still 1.
        _h.router()->goBranch(1);
        openAddDialog();
        if (!typed.isEmpty())
            QVERIFY(_h.typeText(typed));
        QVERIFY(_h.waitForRendering());
        _h.focusScene();
        // Sent straight to the window as a single click. A helper that clicks a second time to get
        // the focus right would hide a dialog that needs two clicks to close.
        QTest::mouseClick(_h.window(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY2_WITH_TIMEOUT(!shown(QStringLiteral("serverDialogContent")),
                                  "the dialog is still open after one click beside it", 3000);
        QCOMPARE(storedCount(), 0);
        QCOMPARE(_h.router()->currentBranch(), 1);
    }

    // The title bar's caption buttons act while the dialog is open, and the dialog stays: Close asks
    // the window to close (the window helper then exits or hides to the tray), Maximise maximises
    // and restores.
    void theCaptionButtonsActWhileTheDialogIsOpen()
    {
        QVERIFY(showShell());
        openAddDialog();
        QVERIFY(_h.waitForRendering());
        QQuickItem *caption = _h.find(QStringLiteral("captionButtons"));
        QVERIFY(caption);
        // The caption item offers its buttons as properties, so they are looked up by property
        // name. A wrong name gives a null pointer and fails the check. The button's centre is
        // mapped to the scene, whose coordinates are those of the window.
        const auto clickButton = [&](const char *name) {
            auto *button = caption->property(name).value<QQuickItem *>();
            QVERIFY(button && button->isVisible());
            _h.focusScene();
            QTest::mouseClick(_h.window(), Qt::LeftButton, Qt::NoModifier,
                              button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        };

        // The window stays here: the test counts the request and refuses it.
        struct CloseCounter : QObject
        {
            int asked = 0;
            // Returning true ends the handling of the Close event here, so the window never gets
            // it and stays open for the rest of the test. All other events return false and go on
            // as usual.
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() != QEvent::Close)
                    return false;
                ++asked;
                event->ignore();
                return true;
            }
        } closes;
        // Qt asks the filter installed last first, so this one sees the Close event ahead of
        // filters that were there before. It is taken off right after the check, so that a later
        // request to close the window is not swallowed.
        _h.window()->installEventFilter(&closes);
        clickButton("buttonClose");
        QTRY_VERIFY2_WITH_TIMEOUT(closes.asked == 1, "Close did not ask the window to close", 3000);
        _h.window()->removeEventFilter(&closes);
        QVERIFY(shown(QStringLiteral("serverDialogContent")));

        clickButton("buttonMaximize");
        // The states are flags that can be combined, so only the maximised bit is tested. The same
        // button is clicked twice: the first click sets the bit and the second clears it.
        QTRY_VERIFY2_WITH_TIMEOUT(_h.window()->windowStates() & Qt::WindowMaximized, "Maximise did not maximise", 3000);
        clickButton("buttonMaximize");
        QTRY_VERIFY2_WITH_TIMEOUT(!(_h.window()->windowStates() & Qt::WindowMaximized), "Restore did not restore", 3000);
        QVERIFY(shown(QStringLiteral("serverDialogContent")));
        // The clicks on the caption must not take the focus from the dialog. The two Escapes at
        // the end depend on that too: one for the field, one for the dialog.
        QVERIFY(_h.find(QStringLiteral("addressField"))->hasActiveFocus());

        // The caption buttons under the dialog's shade, in both themes.
        for (const bool dark : {true, false}) {
            _h.setDark(dark);
            _h.moveMouseAway();
            QVERIFY(_h.waitForRendering());
            _h.screenshot(dark ? QStringLiteral("add-dialog-open-dark") : QStringLiteral("add-dialog-open-light"));
        }
        _h.key(Qt::Key_Escape);
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("serverDialogContent")));
    }

    // The port field takes digits only; a port no address can carry is refused under the field and
    // nothing is sent (it would be dropped, and the login would go to the scheme's port).
    void portsOutsideTheirRange_data()
    {
        // "typed" is what is sent to the field key by key, "display" is what the field has to show
        // afterwards, and "valid" tells whether a login may be sent. The rows sit on both sides of
        // each limit: 0 and 1, 65535 and 65536.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("valid");
        const QString own = QString::number(_h.server().port());
        QString mixed;   // the fake server's port with letters and signs between its digits
        for (const QChar digit : own)
            mixed += digit + QStringLiteral("x-");
        QTest::newRow("0") << "0"
                           << "0" << false;
        QTest::newRow("1") << "1"
                           << "1" << true;
        QTest::newRow("65535") << "65535"
                               << "65535" << true;
        QTest::newRow("65536") << "65536"
                               << "65536" << false;
        QTest::newRow("99999") << "99999"
                               << "99999" << false;
        // For a port of 8096 the keys would be "8x-0x-9x-6x-" and the field has to show "8096".
        // This is the one row whose login reaches the fake server and succeeds.
        QTest::newRow("non-digits are not taken") << mixed << own << true;
    }

    // Each row ends in one of three ways: refused under the field with nothing sent, stored
    // because the port is the fake server's own, or sent to a port where the login fails with a
    // toast.
    void portsOutsideTheirRange()
    {
        QFETCH(QString, typed);
        QFETCH(QString, display);
        QFETCH(bool, valid);
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        QVERIFY(showShell());
        openAddDialog();
        // The address names the fake server's port too: a port dropped from the address would
        // send the login there.
        servers_ui::keyClicks(_h, _h.server().baseUrl().toString());
        // Each field is clicked and its focus awaited before typing, as keys sent too early would
        // land in the field before it.
        for (const auto &[field, keys] : {std::pair{QStringLiteral("portField"), typed},
                                          std::pair{QStringLiteral("usernameField"), QStringLiteral("carol")},
                                          std::pair{QStringLiteral("passwordField"), QStringLiteral("pw-carol")}}) {
            QQuickItem *box = visible(field);
            QVERIFY(box);
            _h.click(box);
            QTRY_VERIFY2(box->hasActiveFocus(), qPrintable(field + QStringLiteral(" took no focus")));
            servers_ui::keyClicks(_h, keys);
        }
        QCOMPARE(text(_h, QStringLiteral("portField")), display);
        _h.click(visible(QStringLiteral("confirmButton")));

        if (!valid) {
            QTRY_COMPARE(text(_h, QStringLiteral("portError")),
                         QStringLiteral("Invalid port, enter a number from 1 to 65535"));
            QVERIFY(shown(QStringLiteral("serverDialogContent")));
            QTest::qWait(300);   // nothing is sent now
            QVERIFY(_h.server().requests().isEmpty());
            QVERIFY(!shown(QStringLiteral("busyCover")));
            QCOMPARE(toasts.size(), 0);
            QCOMPARE(storedCount(), 0);
            return;
        }
        QVERIFY(!shown(QStringLiteral("portError")));
        if (display == QString::number(_h.server().port())) {
            QTRY_COMPARE_WITH_TIMEOUT(storedCount(), 1, 10000);
            QCOMPARE(EmbyServerCubit::instance().state().servers->first().serverUrl(), _h.server().baseUrl().toString());
            return;
        }
        // Sent to that port, where nobody answers.
        QTRY_VERIFY2_WITH_TIMEOUT(!toasts.isEmpty(), "the login was not sent", 30000);
        // The typed address names the fake server's port, so an empty log proves that the port
        // field won over it.
        QVERIFY(_h.server().requests().isEmpty());
        QCOMPARE(storedCount(), 0);
    }

    void aPastedAddressFillsPortAndPath()
    {
        QVERIFY(showShell());
        openAddDialog();
        QGuiApplication::clipboard()->setText(QStringLiteral("http://Media.Example:8096/emby"));
        _h.key(Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(text(_h, QStringLiteral("pathField")), QStringLiteral("/emby"));
        QCOMPARE(text(_h, QStringLiteral("addressField")), QStringLiteral("http://media.example"));
        QCOMPARE(text(_h, QStringLiteral("portField")), QStringLiteral("8096"));
        QTRY_VERIFY(_h.find(QStringLiteral("pathField"))->hasActiveFocus());
    }

    // A click into a field, the focused one included, leaves the focus there: what is typed next
    // lands in it.
    void clickIntoAFieldAndType_data()
    {
        // "menuEntry" tells how to open the dialog and "before" is the text the field holds at
        // that point, so the expected result is "before" with the typed keys after it.
        QTest::addColumn<QString>("menuEntry");   // "" the pane's Add Server
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::newRow("add server: the address, focused on opening") << ""
                                                                     << "serverDialogContent"
                                                                     << "addressField"
                                                                     << "";
        QTest::newRow("add server: the display name") << ""
                                                      << "serverDialogContent"
                                                      << "displayNameField"
                                                      << "";
        QTest::newRow("add server: the password") << ""
                                                  << "serverDialogContent"
                                                  << "passwordField"
                                                  << "";
        QTest::newRow("edit: the user name") << "editEntry"
                                             << "serverDialogContent"
                                             << "usernameField"
                                             << "carol";
        QTest::newRow("remark, focused on opening") << "updateRemarkEntry"
                                                    << "serverRemarkDialogContent"
                                                    << "remarkField"
                                                    << "old";
        QTest::newRow("password: the new one, focused on opening")
            << "updatePasswordEntry"
            << "serverUpdatePasswordDialogContent"
            << "newPasswordField"
            << "";
        QTest::newRow("password: the confirmation") << "updatePasswordEntry"
                                                    << "serverUpdatePasswordDialogContent"
                                                    << "confirmPasswordField"
                                                    << "";
    }
    void clickIntoAFieldAndType()
    {
        QFETCH(QString, menuEntry);
        QFETCH(QString, dialog);
        QFETCH(QString, field);
        QFETCH(QString, before);
        // The server is stored with a remark and the harness's login data, so the rows for edit
        // and remark find known text in their fields. The rows that open Add Server do not use it.
        EmbyServer::Fields fields = _h.serverFields(QStringLiteral("Embyland"));
        fields.remark = QStringLiteral("old");
        const qint64 id = _h.addServer(fields);
        QVERIFY(showShell());
        if (menuEntry.isEmpty())
            openAddDialog();
        else
            openMenuEntry(id, menuEntry);
        QTRY_VERIFY(shown(dialog));
        QQuickItem *box = visible(field);
        QVERIFY(box);
        QVERIFY(_h.waitForRendering());
        QVERIFY(_h.clickInto(box));
        // A click can put the cursor anywhere in the text. End moves it behind the last character,
        // so typing "x1" after "carol" gives "carolx1" wherever the click landed.
        _h.key(Qt::Key_End);
        QVERIFY(_h.typeText(QStringLiteral("x1")));
        QCOMPARE(text(_h, field), before + QStringLiteral("x1"));
        QVERIFY(box->hasActiveFocus());
        QVERIFY(shown(dialog));
        // Then Escape leaves the field, and a second one closes the dialog.
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!box->hasActiveFocus());
        QVERIFY(shown(dialog));
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!shown(dialog));
    }

    void editFromTheMenu()
    {
        EmbyServer::Fields fields = _h.serverFields(QStringLiteral("Embyland"));
        // The form has no field for the remark, so saving could lose it. The test checks at the
        // end that it is still there.
        fields.remark = QStringLiteral("keep me");
        const qint64 id = _h.addServer(fields);
        QVERIFY(showShell());
        openMenuEntry(id, QStringLiteral("editEntry"));
        QTRY_VERIFY(shown(QStringLiteral("serverDialogContent")));
        QCOMPARE(text(_h, QStringLiteral("dialogTitle")), QStringLiteral("Add Server"));
        // The stored URL is taken apart again for the form: the address comes without the port,
        // and the port stands in its own field.
        QCOMPARE(text(_h, QStringLiteral("addressField")), QStringLiteral("http://127.0.0.1"));
        QCOMPARE(text(_h, QStringLiteral("portField")), QString::number(_h.server().port()));
        QCOMPARE(text(_h, QStringLiteral("usernameField")), QStringLiteral("carol"));
        QCOMPARE(text(_h, QStringLiteral("passwordField")), QStringLiteral("pw-carol"));
        type(_h, _h.find(QStringLiteral("displayNameField")), QStringLiteral("Den"));
        _h.click(_h.find(QStringLiteral("confirmButton")));
        // Saving goes through the network, so the row is read from the store again on each poll.
        // The unchanged id and the count of 1 show that the row was updated and not added a second
        // time.
        QTRY_COMPARE_WITH_TIMEOUT(stored(id)->displayName().value_or(QString()), QStringLiteral("Den"), 10000);
        QCOMPARE(storedCount(), 1);
        QCOMPARE(stored(id)->remark(), QStringLiteral("keep me"));
        QCOMPARE(stored(id)->serverUrl(), _h.server().baseUrl().toString());
        // init() left no current server, so this shows that saving an edit makes that server the
        // current one.
        QTRY_COMPARE(_h.router()->shellServer()->state(), std::optional<qint64>(id));
        QTRY_VERIFY(!shown(QStringLiteral("serverDialogContent")));
    }

    void remarkFromTheMenu()
    {
        EmbyServer::Fields fields = _h.serverFields(QStringLiteral("Embyland"));
        fields.remark = QStringLiteral("old");
        const qint64 id = _h.addServer(fields);
        QVERIFY(showShell());
        openMenuEntry(id, QStringLiteral("updateRemarkEntry"));
        QTRY_VERIFY(shown(QStringLiteral("serverRemarkDialogContent")));
        QCOMPARE(text(_h, QStringLiteral("remarkField")), QStringLiteral("old"));
        // 55 characters go in and 50 stay, so the field itself cuts the text before anything is
        // stored.
        type(_h, _h.find(QStringLiteral("remarkField")), QString(55, QLatin1Char('x')));
        QCOMPARE(text(_h, QStringLiteral("remarkField")).size(), 50);
        // Text that looks like markup has to be stored and handed to the row's label character for
        // character, tags included.
        type(_h, _h.find(QStringLiteral("remarkField")), QStringLiteral("Attic <b>box</b>"));
        _h.click(_h.find(QStringLiteral("confirmButton")));
        QTRY_COMPARE(stored(id)->remark(), QStringLiteral("Attic <b>box</b>"));
        QTRY_COMPARE(text(_h, QStringLiteral("serverRemark")), QStringLiteral("Attic <b>box</b>"));

        // Dismissed by a press beside it (once the field let go of the focus): nothing stored.
        openMenuEntry(id, QStringLiteral("updateRemarkEntry"));
        QTRY_VERIFY(shown(QStringLiteral("serverRemarkDialogContent")));
        // The field is emptied before the dialog is dismissed. Had the dismissal saved it, the
        // stored remark would now be empty instead of the old text.
        type(_h, _h.find(QStringLiteral("remarkField")), QString());
        QTest::mouseClick(_h.window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 690));
        QTest::mouseClick(_h.window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 690));
        QTRY_VERIFY(!shown(QStringLiteral("serverRemarkDialogContent")));
        QCOMPARE(stored(id)->remark(), QStringLiteral("Attic <b>box</b>"));
    }

    void strmDirectLinkPlayAsksOnlyWhenTurnedOn()
    {
        const qint64 id = _h.addServer(QStringLiteral("Embyland"));
        QVERIFY(showShell());
        openMenuEntry(id, QStringLiteral("strmEntry"));
        QTRY_VERIFY2(shown(QStringLiteral("positiveButton")), "turning it on does not ask");
        // The setting must not change while the question is still open; only the positive button
        // turns it on.
        QVERIFY(!stored(id)->strmDirectLinkPlay());
        _h.click(visible(QStringLiteral("positiveButton")));
        QTRY_VERIFY(stored(id)->strmDirectLinkPlay());

        openMenuEntry(id, QStringLiteral("strmEntry"));
        // Nothing is clicked between the menu entry and this check, so the setting can only go off
        // without an answer. The short wait after it gives a late question time to appear.
        QTRY_VERIFY(!stored(id)->strmDirectLinkPlay());
        QTest::qWait(50);
        QVERIFY2(!shown(QStringLiteral("positiveButton")), "turning it off asks");
    }

    // The confirmations close as the other dialogs do: Escape and a click beside them are their
    // Cancel, and what they ask is not done.
    void theConfirmationsCloseAsCancel_data()
    {
        // Two confirmations times two ways of closing make four rows.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("escape");   // else a click beside it, on the page
        for (const bool escape : {true, false}) {
            const char *how = escape ? "Escape" : "a click beside it";
            QTest::addRow("strm Tip, %s", how) << QStringLiteral("strmEntry") << escape;
            QTest::addRow("Delete Server, %s", how) << QStringLiteral("deleteEntry") << escape;
        }
    }
    void theConfirmationsCloseAsCancel()
    {
        QFETCH(QString, entry);
        QFETCH(bool, escape);
        const qint64 id = _h.addServer(QStringLiteral("Embyland"));
        QVERIFY(showShell());
        openMenuEntry(id, entry);
        QTRY_VERIFY2(shown(QStringLiteral("positiveButton")), "no confirmation asked");
        QVERIFY(_h.waitForRendering());
        if (escape) {
            _h.moveMouseAway();
            for (const bool dark : {true, false}) {
                _h.setDark(dark);
                QVERIFY(_h.waitForRendering());
                _h.screenshot(QStringLiteral("%1-%2").arg(entry == QLatin1String("deleteEntry") ? "delete" : "strm", dark ? "dark" : "light"));
            }
            _h.key(Qt::Key_Escape);
        } else {
            _h.focusScene();
            QTest::mouseClick(_h.window(), Qt::LeftButton, Qt::NoModifier, QPoint(900, 660));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(!shown(QStringLiteral("positiveButton")), "the confirmation stays open", 3000);
        // Both checks run for both entries: the server must still exist after a cancelled delete,
        // and the setting must still be off after a cancelled strm question.
        QVERIFY(stored(id));
        QVERIFY(!stored(id)->strmDirectLinkPlay());
        // Nothing of it is left to take the keys or the clicks.
        QVERIFY(_h.clickAt(row(id)));
        QTRY_COMPARE(_h.router()->shellServer()->state(), std::optional<qint64>(id));
    }

    // First confirms with two different passwords, which must stay in the dialog, and then
    // corrects the confirmation and follows the change to the server, into the store and to the
    // toast.
    void passwordFromTheMenu()
    {
        _h.server().on("POST", QStringLiteral("/emby/Users/u-carol/Password"), FakeResponse::of(204));
        const qint64 id = _h.addServer(QStringLiteral("Embyland"));
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        QVERIFY(showShell());
        openMenuEntry(id, QStringLiteral("updatePasswordEntry"));
        QTRY_VERIFY(shown(QStringLiteral("serverUpdatePasswordDialogContent")));
        QCOMPARE(text(_h, QStringLiteral("oldPasswordField")), QStringLiteral("pw-carol"));
        QTRY_VERIFY(_h.find(QStringLiteral("newPasswordField"))->hasActiveFocus());
        // Enter in the new password moves on to the confirmation, so the second text lands there.
        typeAndEnter(QStringLiteral("new-1"));
        typeAndEnter(QStringLiteral("new-2"));   // Enter in the confirmation confirms
        QTRY_COMPARE(text(_h, QStringLiteral("newPasswordError")), QStringLiteral("Passwords do not match"));
        QCOMPARE(text(_h, QStringLiteral("confirmPasswordError")), QStringLiteral("Passwords do not match"));
        // The errors are already on screen; this wait is for a request that might follow them all
        // the same.
        QTest::qWait(50);
        QVERIFY(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/Password")).isEmpty());
        _h.setDark(true);
        _h.moveMouseAway();
        _h.screenshot(QStringLiteral("password-dark"));
        _h.setDark(false);
        _h.screenshot(QStringLiteral("password-light"));

        type(_h, _h.find(QStringLiteral("confirmPasswordField")), QStringLiteral("new-1"));
        _h.key(Qt::Key_Return);
        QTRY_COMPARE(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/Password")).size(), 1);
        const QJsonObject body = _h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/Password")).first().jsonObject();
        QCOMPARE(body.value(QStringLiteral("CurrentPw")).toString(), QStringLiteral("pw-carol"));
        QCOMPARE(body.value(QStringLiteral("NewPw")).toString(), QStringLiteral("new-1"));
        // Compared as a JSON value and not through toBool(), which would turn a missing key into
        // false as well. The key has to be sent, with the value false.
        QCOMPARE(body.value(QStringLiteral("ResetPassword")), QJsonValue(false));
        // The stored password has to follow the one accepted by the server, as the app logs in
        // with what is stored.
        QTRY_COMPARE(stored(id)->password(), QStringLiteral("new-1"));
        QTRY_VERIFY(!shown(QStringLiteral("serverUpdatePasswordDialogContent")));
        // Looks through all the toasts recorded, since the one for success need not be the first
        // or the last.
        QTRY_VERIFY(std::any_of(toasts.begin(), toasts.end(), [](const QList<QVariant> &t) {
            return t.at(0).toString() == QLatin1String("Password Updated Successfully");
        }));
    }

    // Three servers are needed: one to delete while it is not current, one to delete while it is,
    // and one left to switch to.
    void deleteSwitchesAwayOnlyFromTheCurrentServer()
    {
        const qint64 a = _h.addServer(QStringLiteral("A"));
        const qint64 b = _h.addServer(QStringLiteral("B"));
        const qint64 c = _h.addServer(QStringLiteral("C"));
        QVERIFY(showShell());
        _h.setShellServer(b);
        // -1 stands for "no current server", which no id in this test equals, so the comparison
        // fails cleanly while nothing is set.
        QTRY_COMPARE(_h.router()->shellServer()->state().value_or(-1), b);
        // Not the current one: the current server stays.
        openMenuEntry(c, QStringLiteral("deleteEntry"));
        QTRY_VERIFY(shown(QStringLiteral("positiveButton")));
        _h.click(visible(QStringLiteral("positiveButton")));
        QTRY_VERIFY(!stored(c));
        QCOMPARE(_h.router()->shellServer()->state().value_or(-1), b);
        // The current one: the first other server becomes current.
        openMenuEntry(b, QStringLiteral("deleteEntry"));
        QTRY_VERIFY(shown(QStringLiteral("positiveButton")));
        _h.click(visible(QStringLiteral("positiveButton")));
        QTRY_VERIFY(!stored(b));
        QTRY_COMPARE(_h.router()->shellServer()->state(), std::optional<qint64>(a));
        QTRY_VERIFY(!row(b));
    }

    void reorderByTheHandle()
    {
        const qint64 a = _h.addServer(QStringLiteral("A"));
        const qint64 b = _h.addServer(QStringLiteral("B"));
        const qint64 c = _h.addServer(QStringLiteral("C"));
        QVERIFY(showShell());
        QTRY_VERIFY(row(c));
        QVERIFY(_h.waitForRendering());
        QQuickItem *handle = _h.find(QStringLiteral("serverHandle_%1").arg(c));
        QVERIFY(handle && handle->isVisible());
        const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        // Aims 4 pixels below the top edge of the first row, so that the drop counts as before A
        // and not after it.
        const QPoint to = row(a)->mapToScene(QPointF(row(a)->width() / 2, 4)).toPoint();
        // Press, moves and release are sent one by one because a single jump may not be taken for
        // a drag. The x stays the same and the y goes in eighths: for a way of 80 pixels up, each
        // step is 10, and the eighth lands exactly on the point of the release.
        QTest::mousePress(_h.window(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(_h.window(), from + (QPoint(from.x(), to.y()) - from) * step / 8);
        QTest::mouseRelease(_h.window(), Qt::LeftButton, Qt::NoModifier, QPoint(from.x(), to.y()));
        // Moving C to the front turns A, B, C into C, A, B, so the other two each go down by one
        // place. The stored order is checked, not just the look of the pane.
        QTRY_COMPARE(stored(c)->orderIndex(), 0);
        QCOMPARE(stored(a)->orderIndex(), 1);
        QCOMPARE(stored(b)->orderIndex(), 2);
    }

    // An inactive server, a remark, a date line and the open menu; then the compact pane.
    void screenshots()
    {
        // The two rows differ on purpose: this one is inactive with a remark, the other is current
        // with a date of last watching, so one picture shows both kinds.
        EmbyServer::Fields down = _h.serverFields(QStringLiteral("Basement"));
        down.isActive = false;
        down.remark = QStringLiteral("Offline since Tuesday");
        const qint64 d = _h.addServer(down);
        EmbyServer::Fields living = _h.serverFields(QStringLiteral("Living room"));
        living.lastWatchedDate = DateTime::now();
        const qint64 l = _h.addServer(living);
        _h.setShellServer(l);
        QVERIFY(showShell());
        QTRY_VERIFY(row(d) && row(l));
        _h.click(row(d), Qt::RightButton);
        QTRY_VERIFY(shown(QStringLiteral("deleteEntry")));
        // The menu stays open across the change of theme, so both pictures show it. The dark one
        // comes first, which leaves the light theme set for the steps that follow.
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            QVERIFY(_h.waitForRendering());
            _h.screenshot(dark ? QStringLiteral("list-menu-dark") : QStringLiteral("list-menu-light"));
        }
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("deleteEntry")));

        QQuickItem *nav = _h.find(QStringLiteral("navigationView"));
        QVERIFY(nav);
        nav->setProperty("paneOpen", false);
        // The sizes are final only once the pane's animation has ended, so the avatar and the
        // handles are checked after it.
        QTRY_VERIFY(!nav->property("paneAnimating").toBool());
        QTRY_COMPARE(_h.find(QStringLiteral("avatarPicture"))->width(), 16.0);
        QVERIFY(!_h.find(QStringLiteral("serverHandle_%1").arg(d))->isVisible());
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            _h.moveMouseAway();
            QVERIFY(_h.waitForRendering());
            _h.screenshot(dark ? QStringLiteral("compact-dark") : QStringLiteral("compact-light"));
        }
        // Opens the pane again, so that the compact state does not outlast this test.
        nav->setProperty("paneOpen", true);
    }
};

// Supplies main() with an application object and runs the private slots as tests. The class is
// declared in this source, so the moc file is included after it to bring in its meta-object code.
QTEST_MAIN(TestServerDialogsUi)
#include "tst_server_dialogs_ui.moc"
