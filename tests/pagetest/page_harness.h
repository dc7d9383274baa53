#pragma once
// PageHarness: one screen of `app` in a window of its own, against the loopback fake server,
// without starting the whole program.
//
// It sets up only what a screen needs, in a private folder: the application context (folders,
// identity), the database and preferences, the settings holder, the image and response caches,
// the texts `S` (English), the QML engine with the module ZelvoApp, the image provider
// "image://zelvo/" and the router. The server list starts empty; addServer() stores a server
// pointing at the fake server and reloads the list holder, as start-up does.
//
// A screen is shown either as a route's page, in the `RoutePageView` the shell uses (showRoute:
// the router pushes the page, so the page gets its arguments and its own current-server holder),
// or as a component of the module by its type name (showComponent: pane parts, dialogs). The
// window has a fixed size and the theme's background; setDark() switches the theme.
//
// Driving as a user does, through the window at the place where things are drawn: clickAt() an
// item (it fails when something else takes the press there, such as a tile scrolled over a bar),
// clickInto() a text field (it must take the keyboard focus), typeText() to the focused item,
// wheel() notches over a view, key() to the window; find() / findAll() by objectName, and QTRY_*
// for what follows asynchronously. screenshot() grabs the window into a PNG under
// $ZELVO_SCREENSHOT_DIR (set by zelvo_add_page_test) and returns its path.
//
// Use (CMake: zelvo_add_page_test(tst_x SOURCES tst_x.cpp)):
//   PageHarness h;                               // in the test object, set up in initTestCase
//   QVERIFY(h.setUp());
//   h.server().on("GET", "/emby/Items", FakeResponse::json(...));
//   const qint64 id = h.addServer(QStringLiteral("Home"));
//   QQuickItem *page = h.showRoute("/view", QVariantList{id, itemJson});
//   h.clickAt(h.find("retryButton"));
//   QTRY_VERIFY(h.find("row_0"));
//   h.screenshot("view-dark");
// One harness per test process (the router, the settings and the list holder are the program's
// single instances).

#include "common/router/app_router.h"
#include "fakehttpserver.h"
#include "models/local/emby_server.h"

#include <QAccessible>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <optional>

class QQmlEngine;

class PageHarness
{
public:
    PageHarness();
    ~PageHarness();

    // Everything above, the fake server listening and the window shown (size in logical pixels).
    // False with a message in QtTest's log when a part fails.
    bool setUp(QSize windowSize = QSize(900, 600));

    FakeHttpServer &server() { return _server; }
    QQmlEngine *engine() const { return _engine; }
    QQuickWindow *window() const { return _window.get(); }
    AppRouter *router() const;
    QString folder() const { return _dir.path(); }

    // A server record pointing at the fake server (Emby unless `jellyfin`), logged in as "carol"
    // with the token "tok-test" and user id "u-carol".
    EmbyServer::Fields serverFields(const QString &name, bool jellyfin = false) const;
    // Stores a server and reloads the list holder; gives its id (-1 and a test failure when
    // storing failed).
    qint64 addServer(const EmbyServer::Fields &fields);
    qint64 addServer(const QString &name, bool jellyfin = false) { return addServer(serverFields(name, jellyfin)); }
    // Removes every stored server and reloads the list holder.
    void removeAllServers();
    // The shell's current server (what the pane's list marks and the branch roots read).
    void setShellServer(std::optional<qint64> id);

    // Pushes `path` with its argument list and shows the page in a RoutePageView filling the
    // window; gives the screen item (the view's loaded page), or null with a test failure.
    QQuickItem *showRoute(const QString &path, const QVariant &extra = {});
    // Shows a component of ZelvoApp by type name with initial properties, filling the window's
    // width (height: its own, else the window's); null with a test failure.
    QQuickItem *showComponent(const QString &typeName, const QVariantMap &properties = {});
    // The same for a QML file of the test itself (a test-only screen built on the module's controls).
    QQuickItem *showUrl(const QUrl &url, const QVariantMap &properties = {}) { return _create(url, properties); }
    // Removes what is shown (the next show* replaces it anyway).
    void clear();

    void setDark(bool dark);
    // The theme's animations (off unless turned on: screens settle at once), for a fault that only
    // shows while something moves.
    void setAnimations(bool on);

