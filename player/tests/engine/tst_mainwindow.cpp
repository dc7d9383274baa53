// The player's main window (qml/Main.qml) with the real session type, offscreen: start-up errors
// reach the user in a window, and closing runs the session's clean-up before the program quits.
// The checks look for what the user sees (a visible text, a hidden window), not for how the
// window is built.

#include "qmlregistration.h"
#include "windowoptions.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    static QUrl mainUrl() { return QUrl::fromLocalFile(QStringLiteral(ZELVO_SOURCE_DIR "/player/qml/Main.qml")); }

    static bool itemShowsText(QQuickItem *item, const QString &text)
    {
        if (!item || !item->isVisible())
            return false;
        if (item->property("text").toString() == text)
            return true;
        for (QQuickItem *child : item->childItems()) {
            if (itemShowsText(child, text))
                return true;
        }
        return false;
    }

    // Some visible window of the program shows `text`.
    static bool someWindowShows(const QString &text)
    {
        for (QWindow *w : QGuiApplication::allWindows()) {
            auto *qw = qobject_cast<QQuickWindow *>(w);
            if (qw && qw->isVisible() && itemShowsText(qw->contentItem(), text))
                return true;
        }
        return false;
    }

    // The program's main window: the root object when it is a window, else the window named so.
    static QQuickWindow *mainWindow(QQmlApplicationEngine &engine)
    {
        if (engine.rootObjects().isEmpty())
            return nullptr;
        QObject *root = engine.rootObjects().first();
        if (auto *w = qobject_cast<QQuickWindow *>(root))
            return w;
        return root->findChild<QQuickWindow *>(QStringLiteral("mainWindow"));
    }

    static void prepare(QQmlApplicationEngine &engine)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

private slots:
    void initTestCase() { registerPlayerQmlTypes(); }

    // Started without a start-up file: the window opens and "Init config failed!" is shown; the
    // first close hides the window, and the session's clean-up ends the program.
    void missingConfigShowsErrorAndClosesCleanly()
    {
        QQmlApplicationEngine engine;
        prepare(engine);
        QSignalSpy quit(&engine, &QQmlEngine::quit);
        engine.load(mainUrl());
        QQuickWindow *window = mainWindow(engine);
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QTRY_VERIFY(someWindowShows(QStringLiteral("Init config failed!")));

        QVERIFY(QMetaObject::invokeMethod(window, "close"));
        QTRY_COMPARE(quit.count(), 1);
        QVERIFY(!window->isVisible());
    }

    // The geometry the host passes with --geometry, read as the program reads it. A stored player
    // window of height 0 or 1 x 1 opens at the main window's minimum, never as a sliver.
    void geometryFromTheCommandLine_data()
    {
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("as given") << "700x500+12+34" << QRect(12, 34, 700, 500);
        QTest::newRow("the minimum itself") << "640x480+12+34" << QRect(12, 34, 640, 480);
        QTest::newRow("a stored height of 0") << "700x0+50+60" << QRect(50, 60, 700, 480);
        QTest::newRow("1 x 1") << "1x1+0+0" << QRect(0, 0, 640, 480);
        QTest::newRow("below the minimum height") << "640x360+12+34" << QRect(12, 34, 640, 480);
    }

    void geometryFromTheCommandLine()
    {
        QFETCH(QString, geometry);
        QFETCH(QRect, expected);
        QQmlApplicationEngine engine;
        prepare(engine);
        applyWindowOptions(engine.rootContext(), parseWindowOptions({"ZelvoPlayer", "--geometry", geometry}));
        engine.load(mainUrl());
        QQuickWindow *window = mainWindow(engine);
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->geometry(), expected);
        // The user cannot make it smaller either.
        QCOMPARE(window->minimumSize(), QSize(640, 480));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
