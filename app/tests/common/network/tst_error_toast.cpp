// Texts shown to the user for failures: cutting, reason phrases, the error-to-text rules and the
// masking of secrets.

#include <QSignalSpy>
#include <QTest>

#include "common/network/error_toast.h"
#include "common/network/network_context.h"
#include "utils/redact.h"

Q_DECLARE_METATYPE(ToastSeverity)

namespace {
HttpError withAnswer(int status, ResponseData data = std::monostate{}, const QString &statusMessage = {})
{
    RequestOptions o;
    o.path = QStringLiteral("http://127.0.0.1:8096/emby/Items");
    HttpResponse r;
    r.requestOptions = o;
    r.statusCode = status;
    r.statusMessage = statusMessage;
    r.data = std::move(data);
    return HttpError(HttpErrorType::badResponse, o, r);
}

HttpError withoutAnswer(HttpErrorType type, HttpError::Cause cause)
{
    RequestOptions o;
    o.path = QStringLiteral("http://127.0.0.1:8096/emby/Items");
    return HttpError(type, o, std::nullopt, std::move(cause));
}
}   // namespace

class TstErrorToast : public QObject
{
    Q_OBJECT

private slots:
    void textsAreCut_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QString thousand(1000, QLatin1Char('a'));
        QTest::newRow("1,000 characters stay whole") << thousand << thousand;
        QTest::newRow("1,001 characters are cut") << thousand + "b" << thousand + "...";
        QTest::newRow("2,000 characters are cut") << QString(2000, QLatin1Char('x')) << QString(1000, QLatin1Char('x')) + "...";
        QStringList ten;
        for (int i = 1; i <= 10; ++i)
            ten << QString::number(i);
        QTest::newRow("10 lines stay whole") << ten.join('\n') << ten.join('\n');
        QTest::newRow("11 lines keep 10") << (ten + QStringList{"11"}).join('\n') << ten.join('\n') + "...";
        QTest::newRow("short text") << "Oops"
                                    << "Oops";
    }
    void textsAreCut()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ToastUtil::toastText(input), expected);
    }

    void reasonPhrases_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("200") << 200 << "OK";
        QTest::newRow("307") << 307 << "Temporary Redirect";
        QTest::newRow("408") << 408 << "Request Time-out";
        QTest::newRow("416") << 416 << "Requested range not satisfiable";
        QTest::newRow("500") << 500 << "Internal Server Error";
        QTest::newRow("505") << 505 << "HTTP Version not supported";
        QTest::newRow("unlisted 418") << 418 << "Status 418";
        QTest::newRow("unlisted 306") << 306 << "Status 306";
    }
    void reasonPhrases()
    {
        QFETCH(int, code);
        QFETCH(QString, phrase);
        QCOMPARE(ErrorExtension::_findReasonPhrase(code), phrase);
    }

    void errorTexts_data()
    {
        QTest::addColumn<HttpError>("error");
        QTest::addColumn<bool>("skip401");
        QTest::addColumn<QString>("expected");
        const QString expired = QStringLiteral("Login credentials have expired, please log in again");
        QTest::newRow("401 is an expired login even with a body") << withAnswer(401, QStringLiteral("Denied")) << false << expired;
        QTest::newRow("401 with skip shows the body") << withAnswer(401, QStringLiteral("Denied")) << true << "Denied";
        QTest::newRow("500 empty body") << withAnswer(500) << false << "500: Internal Server Error";
        QTest::newRow("418 empty body") << withAnswer(418, QString()) << false << "418: Status 418";
        QTest::newRow("server status message wins") << withAnswer(404, std::monostate{}, "Nope") << false << "404: Nope";
        QTest::newRow("JSON object body") << withAnswer(400, Json::parse(R"({"error":"bad","code":7})")) << false
                                          << R"({"error":"bad","code":7})";
        QTest::newRow("text body") << withAnswer(500, QStringLiteral("Server exploded")) << false << "Server exploded";
        QTest::newRow("connection refused pattern")
            << withoutAnswer(HttpErrorType::unknown,
                             NativeClientException{NativeClientException::Kind::connection,
                                                   R"(client error (Connect): Custom { kind: ConnectionRefused, error: "tcp connect error" })"})
            << false << "[ConnectionException] error:tcp connect error kind:ConnectionRefused";
        QTest::newRow("unclassified pattern")
            << withoutAnswer(HttpErrorType::unknown,
                             NativeClientException{NativeClientException::Kind::unclassified,
                                                   R"(custom {kind: Other, error: "boom"})"})
            << false << "[UnknownException] error:boom kind:Other";
        QTest::newRow("native text without pattern")
            << withoutAnswer(HttpErrorType::unknown,
                             NativeClientException{NativeClientException::Kind::connection, "Connection refused"})
            << false << "Connection refused";
        QTest::newRow("timeout kind is not matched")
            << withoutAnswer(HttpErrorType::connectionTimeout,
                             NativeClientException{NativeClientException::Kind::timeout,
                                                   R"(Custom { kind: TimedOut, error: "late" })"})
            << false << R"(Custom { kind: TimedOut, error: "late" })";
        QTest::newRow("plain cause") << withoutAnswer(HttpErrorType::badResponse, QStringLiteral("Too many redirect"))
                                     << false << "Too many redirect";
        // What a server writes never steers how it is drawn: a right-to-left override would
        // reverse all after it ("...edirrevo-LTR"), an invisible space would hide a token.
        QTest::newRow("text body with a right-to-left override")
            << withAnswer(500, QStringLiteral("Server broke: \u202Eedirrevo-LTR\u202C, sorry")) << false
            << "Server broke: edirrevo-LTR, sorry";
        QTest::newRow("JSON message with isolates and a hidden token")
            << withAnswer(500, Json::parse("{\"Message\":\"\u2067x\u2069 api\u200b_key=tok9\"}")) << false
            << R"({"Message":"x api_key=<redacted>"})";
        QTest::newRow("status message with an override") << withAnswer(502, std::monostate{}, QStringLiteral("\u202EyawetaG dab"))
                                                         << false << "502: yawetaG dab";
    }
    void errorTexts()
    {
        QFETCH(HttpError, error);
        QFETCH(bool, skip401);
        QFETCH(QString, expected);
        QCOMPARE(ErrorExtension::toastText(error, skip401).value_or("<none>"), expected);
    }

    void answerWithoutStatusCode()
    {
        RequestOptions o;
        HttpResponse r;
        r.requestOptions = o;
        HttpError timeout(HttpErrorType::receiveTimeout, o, r);
        QCOMPARE(*ErrorExtension::toastText(timeout), QStringLiteral("Network connection timeout"));
        HttpError other(HttpErrorType::unknown, o, r, QStringLiteral("socket closed"));
        QCOMPARE(*ErrorExtension::toastText(other), QStringLiteral("socket closed"));
    }

    void absentAndForeignErrors()
    {
        QVERIFY(!ErrorExtension::toastText(std::exception_ptr()));
        const auto foreign = std::make_exception_ptr(std::runtime_error("disk full"));
        QCOMPARE(*ErrorExtension::toastText(foreign), QStringLiteral("disk full"));
    }

    void toastIsEmittedCutAndRedacted()
    {
        QSignalSpy spy(&ToastUtil::instance(), &ToastUtil::toastRequested);
        // A server body of 2,000 characters that also names a token.
        const QString body = QStringLiteral("api_key=abcdef123 ") + QString(1982, QLatin1Char('z'));
        ErrorExtension::toast(withAnswer(500, body));
        QCOMPARE(spy.size(), 1);
        const QString shown = spy.first().at(0).toString();
        QCOMPARE(shown.size(), 1003);
        QVERIFY(shown.endsWith("..."));
        QVERIFY(!shown.contains("abcdef123"));
        QCOMPARE(spy.first().at(1).value<ToastSeverity>(), ToastSeverity::error);
    }

    // A toast carries the text as it is shown (cut) and the whole, both masked and plain: the
    // bar shows a few lines and lets the user copy the whole.
    void toastCarriesTheWholeText()
    {
        QSignalSpy spy(&ToastUtil::instance(), &ToastUtil::toastRequested);
        QString body;
        for (int line = 0; body.size() < 200000; ++line)
            body += QStringLiteral("line %1 of the server's trace\r\n").arg(line);
        const QString whole = body + QStringLiteral("\u202Eapi_key=tok77");
        ToastUtil::showToast(whole, ToastSeverity::error);
        QCOMPARE(spy.size(), 1);
        const QString expected = QString(body).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            + QStringLiteral("api_key=<redacted>");
        QCOMPARE(spy.first().at(2).toString(), expected);
        QCOMPARE(spy.first().at(0).toString(), ToastUtil::toastText(expected));
    }

    void tokensNeverShow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        QTest::newRow("query token in an address")
            << "Error transferring http://127.0.0.1:8096/emby/Items?X-Emby-Client=Zelvo&X-Emby-Token=tok123abc&Limit=60 - "
               "server replied: Not Found"
            << "tok123abc";
        QTest::newRow("api_key") << "GET /Videos/1/stream?api_key=k3y999&Static=true"
                                 << "k3y999";
        QTest::newRow("ApiKey any case") << "http://h/x?apikey=AbC777"
                                         << "AbC777";
        QTest::newRow("authorisation token") << R"(MediaBrowser Client="Zelvo Windows", Token="t0ken42")"
                                             << "t0ken42";
        QTest::newRow("escaped authorisation token") << "{\"auth\":\"MediaBrowser Token=\\\"t0ken43\\\"\"}"
                                                     << "t0ken43";
        QTest::newRow("header line") << "X-Emby-Token: hdrtok77"
                                     << "hdrtok77";
        QTest::newRow("bearer") << "Authorization: Bearer eyJhbGciOi.abc"
                                << "eyJhbGciOi.abc";
        QTest::newRow("login answer") << R"({"User":{},"AccessToken":"acc55"})"
                                      << "acc55";
        QTest::newRow("proxy password") << "http://bob:pa55word@127.0.0.1:3128"
                                        << "pa55word";
    }
    void tokensNeverShow()
    {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        const QString masked = redact::secrets(text);
        QVERIFY2(!masked.contains(secret), qPrintable(masked));
        QVERIFY(masked.contains(QLatin1String(redact::kMask)));
        // The error record masks its own texts too.
        const HttpError error = withoutAnswer(HttpErrorType::unknown, text);
        QVERIFY(!error.causeText().contains(secret));
        QVERIFY(!QString::fromUtf8(error.what()).contains(secret));
    }

    void harmlessTextsStay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("device id") << R"(Emby Client="Zelvo Windows", DeviceId="d1", Version="1.0")";
        QTest::newRow("plain address") << "http://127.0.0.1:8096/emby/Items?Limit=60&SortBy=SortName";
        QTest::newRow("status text") << "404: Not Found";
    }
    void harmlessTextsStay()
    {
        QFETCH(QString, text);
        QCOMPARE(redact::secrets(text), text);
    }
};

QTEST_GUILESS_MAIN(TstErrorToast)
#include "tst_error_toast.moc"
