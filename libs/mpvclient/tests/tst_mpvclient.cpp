// libmpv opened on first use: nothing of it is mapped until an mpv_* call, the calls then reach
// libmpv with their arguments, a missing library gives its reason, and loading `app` does not
// bring libmpv along. The lookup both programs share: which files, opening the first that is
// libmpv, finding it without loading it, and the client calls following LIBMPV_LIBRARY_PATH.
#include "mpvlibrary.h"

#include <mpv/client.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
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
    // Its stubs of the client calls stay its own: libmpv binds its calls of its own entry points
    // by name, and would reach a stub of the program's global scope (`app` linked by a program).
    std::fprintf(stdout, dlsym(app, "mpv_create") ? "stubs exported\n" : "no stub exported\n");
    return 0;
}

// Child mode: the first client call of a program (the player's way of opening libmpv), and the
// file it mapped.
int probeClient()
{
    std::fprintf(stdout, "version %lu\n", mpv_client_api_version());
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const qsizetype at = line.indexOf('/');
            if (at >= 0 && line.contains("libmpv")) {
                std::fprintf(stdout, "mapped %s\n", line.mid(at).constData());
                break;
            }
        }
    }
    return 0;
}

// Child mode: a core made, used and ended through the client calls, as a player does, then the
// program's end; with the file that serves the program's malloc, which the user may preload.
int probeCore()
{
    Dl_info info{};
    if (dladdr(dlsym(RTLD_DEFAULT, "malloc"), &info) && info.dli_fname)
        std::fprintf(stdout, "malloc from %s\n", info.dli_fname);
    mpv_handle *mpv = mpv_create();
    if (!mpv)
        return 2;
    mpv_set_option_string(mpv, "vo", "null");
    mpv_set_option_string(mpv, "ao", "null");
    if (mpv_initialize(mpv) != 0)
        return 3;
    char *volume = mpv_get_property_string(mpv, "volume");
    std::fprintf(stdout, "volume %s\n", volume ? volume : "none");
    mpv_free(volume);
    mpv_terminate_destroy(mpv);
    std::fflush(stdout);
    return 0;
}

// The library file the system's loader opens for libmpv.so.2, by its absolute path.
QString systemLibmpvPath()
{
    std::string found, error;
    return mpvlibrary::locate({"libmpv.so.2"}, &found, &error) ? QString::fromStdString(found) : QString();
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return path;
}

}   // namespace

class TestMpvClient : public QObject
{
    Q_OBJECT

private slots:
    // The files tried, in order, for a value of LIBMPV_LIBRARY_PATH.
    void candidates_data()
    {
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<bool>("unset");
        QTest::addColumn<QStringList>("files");
        const QStringList system{"libmpv.so.2", "libmpv.so.1", "libmpv.so"};
        QTest::newRow("unset: the system's names, newest first") << QByteArray() << true << system;
        QTest::newRow("empty counts as unset") << QByteArray("") << false << system;
        QTest::newRow("a path: that file alone") << QByteArray("/opt/mpv/libmpv.so.2") << false
                                                 << QStringList{"/opt/mpv/libmpv.so.2"};
        QTest::newRow("a bare name: that name alone") << QByteArray("libmpv-custom.so") << false
                                                      << QStringList{"libmpv-custom.so"};
    }
    void candidates()
    {
        QFETCH(QByteArray, environment);
        QFETCH(bool, unset);
        QFETCH(QStringList, files);
        QStringList got;
        for (const std::string &file : mpvlibrary::candidates(unset ? nullptr : environment.constData()))
            got << QString::fromStdString(file);
        QCOMPARE(got, files);
    }

    // Finding libmpv without loading it: the file the loader would open, checked to be libmpv.
    // (Before the first client call of this process, which maps libmpv.)
    void locate_data()
    {
        QTest::addColumn<QString>("candidate");   // "garbage", "text", "zlib", "missing", or a name
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the system's libmpv by name") << "libmpv.so.2" << true << "";
        QTest::newRow("the system's libmpv by path") << "path" << true << "";
        QTest::newRow("not an ELF file") << "garbage" << false << "not an ELF shared object";
        QTest::newRow("a library without the client API") << "libz.so.1" << false << "is not a libmpv library";
        QTest::newRow("a missing file") << "missing" << false << "missing.so";
        QTest::newRow("a name nowhere on the search path") << "libzelvo-no-such-mpv.so.9" << false
                                                           << "libzelvo-no-such-mpv.so.9: not found";
    }
    void locate()
    {
        QFETCH(QString, candidate);
        QFETCH(bool, found);
        QFETCH(QString, reason);
        QVERIFY(!libmpvMapped());
        QTemporaryDir dir;
        QString file = candidate;
        if (candidate == "garbage")
            file = writeFile(dir, "bad.so", "not an ELF file at all");
        else if (candidate == "missing")
            file = dir.filePath("missing.so");
        else if (candidate == "path")
            file = systemLibmpvPath();
        std::string where, error;
        QCOMPARE(mpvlibrary::locate({file.toStdString()}, &where, &error), found);
        if (found) {
            QVERIFY2(QFileInfo(QString::fromStdString(where)).isAbsolute(), where.c_str());
            QCOMPARE(QFileInfo(QString::fromStdString(where)).canonicalFilePath(),
                     QFileInfo(systemLibmpvPath()).canonicalFilePath());
        } else {
            QVERIFY2(QString::fromStdString(error).contains(reason), error.c_str());
        }
        // Nothing was loaded to find out.
        QVERIFY(!libmpvMapped());
    }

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

