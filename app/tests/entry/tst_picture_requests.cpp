// The wait for the start's first pictures, which libmpv's load follows: it ends once no picture
// has been in flight for the quiet period after the first screen was drawn, or at the cap whatever
// is still in flight, and only once; and pictures asked for through the image provider are counted
// from their request to their answer or their end.
#include "entry/picture_requests.h"

#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace std::chrono_literals;

namespace {

// A provider whose responses answer when the test says so.
class HeldResponse : public QQuickImageResponse
{
public:
    QQuickTextureFactory *textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(QImage(1, 1, QImage::Format_RGB32)); }
    void answer() { emit finished(); }
};

class HeldProvider : public QQuickAsyncImageProvider
{
public:
    QList<HeldResponse *> *made;
    explicit HeldProvider(QList<HeldResponse *> *list) : made(list) {}
    QQuickImageResponse *requestImageResponse(const QString &, const QSize &) override
    {
        auto *response = new HeldResponse;
        made->append(response);
        return response;
    }
};

}   // namespace

class TestPictureRequests : public QObject
{
    Q_OBJECT

private slots:
    // A script of what happens, one word each: "s" a picture asked for, "e" one answered, "a" the
    // first screen drawn, "+N" N ms later. The wait ends at `settledAt` ms (-1: not within the script).
    void settlesAfterTheQuietPeriodOrAtTheCap_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("settledAt");
        // quiet 300 ms, cap 3000 ms
        QTest::newRow("nothing asked for") << "a +1000" << 300;
        QTest::newRow("not before the screen is drawn") << "s e +5000" << -1;
        QTest::newRow("pictures before the screen, answered after") << "s s a +100 e +100 e +1000" << 500;
        QTest::newRow("answered before the screen") << "s e +200 a +1000" << 500;
        QTest::newRow("a picture in flight holds it") << "a s +2000" << -1;
        QTest::newRow("a request in the quiet period starts it again") << "a +250 s +10 e +299 +1 +100" << 560;
        QTest::newRow("a request that never ends: the cap") << "a s +5000" << 3000;
        QTest::newRow("pictures asked for again and again: the cap") << "a s +200 e s +200 e s +200 e s +200 e s +200 e s +200 e s +200 e s +200 e s +200 e s +200 e s +200 e s +200 e s +200 e s +200 e s +200 e s +2000" << 3000;
        QTest::newRow("more answers than requests change nothing") << "a e e +299 s +1000" << -1;
    }
    void settlesAfterTheQuietPeriodOrAtTheCap()
    {
        QFETCH(QString, script);
        QFETCH(int, settledAt);
        ManualTimerSource timers;
        PictureRequestsSettle settle(timers, 300ms, 3000ms);
        QSignalSpy spy(&settle, &PictureRequestsSettle::settled);
        int at = -1;
        connect(&settle, &PictureRequestsSettle::settled, this, [&] { at = int(timers.now().count()); });
        for (const QString &word : script.split(QLatin1Char(' '))) {
            if (word == QLatin1String("s"))
                settle.requestStarted();
            else if (word == QLatin1String("e"))
                settle.requestEnded();
            else if (word == QLatin1String("a"))
                settle.arm();
            else
                timers.advance(std::chrono::milliseconds(word.mid(1).toInt()));
        }
        QCOMPARE(at, settledAt);
        QCOMPARE(spy.count(), settledAt < 0 ? 0 : 1);
        QCOMPARE(settle.isSettled(), settledAt >= 0);
        // Once: nothing after it ends it again.
        settle.requestStarted();
        settle.requestEnded();
        settle.arm();
        timers.advance(10s);
        QCOMPARE(spy.count(), 1);
        if (settledAt >= 0)
            QCOMPARE(at, settledAt);
    }

    // Through the provider, from the picture reader's thread as Qt Quick asks: a picture counts from
    // its request to its answer, or to its end when it was dropped unanswered; none is counted
    // twice, and once settled the provider only hands requests on.
    void theProviderCountsEachPictureOnce()
    {
        ManualTimerSource timers;
        PictureRequestsSettle settle(timers, 300ms, 3000ms);
        QList<HeldResponse *> made;
        SettlingImageProvider provider(new HeldProvider(&made), &settle);
        QThread reader;
        reader.start();
        QObject onReader;
        onReader.moveToThread(&reader);
        QMetaObject::invokeMethod(
            &onReader,
            [&] {
                for (int i = 0; i < 3; ++i)
                    provider.requestImageResponse(QStringLiteral("a%1").arg(i), QSize());
            },
            Qt::BlockingQueuedConnection);
        QTRY_COMPARE(settle.inFlight(), 3);
        settle.arm();
        made.at(0)->answer();
        made.at(0)->answer();        // a second answer of the same picture
        delete made.at(0);           // and its end after it
        delete made.at(1);           // dropped unanswered
        QTRY_COMPARE(settle.inFlight(), 1);
        timers.advance(1000ms);
        QVERIFY(!settle.isSettled());
        made.at(2)->answer();
        QTRY_COMPARE(settle.inFlight(), 0);
        timers.advance(300ms);
        QVERIFY(settle.isSettled());
        delete made.at(2);
        // Settled: handed on, not counted.
        QQuickImageResponse *later = provider.requestImageResponse(QStringLiteral("b"), QSize());
        QVERIFY(later == made.last());
        QCoreApplication::processEvents();
        QCOMPARE(settle.inFlight(), 0);
        delete later;
        reader.quit();
        reader.wait();
    }
};

QTEST_MAIN(TestPictureRequests)
#include "tst_picture_requests.moc"
