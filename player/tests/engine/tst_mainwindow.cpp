// The player's main window (qml/Main.qml) with the real session type, offscreen: start-up errors
// open the error window, and closing runs the session's clean-up before the program quits.

#include "qmlregistration.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    static QUrl mainUrl() { return QUrl::fromLocalFile(QStringLiteral(ZELVO_SOURCE_DIR "/player/qml/Main.qml")); }

    static QQuickWindow *errorWindow(QQuickWindow *root)
    {
        for (QObject *child : root->findChildren<QQuickWindow *>()) {
            auto *w = qobject_cast<QQuickWindow *>(child);
            if (w && w->property("text").isValid() && w->inherits("QQuickWindowQmlImpl") && w->title() == "Error")
                return w;
        }
        return nullptr;
    }

private slots:
    void initTestCase() { registerPlayerQmlTypes(); }

    // Started without a start-up file: the window opens, shows "Init config failed!" in its
    // error window, and confirming closes through the clean-up and quits.
    void missingConfigShowsErrorAndClosesCleanly()
    {
        QQmlApplicationEngine engine;
        QSignalSpy quit(&engine, &QQmlEngine::quit);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error: Init config failed!"));
        engine.load(mainUrl());
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *root = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(root);
        QVERIFY(root->isVisible());

        QQuickWindow *error = errorWindow(root);
        QVERIFY(error);
        QVERIFY(error->isVisible());
        QCOMPARE(error->property("text").toString(), QStringLiteral("Init config failed!"));

        // The first close is refused and hides the window; the session's clean-up then ends it.
        QVERIFY(QMetaObject::invokeMethod(root, "close"));
        QTRY_COMPARE(quit.count(), 1);
        QVERIFY(!root->isVisible());
    }

    void geometryFromTheCommandLine()
    {
        QQmlApplicationEngine engine;
        engine.rootContext()->setContextProperty(
            "geometry", QVariantMap{{"width", 640}, {"height", 360}, {"x", 12}, {"y", 34}});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error: Init config failed!"));
        engine.load(mainUrl());
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *root = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(root);
        QCOMPARE(root->width(), 640);
        QCOMPARE(root->height(), 360);
        QCOMPARE(root->x(), 12);
        QCOMPARE(root->y(), 34);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
