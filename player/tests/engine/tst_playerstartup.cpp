// Start-up of the player program: command-line window options, the start-up file reader, the
// QML engine's network cache, the OpenGL context the web engine shares, and crash reports written
// by a process that really crashes.

#include "crashhandler.h"
#include "networkaccessmanagerfactory.h"
#include "playerweb.h"
#include "qmlregistration.h"
#include "startupdatahelper.h"
#include "windowoptions.h"

#include <QAbstractNetworkCache>
#include <QDir>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QOpenGLContext>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Crashes the way `mode` says; only ever run in a child process.
[[noreturn]] void crashNow(const char *mode);

// Uses up the stack: each call holds a buffer of 1 KiB and calls itself with no end condition. The
// addition after the inner call keeps it from being a tail call, which could otherwise be turned
// into a loop that never overflows.
int recurse(volatile int depth)
{
    // Accesses to a volatile buffer have to be carried out, so the buffer stays in the frame and
    // each level really costs its kilobyte.
    volatile char buffer[1024];
    buffer[0] = char(depth);
    return recurse(depth + 1) + buffer[0];
}

// The modes are the strings in the rows of crashWritesOneReport_data(); a new row needs its branch
// here, or the child ends through the last line without crashing.
void crashNow(const char *mode)
{
    if (std::strcmp(mode, "segv") == 0) {
        // The int pointed to is volatile, so the store through the null pointer is not dropped as
        // a write nobody reads.
        volatile int *nowhere = nullptr;
        *nowhere = 1;
    } else if (std::strcmp(mode, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(mode, "overflow") == 0) {
        recurse(0);
    } else if (std::strcmp(mode, "fpe") == 0) {
        // Sends the signal directly, since an integer division by zero is undefined in C++ and
        // does not trap on every processor.
        std::raise(SIGFPE);
    }
    // Reached with an unknown mode, or if the raised signal does not end the process. The child
    // then ends normally with code 3, which the parent tells from a crash by its exit status.
    std::_Exit(3);
}

// Writes `content` to `name` in `dir`, replacing what an existing file held, and returns the full
// path, or an empty string if the file cannot be opened. The file is closed on return, so the
// caller can read it at once.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(content);
    return path;
}

}   // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. All of them share one process, so environment variables, QML registrations
// and the global OpenGL context outlive the test that sets them.
class TestPlayerStartup : public QObject
{
    Q_OBJECT

private slots:
    // Rows for windowOptions(). Where `hasGeometry` is false the geometry list is empty, and the
    // test must not index it.
    void windowOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hasGeometry");
        QTest::addColumn<QList<int>>("geometry");   // width, height, x, y
        QTest::addColumn<bool>("maximize");
        QTest::addColumn<bool>("fullscreen");

        // Standard forms as `app` writes them.
        QTest::newRow("positive offsets") << QStringList{"--geometry", "1280x720+100+50"} << true
                                          << QList<int>{1280, 720, 100, 50} << false << false;
        // The sign belongs to the number: "-8-8" gives x = -8 and y = -8, not distances from the
        // right and bottom edges of the screen.
        QTest::newRow("negative offsets") << QStringList{"--geometry", "1280x720-8-8"} << true
                                          << QList<int>{1280, 720, -8, -8} << false << false;
        QTest::newRow("short option") << QStringList{"-g", "800x600+0-20"} << true << QList<int>{800, 600, 0, -20}
                                      << false << false;
        QTest::newRow("with the start-up file first")
            << QStringList{"--playbackData", "/tmp/x.json", "--geometry", "640x360+1+2"} << true
            << QList<int>{640, 360, 1, 2} << false << false;
        QTest::newRow("fullscreen with geometry") << QStringList{"--geometry", "800x600+0+0", "--fullscreen"} << true
                                                  << QList<int>{800, 600, 0, 0} << false << true;
        QTest::newRow("maximize with geometry") << QStringList{"--maximize", "--geometry", "800x600+0+0"} << true
                                                << QList<int>{800, 600, 0, 0} << true << false;
        // The size is found inside other text: "size=" before it and ";" after it are passed over,
        // leaving 1024, 768, 5 and 6.
        QTest::newRow("unanchored match") << QStringList{"--geometry", "size=1024x768+5+6;"} << true
                                          << QList<int>{1024, 768, 5, 6} << false << false;
        QTest::newRow("unknown options ignored") << QStringList{"--bogus", "stray", "--geometry", "10x20+3+4", "-z"}
                                                 << true << QList<int>{10, 20, 3, 4} << false << false;

