// The rules both programs' HTTP clients keep: which redirects are followed, what counts as another
// origin and what of the credentials stays behind, and which header values are refused.
#include "httprules/addressvalues.h"
#include "httprules/headers.h"
#include "httprules/redirects.h"
#include "redact/redact.h"

#include <QTest>
#include <QUrlQuery>

class TestHttpRules : public QObject
{
    Q_OBJECT

private slots:
    void followedRedirects_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("followed");
        QTest::newRow("301") << 301 << false;
        QTest::newRow("302") << 302 << false;
        QTest::newRow("303") << 303 << false;
        QTest::newRow("307") << 307 << true;
        QTest::newRow("308") << 308 << true;
        QTest::newRow("200") << 200 << false;
    }
    void followedRedirects()
    {
        QFETCH(int, status);
        QFETCH(bool, followed);
        QCOMPARE(httprules::isFollowedRedirect(status), followed);
    }

    void origins_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("crossOrigin");
        QTest::addColumn<bool>("web");
        QTest::newRow("relative path") << "http://media.lan:8096/a"
                                       << "/b" << false << true;
        QTest::newRow("same origin, host in capitals") << "http://media.lan:8096/a"
                                                       << "http://MEDIA.lan:8096/b"
                                                       << false << true;
        QTest::newRow("default port written out") << "https://media.lan/a"
                                                  << "https://media.lan:443/b" << false
                                                  << true;
        QTest::newRow("another port") << "http://127.0.0.1:8096/a"
                                      << "http://127.0.0.1:8097/b" << true << true;
        QTest::newRow("another loopback host") << "http://127.0.0.1:8096/a"
                                               << "http://127.0.0.2:8096/b" << true
                                               << true;
        QTest::newRow("down to http") << "https://media.lan/a"
                                      << "http://media.lan/b" << true << true;
        QTest::newRow("a file is never followed") << "http://media.lan/a"
                                                  << "file:///etc/passwd" << true << false;
        QTest::newRow("no host") << "http://media.lan/a"
                                 << "http:///x" << true << false;
    }
    void origins()
    {
        QFETCH(QString, from);
        QFETCH(QString, location);
        QFETCH(bool, crossOrigin);
        QFETCH(bool, web);
        const QUrl to = httprules::redirectTarget(QUrl(from), location);
        QCOMPARE(httprules::isCrossOrigin(QUrl(from), to), crossOrigin);
        QCOMPARE(httprules::isWebAddress(to), web);
    }

    void credentialsLeftBehind_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("token items of both dialects")
            << "http://cdn.lan/v?X-Emby-Token=t1&Static=true&api_key=t2&ApiKey=t3&MediaSourceId=7"
            << "http://cdn.lan/v?Static=true&MediaSourceId=7";
        QTest::newRow("any case, encoded key") << "http://cdn.lan/v?API_KEY=t1&X%2DEmby%2DToken=t2&a=%2B1"
                                               << "http://cdn.lan/v?a=%2B1";
        QTest::newRow("nothing else but the token") << "http://cdn.lan/v?api_key=t1"
                                                    << "http://cdn.lan/v";
        QTest::newRow("no query") << "http://cdn.lan/v"
                                  << "http://cdn.lan/v";
        QTest::newRow("token behind a hash") << "http://cdn.lan/Videos/a/stream.mkv?Static=true&mediaSourceId=x#y&api_key=t1&Tag=e"
                                             << "http://cdn.lan/Videos/a/stream.mkv?Static=true&mediaSourceId=x#y&Tag=e";
        QTest::newRow("fragment of the token alone") << "http://cdn.lan/v#api_key=t1"
                                                     << "http://cdn.lan/v";
        QTest::newRow("password of the user information") << "https://alice:s3cr%40t@media.lan:8920/emby?api_key=t1"
                                                          << "https://alice@media.lan:8920/emby";
        QTest::newRow("a fragment that is no list of items") << "http://cdn.lan/v#chapter-2"
                                                             << "http://cdn.lan/v#chapter-2";
        // An id with a "#" in a path the server wrote unencoded: the rest of the path and the
        // query lie in the fragment.
        QTest::newRow("the query behind an unencoded hash")
            << "http://cdn.lan/emby/Videos/m0001/ms#x/Subtitles/3/0/Stream.srt?api_key=t1"
            << "http://cdn.lan/emby/Videos/m0001/ms#x/Subtitles/3/0/Stream.srt";
        QTest::newRow("a query item after the token behind a hash")
            << "http://cdn.lan/Videos/ms#x/Stream.srt?api_key=t1&Tag=e"
            << "http://cdn.lan/Videos/ms#x/Stream.srt?Tag=e";
        // Every separator a server reads between items.
        QTest::newRow("semicolons") << "http://cdn.lan/v?Static=true;api_key=t1"
                                    << "http://cdn.lan/v?Static=true";
        QTest::newRow("semicolons and ampersands kept as they were")
            << "http://cdn.lan/v?api_key=t1;Static=true&X-Emby-Token=t2;MediaSourceId=7&ApiKey=t3"
            << "http://cdn.lan/v?Static=true&MediaSourceId=7";
        QTest::newRow("a second question mark") << "http://cdn.lan/v?Static=true?api_key=t1"
                                                << "http://cdn.lan/v?Static=true";
        // Names as a server reads them: decoded, "=" included.
        QTest::newRow("encoded underscore") << "http://cdn.lan/v?Static=true&api%5Fkey=t1"
                                            << "http://cdn.lan/v?Static=true";
        QTest::newRow("encoded equals sign") << "http://cdn.lan/v?api_key%3Dt1&Static=true"
                                             << "http://cdn.lan/v?Static=true";
        QTest::newRow("the other token names") << "http://cdn.lan/v?X-MediaBrowser-Token=t1&access_token=t2&a=1"
                                               << "http://cdn.lan/v?a=1";
    }
    void credentialsLeftBehind()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        const QUrl url(address, QUrl::TolerantMode);
        QCOMPARE(httprules::withoutCredentials(url).toString(QUrl::FullyEncoded), expected);
        // One rule: what the masking finds in the address, the cleaning took out.
        const QString masked = redact::secrets(address, QStringLiteral("MASKED"));
        QCOMPARE(redact::secrets(expected, QStringLiteral("MASKED")), expected);
        for (const char *token : {"t1", "t2", "t3"}) {
            if (address.contains(QLatin1String(token)))
                QVERIFY2(!masked.contains(QLatin1String(token)), qPrintable(masked));
        }
    }

    // Values pasted into addresses: each stays inside its segment or item and reads back as it was;
    // the address keeps its token in the query whatever the id holds.
    void valuesInAddresses_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("hash") << "a#b"
                              << "a%23b";
        QTest::newRow("ampersand, question mark, equals") << "a&b?c=d"
                                                          << "a%26b%3Fc%3Dd";
        QTest::newRow("space and plus") << "a b+c"
                                        << "a%20b%2Bc";
        QTest::newRow("slash and percent") << "a/b%2F"
                                           << "a%2Fb%252F";
        QTest::newRow("a place marker of the pattern") << "%2"
                                                       << "%252";
        QTest::newRow("non-ASCII") << QString::fromUtf8("é中") << "%C3%A9%E4%B8%AD";
        QTest::newRow("unreserved kept") << "Aa0-._~"
                                         << "Aa0-._~";
    }
    void valuesInAddresses()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QCOMPARE(httprules::encodedValue(value), encoded);
        const QString address = QStringLiteral("http://h/emby") + httprules::addressWith(QStringLiteral("/Videos/%1/stream.%2?mediaSourceId=%3&api_key=%4"), value, QStringLiteral("mkv"), value, QStringLiteral("tok"));
        const QUrl url(address, QUrl::StrictMode);
        QVERIFY2(url.isValid(), qPrintable(address));
        QVERIFY2(!url.hasFragment(), qPrintable(address));
        QCOMPARE(url.path(QUrl::FullyDecoded), QStringLiteral("/emby/Videos/") + value + QStringLiteral("/stream.mkv"));
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("mediaSourceId"), QUrl::FullyDecoded), value);
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("api_key")), QStringLiteral("tok"));
        QCOMPARE(httprules::queryItem(u"k", value), QStringLiteral("k=") + encoded);
        QCOMPARE(httprules::queryItem(u"k", QString()), QStringLiteral("k"));
    }

    void credentialHeaders()
    {
        for (const char *name : {"Authorization", "authorization", "X-Emby-Token", "X-MediaBrowser-Token",
                                 "X-Emby-Authorization", "Cookie", "Proxy-Authorization"})
            QVERIFY2(httprules::isCredentialHeader(QString::fromLatin1(name)), name);
        for (const char *name : {"User-Agent", "Accept", "Content-Type", "X-Emby-Client"})
            QVERIFY2(!httprules::isCredentialHeader(QString::fromLatin1(name)), name);
    }

    // Bodies that are never sent to another origin: those holding a password or a key.
    void credentialBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("credentials");
        QTest::newRow("a login") << QByteArray(R"({"Username":"carol","Password":"pw","Pw":"pw"})") << true;
        QTest::newRow("a change of password") << QByteArray(R"({"CurrentPw":"old","NewPw":"new","ResetPassword":false})")
                                              << true;
        QTest::newRow("a token exchange") << QByteArray(R"({"code":"c1","client_id":"id","client_secret":"s"})") << true;
        QTest::newRow("a key deep inside, any case")
            << QByteArray(R"({"Profile":[{"Sub":{"ACCESSTOKEN":"t"}}]})") << true;
        QTest::newRow("a form") << QByteArray("grant_type=refresh_token&refresh%5Ftoken=r1") << true;
        QTest::newRow("a playback report") << QByteArray(R"({"ItemId":"i1","PositionTicks":100,"IsPaused":false})")
                                           << false;
        QTest::newRow("the word as a value only") << QByteArray(R"({"Name":"Password","Overview":"api_key"})") << false;
        QTest::newRow("a form without secrets") << QByteArray("a=1&b=Password") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void credentialBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, credentials);
        QCOMPARE(httprules::bodyCarriesCredentials(body), credentials);
    }

    void credentialsNotRedirectedText()
    {
        const QString text = httprules::credentialsNotRedirectedText(
            QUrl(QStringLiteral("https://user:secret@new.example.org:8920/emby/Users/AuthenticateByName?api_key=t#f")));
        QVERIFY2(text.contains(QStringLiteral("moved to https://new.example.org:8920/emby/Users/AuthenticateByName;")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("secret")) && !text.contains(QStringLiteral("api_key")));
    }

    void headerValues_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("fault");   // a part of the text; empty: the header may be sent
        QTest::newRow("plain user agent") << QByteArray("User-Agent") << QByteArray("Zelvo Windows/1.0 (windows; x)")
                                          << QString();
        QTest::newRow("authorisation with quotes") << QByteArray("Authorization")
                                                   << QByteArray(R"(MediaBrowser Client="Zelvo", Token="abc")")
                                                   << QString();
        QTest::newRow("tab inside") << QByteArray("User-Agent") << QByteArray("a\tb") << QString();
        QTest::newRow("UTF-8 text") << QByteArray("X-Emby-Device-Name") << QByteArray("Wohnzimmer-PC \xc3\xa4")
                                    << QString();
        QTest::newRow("CR LF starts another header")
            << QByteArray("User-Agent") << QByteArray("Zelvo\r\nX-Injected: 1") << "carriage return";
        QTest::newRow("bare LF") << QByteArray("Authorization") << QByteArray("MediaBrowser\nX-Injected: 1")
                                 << "line feed";
        QTest::newRow("bare CR") << QByteArray("Authorization") << QByteArray("MediaBrowser\rX") << "carriage return";
        QTest::newRow("CR LF at the end") << QByteArray("User-Agent") << QByteArray("Zelvo\r\n") << "carriage return";
        QTest::newRow("NUL") << QByteArray("User-Agent") << QByteArray("Zel\0vo", 6) << "NUL";
        QTest::newRow("escape character") << QByteArray("User-Agent") << QByteArray("a\x1b[2Jb") << "0x1b";
        QTest::newRow("name with a colon") << QByteArray("X-A: b") << QByteArray("c") << "header name";
        QTest::newRow("name with a line feed") << QByteArray("X-A\nX-B") << QByteArray("c") << "header name";
        QTest::newRow("empty name") << QByteArray() << QByteArray("c") << "without a name";
    }
    void headerValues()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(QString, fault);
        const QString text = httprules::headerFault(name, value);
        if (fault.isEmpty())
            QVERIFY2(text.isEmpty(), qPrintable(text));
        else
            QVERIFY2(text.contains(fault), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestHttpRules)
#include "tst_httprules.moc"
