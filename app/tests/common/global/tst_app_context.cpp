// The application context, the video library loader, the deep-link stream and the analytics
// sender (against the loopback fake server).
#include "common/app.h"
#include "common/global/analytics.h"
#include "common/global/deep_links.h"
#include "common/global/video_library.h"

#include "fakehttpserver.h"
#include "mpvlibrary.h"

#include <mpv/client.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QJsonArray>
#include <QUrlQuery>
#include <QUuid>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

// App, VideoLibrary and DeepLinks are reached through static calls, so what one test does to them
// is still there for the next. init() resets the link stream and the user-id store but not a
// loaded library, which is why no test ahead of earlyLoadIsTheOneWaitedFor() may load it.
class TestAppContext : public QObject
{
    Q_OBJECT

private:
    // A user-id store in memory, counting its reads.
    std::optional<QString> _storedUserId;
    // Lets a test prove that a disabled sender does not even look for an id.
    int _userIdReads = 0;

    // The sender is a child of the test object and lives as long as it does, so the callbacks may
    // capture this. They are installed before the sender is returned, because its init() reads or
    // makes the user id through them.
    AnalyticsSender *sender(const AnalyticsConfig &config)
    {
        auto *s = new AnalyticsSender(config, this);
        s->setUserIdStore(
            [this]() -> QCoro::Task<std::optional<QString>> {
                ++_userIdReads;
                // A copy: QCoro 0.8 moves from an lvalue given to co_return, members included.
                const std::optional<QString> copy = _storedUserId;
                co_return copy;
            },
            [this](QString id) -> QCoro::Task<> {
                _storedUserId = id;
                co_return;
            });
        return s;
    }

private slots:
    void init()
    {
        _storedUserId.reset();
        _userIdReads = 0;
        // The stream is one object for the whole process. A link added after its subscriber has
        // gone would otherwise still be waiting when the next test starts.
        DeepLinks::instance()->reset();
    }

    // --- application context

    void deviceIdIsTheMd5OfTheMachineId_data()
    {
        QTest::addColumn<QString>("machineId");
        QTest::addColumn<QString>("deviceId");
        QTest::newRow("registry form") << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"
                                       << "aa987f999645b5a089ad066dbd5a1553";
        QTest::newRow("missing id: digest of the empty text") << ""
                                                              << "d41d8cd98f00b204e9800998ecf8427e";
        // Pins the encoding: the same characters as UTF-16 or in a local code page are other bytes
        // and give another digest, so the device id would change with the platform.
        QTest::newRow("non-ASCII id digested as UTF-8") << QString::fromUtf8("机器-ид")
                                                        << "0f0a0f268831c6c1740bd21d0cd11e99";
    }

    void deviceIdIsTheMd5OfTheMachineId()
    {
        QFETCH(QString, machineId);
        QFETCH(QString, deviceId);
        QCOMPARE(App::computeDeviceId(machineId), deviceId);
    }