    QQuickItem *find(const QString &objectName) const;
    QList<QQuickItem *> findAll(const QString &objectName) const;
    // The first item named `objectName` in the visual tree below `root` (delegates of views are
    // not QObject children, so QObject::findChild misses them); none for a null root.
    static QQuickItem *findIn(QQuickItem *root, const QString &objectName);
    // The first visible item named `objectName`, and its "text"; none / empty when no such item shows.
    QQuickItem *findVisible(const QString &objectName) const;
    QString visibleText(const QString &objectName) const;
    // Every picture shown (`ZelvoImage`) has finished loading: no fade or placeholder left.
    bool picturesLoaded() const;
    // Waits until the window has painted its current scene.
    bool waitForRendering();

    // Input as a user gives it: real pointer, wheel and key events sent to the window, after the
    // window is laid out, each pointer action after an activation of the window as a click on it
    // would give (focusScene). Each records a test failure and gives false when it cannot act.
    //
    // A click at `local` of `item` (its centre when left out), once `item` is checked to be what
    // takes a press there: the item itself, something inside it, or (when nothing inside it takes
    // presses) the control it is part of. Anything else on top at that point (a tile of a view
    // scrolled over the item, an open popup) fails the test, naming what was hit.
    bool clickAt(QQuickItem *item);
    bool clickAt(QQuickItem *item, QPointF local, Qt::MouseButton button = Qt::LeftButton);
    // A click into a text field at its centre (clickAt); true once the field holds the keyboard focus.
    bool clickInto(QQuickItem *field);
    // `notches` steps of a mouse wheel with the pointer over the centre of `over`: positive ones
    // scroll towards the end (down), negative ones back. Qt::Horizontal: a wheel tilted sideways
    // (positive: towards the end, right); `modifiers` are held during the steps (Shift+wheel).
    bool wheel(QQuickItem *over, int notches, Qt::Orientation orientation = Qt::Vertical,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Where such a wheel over a horizontal `row` on a vertical `page` took them: how far the row
    // moved sideways (x, from its contentX) and the page down (y, from its contentY), read once the
    // steps are handled (the harness runs without animations, so a step moves at once). None when
    // the wheel could not be turned.
    std::optional<QPointF> wheelMoves(QQuickItem *row, QQuickItem *page, int notches,
                                      Qt::Orientation orientation = Qt::Vertical,
                                      Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A table of wheel cases over a row on a page: addWheelColumns() adds, after the test's own
    // columns, "orientation" (Qt::Orientation), "modifiers" (Qt::KeyboardModifiers), "pageMoves"
    // and "rowMoves" (bool); in the test, wheelAsTabled(row, page) turns the wheel two notches over
    // the row as its table row says and fails unless the page moved down and the row sideways
    // exactly as it says.
    static void addWheelColumns();
    bool wheelAsTabled(QQuickItem *row, QQuickItem *page);
    // Types `text` a character at a time to the item that has the keyboard focus (none: a failure).
    bool typeText(const QString &text);
    // What takes a press of `button` at this point of the scene: the topmost visible, enabled item
    // there that accepts that button or has a pointer handler for it (null: nothing).
    QQuickItem *pressTargetAt(QPointF scenePosition, Qt::MouseButton button = Qt::LeftButton) const;

    // A click at the centre of `item` without the checks of clickAt (what is on top is not asked).
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The first control with `role` named `name` on the accessibility tree of `window`, as a screen
    // reader finds it (what is hidden left out); none when there is none.
    static QAccessibleInterface *findAccessible(QWindow *window, QAccessible::Role role, const QString &name);
    // Gives the window's scene the keyboard focus as an activation would, without asking the display
    // server: tests run side by side on one display, and any of them may take the display's focus
    // at any time. Keys sent to the window then reach the scene's focused item.
    void focusScene();
    // Moves the pointer to the window's bottom-right corner (no hover look in screenshots).
    void moveMouseAway();

    QImage grab();
    // Saves grab() as <name>.png in $ZELVO_SCREENSHOT_DIR (else the test's working folder).
    QString screenshot(const QString &name);

private:
    QQuickItem *_create(const QUrl &url, const QVariantMap &properties);
    // Waits for a pending layout of the window (false with a test failure after 5 s).
    bool _laidOut();

    QTemporaryDir _dir;
    FakeHttpServer _server;
    QQmlEngine *_engine = nullptr;
    std::unique_ptr<QQuickWindow> _window;
    QPointer<QQuickItem> _host;
    QPointer<QQuickItem> _shown;
};
