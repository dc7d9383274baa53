// Keeping the display awake: the sleep blocker against a fake "org.freedesktop.ScreenSaver"
// service on a private session bus (the test runs itself under dbus-run-session), alone and
// driven by a playing session.

#include "mpv.h"
#include "reportsupport.h"
#include "screensaverinhibitor.h"
#include "windowssleepblocker.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QGuiApplication>

#include <unistd.h>

using namespace report;

namespace {

QtMessageHandler g_previous = nullptr;
QStringList g_warnings;

void handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    if (type == QtWarningMsg)
        g_warnings << msg;
    if (msg.startsWith(QLatin1String("[MPV]")) || type == QtDebugMsg)
        return;
    if (g_previous)
        g_previous(type, ctx, msg);
}

}   // namespace

// The desktop's screen-saver service as far as the player uses it.
class FakeScreenSaver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;   // "Inhibit" or "UnInhibit:<cookie>"
    QSet<uint> held;     // cookies given out and not yet released
    bool refuse = false;
    bool refuseRelease = false;
    uint nextCookie = 100;

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        Q_UNUSED(application);
        Q_UNUSED(reason);
        calls << QStringLiteral("Inhibit");
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
            return 0;
        }
        held.insert(nextCookie);
        return nextCookie++;
    }
    void UnInhibit(uint cookie)
    {
        calls << QStringLiteral("UnInhibit:%1").arg(cookie);
        if (refuseRelease) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
            return;
        }
        held.remove(cookie);
    }
};

class TestDisplaySleep : public QObject
{
    Q_OBJECT

private:
    FakeScreenSaver *service = nullptr;

private slots:
    void initTestCase()
    {
        g_previous = qInstallMessageHandler(handler);
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus");
        // The service lives on a connection of its own, so calls travel through the bus daemon.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-screensaver"));
        QVERIFY(bus.isConnected());
        service = new FakeScreenSaver;
        QVERIFY(bus.registerObject(QLatin1String(ScreenSaverInhibitor::Path), service, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QLatin1String(ScreenSaverInhibitor::Service)));
    }

    void cleanupTestCase() { delete service; }

    void init()
    {
        // Releases sent by the blockers of the test before must not count for this one.
        QTest::qWait(150);
        service->calls.clear();
        service->held.clear();
        service->refuse = false;
        service->refuseRelease = false;
        g_warnings.clear();
    }

    // Switching sequences, each switch waiting for the desktop's answer when `settle` is set.
    void blockerSwitches_data()
    {
        QTest::addColumn<QList<bool>>("switches");
        QTest::addColumn<bool>("settle");
        QTest::addColumn<QStringList>("calls");   // cookie numbers from 100 on
        QTest::addColumn<bool>("heldAtEnd");
        QTest::newRow("on") << QList<bool>{true} << true << QStringList{"Inhibit"} << true;
        QTest::newRow("on twice: one request") << QList<bool>{true, true} << true << QStringList{"Inhibit"} << true;
        QTest::newRow("on, off") << QList<bool>{true, false} << true << QStringList{"Inhibit", "UnInhibit:100"} << false;
        QTest::newRow("off before the desktop answered: released when it does")
            << QList<bool>{true, false} << false << QStringList{"Inhibit", "UnInhibit:100"} << false;
        QTest::newRow("on, off, on") << QList<bool>{true, false, true} << true
                                     << QStringList{"Inhibit", "UnInhibit:100", "Inhibit"} << true;
        QTest::newRow("off while off: nothing") << QList<bool>{false} << true << QStringList{} << false;
    }
    void blockerSwitches()
    {
        QFETCH(QList<bool>, switches);
        QFETCH(bool, settle);
        QFETCH(QStringList, calls);
        QFETCH(bool, heldAtEnd);
        service->nextCookie = 100;
        {
            WindowsSleepBlocker blocker;
            for (bool on : switches) {
                blocker.setActive(on);
                QCOMPARE(blocker.isActive(), on);
                if (settle)
                    QTest::qWait(150);
            }
            QTRY_COMPARE(service->calls, calls);
            QCOMPARE(!service->held.isEmpty(), heldAtEnd);
        }
        // The blocker's end releases what it held.
        QTRY_VERIFY(service->held.isEmpty());
        QVERIFY(g_warnings.isEmpty());
    }

    // A refusal is logged, the blocker goes back to off, and the next switch asks again.
    void refusedRequestIsRetried()
    {
        WindowsSleepBlocker blocker;
        service->refuse = true;
        blocker.setActive(true);
        QTRY_VERIFY(!blocker.isActive());
        QCOMPARE(g_warnings.filter("WindowsSleepBlocker: SetThreadExecutionState failed, active = true").size(), 1);
        service->refuse = false;
        blocker.setActive(true);
        QTRY_COMPARE(service->held.size(), 1);
        QVERIFY(blocker.isActive());
        QCOMPARE(service->calls, (QStringList{"Inhibit", "Inhibit"}));
    }

    // A refused release keeps the blocker on, and the next switch off releases the same request.
    void refusedReleaseIsRetried()
    {
        service->nextCookie = 300;
        WindowsSleepBlocker blocker;
        blocker.setActive(true);
        QTRY_COMPARE(service->held.size(), 1);
        service->refuseRelease = true;
        blocker.setActive(false);
        QTRY_VERIFY(blocker.isActive());
        QCOMPARE(g_warnings.filter("WindowsSleepBlocker: SetThreadExecutionState failed, active = false").size(), 1);
        service->refuseRelease = false;
        blocker.setActive(false);
        QTRY_VERIFY(service->held.isEmpty());
        QVERIFY(!blocker.isActive());
        QCOMPARE(service->calls, (QStringList{"Inhibit", "UnInhibit:300", "UnInhibit:300"}));
    }

    // A playing session holds the display; pausing and stopping let it sleep.
    void sessionHoldsTheDisplayWhilePlaying()
    {
        Fixture fx;
        int quits = 0;
        auto player = heldAtEnd(fx, &quits);   // played to the end, where libmpv pauses
        QVERIFY(player);
        QTRY_VERIFY(service->held.isEmpty());
        QVERIFY(service->calls.contains("Inhibit"));   // while it played
        Mpv *mpv = player->getMpv();

        emit mpv->propertyChangedBool("pause", false);
        QTRY_COMPARE(service->held.size(), 1);
        emit mpv->propertyChangedBool("pause", true);
        QTRY_VERIFY(service->held.isEmpty());
        emit mpv->propertyChangedBool("pause", false);
        QTRY_COMPARE(service->held.size(), 1);

        player->stopPlayback();
        QTRY_VERIFY(service->held.isEmpty());
        const int callsAfterStop = int(service->calls.size());
        // A pause change after the stop leaves the display free.
        emit mpv->propertyChangedBool("pause", true);
        emit mpv->propertyChangedBool("pause", false);
        QTest::qWait(200);
        QCOMPARE(int(service->calls.size()), callsAfterStop);
        QVERIFY(service->held.isEmpty());
    }
};

// Runs itself under a private session bus of its own when it has none yet.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("ZELVO_TEST_PRIVATE_BUS")) {
        qputenv("ZELVO_TEST_PRIVATE_BUS", "1");
        std::vector<char *> args{const_cast<char *>("dbus-run-session"), const_cast<char *>("--")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("dbus-run-session", args.data());
        perror("dbus-run-session");
        return 1;
    }
    QGuiApplication app(argc, argv);
    TestDisplaySleep test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_displaysleep.moc"
