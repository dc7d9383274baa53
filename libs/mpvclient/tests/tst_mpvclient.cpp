// libmpv opened on first use: nothing of it is mapped until an mpv_* call, the calls then reach
// libmpv with their arguments, a missing library gives its reason, and loading `app` does not
// bring libmpv along.
#include "mpvlibrary.h"

#include <mpv/client.h>

#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

bool libmpvMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/libmpv.so");
}

// Child mode: load `app` as the host does and report whether libmpv was mapped with it.
int probeApp(const char *path)
{
    void *app = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!app) {
        std::fprintf(stdout, "not loaded: %s\n", dlerror());
        return 2;
    }
    std::fprintf(stdout, libmpvMapped() ? "libmpv mapped\n" : "libmpv not mapped\n");
    return 0;
}

} // namespace

class TestMpvClient : public QObject
{
    Q_OBJECT

private slots:
    void opensOnFirstCall()
    {
        QVERIFY(!libmpvMapped());
        QCOMPARE(mpv_client_api_version(), static_cast<unsigned long>(MPV_CLIENT_API_VERSION));
        QVERIFY(libmpvMapped());
    }

    // Arguments and results pass through: a property written and read back, a text freed by
    // libmpv's own allocator, an error text for a status.
    void callsReachLibmpv()
    {
        mpv_handle *mpv = mpv_create();
        QVERIFY(mpv);
        QCOMPARE(mpv_set_option_string(mpv, "vo", "null"), 0);
        QCOMPARE(mpv_set_option_string(mpv, "ao", "null"), 0);
        QCOMPARE(mpv_initialize(mpv), 0);
        QCOMPARE(mpv_set_property_string(mpv, "volume", "42"), 0);
        char *volume = mpv_get_property_string(mpv, "volume");
        QVERIFY(volume);
        QCOMPARE(QByteArray(volume).toDouble(), 42.0);
        mpv_free(volume);
        const int refused = mpv_set_property_string(mpv, "no-such-property", "1");
        QVERIFY(refused < 0);
        QVERIFY(QByteArray(mpv_error_string(refused)).size() > 0);
        mpv_terminate_destroy(mpv);
    }

    void missingLibraryGivesReason()
    {
        const char *error = nullptr;
        QVERIFY(!mpvlibrary::open("libzelvo-no-such-mpv.so.9", &error));
        QVERIFY(error);
        QVERIFY(QByteArray(error).contains("libzelvo-no-such-mpv"));
        QVERIFY(!mpvlibrary::symbol(nullptr, "mpv_create"));
    }

#ifdef ZELVO_APP_LIBRARY
    // The host loads `app` before its first window: libmpv must not be among what that maps.
    void appComesWithoutLibmpv()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELVO_PROBE_APP"), QStringLiteral(ZELVO_APP_LIBRARY));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray out = child.readAllStandardOutput();
        QCOMPARE(out.trimmed(), QByteArray("libmpv not mapped"));
    }
#endif
};

int main(int argc, char **argv)
{
    if (const char *app = std::getenv("ZELVO_PROBE_APP"))
        return probeApp(app);
    QCoreApplication application(argc, argv);
    TestMpvClient test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mpvclient.moc"
