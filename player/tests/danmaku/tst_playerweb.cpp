// ZelvoPlayerWeb as the program opens it: after the application object, with no scheme registered
// before it, the library installs the "local" scheme; a page of the player's own resources then
// reads the comment files the program registered (the program's registry, not one of the
// library's) and nothing else. A missing library leaves the program without the scheme, with a
// warning.
#include "danmufile.h"
#include "playerweb.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlSchemeHandler>
#include <QSignalSpy>
#include <QTest>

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

    _handler = player_web::installLocalScheme(this, QStringLiteral(ZELVO_PLAYER_WEB_DIR));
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
    // As the program does: what the web engine asks before the application object, but neither the
    // scheme nor the web engine yet.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    TestPlayerWeb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playerweb.moc"
