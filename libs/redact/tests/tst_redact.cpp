// The shared masking rules: every form of token or password that the program, the player's HTTP
// client or the libmpv log can carry is masked, and nothing else changes.
#include "redact/redact.h"

#include <QTest>

class TestRedact : public QObject
{
    Q_OBJECT

private slots:
    void masks_data();
    void masks();
    void plainTextsStay_data();
    void plainTextsStay();
    void defaultMask();
    void maskIsLiteral();
};

void TestRedact::masks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Query and form values.
    QTest::newRow("api_key in a stream address")
        << "Opening http://10.0.0.2:8096/emby/Videos/1/stream.mkv?Static=true&api_key=abc123def&MediaSourceId=7"
        << "Opening http://10.0.0.2:8096/emby/Videos/1/stream.mkv?Static=true&api_key=***&MediaSourceId=7";
    QTest::newRow("api_key in a request line") << "GET /Videos/1/stream?api_key=k3y999&Static=true"
                                               << "GET /Videos/1/stream?api_key=***&Static=true";
    QTest::newRow("ApiKey upper case") << "url=http://h/x?APIKEY=Zz9&y=1"
                                       << "url=http://h/x?APIKEY=***&y=1";
    QTest::newRow("ApiKey lower case") << "http://h/x?apikey=AbC777"
                                       << "http://h/x?apikey=***";
    QTest::newRow("X-Emby-Token query") << "http://h/Videos/2/stream?X-Emby-Token=tok-42 opened"
                                        << "http://h/Videos/2/stream?X-Emby-Token=*** opened";
    QTest::newRow("X-Emby-Token among client items")
        << "Error transferring http://127.0.0.1:8096/emby/Items?X-Emby-Client=Zelvo&X-Emby-Token=tok123abc&Limit=60 - "
           "server replied: Not Found"
        << "Error transferring http://127.0.0.1:8096/emby/Items?X-Emby-Client=Zelvo&X-Emby-Token=***&Limit=60 - "
           "server replied: Not Found";
    QTest::newRow("percent-encoded token key") << "x?X%2DEmby%2DToken%3Dqq77&z"
                                               << "x?X%2DEmby%2DToken%3D***&z";
    QTest::newRow("X-MediaBrowser-Token query") << "/Items?X-MediaBrowser-Token=mb55&Limit=1"
                                                << "/Items?X-MediaBrowser-Token=***&Limit=1";
    QTest::newRow("access_token query") << "/cb?access_token=oa77#frag"
                                        << "/cb?access_token=***#frag";
    QTest::newRow("value ends at a quote") << "url='http://h/x?api_key=q1' done"
                                           << "url='http://h/x?api_key=***' done";
    // The name as a server reads it: any of its characters percent-encoded, in either case.
    QTest::newRow("encoded underscore in the name")
        << "Failed to open http://h/emby/videos/m1/original.mkv?Static=true&api%5Fkey=tok5&MediaSourceId=7"
        << "Failed to open http://h/emby/videos/m1/original.mkv?Static=true&api%5Fkey=***&MediaSourceId=7";
    QTest::newRow("every character encoded") << "/v?%61%50%49%5f%4B%65%79=tok6"
                                             << "/v?%61%50%49%5f%4B%65%79=***";
    QTest::newRow("encoded X-MediaBrowser-Token") << "/v?X%2dMediaBrowser%2DTok%65n%3Dmb66"
                                                  << "/v?X%2dMediaBrowser%2DTok%65n%3D***";
    // Every separator of items a server reads ends the value.
    QTest::newRow("items separated by semicolons") << "/v?Static=true;api_key=tok7;MediaSourceId=7"
                                                   << "/v?Static=true;api_key=***;MediaSourceId=7";
    QTest::newRow("the query behind an unencoded hash")
        << "http://h/emby/Videos/m0001/ms#x/Subtitles/3/0/Stream.srt?api_key=tok8?x=1"
        << "http://h/emby/Videos/m0001/ms#x/Subtitles/3/0/Stream.srt?api_key=***?x=1";

    // Header forms.
    QTest::newRow("header line") << "X-Emby-Token: hdrtok77"
                                 << "X-Emby-Token: ***";
    QTest::newRow("header line in a list") << "{X-Emby-Token: abcdef, Accept: */*}"
                                           << "{X-Emby-Token: ***, Accept: */*}";
    QTest::newRow("authorisation token")
        << R"(MediaBrowser Client="Zelvo Windows", Token="t0ken42")"
        << R"(MediaBrowser Client="Zelvo Windows", Token="***")";
    QTest::newRow("authorisation token in mpv options")
        << "http-header-fields: Authorization: MediaBrowser Client=\"Zelvo\", Token=\"s3cr3t\""
        << "http-header-fields: Authorization: MediaBrowser Client=\"Zelvo\", Token=\"***\"";
    QTest::newRow("escaped authorisation token") << "{\"auth\":\"MediaBrowser Token=\\\"t0ken43\\\"\"}"
                                                 << "{\"auth\":\"MediaBrowser Token=\\\"***\\\"\"}";
    QTest::newRow("percent-encoded authorisation token")
        << "?X-Emby-Authorization=MediaBrowser%20Token%3D%22SECRET-F%22&UserId=u"
        << "?X-Emby-Authorization=MediaBrowser%20Token%3D%22***%22&UserId=u";
    QTest::newRow("encoded equals, plain quotes") << "Token%3D\"pq1\""
                                                  << "Token%3D\"***\"";
    QTest::newRow("bearer") << "Authorization: Bearer eyJhbGciOi.abc"
                            << "Authorization: Bearer ***";
    QTest::newRow("bearer alone") << "token Bearer abc.def-1 sent"
                                  << "token Bearer *** sent";
    QTest::newRow("basic credentials") << "Authorization: Basic dXNlcjpwYXNz"
                                       << "Authorization: Basic ***";

    // JSON answers.
    QTest::newRow("login answer") << R"({"User":{},"AccessToken":"acc55"})"
                                  << R"({"User":{},"AccessToken":"***"})";
    QTest::newRow("OAuth answer") << R"({"access_token": "a1", "refresh_token": "r2", "expires_in": 7})"
                                  << R"({"access_token": "***", "refresh_token": "***", "expires_in": 7})";

    // Passwords in addresses.
    QTest::newRow("proxy password") << "http://bob:pa55word@127.0.0.1:3128"
                                    << "http://bob:***@127.0.0.1:3128";
    QTest::newRow("proxy option in the mpv log") << "Setting option 'http-proxy' = 'http://bob:hunter2@127.0.0.1:3128'"
                                                 << "Setting option 'http-proxy' = 'http://bob:***@127.0.0.1:3128'";

    // Several secrets in one text.
    QTest::newRow("address and header together")
        << "GET http://u:pw@h/x?api_key=k1&ApiKey=k2 {Authorization: MediaBrowser Token=\"k3\"}"
        << "GET http://u:***@h/x?api_key=***&ApiKey=*** {Authorization: MediaBrowser Token=\"***\"}";
}

