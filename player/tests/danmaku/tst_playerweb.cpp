// ZelvoPlayerWeb as the program opens it: after the application object, with no scheme registered
// before it, the library installs the "local" scheme; a page of the player's own resources then
// reads the comment files the program registered (the program's registry, not one of the
// library's) and nothing else. A missing library leaves the program without the scheme, with a
// warning. The web engine runs with the switches the program gives it, which never take its
// sandbox away. Readying it opens Qt's image-format plugins first, beside the web engine's libraries.
#include "danmufile.h"
#include "playerweb.h"

#include <QFile>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlSchemeHandler>
#include <QSignalSpy>
#include <QTest>

#ifdef Q_OS_LINUX
namespace {

// Qt's image-format plugins mapped into this process.
bool imageFormatPluginsOpen()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

}   // namespace
#endif

class TestPlayerWeb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageReads_data();
    void pageReads();
    void messagesReachTheProgram();
    void missingLibrary();
    void chromiumFlags_data();
    void chromiumFlags();
    void danmakuWebKeepsTheFolderName();

private:
    QString fetch(const QString &path);

    std::unique_ptr<QTemporaryDir> _dir;
    QObject *_handler = nullptr;
};

void TestPlayerWeb::initTestCase()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    for (const QString &name : {QStringLiteral("registered.xml"), QStringLiteral("secret.xml")}) {
        QFile f(_dir->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<i>" + name.toUtf8() + "</i>");
    }
    DanmuFileRegistry::instance().registerFile(_dir->filePath("registered.xml"));

    // Readied as the program readies it (this test links Qt WebEngine, which asks for the context
    // with the application object; the program opens it later).
    {
        DanmakuWeb web(QStringLiteral(ZELVO_PLAYER_WEB_DIR));
        QSignalSpy installed(&web, &DanmakuWeb::installed);
        QSignalSpy ready(&web, &DanmakuWeb::readyChanged);
#ifdef Q_OS_LINUX
        // The player's controls, made on the GUI thread beside this readying, open these plugins
        // for their first pictures; opened there while the web engine's libraries load, each waits
        // for the whole load. The readying opens them first, so that the controls find them open.
        QVERIFY(!imageFormatPluginsOpen());
#endif
        web.prepare();
        QVERIFY(ready.wait(30000));
#ifdef Q_OS_LINUX
        QVERIFY2(imageFormatPluginsOpen(), "readying the web engine did not open the image-format plugins");
#endif
        QCOMPARE(installed.size(), 1);
        _handler = installed.constFirst().constFirst().value<QObject *>();
        _handler->setParent(this);
    }
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    QVERIFY(shared && shared->isValid());
    QCOMPARE(player_web::makeShareContext(), shared);
    QVERIFY(_handler);
    QCOMPARE(static_cast<const QObject *>(QWebEngineProfile::defaultProfile()->urlSchemeHandler("local")), _handler);
}

void TestPlayerWeb::cleanupTestCase()
{
    DanmuFileRegistry::instance().clear();
}

QString TestPlayerWeb::fetch(const QString &path)
{
    const QString address = DanmuFileRegistry::localUrl(path).toString(QUrl::FullyEncoded);
    QWebEnginePage page(QWebEngineProfile::defaultProfile());
    page.load(QUrl("qrc:/pages/fetch.html#" + QString::fromLatin1(QUrl::toPercentEncoding(address))));
    const bool answered =
        QTest::qWaitFor([&page] { return page.title().startsWith("ok:") || page.title() == "error"; }, 30000);
    return answered ? page.title() : QStringLiteral("no answer");
}

void TestPlayerWeb::pageReads_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");

    QTest::newRow("registered by the program") << "registered.xml"
                                               << "ok:<i>registered.xml</i>";
    QTest::newRow("not registered") << "secret.xml"
                                    << "error";
}

void TestPlayerWeb::pageReads()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QCOMPARE(fetch(_dir->filePath(file)), title);
}

void TestPlayerWeb::messagesReachTheProgram()
{
    // The program connects to the handler by the signal's signature (it does not link its class).
    const QString gone = _dir->filePath("gone.xml");
    DanmuFileRegistry::instance().registerFile(gone);
    QSignalSpy messages(_handler, SIGNAL(showErrorMessage(QString, int)));
    QVERIFY(messages.isValid());
    QCOMPARE(fetch(gone), QStringLiteral("error"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), QStringLiteral("Danmaku file not found:") + gone);
}

void TestPlayerWeb::missingLibrary()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The danmaku page's local files are not available:"));
    QCOMPARE(player_web::installLocalScheme(this, empty.path()), nullptr);
}

// The switches for the environment the program is started in: the zygote is left out only where
// the web engine has no sandbox already; nothing here turns the sandbox off.
void TestPlayerWeb::chromiumFlags_data()
{
    QTest::addColumn<QString>("disableSandbox");   // null: not set
    QTest::addColumn<QByteArray>("flags");

    const QByteArray sandboxed("--disable-gpu-compositing --no-unsandboxed-zygote");
    const QByteArray unsandboxed = sandboxed + " --no-zygote";
    QTest::newRow("sandbox on (not set)") << QString() << sandboxed;
    QTest::newRow("sandbox off") << "1" << unsandboxed;
    QTest::newRow("sandbox off, spaces around") << " 2 " << unsandboxed;
    QTest::newRow("set to 0") << "0" << sandboxed;
    QTest::newRow("set, empty") << "" << sandboxed;
    QTest::newRow("set to a word") << "yes" << sandboxed;
}

void TestPlayerWeb::chromiumFlags()
{
    QFETCH(QString, disableSandbox);
    QFETCH(QByteArray, flags);
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), QStringLiteral("/home/someone"));
    if (!disableSandbox.isNull())
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), disableSandbox);
    QCOMPARE(player_web::chromiumFlags(env), flags);
}

// The danmaku page's web engine readied aside as the program asks for it (here without the library,
// as when it is missing, so that the test needs no second scheme): once ready, the folder's name the
// program handed over is still held as it was: every copy made of it on the way was let go of
// exactly once. A reference too few frees the application's own cached folder name while Qt still
// uses it, and the heap is found damaged as the program ends.
void TestPlayerWeb::danmakuWebKeepsTheFolderName()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QString folder = empty.path();
    folder.detach();
    {
        DanmakuWeb web(folder);
        QVERIFY(!folder.isDetached());
        QSignalSpy ready(&web, &DanmakuWeb::readyChanged);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The danmaku page's local files are not available:"));
        web.prepare();
        web.prepare();
        QVERIFY(ready.wait(30000));
        QVERIFY(web.isReady());
        QVERIFY2(!folder.isDetached(), "the folder's name was let go of once too often");
    }
    QVERIFY(folder.isDetached());
    QCOMPARE(folder, empty.path());
}

int main(int argc, char *argv[])
{
    // As the program does: the web engine's switches before the application object, but neither
    // the scheme, the OpenGL context the web engine shares nor the web engine yet.
    player_web::prepareBeforeApplication();
    QGuiApplication app(argc, argv);
    TestPlayerWeb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playerweb.moc"
