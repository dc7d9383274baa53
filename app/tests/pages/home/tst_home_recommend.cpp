// The recommendation carousel's rules: the header height, endless pages, wipe, parallax and fade,
// the arrows', dots' and click's targets, the automatic step while visible (on a clock moved by
// hand), and loading the carousel's pictures ahead into the image cache.

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <chrono>

#include "server_test_support.h"
#include "common/cache/image_cache_manager.h"
#include "common/network/emby_urls.h"
#include "models/local/image_type.h"
#include "fakehttpserver.h"
#include "pages/home/home_recommend.h"

using namespace home_recommend;
using namespace std::chrono_literals;

class TestHomeRecommend : public QObject
{
    Q_OBJECT

private:
    server_test::Environment _env;

private slots:
    void initTestCase() { QVERIFY(_env.setUp()); }

    void height_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("windowHeight");
        QTest::addColumn<double>("height");
        QTest::newRow("1200 in 1000") << 1200.0 << 1000.0 << 675.0;
        QTest::newRow("1600 in 1000: capped") << 1600.0 << 1000.0 << 700.0;
        QTest::newRow("600: at least 400") << 600.0 << 1000.0 << 400.0;
        QTest::newRow("2400 in 800") << 2400.0 << 800.0 << 560.0;
        QTest::newRow("low window: cap never below 400") << 1200.0 << 300.0 << 400.0;
    }
    void height()
    {
        QFETCH(double, width);
        QFETCH(double, windowHeight);
        QFETCH(double, height);
        QCOMPARE(headerHeight(width, windowHeight), height);
    }

    void pages()
    {
        QCOMPARE(itemIndex(0, 3), 0);
        QCOMPARE(itemIndex(4, 3), 1);
        QCOMPARE(itemIndex(7, 1), 0);   // one item: every page shows it
        QCOMPARE(itemIndex(-1, 3), 2);
        QCOMPARE(itemIndex(5, 0), 0);

        QCOMPARE(activeDot(4.4, 3), 1);
        QCOMPARE(activeDot(4.6, 3), 2);
        QCOMPARE(nextPage(2.6), qint64(4));
        QCOMPARE(nextPage(0), qint64(1));
        QCOMPARE(previousPage(2.4), qint64(1));
        QCOMPARE(previousPage(0), qint64(0));
        QCOMPARE(previousPage(0.4), qint64(0));
        // Dots stay in the current cycle of n pages.
        QCOMPARE(dotPage(7.8, 3, 0), qint64(6));
        QCOMPARE(dotPage(7.8, 3, 2), qint64(8));
        QCOMPARE(dotPage(2, 5, 4), qint64(4));
        QCOMPARE(realignedPage(3.7), qint64(3));
        QCOMPARE(realignedPage(std::nullopt), qint64(0));
    }

    void wipe_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("p");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::newRow("whole page: all of it") << 2 << 2.0 << true << 0.0 << 1000.0;
        QTest::newRow("whole page: next hidden") << 3 << 2.0 << false << 0.0 << 0.0;
        QTest::newRow("whole page: previous hidden") << 1 << 2.0 << false << 0.0 << 0.0;
        QTest::newRow("forward: current left part") << 2 << 2.25 << true << 0.0 << 750.0;
        QTest::newRow("forward: next from the right") << 3 << 2.25 << true << 750.0 << 1000.0;
        QTest::newRow("far away") << 5 << 2.25 << false << 0.0 << 0.0;
        QTest::newRow("backward: previous from the left") << 1 << 1.75 << true << 0.0 << 250.0;
    }
    void wipe()
    {
        QFETCH(int, index);
        QFETCH(double, p);
        QFETCH(bool, visible);
        QFETCH(double, left);
        QFETCH(double, right);
        const WipeBand band = wipeBand(index, p, 1000);
        QCOMPARE(band.visible, visible);
        if (visible) {
            QCOMPARE(band.left, left);
            QCOMPARE(band.right, right);
        }
    }

    void motion()
    {
        QCOMPARE(pictureShift(2, 2.5, 1000), -200.0);   // parallax 0.4 W
        QCOMPARE(pictureShift(3, 2.5, 1000), 200.0);
        QCOMPARE(textShift(2, 2.5, 1000), -500.0);
        QCOMPARE(textOpacity(2, 2.25), 0.75);
        QCOMPARE(textOpacity(2, 3.5), 0.0);
        QCOMPARE(fadeStop(576), 0.5);
        QCOMPARE(fadeStop(200), 1.0);
        QCOMPARE(fadeStop(0), 1.0);
    }

    // The carousel's share of the viewport drives the automatic step.
    void visibility_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("viewTop");
        QTest::addColumn<double>("fraction");
        QTest::newRow("whole, at the top") << 0.0 << 0.0 << 1.0;
        QTest::newRow("scrolled by a quarter") << 0.0 << 100.0 << 0.75;
        QTest::newRow("one pixel left") << 0.0 << 399.0 << 0.0025;
        QTest::newRow("scrolled away") << 0.0 << 400.0 << 0.0;
        QTest::newRow("below the viewport") << 1200.0 << 0.0 << 0.0;
        QTest::newRow("half below the viewport") << 800.0 << 0.0 << 0.5;
    }
    void visibility()
    {
        QFETCH(double, top);
        QFETCH(double, viewTop);
        QFETCH(double, fraction);
        QCOMPARE(visibleFraction(top, 400, viewTop, 1000), fraction);
        QCOMPARE(visibleFraction(top, 0, viewTop, 1000), 0.0);
    }

    // At most five dots, the row scrolling with the active one; outer shown dots shrink while
    // more dots lie beyond them.
    void dots_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<double>>("scales");
        QTest::newRow("three dots") << 3 << 1 << 0 << QList<double>{1, 1.3, 1};
        QTest::newRow("ten, first active") << 10 << 0 << 0 << QList<double>{1.3, 1, 1, 1, 0.66, 0, 0, 0, 0, 0};
        QTest::newRow("ten, middle") << 10 << 5 << 3 << QList<double>{0, 0, 0, 0.66, 1, 1.3, 1, 0.66, 0, 0};
        QTest::newRow("ten, last active") << 10 << 9 << 5 << QList<double>{0, 0, 0, 0, 0, 0.66, 1, 1, 1, 1.3};
        QTest::newRow("five, none hidden") << 5 << 4 << 0 << QList<double>{1, 1, 1, 1, 1.3};
    }
    void dots()
    {
        QFETCH(int, count);
        QFETCH(int, active);
        QFETCH(int, start);
        QFETCH(QList<double>, scales);
        QCOMPARE(dotWindowStart(active, count), start);
        QList<double> actual;
        for (int dot = 0; dot < count; ++dot)
            actual << dotScale(dot, active, count);
        QCOMPARE(actual, scales);
    }

    void routes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("route");
        QTest::newRow("movie") << "Movie"
                               << "/playbackInfo";
        QTest::newRow("series") << "Series"
                                << "/series";
        QTest::newRow("episode: nothing") << "Episode"
                                          << "";
        QTest::newRow("unknown: nothing") << "movie"
                                          << "";
    }
    void routes()
    {
        QFETCH(QString, type);
        QFETCH(QString, route);
        Item item;
        item.id = QStringLiteral("x");
        item.type = type;
        QCOMPARE(routeFor(item).value_or(QString()), route);
    }

    // Steps every 10 s while some of the carousel is in view and its window is shown, exposed and
    // not minimised; a visibility report or the window coming back keeps a running period, an arrow
    // restarts it; nothing steps in between, whatever the clock does.
    void autoPlay()
    {
        ManualTimerSource clock;
        HomeRecommendAutoPlay::setTimerSource(&clock);
        HomeRecommendAutoPlay play;
        HomeRecommendAutoPlay::setTimerSource(nullptr);
        QSignalSpy steps(&play, &HomeRecommendAutoPlay::step);
        QWindow window;
        window.resize(400, 300);
        play.reportVisibility(1.0);
        QVERIFY(!play.isRunning());   // no window: nothing can see it
        play.setWindow(&window);
        QVERIFY(!play.isRunning());   // not shown yet
        window.show();
        QTRY_VERIFY(window.isExposed());
        QVERIFY(play.isRunning());
        QCOMPARE(play.periodsStarted(), 1);
        clock.advance(9999ms);
        QCOMPARE(steps.size(), 0);
        clock.advance(1ms);
        QCOMPARE(steps.size(), 1);   // every 10 s
        clock.advance(10s);
        QCOMPARE(steps.size(), 2);

        play.reportVisibility(0.3);   // still in view: the period goes on
        play.refresh();               // a dot: the same
        QCOMPARE(play.periodsStarted(), 1);
        clock.advance(4s);
        play.restart();   // an arrow: a whole period from now
        QCOMPARE(play.periodsStarted(), 2);
        clock.advance(9s);
        QCOMPARE(steps.size(), 2);
        clock.advance(1s);
        QCOMPARE(steps.size(), 3);

        play.reportVisibility(0);   // scrolled away or branch hidden
        QVERIFY(!play.isRunning());
        play.restart();   // arrows while hidden start nothing
        QVERIFY(!play.isRunning());
        clock.advance(60s);
        QCOMPARE(steps.size(), 3);
        play.reportVisibility(0.5);   // back: a new period
        QCOMPARE(play.periodsStarted(), 3);
        QVERIFY(play.isRunning());

        window.showMinimized();
        QTRY_VERIFY2(!play.isRunning(), "the carousel steps while its window is minimised");
        clock.advance(60s);
        QCOMPARE(steps.size(), 3);
        window.showNormal();
        QTRY_VERIFY2(play.isRunning(), "the carousel does not step again when its window is restored");
        QCOMPARE(play.periodsStarted(), 4);

        window.hide();
        QTRY_VERIFY2(!play.isRunning(), "the carousel steps while its window is hidden");
        clock.advance(60s);
        QCOMPARE(steps.size(), 3);
        play.reportVisibility(1.0);   // a report while hidden starts nothing
        QVERIFY(!play.isRunning());
        window.show();
        QTRY_VERIFY2(play.isRunning(), "the carousel does not step again when its window is shown");
        clock.advance(10s);
        QCOMPARE(steps.size(), 4);
    }

    // Every backdrop and logo of the list at the carousel's size goes into the image cache.
    void preload()
    {
        FakeHttpServer fake;
        QVERIFY(fake.listen());
        fake.onPrefix("GET", "/emby/Items/", FakeResponse::of(200, "picture").withHeader("Content-Type", "image/jpeg"));
        const EmbyServer server = server_test::addServer(server_test::server(fake.baseUrl().toString()));

        Item withLogo;
        withLogo.id = QStringLiteral("m1");
        withLogo.type = QStringLiteral("Movie");
        withLogo.backdropImageTags = QStringList{QStringLiteral("bd1")};
        ImageTags tags;
        tags.logo = QStringLiteral("lg1");
        withLogo.imageTags = tags;
        Item plain;
        plain.id = QStringLiteral("s1");
        plain.type = QStringLiteral("Series");
        plain.backdropImageTags = QStringList{QStringLiteral("bd2")};

        const QStringList urls = preloadUrls(server, {withLogo, plain}, 1200.5, 675);
        QCOMPARE(urls.size(), 3);
        QVERIFY(urls.at(0).contains(QStringLiteral("/Items/m1/Images/Backdrop")));
        // The backdrop at the carousel's size in whole numbers, the logo at half width and a
        // quarter of the height.
        QCOMPARE(urls.at(0), EmbyUrls::getImageUrl(server, withLogo, {ImageType::backdrop}, 1200, 675).value());
        QVERIFY(urls.at(1).contains(QStringLiteral("/Items/m1/Images/Logo")));
        QCOMPARE(urls.at(1), EmbyUrls::getLogoImageUrl(server, withLogo, 600.25, 168.75).value());
        QVERIFY(urls.at(2).contains(QStringLiteral("/Items/s1/Images/Backdrop")));

        ImageCacheManager::init();
        ImageCacheManager &images = ImageCacheManager::instance();
        images.preload(urls);
        QTRY_COMPARE_WITH_TIMEOUT(fake.requestCount(), 3, 10000);
        for (const QString &url : urls)
            QTRY_VERIFY_WITH_TIMEOUT(images.cacheManager().getFileFromCache(url).has_value(), 10000);
        QTRY_VERIFY(images.findChildren<FileStream *>().isEmpty());

        // Already cached and fresh: nothing is fetched again.
        images.preload(urls);
        QTest::qWait(100);
        QCOMPARE(fake.requestCount(), 3);
        QTRY_VERIFY(images.findChildren<FileStream *>().isEmpty());
    }
};

QTEST_MAIN(TestHomeRecommend)
#include "tst_home_recommend.moc"