        // Nothing set.
        QTest::newRow("no offsets") << QStringList{"--geometry", "1280x720"} << false << QList<int>{} << false << false;
        // Maximize and fullscreen count only together with a usable geometry, so the option alone
        // leaves everything unset.
        QTest::newRow("maximize alone") << QStringList{"--maximize"} << false << QList<int>{} << false << false;
        // "big" holds no size, so the valid --fullscreen beside it is dropped as well.
        QTest::newRow("fullscreen with bad geometry") << QStringList{"--geometry", "big", "--fullscreen"} << false
                                                      << QList<int>{} << false << false;
        // 99999999999 is above 2147483647, the largest 32-bit int; the whole geometry is refused,
        // rather than one number being wrapped or cut.
        QTest::newRow("number beyond any window") << QStringList{"--geometry", "99999999999x720+0+0"} << false
                                                  << QList<int>{} << false << false;
        QTest::newRow("nothing") << QStringList{} << false << QList<int>{} << false << false;
    }

    // Checks each row twice: first the parsed structure, then the context properties made from it.
    // The engine is new for each row, so no property of an earlier row can be seen.
    void windowOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hasGeometry);
        QFETCH(QList<int>, geometry);
        QFETCH(bool, maximize);
        QFETCH(bool, fullscreen);

        const WindowOptions options = parseWindowOptions(QStringList{"ZelvoPlayer"} + arguments);
        QCOMPARE(options.geometry.has_value(), hasGeometry);
        QCOMPARE(options.maximize, maximize);
        QCOMPARE(options.fullscreen, fullscreen);

        // What the QML sees: defined properties only where they apply.
        QQmlEngine engine;
        applyWindowOptions(engine.rootContext(), options);
        // contextProperty() gives an invalid QVariant for a name that was never set, which is how
        // an absent property is told from one set to false or zero.
        const QVariant g = engine.rootContext()->contextProperty("geometry");
        QCOMPARE(g.isValid(), hasGeometry);
        if (hasGeometry) {
            const QVariantMap m = g.toMap();
            QCOMPARE(m.value("width").toInt(), geometry[0]);
            QCOMPARE(m.value("height").toInt(), geometry[1]);
            QCOMPARE(m.value("x").toInt(), geometry[2]);
            QCOMPARE(m.value("y").toInt(), geometry[3]);
            // toInt() would also accept a string or a double, so the stored type is checked by
            // itself.
            QCOMPARE(m.value("x").typeId(), QMetaType::Int);
        }
        QCOMPARE(engine.rootContext()->contextProperty("maximize").isValid(), maximize);
        QCOMPARE(engine.rootContext()->contextProperty("fullscreen").isValid(), fullscreen);
    }

    // Rows for startupFile(). `present` tells whether the helper holds any values at all; the
    // three columns after it are compared only when it is true.
    void startupFile_data()
    {
        QTest::addColumn<QString>("fileName");     // empty: no --playbackData
        QTest::addColumn<QByteArray>("content");   // null: the file does not exist
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("videoOut");
        QTest::addColumn<int>("lastVolume");
        QTest::addColumn<QString>("serverUrl");

        const QByteArray full = R"({"playerConfig":{"videoOut":"libmpv","lastVolume":40},
                                    "playbackData":{"embyServerUrl":"http://127.0.0.1:8096","accessToken":"t"}})";
        QTest::newRow("full file") << "start.json" << full << true << 2 << 40 << "http://127.0.0.1:8096";
        QTest::newRow("no option") << QString() << QByteArray() << false << 0 << 0 << QString();
        QTest::newRow("missing file") << "gone.json" << QByteArray() << false << 0 << 0 << QString();
        // A file that opens but holds no usable object still counts as present and gives the
        // defaults: video output 1, volume 100 and no server address. Only a missing option or a
        // file that cannot be opened leaves the helper without values.
        QTest::newRow("empty JSON array") << "array.json" << QByteArray("[]") << true << 1 << 100 << QString();
        QTest::newRow("not JSON") << "junk.json" << QByteArray("\x01garbage{") << true << 1 << 100 << QString();
        QTest::newRow("members of the wrong type")
            << "wrong.json" << QByteArray(R"({"playerConfig":[1,2],"playbackData":"x"})") << true << 1 << 100 << QString();
    }

    void startupFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        QFETCH(int, videoOut);
        QFETCH(int, lastVolume);
        QFETCH(QString, serverUrl);

        QTemporaryDir dir;
        // The file option stands between other options, one of them unknown, so the helper has to
        // find it by name and not by position.
        QStringList args{"ZelvoPlayer", "--geometry", "1x1+0+0"};
        if (!fileName.isEmpty()) {
            // Null content yields only a path and no file, which makes the missing-file row.
            const QString path = content.isNull() ? dir.filePath(fileName) : writeFile(dir, fileName, content);
            args << "--playbackData" << path;
            if (content.isNull())
                QTest::ignoreMessage(QtWarningMsg, qPrintable("StartupDataHelper: Failed to open playbackData file: " + path));
        }
        args << "--unknown-option";

        StartupDataHelper helper;
        helper.load(args);
        const auto config = helper.config();
        const auto data = helper.data();
        // Both optionals are compared before they are dereferenced below; a failed comparison
        // returns from the test, so an empty one is never read.
        QCOMPARE(config.has_value(), present);
        QCOMPARE(data.has_value(), present);
        if (present) {
            QCOMPARE(config->videoOut, videoOut);
            QCOMPARE(config->lastVolume, lastVolume);
            QCOMPARE(data->embyServerUrl, serverUrl);
        }
    }

    // The file is read once: a later load (or a changed file) changes nothing.
    void startupFileReadOnce()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "s.json", R"({"playerConfig":{"lastVolume":30},"playbackData":{}})");
        StartupDataHelper helper;
        helper.load({"ZelvoPlayer", "--playbackData", path});
        // The second file differs only in its volume, so a repeated read would show as 70 instead
        // of 30.
        writeFile(dir, "s.json", R"({"playerConfig":{"lastVolume":70},"playbackData":{}})");
        helper.load({"ZelvoPlayer", "--playbackData", path});
        QCOMPARE(helper.config()->lastVolume, 30);
        QFile::remove(path);
        QCOMPARE(helper.config()->lastVolume, 30);
        QVERIFY(helper.data().has_value());
    }

    void networkCache_data()
    {
        QTest::addColumn<QString>("cacheDir");   // null: unset
        QTest::addColumn<bool>("standardLocation");
        QTest::newRow("CACHE_DIR set") << "custom" << false;
        QTest::newRow("CACHE_DIR empty") << "" << true;
        QTest::newRow("CACHE_DIR unset") << QString() << true;
    }

    void networkCache()
    {
        QFETCH(QString, cacheDir);
        QFETCH(bool, standardLocation);
        QTemporaryDir dir;
        const QByteArray old = qgetenv("CACHE_DIR");
        // Kept apart from the value, so that a variable that was unset is unset again afterwards
        // and not left set to an empty value.
        const bool hadOld = qEnvironmentVariableIsSet("CACHE_DIR");
        if (cacheDir.isNull())
            qunsetenv("CACHE_DIR");
        else
            qputenv("CACHE_DIR", cacheDir.isEmpty() ? QByteArray() : dir.filePath(cacheDir).toUtf8());

        NetworkAccessManagerFactory factory;
        QObject parent;
        // Both managers are made while the row's environment holds. It is restored before the
        // first check, because a failing check returns at once and would leave the change to later
        // tests.
        QNetworkAccessManager *a = factory.create(&parent);
        QNetworkAccessManager *b = factory.create(&parent);
        if (hadOld)
            qputenv("CACHE_DIR", old);
        else
            qunsetenv("CACHE_DIR");

        QVERIFY(a && b && a != b);
        QCOMPARE(a->parent(), &parent);
        auto *cache = qobject_cast<QNetworkDiskCache *>(a->cache());
        QVERIFY(cache);
        QVERIFY2(cache != b->cache(), "nothing is shared between managers");
        QCOMPARE(cache->maximumCacheSize(), qint64(100) * 1024 * 1024);
        // An empty variable counts as unset: both lead to the platform's cache folder for this
        // application.
        const QString expected = standardLocation ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                                  : dir.filePath(cacheDir);
        // Both sides go through QDir, so a trailing slash makes no difference.
        QCOMPARE(QDir(cache->cacheDirectory()).absolutePath(), QDir(expected).absolutePath());
    }

    // The QML interface imports each C++ type of its own from a module of its own name, and the
    // video stage from the stage's module.
    void qmlTypesRegistered()
    {
        // Has to come before the components below are compiled, as their imports are looked up
        // among the registered modules.
        registerPlayerQmlTypes();
        QQmlEngine engine;
        QQmlComponent ok(&engine);
        ok.setData("import QtQuick\nimport MpvPlayer\nimport Zelvo.VideoStage\nimport VideoAspectEnum\n"
                   "Item { property int fit: VideoAspectEnum.Fit; property int crop: VideoAspectEnum.Crop\n"
                   "  VideoWindow { } MpvVideoItem { visible: false } }",
                   QUrl("qrc:/ok.qml"));
        // create() returns null when the text does not compile, and errorString() then tells why.
        // The object has no parent, so the pointer owns it.
        std::unique_ptr<QObject> object(ok.create());
        QVERIFY2(object, qPrintable(ok.errorString()));
        QCOMPARE(object->property("fit").toInt(), 0);
        QCOMPARE(object->property("crop").toInt(), 2);

        // VideoAspectEnum serves only for its values: used as an element it must fail, and with
        // this message rather than as an unknown type.
        QQmlComponent bad(&engine);
        bad.setData("import QtQuick\nimport VideoAspectEnum\nItem { VideoAspectEnum { } }", QUrl("qrc:/bad.qml"));
        std::unique_ptr<QObject> none(bad.create());
        QVERIFY(!none);
        QVERIFY2(bad.errorString().contains("Cannot create VideoAspectEnum"), qPrintable(bad.errorString()));
    }

    // The application object makes no OpenGL context for the web engine: a player whose danmaku
    // stays off makes only its window's, and its first picture does not wait for a second. Readied
    // for a danmaku page (here without its library), the web engine finds one made, which stays
    // while the application does.
    void shareContextOnlyForTheWebEngine()
    {
        // The share context is global to the process, so this holds only as long as no earlier
        // test and nothing in main() has made one.
        QVERIFY2(!QOpenGLContext::globalShareContext(), "an OpenGL context made with the application object");
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        DanmakuWeb web(empty.path());
        QSignalSpy ready(&web, &DanmakuWeb::readyChanged);
        // Has to be announced before prepare(). Qt Test also fails the test if the message never
        // comes, so the warning itself is checked.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The danmaku page's local files are not available:"));
        web.prepare();
        // wait() counts only signals that arrive while it runs, so readyChanged has to come from
        // the event loop after prepare() has returned.
        QVERIFY(ready.wait(30000));
        QOpenGLContext *shared = QOpenGLContext::globalShareContext();
        QVERIFY(shared && shared->isValid());
        // Owned by the application object and not by `web`, so it outlives the page that asked for
        // it.
        QCOMPARE(shared->parent(), qApp);
        // A further call hands back the existing context instead of making a second one.
        QCOMPARE(player_web::makeShareContext(), shared);
    }

    void crashWritesOneReport_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("signalName");
        QTest::newRow("invalid memory access") << "segv"
                                               << "SIGSEGV";
        QTest::newRow("abort") << "abort"
                               << "SIGABRT";
        // Running past the end of the stack is an invalid memory access, hence SIGSEGV. The
        // handler cannot run on the used-up stack, so this row passes only if it has another one
        // to run on.
        QTest::newRow("stack overflow") << "overflow"
                                        << "SIGSEGV";
        QTest::newRow("arithmetic fault") << "fpe"
                                          << "SIGFPE";
    }

    // A child process installs the handler and crashes: it still dies of its signal, and the
    // report folder holds exactly one report named by the local time, with a backtrace.
    void crashWritesOneReport()
    {
        QFETCH(QString, mode);
        QFETCH(QString, signalName);
        QTemporaryDir dir;
        // The test does not make this folder, so a report found there also shows that the
        // handler's side made it.
        const QString dumpDir = dir.filePath("dmp");

        // Taken before and after the child runs. The fields go from year to second with fixed
        // widths, so comparing the strings compares the times: "095959" sorts before "100000".
        const QString before = QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
        QProcess child;
        // Starts this same test program again; main() sees --crash-into and crashes instead of
        // running tests.
        child.start(QCoreApplication::applicationFilePath(), {"--crash-into", dumpDir, mode});
        QVERIFY(child.waitForFinished(30000));
        const QString after = QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
        // CrashExit means that the child died of a signal. A handler that wrote its report and
        // then exited by itself would fail here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QStringList reports = QDir(dumpDir).entryList(QDir::Files);
        QCOMPARE(reports.size(), 1);
        const QRegularExpressionMatch m = QRegularExpression("^crash_(\\d{8}_\\d{6})\\.txt$").match(reports.first());
        QVERIFY2(m.hasMatch(), qPrintable(reports.first()));
        QVERIFY2(m.captured(1) >= before && m.captured(1) <= after, qPrintable(m.captured(1) + " " + before + " " + after));

        QFile f(QDir(dumpDir).filePath(reports.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.contains(signalName), qPrintable(text));
        QVERIFY(text.contains("Backtrace:"));
        QVERIFY2(text.count('\n') > 3, "the backtrace has frames");
    }
};

// Plays two parts: with --crash-into, a folder and a mode it is the child that crashes, otherwise
// it runs the tests. A plain QTEST_MAIN would leave no place for the child's branch or for the
// call before the application object.
int main(int argc, char *argv[])
{
    // Four arguments are needed because argv[3] is read below; with fewer, the tests run as usual.
    if (argc >= 4 && std::strcmp(argv[1], "--crash-into") == 0) {
        crashreport::install(argv[2]);
        // Does not return, so the child makes no application object and the handler works without
        // one.
        crashNow(argv[3]);
    }
    // As the program starts.
    player_web::prepareBeforeApplication();
    // Made after the web preparation and before the tests, which need it for the QML engines, the
    // event loop and the OpenGL context.
    QGuiApplication app(argc, argv);
    TestPlayerStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playerstartup.moc"
