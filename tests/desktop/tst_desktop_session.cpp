// The test desktop answers as a user's desktop does: a tray is there, a program's controls are
// read from the accessibility bus by another process, the window manager moves a framed window
// dragged by its title bar, and a screen grab shows what is drawn.
#include "desktop_session.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTest>

using namespace zelvo::desktop;

namespace {

class Filled : public QRasterWindow
{
public:
    explicit Filled(QColor color) : _color(color) { }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), _color); }

private:
    QColor _color;
};

}   // namespace

class TestDesktopSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs only in the test desktop (ZELVO_DESKTOP)");
    }

    void aTrayIsThere()
    {
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }

    void controlsAreReadFromTheBusByName()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            Window {
                title: "Bus check"; width: 300; height: 200; visible: true
                Button { text: "Press me"; Accessible.name: "Press me" }
            })",
                          QUrl());
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        QString error;
        const auto tree = waitForAccessibleTree(
            QCoreApplication::applicationPid(),
            [](const AccessibleNode &t) { return t.findByName(QStringLiteral("Press me")) != nullptr; }, 30000, &error);
        QVERIFY2(tree, qPrintable(error));
        const AccessibleNode *button = tree->findByName(QStringLiteral("Press me"));
        QVERIFY2(button, qPrintable(tree->dump()));
        QCOMPARE(button->role, QStringLiteral("push button"));
        QVERIFY(button->extents.width() > 0);
    }

    void theWindowManagerMovesAFramedWindowByItsTitleBar()
    {
        Filled window(Qt::darkCyan);
        window.setTitle(QStringLiteral("Framed"));
        window.resize(320, 200);
        window.show();
        const auto shown = waitForWindow(QCoreApplication::applicationPid(), QStringLiteral("Framed"));
        QVERIFY(shown);
        const QRect before = shown->geometry;
        // openbox draws its title bar right above the client area.
        const QPoint grip(before.center().x(), before.top() - 8);
        QVERIFY(drag(grip, grip + QPoint(150, 90)));
        QTRY_COMPARE_WITH_TIMEOUT(windowGeometry(shown->id).value_or(QRect()).topLeft(), before.topLeft() + QPoint(150, 90),
                                  10000);
    }

    void aGrabShowsWhatIsDrawn()
    {
        Filled window(QColor(200, 30, 40));
        window.setFlag(Qt::FramelessWindowHint);
        window.setGeometry(400, 300, 200, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(grabScreen().pixelColor(window.geometry().center()) == QColor(200, 30, 40), 10000);
    }
};

QTEST_MAIN(TestDesktopSession)
#include "tst_desktop_session.moc"
