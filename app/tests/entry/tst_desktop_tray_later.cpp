// The real `Zelvo Kivra` on a desktop whose tray host starts after the program (a panel that an
// autostart brings up later): the program starts without a tray and looks for one; the tray host
// (trayer) then starts and the icon appears in it, and the settings offer Close to Tray from then
// on; closing with it switched on hides the window, which a click on the icon brings back. When
// the tray host ends, the settings no longer offer it.
#include "desktop_host.h"
#include "fakehttpserver.h"

#include <QTemporaryDir>

using namespace zelvo::desktop;
using namespace desktop_host;

class TestDesktopTrayLater : public QObject
{
    Q_OBJECT

    FakeHttpServer _server;
    QTemporaryDir _home;
    Host _host;
    QProcess _trayer;

    // The tray host as the test desktop starts it.
    bool startTrayer()
    {
        _trayer.setProcessChannelMode(QProcess::ForwardedChannels);
        _trayer.start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "160", "--height", "32", "--SetDockType", "true", "--expand", "false"});
        return _trayer.waitForStarted(10000);
    }

    // Whether the settings page shown offers Close to Tray (as the bus says), once it says `offered`.
    bool settingsOffer(bool offered, QString *error)
    {
        const std::optional<AccessibleNode> tree = _host.tree(
            [offered](const AccessibleNode &t) {
                return findShown(t, QString(), QStringLiteral("Ignore SSL Certificate Validation"))
                    && (findShown(t, QStringLiteral("check box"), QStringLiteral("Close to Tray")) != nullptr) == offered;
            },
            error);
        return tree.has_value();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop() && !trayHost(), "runs in the test desktop, which starts no tray host of its own");
        QVERIFY(_home.isValid());
        QVERIFY(listenAsPeer(_server));
        const QString home = _home.path();
        QDir().mkpath(home + QStringLiteral("/run"));
        QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(_host.start(environment(_server,
                                        {{QStringLiteral("HOME"), home},
                                         {QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data")},
                                         {QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config")},
                                         {QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache")},
                                         {QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run")},
                                         {QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelvo.window.info=true")}})));
    }

    void cleanupTestCase()
    {
        _host.stop();
        if (_trayer.state() != QProcess::NotRunning) {
            _trayer.terminate();
            if (!_trayer.waitForFinished(5000)) {
                _trayer.kill();
                _trayer.waitForFinished(5000);
            }
        }
    }

    void theIconComesWithATrayHostThatStartsLater()
    {
        const std::optional<TopLevel> window = _host.mainWindow();
        QVERIFY2(window, _host.tail().constData());
        // The program has looked for a tray and found none.
        QTRY_VERIFY2_WITH_TIMEOUT(_host.output().contains(QStringLiteral("No system tray here")), _host.tail().constData(),
                                  60000);
        QString error;
        std::optional<AccessibleNode> tree = _host.tree(holds(QString(), QStringLiteral("Settings")), &error);
        QVERIFY2(tree, qPrintable(error));
        QVERIFY(clickNode(findShown(*tree, QString(), QStringLiteral("Settings"))));
        QVERIFY2(settingsOffer(false, &error), qPrintable(error));

        QVERIFY(startTrayer());
        QVERIFY2(QTest::qWaitFor([this] { return _host.trayIcon().has_value(); }, 30000),
                 qPrintable(QStringLiteral("no icon in the tray that started later; the program's windows:%1\n%2")
                                .arg(describe(windowsOf(_host.pid())), QString::fromLocal8Bit(_host.tail()))));
        QVERIFY2(settingsOffer(true, &error), qPrintable(QStringLiteral("Close to Tray is not offered with the tray: ") + error));
    }

    void closeToTrayThenHidesTheWindow()
    {
        QString error;
        QVERIFY2(closeToTrayAndBack(_host, &error), qPrintable(error));
    }

    void theChoiceGoesWithTheTrayHost()
    {
        _trayer.terminate();
        QVERIFY(_trayer.waitForFinished(10000));
        QString error;
        QVERIFY2(settingsOffer(false, &error), qPrintable(QStringLiteral("Close to Tray is offered without a tray: ") + error));
        // Nothing could bring a hidden window back now: a close ends the program.
        const std::optional<AccessibleNode> tree = _host.tree(holds(QStringLiteral("push button"), QStringLiteral("Close")), &error);
        QVERIFY2(tree, qPrintable(error));
        QVERIFY(clickNode(findShown(*tree, QStringLiteral("push button"), QStringLiteral("Close"))));
        QVERIFY2(_host.endsWithin(20000), _host.tail().constData());
    }
};

QTEST_MAIN(TestDesktopTrayLater)
#include "tst_desktop_tray_later.moc"
