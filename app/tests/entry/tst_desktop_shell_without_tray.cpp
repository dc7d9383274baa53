// The real `Zelvo Kivra` on a desktop without a tray host (openbox and the accessibility bus, no
// tray), for a user whose settings say Close to Tray (kept from a desktop that had a tray, or
// restored from a backup):
//   - while libmpv is still loading (its load held by the test), a move of the window is stored
//     for the next start: the window's events are followed from the start;
//   - once loaded: the settings do not offer Close to Tray, and a close ends the program instead
//     of hiding the window where nothing could bring it back;
//   - a start that fails (no libmpv) shows the start-up error screen, whose error text and stack
//     trace a screen reader reads, and whose title bar moves the window.
#include "desktop_host.h"
#include "fakehttpserver.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelvo::desktop;
using namespace desktop_host;

class TestDesktopShellWithoutTray : public QObject
{
    Q_OBJECT

    FakeHttpServer _server;
    QTemporaryDir _home;
    QString _gate;
    Host _host;

    QString dataHome() const { return _home.filePath(QStringLiteral("data")); }

    QProcessEnvironment environmentIn(const QString &home, const QList<QPair<QString, QString>> &changes) const
    {
        // A home of its own, the running instance's socket included.
        QDir().mkpath(home + QStringLiteral("/run"));
        QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QList<QPair<QString, QString>> all{{QStringLiteral("HOME"), home},
                                           {QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data")},
                                           {QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config")},
                                           {QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache")},
                                           {QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run")}};
        all += changes;
        return environment(_server, all);
    }

    // Lets the held load of libmpv go on: the loader reads the gate to its end.
    bool releaseLibmpv() const
    {
        int fd = -1;
        if (!QTest::qWaitFor([&] { return (fd = ::open(QFile::encodeName(_gate).constData(), O_WRONLY | O_NONBLOCK)) >= 0; },
                             20000))
            return false;
        ::close(fd);
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop() && !trayHost(), "runs in the test desktop without a tray host");
        QVERIFY(_home.isValid());
        QVERIFY(listenAsPeer(_server));
        QVERIFY(writePreferences(dataHome(), {{QStringLiteral("appConfig"), QStringLiteral(R"({"closeToTray":true})")}}));
        _gate = _home.filePath(QStringLiteral("libmpv-gate"));
        QCOMPARE(::mkfifo(QFile::encodeName(_gate).constData(), 0600), 0);

        // The load is held inside the dynamic loader, which Mesa's llvmpipe needs for each shader
        // it compiles (the window would stop drawing and answering meanwhile); softpipe compiles
        // none, as a machine with a graphics card.
        QVERIFY(_host.start(environmentIn(
            _home.path(), {{QStringLiteral("LIBMPV_LIBRARY_PATH"), QStringLiteral(HELD_LIBMPV)}, {QStringLiteral("ZELVO_HELD_LIBMPV_GATE"), _gate}, {QStringLiteral("GALLIUM_DRIVER"), QStringLiteral("softpipe")}, {QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false\nzelvo.window.info=true")}})));
    }

    void cleanupTestCase()
    {
        // A failed check may leave the load held: let it go so the program can be ended.
        if (_host.running())
            releaseLibmpv();
    }

    void aMoveWhileLibmpvLoadsIsStored()
    {
        const std::optional<TopLevel> window = _host.mainWindow();
        QVERIFY2(window, _host.tail().constData());
        QString error;
        QVERIFY2(_host.tree(holds(QStringLiteral("text"), QStringLiteral("Search")), &error, 60000), qPrintable(error));
        // Moved as the window manager moves it; libmpv's load is held meanwhile.
        const QPoint to = window->geometry.topLeft() + QPoint(120, 70);
        QVERIFY(xdotool({"windowmove", QString::number(window->id), QString::number(to.x()), QString::number(to.y())}));
        QTRY_COMPARE_WITH_TIMEOUT(windowGeometry(window->id).value_or(QRect()).topLeft(), to, 10000);
        const bool stored = QTest::qWaitFor(
            [&] {
                const std::optional<QJsonObject> info = storedRecord(dataHome(), QStringLiteral("lastWindowInfo"));
                return info && info->value(QStringLiteral("x")).toDouble() == to.x()
                    && info->value(QStringLiteral("y")).toDouble() == to.y();
            },
            10000);
        const bool held = !_host.output().contains(QStringLiteral("No system tray here"));
        // Released either way: what follows needs libmpv loaded.
        QVERIFY(releaseLibmpv());
        QVERIFY2(held, "libmpv loaded before the move");
        QVERIFY2(stored, "the moved window's place was not stored while libmpv was loading");
    }

    void withoutATrayACloseEndsTheProgram()
    {
        // libmpv has loaded, the window helper has looked for a tray.
        QTRY_VERIFY2_WITH_TIMEOUT(_host.output().contains(QStringLiteral("No system tray here")), _host.tail().constData(),
                                  60000);
        QString error;
        std::optional<AccessibleNode> tree = _host.tree(holds(QString(), QStringLiteral("Settings")), &error);
        QVERIFY2(tree, qPrintable(error));
        QVERIFY(clickNode(findShown(*tree, QString(), QStringLiteral("Settings"))));
        tree = _host.tree(holds(QString(), QStringLiteral("Ignore SSL Certificate Validation")), &error);
        QVERIFY2(tree, qPrintable(error));
        QVERIFY2(!findShown(*tree, QString(), QStringLiteral("Close to Tray")), "Close to Tray is offered without a tray");

        QVERIFY(clickNode(findShown(*tree, QStringLiteral("push button"), QStringLiteral("Close"))));
        QVERIFY2(_host.endsWithin(20000),
                 qPrintable(QStringLiteral("the program runs on after the close, %1 window(s) shown")
                                .arg(_host.running() ? _host.windows().size() : 0)));
    }

    void theStartUpErrorScreenIsRead()
    {
        QTemporaryDir home;
        Host failing;
        const QString missing = home.filePath(QStringLiteral("no-libmpv.so"));
        QVERIFY(failing.start(environmentIn(home.path(), {{QStringLiteral("LIBMPV_LIBRARY_PATH"), missing}})));
        QString error;
        const std::optional<AccessibleNode> tree = failing.tree(
            [&missing](const AccessibleNode &t) {
                return t.find([&missing](const AccessibleNode &n) {
                    return n.role == QLatin1String("label") && n.showing() && n.name.startsWith(QLatin1String("Failed to load libmpv"))
                        && n.name.contains(missing);
                });
            },
            &error, 30000);
        QVERIFY2(tree, qPrintable(error + QStringLiteral("\nThe program's output:\n") + QString::fromLocal8Bit(failing.tail())));
        // The stack trace follows the error text.
        const QList<const AccessibleNode *> labels =
            tree->findAll([](const AccessibleNode &n) { return n.role == QLatin1String("label") && n.showing(); });
        const auto text = std::find_if(labels.begin(), labels.end(), [](const AccessibleNode *n) {
            return n->name.startsWith(QLatin1String("Failed to load libmpv"));
        });
        QVERIFY(text != labels.end() && text + 1 != labels.end());
        QVERIFY2(!(*(text + 1))->name.isEmpty(), qPrintable(tree->dump()));

        // The error screen brings the shell's title bar: the window moves by it.
        const std::optional<TopLevel> window = failing.mainWindow();
        QVERIFY(window);
        const QPoint grip = window->geometry.topLeft() + QPoint(200, 15);
        QVERIFY(drag(grip, grip + QPoint(100, 60), kDragSteps));
        QTRY_VERIFY_WITH_TIMEOUT(near(windowGeometry(window->id).value_or(QRect()).topLeft(),
                                      window->geometry.topLeft() + QPoint(100, 60)),
                                 10000);
    }
};

QTEST_MAIN(TestDesktopShellWithoutTray)
#include "tst_desktop_shell_without_tray.moc"
