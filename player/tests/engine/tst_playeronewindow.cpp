// ZelvoPlayer in gpu-next as one window on a desktop (openbox with its default bindings; with and
// without a compositing manager), acted on as a user does and read from outside the program: the
// window manager's own moves and resizes (Alt + drag, Alt + right drag, the edges, the title bar,
// the keyboard move) take the picture and the controls along together, also in mid-drag; a click
// on the picture raises the player over another program's window and gives it the keyboard; an
// open menu takes Escape and a click outside it; the player is one managed window (one task-bar
// entry) whose dialogs are transient for it; the compositing manager stopping mid-playback leaves
// a picture; and the window form shows its picture at every start.
//
// Geometry, stacking, focus and transience are read from the X server; the picture from screen
// grabs. In the window form libmpv's window is the one override-redirect window of the player's
// of the picture's size; elsewhere the picture is in the main window's own scene.
//
// ZELVO_TEST_PLAYER (environment) runs another build of the player with the same tests.

#include "desktop_session.h"
#include "fakehttpserver.h"
#include "player_desktop.h"
#include "servedclip.h"
#include "startfile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace zelvo::desktop;
using namespace playerdesktop;

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The picture shows across the window at `w`: the clip's colour at its left and right ends and in
// the middle, on the height of its middle (clear of the title bar and the control bar).
bool pictureFills(const QImage &screen, const QRect &w)
{
    const int y = w.center().y();
    for (const int x : {w.left() + 12, w.center().x() + w.width() / 8, w.right() - 12}) {
        if (!screen.rect().contains(x, y) || !isClipColour(screen.pixel(x, y)))
            return false;
    }
    return true;
}
// The picture shows in the middle of the window at `w`, whatever its shape (bars at two sides).
bool pictureShown(const QImage &screen, const QRect &w)
{
    for (const QPoint p : {w.center(), w.center() + QPoint(w.width() / 4, 0), w.center() - QPoint(w.width() / 4, 0)}) {
        if (!screen.rect().contains(p) || !isClipColour(screen.pixel(p)))
            return false;
    }
    return true;
}
// Not black: the mean of the middle of `w`.
QString middleColour(const QImage &screen, const QRect &w)
{
    const QRgb c = screen.pixel(w.center());
    return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// The player's windows on X: the main window (managed, titled "Zelvo Player") and, in the window
// form, libmpv's window (override-redirect, the size of a picture).
struct PlayerWindows
{
    std::optional<TopLevel> main;
    std::optional<TopLevel> picture;
    QList<TopLevel> all;
    QString describe() const
    {
        QStringList parts;
        XServer x;
        for (const TopLevel &w : all)
            parts << QStringLiteral("%1 \"%2\" %3 depth %4%5")
                         .arg(w.id, 0, 16)
                         .arg(w.title, rectText(w.geometry))
                         .arg(x.depth(w.id))
                         .arg(x.overrideRedirect(w.id) ? " override-redirect" : "");
        return parts.join(QStringLiteral("; "));
    }
};
PlayerWindows playerWindows(qint64 pid)
{
    PlayerWindows p;
    XServer x;
    p.all = windowsOf(pid);
    for (const TopLevel &w : std::as_const(p.all)) {
        if (w.geometry.width() < 100 || w.geometry.height() < 100)
            continue;
        if (x.overrideRedirect(w.id)) {
            if (!p.picture || w.geometry.width() > p.picture->geometry.width())
                p.picture = w;
        } else if (w.title.contains(QStringLiteral("Zelvo Player")) && !x.transientFor(w.id)) {
            p.main = w;
        }
    }
    return p;
}

// Where the picture's window lies against the main window: at most 1 px off at every edge.
bool aligned(const PlayerWindows &p)
{
    if (!p.main || !p.picture)
        return false;
    const QRect a = p.main->geometry, b = p.picture->geometry;
    return qAbs(a.left() - b.left()) <= 1 && qAbs(a.top() - b.top()) <= 1 && qAbs(a.right() - b.right()) <= 1
        && qAbs(a.bottom() - b.bottom()) <= 1;
}

// Another program's window, as an xterm would be: it takes the keyboard when clicked and notes
// every key typed into it.
class OtherWindow : public QRasterWindow
{
public:
    QStringList typed;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0xE0, 0xE0, 0xE0)); }
    void keyPressEvent(QKeyEvent *e) override { typed << e->text(); }
};

}   // namespace

class TestPlayerOneWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    FakeHttpServer _server;
    QProcess _player;
    static constexpr int kClipSeconds = 300;

    static QString playerPath()
    {
        const QString other = qEnvironmentVariable("ZELVO_TEST_PLAYER");
        return other.isEmpty() ? QStringLiteral(ZELVO_PLAYER_PATH) : other;
    }

    QString writeStartFile()
    {
        const QJsonObject config{{"videoOut", "gpuNext"}, {"hwdec", "no"}, {"enableMpvLog", false}, {"danmuConfig", QJsonObject{{"enable", false}}}};
        return startfile::write(_dir.filePath(QStringLiteral("start.json")), _server.baseUrl(), config, _dir.filePath("mpv"),
                                _dir.filePath("logs"));
    }

    void start(QProcess &player, const QString &geometry = QStringLiteral("864x486+200+150"))
    {
        startPlayer(player, playerPath(), _dir.path(), writeStartFile(), geometry);
    }

    // The main window once it shows the picture over its whole width; nothing when it does not
    // (then a screenshot, and what X shows in `_noPicture`).
    std::optional<QRect> waitForPicture(QProcess &player, int timeoutMs = 90000)
    {
        QRect area;
        QImage shot;
        const bool seen = QTest::qWaitFor(
            [&] {
                const PlayerWindows p = playerWindows(player.processId());
                if (!p.main)
                    return false;
                area = p.main->geometry;
                shot = grabScreen();
                return pictureShown(shot, area);
            },
            timeoutMs);
        if (!seen) {
            saveScreenshot(shot, QStringLiteral("no-picture-%1").arg(desktopKind()));
            _noPicture = QStringLiteral("no picture; the middle shows %1; windows: %2")
                             .arg(shot.isNull() ? QString() : middleColour(shot, area), playerWindows(player.processId()).describe());
        }
        return seen ? std::optional<QRect>(area) : std::nullopt;
    }
    QString _noPicture;

    // The one player of the gesture tests, started by the first of them.
    std::optional<QRect> ensurePlayer()
    {
        if (!_noPicture.isEmpty())
            return std::nullopt;
        if (_player.state() == QProcess::NotRunning) {
            _server.clearRequests();
            start(_player);
            if (!_player.waitForStarted())
                return std::nullopt;
        }
        return waitForPicture(_player);
    }

    PlayerWindows windows() const { return playerWindows(_player.processId()); }

    // The window form: where libmpv's own window is used.
    static bool windowForm() { return composited(); }

    // In the window form the picture's window lies where the main window lies; elsewhere there is
    // none. With the message why not.
    QString misalignment(const PlayerWindows &p) const
    {
        if (!p.main)
            return QStringLiteral("no main window: ") + p.describe();
        // No other window of the player's lying over the most of it is left elsewhere (a window of
        // the controls or the picture that does not follow).
        const QRect m = p.main->geometry;
        for (const TopLevel &w : p.all) {
            const QRect common = w.geometry.intersected(m);
            const bool layer = w.id != p.main->id && w.geometry.width() >= 100
                && qint64(common.width()) * common.height() * 2 >= qint64(m.width()) * m.height();
            if (layer
                && (qAbs(w.geometry.left() - m.left()) > 1 || qAbs(w.geometry.top() - m.top()) > 1
                    || qAbs(w.geometry.right() - m.right()) > 1 || qAbs(w.geometry.bottom() - m.bottom()) > 1))
                return QStringLiteral("a window of the player's is not where the main window is: ") + p.describe();
        }
        if (!windowForm())
            return p.picture ? QStringLiteral("a window of libmpv's without a compositing manager: ") + p.describe()
                             : QString();
        return aligned(p) ? QString()
                          : QStringLiteral("the picture is not under the main window: ") + p.describe();
    }

    // The push buttons of the control bar at the bottom of `area`, left to right, as the bus has
    // them (the controls shown by a move of the pointer over the picture first).
    QList<QRect> controlBarButtons(const QRect &area)
    {
        QList<QRect> buttons;
        // Fewer than four when they do not show: the caller says so.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                movePointer(area.center() + QPoint((buttons.size() % 2) * 6, 40));
                buttons.clear();
                const std::optional<AccessibleNode> tree = accessibleTree(_player.processId());
                if (!tree)
                    return false;
                for (const AccessibleNode *n : tree->findAll([&](const AccessibleNode &n) {
                         return n.role == "push button" && n.showing() && area.contains(n.extents.center())
                             && n.extents.center().y() > area.bottom() - 70;
                     }))
                    buttons << n->extents;
                std::sort(buttons.begin(), buttons.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
                return buttons.size() >= 4;
            },
            20000));
        return buttons;
    }

    // Pixels of a menu drawn over the picture above the control bar, around `button`.
    static int menuPixels(const QImage &screen, const QRect &area, const QRect &button)
    {
        // Above the shade of the control bar (its lowest 200 px), clear of bars at the sides.
        const QRect above(button.center().x() - 260, area.top() + 60, 400, area.height() - 60 - 200);
        const QRect inside = area.adjusted(60, 0, -60, 0);
        return countIn(screen, above.intersected(inside), isDrawnOver);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs only in the test desktop (ZELVO_DESKTOP)");
        QVERIFY(_dir.isValid());
        const QString failed = servedclip::serve(_dir.path(), _server, clipColourName(),
                                                 kClipSeconds, "ao=null\ngpu-sw=yes\nkeep-open=yes\n", QJsonObject{});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase()
    {
        stop(_player);
    }

    // The player is one window to the window manager (one task-bar entry): libmpv's window, in
    // the window form, is no window of the window manager's and lies directly below the main
    // window's frame.
    void oneManagedWindow()
    {
        const std::optional<QRect> area = ensurePlayer();
        QVERIFY2(area, qPrintable(_noPicture));
        XServer x;
        const QList<quint64> managed = x.clientsOf(_player.processId());
        const PlayerWindows p = windows();
        QVERIFY2(managed.size() == 1 && p.main && managed.first() == p.main->id,
                 qPrintable(QStringLiteral("%1 managed windows; the player's: %2").arg(managed.size()).arg(p.describe())));
        QVERIFY2(misalignment(p).isEmpty(), qPrintable(misalignment(p)));
        if (windowForm()) {
            const QList<quint64> order = stackingOrder();
            const qsizetype frame = order.indexOf(x.frameOf(p.main->id));
            QVERIFY2(frame > 0 && order.at(frame - 1) == p.picture->id,
                     qPrintable(QStringLiteral("libmpv's window is not directly below the main window's frame: ") + p.describe()));
        }
    }

    // Alt + left drag on the picture (openbox's move anywhere): the whole player moves, the
    // picture under the controls in mid-drag and at rest.
    void altDragMovesThePlayer()
    {
        std::optional<QRect> area = ensurePlayer();
        QVERIFY2(area, qPrintable(_noPicture));
        const QPoint by(180, 100);
        const QPoint from = area->center() + QPoint(-100, 0);
        PlayerWindows mid;
        QImage midShot;
        QVERIFY(holdDrag(QStringLiteral("alt"), 1, from, from + by, [&] {
            mid = windows();
            midShot = grabScreen();
        }));
        saveScreenshot(midShot, QStringLiteral("alt-drag-middle-%1").arg(desktopKind()));
        QVERIFY2(mid.main && mid.main->geometry.topLeft() != area->topLeft(),
                 qPrintable(QStringLiteral("in mid-drag the player has not moved from %1: %2").arg(rectText(*area), mid.describe())));
        QVERIFY2(misalignment(mid).isEmpty(), qPrintable(QStringLiteral("in mid-drag: ") + misalignment(mid)));
        QVERIFY2(pictureFills(midShot, mid.main->geometry), "in mid-drag the picture is not under the player's window");

        const auto movedBy = [&] {
            const PlayerWindows p = windows();
            return p.main ? p.main->geometry.topLeft() - area->topLeft() : QPoint();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(movedBy() == by, qPrintable(QStringLiteral("moved by %1,%2, dragged by %3,%4").arg(movedBy().x()).arg(movedBy().y()).arg(by.x()).arg(by.y())),
                                  10000);
        const PlayerWindows rest = windows();
        QVERIFY2(misalignment(rest).isEmpty(), qPrintable(misalignment(rest)));
        QImage shot;
        QVERIFY2(waitForScreen([&](const QImage &s) { return pictureFills(s, rest.main->geometry); }, &shot, 10000),
                 "after the move the picture is not where the player is");
    }

    // Alt + right drag from inside the bottom-right corner resizes the player and the picture
    // with it; the controls are drawn at the new size.
    void altRightDragResizes()
    {
        std::optional<QRect> area = ensurePlayer();
        QVERIFY2(area, qPrintable(_noPicture));
        const QPoint by(160, 90);
        const QPoint from = area->bottomRight() - QPoint(40, 40);
        PlayerWindows mid;
        QImage midShot;
        QVERIFY(holdDrag(QStringLiteral("alt"), 3, from, from + by, [&] {
            mid = windows();
            midShot = grabScreen();
        }));
        saveScreenshot(midShot, QStringLiteral("alt-resize-middle-%1").arg(desktopKind()));
        QVERIFY2(mid.main && mid.main->geometry.size() != area->size(),
                 qPrintable(QStringLiteral("in mid-drag the player is not resized from %1: %2").arg(rectText(*area), mid.describe())));
        QVERIFY2(misalignment(mid).isEmpty(), qPrintable(QStringLiteral("in mid-drag: ") + misalignment(mid)));

        const QSize wanted = area->size() + QSize(by.x(), by.y());
        QTRY_VERIFY2_WITH_TIMEOUT(windows().main && windows().main->geometry.size() == wanted,
                                  qPrintable(QStringLiteral("resized to %1, wanted %2x%3")
                                                 .arg(windows().describe())
                                                 .arg(wanted.width())
                                                 .arg(wanted.height())),
                                  10000);
        const PlayerWindows rest = windows();
        QVERIFY2(misalignment(rest).isEmpty(), qPrintable(misalignment(rest)));
        // At the new size: the picture across it, the title bar's buttons at its new top right
        // and the control bar along its new bottom (shown by the pointer over the picture).
        const QRect now = rest.main->geometry;
        QImage shot;
        const bool drawn = waitForScreen(
            [&](const QImage &s) {
                return pictureFills(s, now) && countIn(s, QRect(now.right() - 170, now.top(), 170, 30), isDrawnOver) > 20
                    && countIn(s, QRect(now.left(), now.bottom() - 40, now.width(), 40), isDrawnOver) > 200
                    && countIn(s, QRect(now.right() - 60, now.bottom() - 40, 60, 40), isDrawnOver) > 20;
            },
            &shot, 20000, now.center() + QPoint(0, 40));
        saveScreenshot(shot.copy(now), QStringLiteral("alt-resized-%1").arg(desktopKind()));
        QVERIFY2(drawn, "after the resize the picture or the controls are not drawn at the new size");
    }

    // A press 2 px inside an edge or the bottom-right corner and a drag resizes the player.
    void edgeDragResizes_data() { addEdgeDragRows(); }
    void edgeDragResizes()
    {
        QFETCH(QPoint, edge);
        QFETCH(QPoint, by);
        std::optional<QRect> area = ensurePlayer();
        QVERIFY2(area, qPrintable(_noPicture));
        const QRect a = *area;
        const QPoint from = edgePressPoint(a, edge);
        PlayerWindows mid;
        QVERIFY(holdDrag(QString(), 1, from, from + by, [&] { mid = windows(); }));
        const auto resized = [&] {
            const PlayerWindows p = windows();
            return p.main && resizedByEdgeDrag(a, p.main->geometry, edge, by);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(resized(), qPrintable(QStringLiteral("from %1 by a drag at %2,%3 by %4,%5: %6").arg(rectText(a)).arg(from.x()).arg(from.y()).arg(by.x()).arg(by.y()).arg(windows().describe())),
                                  10000);
        QVERIFY2(misalignment(mid).isEmpty(), qPrintable(QStringLiteral("in mid-drag: ") + misalignment(mid)));
        const PlayerWindows rest = windows();
        QVERIFY2(misalignment(rest).isEmpty(), qPrintable(misalignment(rest)));
        // Another shape than the clip's: the picture in the middle (bars at two sides).
        const QRect g = rest.main->geometry;
        QImage shot;
        const bool shown = waitForScreen(
            [&](const QImage &s) {
                return isClipColour(s.pixel(g.center())) && isClipColour(s.pixel(g.center() + QPoint(g.width() / 4, 0)))
                    && isClipColour(s.pixel(g.center() - QPoint(g.width() / 4, 0)));
            },
            &shot, 10000);
        saveScreenshot(shot.copy(g), QStringLiteral("edge-%1-%2").arg(QString::fromLatin1(QTest::currentDataTag()), desktopKind()));
        QVERIFY2(shown, "after the resize the picture is not in the player");
    }

    // The player's own title bar dragged, then openbox's keyboard move (Alt+Space, Move, arrows,
    // Return): the picture follows in mid-move.
    void titleBarAndKeyboardMove()
    {
        std::optional<QRect> area = ensurePlayer();
        QVERIFY2(area, qPrintable(_noPicture));
        const QPoint grip(area->left() + 120, area->top() + 14);
        const QPoint by(-120, 70);
        PlayerWindows mid;
        QImage midShot;
        QVERIFY(holdDrag(QString(), 1, grip, grip + by, [&] {
            mid = windows();
            midShot = grabScreen();
        }));
        saveScreenshot(midShot, QStringLiteral("title-drag-middle-%1").arg(desktopKind()));
        QVERIFY2(mid.main && mid.main->geometry.topLeft() != area->topLeft(),
                 qPrintable(QStringLiteral("in mid-drag the player has not moved: ") + mid.describe()));
        QVERIFY2(misalignment(mid).isEmpty(), qPrintable(QStringLiteral("in mid-drag of the title bar: ") + misalignment(mid)));
        QVERIFY2(pictureShown(midShot, mid.main->geometry), "in mid-drag the picture is not under the player's window");
        pause(500);
        area = windows().main ? std::optional<QRect>(windows().main->geometry) : std::nullopt;
        QVERIFY(area);

        // The keyboard: the player has it (a click on its title bar), openbox's client menu.
        QVERIFY(click(QPoint(area->left() + 120, area->top() + 14)));
        XServer x;
        QTRY_VERIFY2_WITH_TIMEOUT(windows().main && x.activeWindow() == windows().main->id, "the player is not active", 10000);
        QVERIFY(startKeyboardMove(8));
        const PlayerWindows moving = windows();
        const QImage movingShot = grabScreen();
        saveScreenshot(movingShot, QStringLiteral("keyboard-move-middle-%1").arg(desktopKind()));
        QVERIFY(key(QStringLiteral("Return")));
        QVERIFY2(moving.main && moving.main->geometry.x() > area->x() && moving.main->geometry.y() > area->y(),
                 qPrintable(QStringLiteral("openbox's keyboard move did not move the player from %1: %2")
                                .arg(rectText(*area), moving.describe())));
        QVERIFY2(misalignment(moving).isEmpty(), qPrintable(QStringLiteral("in mid-move: ") + misalignment(moving)));
        QVERIFY2(pictureShown(movingShot, moving.main->geometry), "in mid-move the picture is not under the player's window");
    }

    // Another program's window over part of the player and focused; a click on the visible part of
    // the picture raises the player with its picture and gives it the keyboard: Space reaches it.
    void clickRaisesAndFocuses()
    {
        std::optional<QRect> area = ensurePlayer();
        QVERIFY2(area, qPrintable(_noPicture));
        OtherWindow other;
        other.setTitle(QStringLiteral("Other program"));
        other.setGeometry(QRect(area->left() - 80, area->top() + 80, area->width() / 2, area->height() / 2));
        other.show();
        XServer x;
        QTRY_VERIFY2_WITH_TIMEOUT(other.isExposed(), "the other window did not show", 10000);
        const std::optional<QRect> otherPlace = windowGeometry(other.winId());
        QVERIFY(otherPlace);
        QVERIFY(click(otherPlace->center()));
        QTRY_VERIFY2_WITH_TIMEOUT(x.activeWindow() == other.winId(), "the other window did not take the keyboard", 10000);
        {
            const QList<quint64> order = stackingOrder();
            QVERIFY2(order.indexOf(x.frameOf(other.winId())) > order.indexOf(x.frameOf(windows().main->id)),
                     "the other window is not over the player");
        }
        pause(400);   // the other window's own click: no pause of the player's
        const int pauses = reportsWith(_server, "pause");
        const int unpauses = reportsWith(_server, "unpause");

        // The click on the visible picture, right of the other window and clear of the controls.
        QVERIFY(click(QPoint(area->right() - 120, area->center().y())));
        const auto raised = [&] {
            const PlayerWindows p = windows();
            if (!p.main)
                return false;
            const QList<quint64> order = stackingOrder();
            const qsizetype frame = order.indexOf(x.frameOf(p.main->id));
            return frame > order.indexOf(x.frameOf(other.winId())) && x.activeWindow() == p.main->id
                && (!windowForm() || (p.picture && frame > 0 && order.at(frame - 1) == p.picture->id));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(raised(), qPrintable(QStringLiteral("after the click: active %1, other %2, %3").arg(x.activeWindow(), 0, 16).arg(other.winId(), 0, 16).arg(windows().describe())),
                                  10000);
        QTRY_VERIFY2_WITH_TIMEOUT(reportsWith(_server, "pause") > pauses, "the click did not pause", 15000);
        QImage shot;
        const QRect otherNow = *otherPlace;
        // The picture now lies over the other window where they overlap.
        const bool over = waitForScreen(
            [&](const QImage &s) {
                const QPoint p(otherNow.right() - 40, otherNow.center().y());
                return isClipColour(s.pixel(p));
            },
            &shot, 10000);
        saveScreenshot(shot, QStringLiteral("raised-over-other-%1").arg(desktopKind()));
        QVERIFY2(over, "the player's picture is not drawn over the other window after the raise");

        QVERIFY(key(QStringLiteral("space")));
        QTRY_VERIFY2_WITH_TIMEOUT(reportsWith(_server, "unpause") > unpauses, "Space did not reach the player", 15000);
        QVERIFY2(other.typed.isEmpty(), qPrintable(QStringLiteral("typed into the other window: ") + other.typed.join(',')));
    }

    // An open menu (settings: the clip has one audio track and danmaku are off, so neither button
    // shows) closes on Escape; it closes on a click outside it, and
    // that click does not toggle the pause.
    void menusTakeEscapeAndOutsideClicks_data()
    {
        QTest::addColumn<int>("fromRight");   // the button's place in the control bar, from its right end
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("settings, Escape") << 1 << true;
        QTest::newRow("settings, click outside") << 1 << false;
    }
    void menusTakeEscapeAndOutsideClicks()
    {
        QFETCH(int, fromRight);
        QFETCH(bool, byEscape);
        std::optional<QRect> area = ensurePlayer();
        QVERIFY2(area, qPrintable(_noPicture));
        const QList<QRect> buttons = controlBarButtons(*area);
        QVERIFY2(buttons.size() > fromRight, qPrintable(QStringLiteral("%1 buttons in the control bar").arg(buttons.size())));
        const QRect button = buttons.at(buttons.size() - 1 - fromRight);
        // A click that comes as the controls fade in may be taken by nothing: a user clicks again.
        QImage shot;
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            movePointer(button.center() + QPoint(0, -4));
            pause(300);
            QVERIFY(click(button.center()));
            opened = waitForScreen([&](const QImage &s) { return menuPixels(s, *area, button) > 3000; }, &shot, 4000);
        }
        saveScreenshot(shot.copy(*area), QStringLiteral("menu-%1-open-%2").arg(QString::fromLatin1(QTest::currentDataTag()), desktopKind()));
        QVERIFY2(opened, "the menu did not open");
        const int pauses = reportsWith(_server, "pause") + reportsWith(_server, "unpause");
        if (byEscape)
            QVERIFY(key(QStringLiteral("Escape")));
        else
            QVERIFY(click(QPoint(area->left() + 100, area->center().y())));
        const bool closed = waitForScreen([&](const QImage &s) { return menuPixels(s, *area, button) < 200; }, &shot, 10000);
        saveScreenshot(shot.copy(*area), QStringLiteral("menu-%1-closed-%2").arg(QString::fromLatin1(QTest::currentDataTag()), desktopKind()));
        QVERIFY2(closed, "the menu is still open");
        // A double click's wait (300 ms) and the report's way: nothing toggled.
        pause(1500);
        QCOMPARE(reportsWith(_server, "pause") + reportsWith(_server, "unpause"), pauses);
        QCOMPARE(_player.state(), QProcess::Running);
    }

    // Sticky on Top, then Subtitle Settings: the dialog is transient for the player and opens
    // above it.
    void dialogAboveStickyPlayer()
    {
        std::optional<QRect> area = ensurePlayer();
        QVERIFY2(area, qPrintable(_noPicture));
        const auto sticky = [](const AccessibleNode &n) { return n.role == "push button" && n.name == "Sticky on Top" && n.showing(); };
        QString error;
        std::optional<AccessibleNode> tree = waitForAccessibleTree(
            _player.processId(), [&](const AccessibleNode &t) { return t.find(sticky) != nullptr; }, 20000, &error);
        QVERIFY2(tree && tree->find(sticky), qPrintable(error));
        QVERIFY(click(tree->find(sticky)->extents.center()));
        pause(500);
        // Sticky on Top may make the player's window anew: it is back before the dialog opens.
        QTRY_VERIFY2_WITH_TIMEOUT(windows().main, qPrintable(QStringLiteral("no player window after Sticky on Top: ") + windows().describe()), 10000);
        QList<quint64> before;
        for (const TopLevel &w : windowsOf(_player.processId()))
            before << w.id;
        const QList<QRect> buttons = controlBarButtons(*area);
        QVERIFY(buttons.size() > 1);
        QVERIFY(click(buttons.at(buttons.size() - 2).center()));
        const auto entry = [](const AccessibleNode &n) { return n.name == "Subtitle Settings" && n.showing(); };
        tree = waitForAccessibleTree(
            _player.processId(), [&](const AccessibleNode &t) { return t.find(entry) != nullptr; },
            20000, &error);
        QVERIFY2(tree && tree->find(entry), qPrintable(error));
        QVERIFY(click(tree->find(entry)->extents.center()));

        XServer x;
        std::optional<TopLevel> main;
        QTRY_VERIFY2_WITH_TIMEOUT((main = windows().main), "no player window beside the dialog", 10000);
        const quint64 mainId = main->id;
        std::optional<TopLevel> dialog;
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                for (const TopLevel &w : windowsOf(_player.processId())) {
                    if (!before.contains(w.id) && !x.overrideRedirect(w.id) && w.geometry.width() > 100)
                        dialog = w;
                }
                return dialog.has_value();
            }(),
            "Subtitle Settings did not open a window", 20000);
        const auto above = [&] {
            const QList<quint64> order = stackingOrder();
            return order.indexOf(x.frameOf(dialog->id)) > order.indexOf(x.frameOf(mainId));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(above(), "Subtitle Settings lies under the player", 10000);
        QCOMPARE(x.transientFor(dialog->id), mainId);
        saveScreenshot(grabScreen(), QStringLiteral("sticky-subtitle-settings-%1").arg(desktopKind()));
        // Its top strip moves it, by as far as the pointer went.
        const QRect placed = windowGeometry(dialog->id).value_or(QRect());
        const QPoint grip = placed.topLeft() + QPoint(40, 10);
        const QPoint by(-90, 60);
        QVERIFY(holdDrag(QString(), 1, grip, grip + by, [] {}));
        QTRY_VERIFY2_WITH_TIMEOUT(windowGeometry(dialog->id).value_or(QRect()).topLeft() == placed.topLeft() + by,
                                  qPrintable(QStringLiteral("the dialog at %1,%2 was dragged by its top strip to %3,%4")
                                                 .arg(placed.x())
                                                 .arg(placed.y())
                                                 .arg(windowGeometry(dialog->id).value_or(QRect()).x())
                                                 .arg(windowGeometry(dialog->id).value_or(QRect()).y())),
                                  10000);
        QVERIFY(closeWindow(dialog->id));
    }

    // The compositing manager stops mid-playback: the picture stays (the clip's colour, not black),
    // the controls take clicks, the user reads why once; one that starts again breaks nothing.
    void compositorStopsMidPlayback()
    {
        if (!composited())
            QSKIP("only with a compositing manager");
        std::optional<QRect> area = ensurePlayer();
        QVERIFY2(area, qPrintable(_noPicture));
        // However this test ends, the desktop has its compositing manager again for the tests after
        // it, and the player that lived through the stop is gone.
        const auto restore = qScopeGuard([this] {
            stop(_player);
            if (!compositorRuns() && !startCompositor())
                qWarning("the compositing manager did not start again: the tests after this one run without it");
        });
        QVERIFY2(stopCompositor(), "the compositing manager did not stop");
        QImage shot;
        // First a short time for the form to change over; then the picture for good.
        bool shown = waitForScreen([&](const QImage &s) { return pictureShown(s, *area); }, &shot, 30000);
        pause(1000);
        shot = grabScreen();
        shown = shown && pictureShown(shot, *area);
        saveScreenshot(shot.copy(*area), QStringLiteral("compositor-stopped"));
        QVERIFY2(shown, qPrintable(QStringLiteral("no picture once the compositing manager stopped; the middle shows %1").arg(middleColour(shot, *area))));

        const auto notice = [](const AccessibleNode &n) {
            return n.name.contains(QStringLiteral("compositing manager has stopped"))
                || n.text.value_or(QString()).contains(QStringLiteral("compositing manager has stopped"));
        };
        QString error;
        const std::optional<AccessibleNode> tree = waitForAccessibleTree(
            _player.processId(), [&](const AccessibleNode &t) { return t.find(notice) != nullptr; }, 20000, &error);
        QVERIFY2(tree && tree->find(notice), qPrintable(error + (tree ? tree->dump() : QString())));
        QCOMPARE(tree->findAll(notice).size(), 1);

        // The controls still take a click: a pause.
        const int pauses = reportsWith(_server, "pause");
        QVERIFY(click(area->center() + QPoint(60, -40)));
        QTRY_VERIFY2_WITH_TIMEOUT(reportsWith(_server, "pause") > pauses, "a click no longer pauses", 15000);

        // A compositing manager again: the picture stays, a click plays on.
        QVERIFY2(startCompositor(), "the compositing manager did not start again");
        pause(1500);
        const int unpauses = reportsWith(_server, "unpause");
        QVERIFY(click(area->center() + QPoint(60, -40)));
        QTRY_VERIFY2_WITH_TIMEOUT(reportsWith(_server, "unpause") > unpauses, "after the restart a click no longer plays on", 15000);
        shown = waitForScreen([&](const QImage &s) { return pictureShown(s, *area); }, &shot, 15000);
        saveScreenshot(shot.copy(*area), QStringLiteral("compositor-restarted"));
        QVERIFY2(shown, "no picture after the compositing manager came back");
        const std::optional<AccessibleNode> after = accessibleTree(_player.processId());
        QVERIFY(after);
        QVERIFY2(after->findAll(notice).size() <= 1, qPrintable(after->dump()));
    }

    // The error window (the server refuses the film) opens over the player, transient for it.
    void errorWindowOverThePlayer()
    {
        stop(_player);
        const QRegularExpression info("^(/emby)?/Items/item1/PlaybackInfo$");
        _server.onRegex("POST", info, FakeResponse::of(500, "no"));
        const auto restore = qScopeGuard([&] { _server.onRegex("POST", info, FakeResponse::json(servedclip::playbackInfo())); });
        QProcess player;
        const auto cleanup = qScopeGuard([&] { stop(player); });
        // Clear of the screen's middle and its corner: where the window manager would put a window
        // of no one's.
        start(player, QStringLiteral("864x486+900+450"));
        QVERIFY(player.waitForStarted());
        XServer x;
        std::optional<TopLevel> main, error;
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                const PlayerWindows p = playerWindows(player.processId());
                main = p.main;
                for (const TopLevel &w : p.all) {
                    if (main && w.id != main->id && !x.overrideRedirect(w.id) && w.geometry.width() > 100)
                        error = w;
                }
                return main && error;
            }(),
            "no error window", 60000);
        saveScreenshot(grabScreen(), QStringLiteral("error-window-%1").arg(desktopKind()));
        QCOMPARE(x.transientFor(error->id), main->id);
        QVERIFY2(main->geometry.contains(error->geometry.center()),
                 qPrintable(QStringLiteral("the error window at %1, the player at %2").arg(rectText(error->geometry), rectText(main->geometry))));
        const QList<quint64> order = stackingOrder();
        QVERIFY(order.indexOf(x.frameOf(error->id)) > order.indexOf(x.frameOf(main->id)));
    }

    // The window form started again and again: each time the picture is seen.
    void repeatedStarts()
    {
        if (!composited())
            QSKIP("the window form is used only with a compositing manager");
        stop(_player);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 10; ++i) {
            QProcess player;
            const auto cleanup = qScopeGuard([&] { stop(player); });
            start(player);
            QVERIFY(player.waitForStarted());
            const std::optional<QRect> area = waitForPicture(player, 60000);
            if (!area) {
                const QImage shot = grabScreen();
                saveScreenshot(shot, QStringLiteral("start-%1-no-picture").arg(i));
                const PlayerWindows p = playerWindows(player.processId());
                QFAIL(qPrintable(QStringLiteral("start %1: no picture; %2").arg(i).arg(p.describe())));
            }
            const PlayerWindows p = playerWindows(player.processId());
            QVERIFY2(aligned(p), qPrintable(QStringLiteral("start %1: ").arg(i) + p.describe()));
        }
        qInfo("10 starts in %lld ms", qint64(clock.elapsed()));
    }
};

QTEST_MAIN(TestPlayerOneWindow)
#include "tst_playeronewindow.moc"
