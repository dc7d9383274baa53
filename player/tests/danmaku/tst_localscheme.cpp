// The "local" scheme inside Qt WebEngine: a page of the player's own resources reads a registered
// comment file the way the danmaku page does (XMLHttpRequest); unregistered files and foreign pages
// get nothing.
#include "danmufile.h"
#include "fakehttpserver.h"
#include "localschemehandler.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>
#include <QSignalSpy>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

// Loads a small script page in a real QWebEnginePage and reads from its title what came of a
// request to the "local" scheme. main() registers the scheme before the application object exists;
// initTestCase() then writes the files, registers some of them and installs the handler on the
// default profile. The address to fetch travels in the page's URL fragment. The same page is
// loaded from qrc: and from a loopback web server, so the rows can compare the player's own page
// with a foreign one.
class TestLocalScheme : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageReads_data();
    void pageReads();
    void missingFileIsReported();

private:
    QString fetchFrom(const QUrl &page);

    std::unique_ptr<QTemporaryDir> _dir;
    // Not owned here: it is the engine's default profile.
    QWebEngineProfile *_profile = nullptr;
    LocalSchemeHandler *_handler = nullptr;
    FakeHttpServer _web;
};

void TestLocalScheme::initTestCase()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    for (const QString &name : {QStringLiteral("registered.xml"), QStringLiteral("secret.txt"),
                                QStringLiteral("with %20 name.xml")}) {
        QFile f(_dir->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<i>" + name.toUtf8() + "</i>");
    }
    // secret.txt exists but is left out, so its refusal in pageReads() is due to the missing
    // registration and not to a missing file.
    DanmuFileRegistry::instance().registerFile(_dir->filePath("registered.xml"));
    DanmuFileRegistry::instance().registerFile(_dir->filePath("with %20 name.xml"));

    // As the player does: on the default profile (its files go to this test's own home folder).
    _handler = LocalSchemeHandler::install(this);
    _profile = QWebEngineProfile::defaultProfile();
    QCOMPARE(_profile->urlSchemeHandler("local"), _handler);

    // A foreign web page with the same script.
    QFile page(":/pages/fetch.html");
    QVERIFY(page.open(QIODevice::ReadOnly));
    QVERIFY(_web.listen());
    // Serves the same bytes as the qrc: page, so only the origin differs between the two.
    _web.on("GET", "/fetch.html", FakeResponse::text(page.readAll(), 200, "text/html; charset=utf-8"));
}

void TestLocalScheme::cleanupTestCase()
{
    DanmuFileRegistry::instance().clear();
}

QString TestLocalScheme::fetchFrom(const QUrl &page)
{
    // A new page for each call, so the title of an earlier fetch cannot be taken for the answer.
    QWebEnginePage webPage(_profile);
    webPage.load(page);
    // The script reports through the title: "ok:" and the file's text, or "error". Other titles,
    // such as those shown while loading, are passed over.
    const auto done = [&webPage] { return webPage.title().startsWith("ok:") || webPage.title() == "error"; };
    if (!QTest::qWaitFor(done, 30000))
        return QStringLiteral("no answer within 30 s: ") + webPage.title();
    return webPage.title();
}

void TestLocalScheme::pageReads_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("ownPage");
    QTest::addColumn<QString>("title");

    QTest::newRow("registered file, own page") << "registered.xml" << true << "ok:<i>registered.xml</i>";
    QTest::newRow("literal %20 in the name") << "with %20 name.xml" << true << "ok:<i>with %20 name.xml</i>";
    QTest::newRow("unregistered file, own page") << "secret.txt" << true << "error";
    QTest::newRow("system file, own page") << "/etc/passwd" << true << "error";
    QTest::newRow("registered file, foreign page") << "registered.xml" << false << "error";
}

void TestLocalScheme::pageReads()
{
    QFETCH(QString, file);
    QFETCH(bool, ownPage);
    QFETCH(QString, title);
    const QString path = file.startsWith('/') ? file : _dir->filePath(file);
    const QString address = DanmuFileRegistry::localUrl(path).toString(QUrl::FullyEncoded);
    // Encodes the encoded address once more, so that it survives as a fragment: a space in the
    // file name is "%20" in the address and "%2520" here. The script has to undo just this outer
    // layer.
    const QString fragment = QString::fromLatin1(QUrl::toPercentEncoding(address));
    const QUrl page = ownPage ? QUrl("qrc:/pages/fetch.html#" + fragment) : _web.url("/fetch.html#" + fragment);
    QCOMPARE(fetchFrom(page), title);
}

void TestLocalScheme::missingFileIsReported()
{
    const QString gone = _dir->filePath("gone.xml");
    // Registered but never created, so the request gets past the registry and fails at the file
    // itself.
    DanmuFileRegistry::instance().registerFile(gone);
    QSignalSpy messages(_handler, &LocalSchemeHandler::showErrorMessage);
    const QString address = DanmuFileRegistry::localUrl(gone).toString(QUrl::FullyEncoded);
    QCOMPARE(fetchFrom(QUrl("qrc:/pages/fetch.html#" + QString::fromLatin1(QUrl::toPercentEncoding(address)))),
             QStringLiteral("error"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), QStringLiteral("Danmaku file not found:") + gone);
    QCOMPARE(messages[0][1].toInt(), 5000);
}

int main(int argc, char *argv[])
{
    // As the player does: the scheme is known to the engine before the application exists.
    QWebEngineUrlScheme scheme("local");
    // CorsEnabled is what lets a script from another origin, here qrc:, send requests to the
    // scheme at all.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed
                    | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    // Has to come before the application object too, as it sets up the sharing of OpenGL contexts.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestLocalScheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localscheme.moc"
