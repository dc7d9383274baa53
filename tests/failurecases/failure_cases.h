#pragma once
// The failures both programs tell the user about, each brought about the same way against the
// loopback fake server (or by the caller, for a request refused before it is sent), with the text
// the user reads in English, Simplified and Traditional Chinese. `app`'s network test and the
// player program's HTTP test each add these rows (`addRows()`) and run them through their own
// path: the same failure must read the same in both.
//
// The limits below are what both tests set, on a manual clock that `driveClock` moves: 15 s of
// silence and a minute for the whole answer, as the programs wait, and 1024 bytes at most.

#include <QString>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <utility>
#include <functional>

#include "failuretexts/language.h"
#include "fakehttpserver.h"
#include "timersource.h"

namespace failure_cases {

inline constexpr std::chrono::milliseconds kSilence{15000};
inline constexpr std::chrono::milliseconds kWhole{60000};
inline constexpr qint64 kMaxBytes = 1024;

enum class Kind {
    silent,             // the server takes the request and sends nothing: after kSilence
    stillComing,        // the answer trickles in, a byte at a time: after kWhole
    tooLarge,           // an answer of more than kMaxBytes
    notJson,            // a 200 answer to a JSON request that is a web page
    tooManyRedirects,   // a 307 to itself, without end
    credentialsKept,    // a login (a body with "Pw") redirected by 307 to another server; the
                        // text's %1 is the address it names
    headerRefused,      // a request whose header "X-Test" holds a line feed: never sent
    refused,            // nothing listens at the address: the connection is refused
};

// The path every row asks for, and its answer. A login's redirect points at `other`.
inline QString path(Kind kind)
{
    return kind == Kind::tooManyRedirects ? QStringLiteral("/loop") : QStringLiteral("/failing");
}

// The address a row's request goes to: the path on `server`; for a refused connection, a port of
// the loopback that nothing listens on (one just let go).
inline QString address(Kind kind, const FakeHttpServer &server)
{
    QUrl url = server.url(path(kind));
    if (kind == Kind::refused) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost))
            url.setPort(probe.serverPort());
        probe.close();
        url.setHost(QStringLiteral("127.0.0.1"));
    }
    return url.toString();
}

inline FakeResponse answer(Kind kind, const FakeHttpServer &other)
{
    switch (kind) {
    case Kind::silent:
        return FakeResponse::noAnswer();
    case Kind::stillComing:
        // Under the size limit, and far longer than the test takes to send whole.
        return FakeResponse::json(QByteArray(kMaxBytes - 24, ' ')).withStream(1, 50);
    case Kind::tooLarge:
        return FakeResponse::json("[" + QByteArray(2 * kMaxBytes, ' ') + "]");
    case Kind::notJson:
        // A portal's page that calls itself JSON.
        return FakeResponse::json("<html><body>Sign in to the hotel network</body></html>");
    case Kind::tooManyRedirects:
        return FakeResponse::redirect(307, "/loop");
    case Kind::credentialsKept:
        return FakeResponse::redirect(307, other.url(QStringLiteral("/elsewhere")).toString().toUtf8());
    case Kind::headerRefused:
        return FakeResponse::json("{}");
    case Kind::refused:
        break;   // asked at another port
    }
    return FakeResponse::notFound();
}

// Sets `server` up to answer the row's path as the row wants (a login's redirect points at
// `other`) and completes the row's expected text with what only the run knows (that address).
inline void serve(Kind kind, FakeHttpServer &server, const FakeHttpServer &other, QString *expected)
{
    server.on("*", path(kind), answer(kind, other));
    if (kind == Kind::credentialsKept)
        *expected = expected->arg(other.url(QStringLiteral("/elsewhere")).toString());
}

// The header a row sends, as name and value, when it sends one the client must refuse (a line
// break in a value); empty names otherwise.
inline std::pair<QString, QString> refusedHeader(Kind kind)
{
    if (kind != Kind::headerRefused)
        return {};
    return {QStringLiteral("X-Test"), QStringLiteral("a\nb")};
}

// Whether the row is a POST of a login's body (else a GET).
inline bool postsLogin(Kind kind)
{
    return kind == Kind::credentialsKept;
}
inline QByteArray loginBody()
{
    return R"({"Username":"carol","Pw":"pw-carol"})";
}

