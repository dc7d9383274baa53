#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "windowagent.h"

namespace {

// Content under the whole window that counts what reaches it.
class Content : public QQuickItem
{
public:
    explicit Content(QQuickItem *parent)
        : QQuickItem(parent) { setAcceptedMouseButtons(Qt::LeftButton); }
    int presses = 0, moves = 0, releases = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

}   // namespace

// A 400 x 300 window with a 30 px title bar across the top, holding a close button at its right end
// and a search box (its own clicks) in the middle.
class TstWindowAgent : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        QQuickWindow window;
        QQuickItem *titleBar = new QQuickItem(window.contentItem());
        QQuickItem *closeButton = new QQuickItem(titleBar);
        QQuickItem *searchBox = new QQuickItem(titleBar);
        WindowAgent agent;

        Fixture()
        {
            window.resize(400, 300);
            titleBar->setSize(QSizeF(400, 30));
            closeButton->setPosition(QPointF(360, 0));
            closeButton->setSize(QSizeF(40, 30));
            searchBox->setPosition(QPointF(150, 4));
            searchBox->setSize(QSizeF(100, 22));
            agent.setup(&window);
            agent.setTitleBar(titleBar);
            agent.setSystemButton(WindowAgent::Close, closeButton);
            agent.setHitTestVisible(searchBox);
        }
    };

private slots:
    void setupMakesWindowFrameless()
    {
        Fixture f;
        QVERIFY(f.window.flags() & Qt::FramelessWindowHint);
        QCOMPARE(f.agent.window(), &f.window);
        QCOMPARE(f.agent.systemButton(WindowAgent::Close), f.closeButton);
        QCOMPARE(f.agent.systemButton(WindowAgent::Minimize), nullptr);
    }

    void hitTest_data()
    {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("area");
        QTest::newRow("title bar, empty part") << QPointF(60, 15) << int(WindowAgent::Caption);
        QTest::newRow("close button") << QPointF(380, 15) << int(WindowAgent::SystemButtonArea);
        QTest::newRow("search box in the bar") << QPointF(200, 15) << int(WindowAgent::Client);
        QTest::newRow("content below the bar") << QPointF(200, 150) << int(WindowAgent::Client);
        QTest::newRow("left edge") << QPointF(2, 150) << int(WindowAgent::ResizeBorder);
        QTest::newRow("top edge over the bar") << QPointF(60, 1) << int(WindowAgent::ResizeBorder);
        QTest::newRow("bottom right corner") << QPointF(398, 298) << int(WindowAgent::ResizeBorder);
        QTest::newRow("outside the window") << QPointF(500, 15) << int(WindowAgent::Client);
    }
    void hitTest()
    {
        QFETCH(QPointF, pos);
        QFETCH(int, area);
        Fixture f;
        QCOMPARE(int(f.agent.hitTest(pos)), area);
    }

    void resizeEdges_data()
    {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("edges");
        QTest::newRow("inside") << QPointF(200, 150) << 0;
        QTest::newRow("left") << QPointF(0, 150) << int(Qt::LeftEdge);
        QTest::newRow("right") << QPointF(399, 150) << int(Qt::RightEdge);
        QTest::newRow("bottom") << QPointF(200, 295) << int(Qt::BottomEdge);
        QTest::newRow("top left") << QPointF(1, 1) << int(Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("just inside the band") << QPointF(6, 150) << 0;
    }
    void resizeEdges()
    {
        QFETCH(QPointF, pos);
        QFETCH(int, edges);
        Fixture f;
        QCOMPARE(int(f.agent.resizeEdgesAt(pos)), edges);
    }

    // A window of fixed size, or one that fills the screen, has no resize band: the title bar reaches
    // the window's edge.
    void noResizeBandWhenSizeCannotChange()
    {
        Fixture f;
        f.window.setMinimumSize(QSize(400, 300));
        f.window.setMaximumSize(QSize(400, 300));
        QVERIFY(!f.agent.isResizable());
        QCOMPARE(int(f.agent.resizeEdgesAt(QPointF(1, 1))), 0);
        QCOMPARE(f.agent.hitTest(QPointF(60, 1)), WindowAgent::Caption);

        Fixture g;
        g.window.setWindowStates(Qt::WindowMaximized);
        QCOMPARE(int(g.agent.resizeEdgesAt(QPointF(0, 150))), 0);
    }

    // A click on the caption or the edge reaches the scene as it would without the agent; so does a
    // drag there where the window system cannot move or resize windows (here: offscreen).
    void withoutSystemMovesTheSceneHasTheClicksAndDrags_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("drag");
        QTest::newRow("click on the caption") << QPoint(60, 15) << false;
        QTest::newRow("click on the left edge") << QPoint(2, 150) << false;
        QTest::newRow("drag on the caption") << QPoint(60, 15) << true;
        QTest::newRow("drag on the bottom edge") << QPoint(200, 297) << true;
    }
    void withoutSystemMovesTheSceneHasTheClicksAndDrags()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, drag);
        Fixture f;
        auto *content = new Content(f.window.contentItem());
        content->setSize(QSizeF(400, 300));
        content->setZ(-1);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::mousePress(&f.window, Qt::LeftButton, {}, at);
        if (drag)
            QTest::mouseMove(&f.window, at + QPoint(20, -10));
        QTest::mouseRelease(&f.window, Qt::LeftButton, {}, drag ? at + QPoint(20, -10) : at);
        QCOMPARE(content->presses, 1);
        QCOMPARE(content->moves > 0, drag);
        QCOMPARE(content->releases, 1);
        QCOMPARE(f.window.windowStates(), Qt::WindowNoState);
    }

    void aDoubleClickOnTheCaptionMaximisesAndRestores()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::mouseDClick(&f.window, Qt::LeftButton, {}, QPoint(60, 15));
        QTRY_VERIFY(f.window.windowStates() & Qt::WindowMaximized);
        QTest::mouseDClick(&f.window, Qt::LeftButton, {}, QPoint(60, 15));
        QTRY_VERIFY(!(f.window.windowStates() & Qt::WindowMaximized));
        // Not on the search box: it takes its own clicks.
        QTest::mouseDClick(&f.window, Qt::LeftButton, {}, QPoint(200, 15));
        QTest::qWait(50);
        QVERIFY(!(f.window.windowStates() & Qt::WindowMaximized));
    }

    // A screen made before it is put into its window: the agent serves the window it lands in.
    void attachFollowsTheItemIntoItsWindow()
    {
        QQuickWindow window;
        WindowAgent agent;
        QQuickItem screen;
        agent.attach(&screen);
        QCOMPARE(agent.window(), nullptr);
        screen.setParentItem(window.contentItem());
        QCOMPARE(agent.window(), &window);
        QVERIFY(window.flags() & Qt::FramelessWindowHint);
    }

    void hiddenButtonsAndRemovedItemsAreCaption()
    {
        Fixture f;
        f.closeButton->setVisible(false);
        QCOMPARE(f.agent.hitTest(QPointF(380, 15)), WindowAgent::Caption);
        f.agent.setHitTestVisible(f.searchBox, false);
        QCOMPARE(f.agent.hitTest(QPointF(200, 15)), WindowAgent::Caption);
        // A button that is gone leaves the caption behind it.
        delete f.closeButton;
        f.closeButton = nullptr;
        QCOMPARE(f.agent.hitTest(QPointF(380, 15)), WindowAgent::Caption);
    }
};

QTEST_MAIN(TstWindowAgent)
#include "tst_windowagent.moc"