    // Opening the first candidate that is libmpv; otherwise the reason of the last attempt.
    void openFirst_data()
    {
        QTest::addColumn<QString>("first");     // "garbage", "missing", "zlib" or "" (none)
        QTest::addColumn<bool>("thenLibmpv");   // libmpv.so.2 tried after it
        QTest::addColumn<QString>("reason");    // in the error when nothing opens
        QTest::newRow("libmpv") << "" << true << "";
        QTest::newRow("not a library file") << "garbage" << false << "bad.so";
        QTest::newRow("missing file") << "missing" << false << "missing.so";
        QTest::newRow("a library without the client API") << "zlib" << false << "is not a libmpv library";
        QTest::newRow("a missing file, then libmpv") << "missing" << true << "";
        QTest::newRow("another library, then libmpv") << "zlib" << true << "";
    }
    void openFirst()
    {
        QFETCH(QString, first);
        QFETCH(bool, thenLibmpv);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        std::vector<std::string> files;
        if (first == "garbage")
            files.push_back(writeFile(dir, "bad.so", "not an ELF file at all").toStdString());
        else if (first == "missing")
            files.push_back(dir.filePath("missing.so").toStdString());
        else if (first == "zlib")
            files.push_back("libz.so.1");
        if (thenLibmpv)
            files.push_back("libmpv.so.2");
        std::string opened, error;
        void *library = mpvlibrary::openFirst(files, &opened, &error);
        QCOMPARE(library != nullptr, thenLibmpv);
        if (thenLibmpv) {
            QCOMPARE(opened, std::string("libmpv.so.2"));
            QVERIFY(mpvlibrary::symbol(library, "mpv_create"));
        } else {
            QVERIFY2(QString::fromStdString(error).contains(reason), error.c_str());
        }
    }

    // A program's first client call opens what the lookup gives: the library LIBMPV_LIBRARY_PATH
    // names, never another in its place.
    void clientCallsFollowTheEnvironment_data()
    {
        QTest::addColumn<QString>("environment");   // "garbage", "system" or "" (unset)
        QTest::addColumn<bool>("opens");
        QTest::newRow("unset: the system's libmpv") << "" << true;
        QTest::newRow("the system's libmpv by path") << "system" << true;
        QTest::newRow("a file that is not libmpv") << "garbage" << false;
    }
    void clientCallsFollowTheEnvironment()
    {
        QFETCH(QString, environment);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        QString path;
        if (environment == "garbage")
            path = writeFile(dir, "libmpv-broken.so", "this is not a shared object");
        else if (environment == "system")
            path = systemLibmpvPath();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELVO_PROBE_CLIENT"), QStringLiteral("1"));
        env.remove(QStringLiteral("LIBMPV_LIBRARY_PATH"));
        if (!path.isEmpty())
            env.insert(QStringLiteral("LIBMPV_LIBRARY_PATH"), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());
        if (!opens) {
            QVERIFY2(out.contains("version 0\n"), qPrintable(out));
            QVERIFY2(err.contains(path), qPrintable(err));
            return;
        }
        QVERIFY2(out.contains(QStringLiteral("version %1\n").arg(MPV_CLIENT_API_VERSION)), qPrintable(out + err));
        const QString mapped = out.section(QStringLiteral("mapped "), 1).trimmed();
        QCOMPARE(QFileInfo(mapped).canonicalFilePath(), QFileInfo(systemLibmpvPath()).canonicalFilePath());
    }

    // An allocator the user preloads serves libmpv's libraries as it serves the program: memory
    // made by one allocator and freed by another aborts the program (at the load, or at its end in
    // a library's destructor).
    void aPreloadedAllocatorServesLibmpv()
    {
        const QString allocator = QStringLiteral("libjemalloc.so.2");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELVO_PROBE_CORE"), QStringLiteral("1"));
        env.insert(QStringLiteral("LD_PRELOAD"), allocator);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable((child.exitStatus() == QProcess::NormalExit ? QStringLiteral("the program ended with %1:\n")
                                                                        : QStringLiteral("the program crashed (%1):\n"))
                                .arg(child.exitCode())
                            + out + err));
        QVERIFY2(out.contains(QStringLiteral("malloc from ")) && out.section(QStringLiteral("malloc from "), 1).contains(allocator),
                 qPrintable(allocator + QStringLiteral(" did not take the program's malloc (libjemalloc2, see "
                                                       "scripts/install-deps.sh): ")
                            + out + err));
        QVERIFY2(out.contains(QStringLiteral("volume 100")), qPrintable(out));
    }

#ifdef ZELVO_APP_LIBRARY
    // The host loads `app` before its first window: libmpv must not be among what that maps, and
    // `app` exports none of its stubs of libmpv's entry points.
    void appComesWithoutLibmpv()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELVO_PROBE_APP"), QStringLiteral(ZELVO_APP_LIBRARY));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray out = child.readAllStandardOutput();
        QCOMPARE(out.trimmed(), QByteArray("libmpv not mapped\nno stub exported"));
    }
#endif
};

int main(int argc, char **argv)
{
    if (const char *app = std::getenv("ZELVO_PROBE_APP"))
        return probeApp(app);
    if (std::getenv("ZELVO_PROBE_CLIENT"))
        return probeClient();
    if (std::getenv("ZELVO_PROBE_CORE"))
        return probeCore();
    QCoreApplication application(argc, argv);
    TestMpvClient test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mpvclient.moc"
