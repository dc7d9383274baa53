// The first start of the real `Zelvo Kivra` (nothing stored) on a screen smaller than its first
// size of 1280 x 800 logical pixels, in the test desktop (openbox and the trayer panel):
// a laptop's 1366 x 768 screen (ZELVO_TEST_SCREEN), or 1920 x 1080 scaled by 150 % (the program
// started with QT_SCALE_FACTOR from ZELVO_FIRST_WINDOW_SCALE: 1280 x 720 logical pixels). The window
// opens within the work area, as large as it allows, and the pane's last entry, Settings, is on the
// screen. ZELVO_FIRST_WINDOW_THEME=light starts it in the light theme (the screenshot of each theme).
#include "desktop_host.h"
#include "fakehttpserver.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

using namespace zelvo::desktop;
using namespace desktop_host;

class TestDesktopFirstWindow : public QObject
{
    Q_OBJECT

    FakeHttpServer _server;
    QTemporaryDir _home;
    Host _host;

    QString dataHome() const { return _home.filePath(QStringLiteral("data")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs in the test desktop");
        QVERIFY(_home.isValid());
        QVERIFY(listenAsPeer(_server));
    }

    void theFirstWindowFitsTheWorkArea()
    {
        const double scale = qEnvironmentVariable("ZELVO_FIRST_WINDOW_SCALE", QStringLiteral("1")).toDouble();
        QVERIFY(scale >= 1);
        const bool light = qEnvironmentVariable("ZELVO_FIRST_WINDOW_THEME") == QLatin1String("light");
        if (light)
            QVERIFY(writePreferences(dataHome(), {{QStringLiteral("appConfig"), QStringLiteral(R"({"themeMode":"light"})")}}));
        // The screen in the X server's pixels, this test being unscaled.
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect work = screen->availableGeometry();
        QVERIFY2(1280 * scale > work.width() || 800 * scale > work.height(), "the screen holds 1280 x 800 as it is");
        QVERIFY(movePointer(screen->geometry().center()));

        QList<QPair<QString, QString>> changes{{QStringLiteral("XDG_DATA_HOME"), dataHome()},
                                               {QStringLiteral("XDG_CONFIG_HOME"), _home.filePath(QStringLiteral("config"))},
                                               {QStringLiteral("XDG_CACHE_HOME"), _home.filePath(QStringLiteral("cache"))}};
        if (scale != 1)
            changes.append({QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale)});
        QVERIFY(_host.start(environment(_server, changes)));
        const std::optional<TopLevel> window = _host.mainWindow();
        QVERIFY2(window, _host.tail().constData());
        QString error;
        const std::optional<AccessibleNode> tree = _host.tree(holds(QString(), QStringLiteral("Settings")), &error, 60000);
        QVERIFY2(tree, qPrintable(error));

        // As large as the work area allows (a pixel either way for the scaled rounding), and within it.
        const QSize wanted(qMin(int(1280 * scale), work.width()), qMin(int(800 * scale), work.height()));
        const QRect slack = work.marginsAdded(QMargins(1, 1, 1, 1));
        QRect shown;
        const bool fits = QTest::qWaitFor(
            [&] {
                shown = windowGeometry(window->id).value_or(QRect());
                return slack.contains(shown) && qAbs(shown.width() - wanted.width()) <= 2
                    && qAbs(shown.height() - wanted.height()) <= 2;
            },
            10000);
        const QString screenshot = saveScreenshot(grabScreen(), QStringLiteral("first-window-%1").arg(light ? "light" : "dark"));
        QVERIFY2(fits, qPrintable(QStringLiteral("the window is at %1,%2 %3x%4 on a work area of %5,%6 %7x%8 (%9)").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height()).arg(work.x()).arg(work.y()).arg(work.width()).arg(work.height()).arg(screenshot)));

        // The pane's last entry is on the screen, where a click reaches it.
        const std::optional<AccessibleNode> now = _host.tree(holds(QString(), QStringLiteral("Settings")), &error);
        QVERIFY2(now, qPrintable(error));
        const AccessibleNode *settings = findShown(*now, QString(), QStringLiteral("Settings"));
        QVERIFY(settings);
        QVERIFY2(slack.contains(settings->extents),
                 qPrintable(QStringLiteral("Settings lies at %1,%2 %3x%4")
                                .arg(settings->extents.x())
                                .arg(settings->extents.y())
                                .arg(settings->extents.width())
                                .arg(settings->extents.height())));
    }

    void cleanupTestCase() { _host.stop(); }
};

QTEST_MAIN(TestDesktopFirstWindow)
#include "tst_desktop_first_window.moc"