// Moves `clock` as the row's failure needs until `done()` (the request has failed): the silence
// limit once the request has arrived; for a trickle, five seconds at a time, each after more of
// the answer was sent (so the silence limit never passes), up to the whole-answer limit. False
// when the request did not end.
inline bool driveClock(Kind kind, ManualTimerSource &clock, const FakeHttpServer &server,
                       const std::function<bool()> &done)
{
    using namespace std::chrono_literals;
    if (kind != Kind::silent && kind != Kind::stillComing)
        return QTest::qWaitFor(done, 20000);
    if (!QTest::qWaitFor([&] { return !server.requestsTo(path(kind)).isEmpty() || done(); }, 20000))
        return false;
    if (kind == Kind::silent) {
        // The request may still be on its way out when it arrives (the guard then waits for the
        // connection): another step of the same limit ends it all the same.
        for (int step = 0; step < 3 && !done(); ++step) {
            clock.advance(kSilence);
            static_cast<void>(QTest::qWaitFor(done, 2000));   // the loop asks again
        }
        return done();
    }
    for (std::chrono::milliseconds moved{0}; moved < kWhole && !done(); moved += 5s) {
        const qint64 before = server.bytesWritten();
        if (!QTest::qWaitFor([&] { return server.bytesWritten() >= before + 3 || done(); }, 10000))
            return false;
        clock.advance(5s);
    }
    return QTest::qWaitFor(done, 10000);
}

// Columns "kind" (int), "language" (int: failuretexts::Language) and "expected" (QString).
inline void addRows()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");
    const struct
    {
        Kind kind;
        const char *name, *en, *hans, *hant;
    } rows[] = {
        {Kind::silent, "silent", "No data for 15 s: the server stopped answering", "15 秒内没有收到数据：服务器已停止回答",
         "15 秒內沒有收到數據：伺服器已停止回答"},
        {Kind::stillComing, "still coming",
         "The answer was still coming after 60 s: the server sends too slowly, and the request was given up",
         "60 秒后回答仍未传完：服务器发送太慢，已放弃该请求", "60 秒後回答仍未傳完：伺服器傳送太慢，已放棄該請求"},
        {Kind::tooLarge, "too large", "The answer is larger than 1024 bytes and was not read", "回答大于 1024 字节，未予读取",
         "回答大於 1024 位元組，未予讀取"},
        {Kind::notJson, "not JSON", "200: The answer is not valid JSON", "200: 服务器的回答不是有效的 JSON",
         "200: 伺服器的回答不是有效的 JSON"},
        {Kind::tooManyRedirects, "too many redirects", "Too many redirects", "重定向次数过多", "重新導向次數過多"},
        {Kind::credentialsKept, "login redirected elsewhere",
         "The server answered that it moved to %1; the request holds a password or key and was not sent to another "
         "address. Use that address if you trust it.",
         "服务器回答它已迁移到 %1；该请求包含密码或密钥，未发送到其他地址。如果信任该地址，请改用它。",
         "伺服器回答它已遷移到 %1；該請求包含密碼或金鑰，未傳送到其他位址。如果信任該位址，請改用它。"},
        {Kind::headerRefused, "header refused", "The value of the header X-Test holds a line feed; the request was not sent.",
         "请求头 X-Test 的值含有换行符；请求未发送。", "請求標頭 X-Test 的值含有換行符；請求未傳送。"},
        {Kind::refused, "connection refused", "The server refused the connection: nothing answers at this address and port",
         "服务器拒绝了连接：此地址和端口上没有服务在回答", "伺服器拒絕了連線：此位址和連接埠上沒有服務在回答"},
    };
    using failuretexts::Language;
    for (const auto &row : rows) {
        for (const auto &[language, tag, text] : {std::tuple{Language::english, "en", row.en},
                                                  std::tuple{Language::simplifiedChinese, "zh_Hans", row.hans},
                                                  std::tuple{Language::traditionalChinese, "zh_Hant", row.hant}}) {
            QTest::addRow("%s, %s", row.name, tag) << int(row.kind) << int(language) << QString::fromUtf8(text);
        }
    }
}

}   // namespace failure_cases