void TestRedact::masks()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(redact::secrets(text, QString::fromLatin1(redact::kLogMask)), expected);
}

void TestRedact::plainTextsStay_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("mpv line")
        << "Opening http://127.0.0.1:8096/emby/Videos/1/stream.mkv?Static=true done: 12:30, basic profile, Token handling";
    QTest::newRow("device id") << R"(Emby Client="Zelvo Windows", DeviceId="d1", Version="1.0")";
    QTest::newRow("plain address") << "http://127.0.0.1:8096/emby/Items?Limit=60&SortBy=SortName";
    QTest::newRow("address with a port") << "http://[::1]:8096/web/index.html";
    QTest::newRow("user id") << "/Users/visible-user/Items?UserId=visible-user";
    QTest::newRow("status text") << "404: Not Found";
    QTest::newRow("empty") << "";
}

void TestRedact::plainTextsStay()
{
    QFETCH(QString, text);
    QCOMPARE(redact::secrets(text), text);
    QCOMPARE(redact::secrets(text, QString::fromLatin1(redact::kLogMask)), text);
}

void TestRedact::defaultMask()
{
    QCOMPARE(redact::secrets(QStringLiteral("x?api_key=abc")), QStringLiteral("x?api_key=<redacted>"));
}

// A mask that looks like a back-reference is put in as it is.
void TestRedact::maskIsLiteral()
{
    QCOMPARE(redact::secrets(QStringLiteral("x?api_key=abc"), QStringLiteral("\\1$0")), QStringLiteral("x?api_key=\\1$0"));
}

QTEST_GUILESS_MAIN(TestRedact)
#include "tst_redact.moc"