    void isTablet_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("tablet");
        // The shorter side decides and 600 is included: 1280 x 599 fails on 599, 600 x 900 passes
        // on 600. The last row shows that 599.5 is compared as it is and not rounded up, and that
        // a long other side does not help.
        QTest::newRow("1280 x 599: no") << QSizeF(1280, 599) << false;
        QTest::newRow("600 x 900: yes") << QSizeF(600, 900) << true;
        QTest::newRow("600 x 600: yes") << QSizeF(600, 600) << true;
        QTest::newRow("599.5 x 2000: no") << QSizeF(599.5, 2000) << false;
    }

    void isTablet()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, tablet);
        QCOMPARE(App::isTablet(size), tablet);
    }

    void initFillsEveryFieldAndMakesTheSupportFolder()
    {
        QCoro::waitFor(App::init());
        QVERIFY(App::isInitialized());
        QVERIFY(!App::packageInfo().version.isEmpty());
        QVERIFY(!App::packageInfo().buildNumber.isEmpty());
        // The stored id has to be the digest of the same machine id that the device information
        // reports, so the two cannot drift apart.
        QCOMPARE(App::deviceId(), App::computeDeviceId(App::windowsDeviceInfo().machineId));
        // An MD5 digest is 16 bytes, written as 32 lower-case hex digits.
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(App::deviceId()).hasMatch());
        QCOMPARE(App::getDeviceVersion(), App::windowsDeviceInfo().buildLab);
        QVERIFY(QFileInfo(App::applicationSupportDirectory()).isDir());
        // Each test runs in its own home: the folder lies inside it.
        QVERIFY(App::applicationSupportDirectory().startsWith(QDir::homePath()));
        QVERIFY(QFileInfo(App::temporaryDirectory()).isDir());
    }

    // --- video library

    // The load started ahead of start-up's libmpv step (from another thread, as the window's
    // render thread does) is the one that step waits for, a second start adds no load, it opens
    // the file the check found, and the client calls of the program open that same file.
    void earlyLoadIsTheOneWaitedFor()
    {
        // Asks for the reason along with the result, so a machine without the library fails here
        // with an explanation instead of in a later step.
        QString why;
        QVERIFY2(VideoLibrary::locate(&why), qPrintable(why));
        // join() waits for the thread that asks for the load, not for the load itself. The load
        // must outlive the thread that started it.
        std::thread renderThread([] { VideoLibrary::startLoading(2); });
        renderThread.join();
        QVERIFY(!VideoLibrary::isLoaded());   // loaded or not, the outcome is the step's to take
        VideoLibrary::startLoading();
        // This takes the outcome of the load already begun; from here on isLoaded() is true.
        QCoro::waitFor(VideoLibrary::ensureInitialized());
        QVERIFY(VideoLibrary::isLoaded());
        const QString file = VideoLibrary::fileName();
        QVERIFY2(QFileInfo(file).isAbsolute(), qPrintable(file));
        // The wrapper for the client calls keeps its own file name as bytes, so the path is
        // encoded the way Qt encodes file names before comparing.
        QCOMPARE(QByteArray::fromStdString(mpvlibrary::fileName()), QFile::encodeName(file));
        QCoro::waitFor(VideoLibrary::ensureInitialized());
        QCOMPARE(VideoLibrary::fileName(), file);
        VideoLibrary::startLoading();   // loaded: nothing more starts
        // The version reported by the loaded library must equal the one in the header this program
        // was compiled with.
        QCOMPARE(mpv_client_api_version(), static_cast<unsigned long>(MPV_CLIENT_API_VERSION));
        // The library as loaded (its own dependencies first) starts a player core.
        mpv_handle *mpv = mpv_create();
        QVERIFY(mpv);
        // Null outputs let the core start without a display or a sound device. They are set before
        // mpv_initialize(), so that it starts with them.
        QCOMPARE(mpv_set_option_string(mpv, "vo", "null"), 0);
        QCOMPARE(mpv_set_option_string(mpv, "ao", "null"), 0);
        QCOMPARE(mpv_initialize(mpv), 0);
        char *version = mpv_get_property_string(mpv, "mpv-version");
        QVERIFY(version && QByteArray(version).startsWith("mpv"));
        // The text belongs to mpv's allocator and must go back through mpv_free(), not free() or
        // delete. The call after it shuts the core down and releases the handle, which may not be
        // used again.
        mpv_free(version);
        mpv_terminate_destroy(mpv);
    }

    // --- deep links

    void linksWaitForTheFirstSubscriberInOrder()
    {
        DeepLinks *links = DeepLinks::instance();
        links->add("zelvo://trakt?code=1");
        links->add("--not-a-link");
        links->add("C:\\Videos\\film.mkv");
        links->add("/home/user/film.mkv");
        links->add("zelvo://trakt?code=2");
        QCOMPARE(links->pending().size(), size_t(2));

        QList<QUrl> seen;
        QObject subscriber;
        links->subscribe(&subscriber, [&seen](const QUrl &url) { seen.append(url); });
        // Waiting links may arrive through the event loop, so the check retries until both are
        // there.
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0), QUrl("zelvo://trakt?code=1"));
        QCOMPARE(seen.at(1), QUrl("zelvo://trakt?code=2"));

        // Later links go straight through.
        links->add("zelvo://trakt?code=3");
        // Compared at once, without a wait: with a subscriber present and nothing queued, add()
        // calls it before returning.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(QUrlQuery(seen.at(2)).queryItemValue("code"), QString("3"));
        QVERIFY(links->pending().empty());
    }

    void subscriptionEndsWithItsContext()
    {
        int calls = 0;
        {
            QObject subscriber;
            DeepLinks::instance()->subscribe(&subscriber, [&calls](const QUrl &) { ++calls; });
        }
        DeepLinks::instance()->add("zelvo://trakt?code=1");
        QCOMPARE(calls, 0);
    }

    // --- analytics

    void withoutIdOrSecretNothingIsSent_data()
    {
        QTest::addColumn<QString>("measurementId");
        QTest::addColumn<QString>("apiSecret");
        // One of the two values alone is as good as none: both are needed before the sender is
        // enabled.
        QTest::newRow("neither") << ""
                                 << "";
        QTest::newRow("id only") << "G-TEST"
                                 << "";
        QTest::newRow("secret only") << ""
                                     << "s3cret";
    }

    void withoutIdOrSecretNothingIsSent()
    {
        QFETCH(QString, measurementId);
        QFETCH(QString, apiSecret);
        FakeHttpServer server;
        QVERIFY(server.listen());
        // In order: measurement id, secret, address to post to and time-out.
        AnalyticsConfig config{measurementId, apiSecret, server.url("/mp/collect"), 2000ms};
        AnalyticsSender *s = sender(config);
        QVERIFY(!s->isEnabled());
        QCoro::waitFor(s->init());
        QVERIFY(!QCoro::waitFor(s->sendEvent("app_launch")));
        // Gives a request sent in the background time to reach the server, so that a count of zero
        // means something.
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 0);
        // Off means no user id is made or read either.
        QCOMPARE(_userIdReads, 0);
        QVERIFY(!_storedUserId);
    }

    void launchEventCarriesTheKeptUserId_data()
    {
        QTest::addColumn<QString>("stored");
        // An empty text in this column stands for "no id stored": the optional is then left unset,
        // as on a first run.
        QTest::newRow("first run: a new id is made and kept") << "";
        QTest::newRow("later run: the kept id") << "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
    }

    void launchEventCarriesTheKeptUserId()
    {
        QFETCH(QString, stored);
        if (!stored.isEmpty())
            _storedUserId = stored;
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("POST", "/mp/collect", FakeResponse::of(204));
        AnalyticsSender *s = sender({"G-TEST", "s3cret", server.url("/mp/collect"), 2000ms});
        QCoro::waitFor(s->init());
        QVERIFY(_storedUserId);
        const QUuid id = QUuid::fromString(*_storedUserId);
        QVERIFY(!id.isNull());
        // A new id must be a random (version 4) UUID. The kept one passes too, as its third group,
        // 41d2, begins with the version digit 4.
        QCOMPARE(id.version(), QUuid::Random);
        if (!stored.isEmpty())
            QCOMPARE(*_storedUserId, stored);

        QVERIFY(QCoro::waitFor(s->sendEvent("app_launch")));
        // A single request also shows that init() sends nothing by itself.
        QCOMPARE(server.requests().size(), 1);
        const FakeRequest request = server.lastRequest();
        // The id and secret travel in the query, while the user id and the list of events travel
        // in the JSON body.
        QCOMPARE(request.queryItem("measurement_id"), QString("G-TEST"));
        QCOMPARE(request.queryItem("api_secret"), QString("s3cret"));
        const QJsonObject body = request.jsonObject();
        QCOMPARE(body.value("client_id").toString(), *_storedUserId);
        QCOMPARE(body.value("events").toArray().at(0).toObject().value("name").toString(), QString("app_launch"));
    }

    void aFailedSendTurnsTheSenderOff_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("server error") << 0;
        QTest::newRow("no answer within the time-out") << 1;
    }

    void aFailedSendTurnsTheSenderOff()
    {
        QFETCH(int, fault);
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("POST", "/mp/collect", fault == 0 ? FakeResponse::of(500) : FakeResponse::noAnswer());
        // The short time-out keeps the row without an answer quick; that row has to wait for all
        // of it.
        AnalyticsSender *s = sender({"G-TEST", "s3cret", server.url("/mp/collect"), 300ms});
        QCoro::waitFor(s->init());
        QVERIFY(!QCoro::waitFor(s->sendEvent("app_launch")));
        QVERIFY(!s->isEnabled());
        QVERIFY(!QCoro::waitFor(s->sendEvent("app_launch")));
        // The second event returns false without reaching the server. One failure is enough to
        // switch the sender off, and it is not tried again.
        QCOMPARE(server.requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAppContext)
#include "tst_app_context.moc"
