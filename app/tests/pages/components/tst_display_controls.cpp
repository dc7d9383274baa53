// The basic display controls of the screens, shown by the page harness against the fake server:
//   - a picture through the image cache shows, a failing one gives its error box, no address gives
//     the error box at once (an empty box without an error view, no room without a size);
//   - a picture's fade-in lasts its 100 ms however little each frame moves Qt's animation clock;
//   - the empty view says "No data" unless given a text, the error view's Retry emits `retry`;
//   - the busy view's panel leaves 48 around the ring;
//   - the hover region enlarges its content while the pointer is over it, the hover button clicks;
//   - the password box takes at most 100 characters, its eye shows and hides the text and never
//     takes the focus (Tab goes on to the next field);
//   - screenshots in the dark and the light theme.
#include "page_harness.h"

#include <QAnimationDriver>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

QByteArray pngOf(QColor color)
{
    QImage image(60, 90, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString cached(const QUrl &address)
{
    return QStringLiteral("image://zelvo/") + QString::fromLatin1(QUrl::toPercentEncoding(address.toString()));
}

// Qt Quick's animation clock as frames slower than the display's refresh leave it: each frame moves
// it by a fixed step however long the frame took (here 1 ms per frame, a frame every 16 ms).
class LaggingAnimationClock : public QAnimationDriver
{
public:
    LaggingAnimationClock()
    {
        _frames.setInterval(16);
        QObject::connect(&_frames, &QTimer::timeout, &_frames, [this] {
            ++_time;
            ++frames;
            advance();
        });
        _frames.start();
    }
    qint64 elapsed() const override { return _time; }

    int frames = 0;

private:
    qint64 _time = 0;
    QTimer _frames;
};

}   // namespace

class TestDisplayControls : public QObject
{
    Q_OBJECT

    PageHarness _h;

    QQuickItem *showGallery()
    {
        return _h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/DisplayControlsGallery.qml")),
                          {{QStringLiteral("pictureSource"), cached(_h.server().url(QStringLiteral("/pic.png")))},
                           {QStringLiteral("brokenSource"), cached(_h.server().url(QStringLiteral("/gone.png")))}});
    }
    static QQuickItem *loaded(QQuickItem *image, const char *name)
    {
        for (QQuickItem *child : image->childItems()) {
            if (child->objectName() == QLatin1String(name))
                return child->property("item").value<QQuickItem *>();
        }
        return nullptr;
    }
    // Whether the box of that loader is made and seen.
    static bool shows(QQuickItem *image, const char *name)
    {
        QQuickItem *box = loaded(image, name);
        return box && box->parentItem()->isVisible() && box->parentItem()->opacity() > 0;
    }

private slots:
    void initTestCase()
    {
        // Qt's threaded render loop installs an animation clock of its own, which would refuse the
        // lagging clock of the fade's test; the basic loop leaves animations to the application's.
        qputenv("QSG_RENDER_LOOP", "basic");
        QVERIFY(_h.setUp(QSize(1000, 560)));
        _h.server().on("GET", QStringLiteral("/pic.png"), FakeResponse::text(pngOf(QColor(200, 90, 40)), 200, "image/png"));
        _h.server().on("GET", QStringLiteral("/gone.png"), FakeResponse::notFound());
        _h.server().on("GET", QStringLiteral("/held.png"),
                       FakeResponse::text(pngOf(QColor(40, 90, 200)), 200, "image/png").withHold(QStringLiteral("held")));
    }

    void init() { _h.clear(); }

    void pictures()
    {
        QVERIFY(showGallery());
        QQuickItem *picture = _h.find(QStringLiteral("pictureImage"));
        QTRY_VERIFY2(picture->property("status").toInt() == 1, "the picture did not load");   // Image.Ready
        QVERIFY(!picture->property("showsError").toBool());
        QTRY_VERIFY2(!shows(picture, "zelvoImagePlaceholder"), "the placeholder did not go");

        QQuickItem *broken = _h.find(QStringLiteral("brokenImage"));
        QTRY_VERIFY2(broken->property("showsError").toBool(), "a missing picture shows no error box");
        QVERIFY(loaded(broken, "zelvoImageError"));
    }

    // A picture that arrives fades in while its placeholder fades out; a new address that has to
    // be loaded shows the placeholder again at once (as a tile passed to another item does), not
    // fading it back in over the old picture.
    void aNewAddressShowsThePlaceholderAtOnce()
    {
        QVERIFY(showGallery());
        QQuickItem *picture = _h.find(QStringLiteral("pictureImage"));
        QQuickItem *image = PageHarness::findIn(picture, QStringLiteral("zelvoImagePicture"));
        QTRY_VERIFY2(picture->property("status").toInt() == 1 && image->opacity() == 1.0, "the picture did not show");
        QTRY_VERIFY(!shows(picture, "zelvoImagePlaceholder"));

        picture->setProperty("source", cached(_h.server().url(QStringLiteral("/held.png"))));
        QQuickItem *placeholder = loaded(picture, "zelvoImagePlaceholder");
        QVERIFY2(placeholder, "no placeholder for the new address");
        QCOMPARE(placeholder->parentItem()->opacity(), 1.0);
        QCOMPARE(image->opacity(), 0.0);

        QTRY_VERIFY2(_h.server().heldCount(QStringLiteral("held")) == 1, "the new picture was not asked for");
        _h.server().release(QStringLiteral("held"));
        QTRY_VERIFY2(picture->property("status").toInt() == 1 && image->opacity() == 1.0, "the new picture did not fade in");
        QTRY_VERIFY2(!shows(picture, "zelvoImagePlaceholder"), "the placeholder did not go");
    }

    // The placeholder box is made once per picture and kept hidden under it, then shown again for
    // the next address: a tile of a scrolled grid passed from item to item makes no box each time.
    void thePlaceholderBoxIsKeptForTheNextAddress()
    {
        QVERIFY(showGallery());
        QQuickItem *picture = _h.find(QStringLiteral("pictureImage"));
        QQuickItem *image = PageHarness::findIn(picture, QStringLiteral("zelvoImagePicture"));
        QTRY_VERIFY2(picture->property("status").toInt() == 1 && image->opacity() == 1.0, "the picture did not show");
        QTRY_VERIFY2(!shows(picture, "zelvoImagePlaceholder"), "the placeholder still shows over the picture");
        const QPointer<QQuickItem> box = loaded(picture, "zelvoImagePlaceholder");
        QVERIFY2(box, "the placeholder box was dropped once the picture showed");

        _h.server().on("GET", QStringLiteral("/later.png"),
                       FakeResponse::text(pngOf(QColor(40, 160, 90)), 200, "image/png").withHold(QStringLiteral("later")));
        picture->setProperty("source", cached(_h.server().url(QStringLiteral("/later.png"))));
        QVERIFY2(shows(picture, "zelvoImagePlaceholder"), "no placeholder for the new address");
        QCOMPARE(loaded(picture, "zelvoImagePlaceholder"), box.data());
        QTRY_VERIFY2(_h.server().heldCount(QStringLiteral("later")) == 1, "the new picture was not asked for");
        _h.server().release(QStringLiteral("later"));
        QTRY_VERIFY2(picture->property("status").toInt() == 1 && image->opacity() == 1.0, "the new picture did not fade in");
        QTRY_VERIFY2(!shows(picture, "zelvoImagePlaceholder"), "the placeholder did not go");
        QCOMPARE(loaded(picture, "zelvoImagePlaceholder"), box.data());
    }

    void withoutAddress()
    {
        QVERIFY(showGallery());
        // The error box at once, with the error view in it.
        QQuickItem *noAddress = _h.find(QStringLiteral("noAddressImage"));
        QVERIFY(noAddress->property("showsError").toBool());
        QQuickItem *errorView = loaded(noAddress, "zelvoImageError");
        QVERIFY(errorView);
        QCOMPARE(errorView->size(), QSizeF(96, 144));
        // No error view: an empty box of its size; no size: no room.
        QQuickItem *bare = _h.find(QStringLiteral("bareImage"));
        QCOMPARE(bare->size(), QSizeF(96, 144));
        QVERIFY(!loaded(bare, "zelvoImageError"));
        QQuickItem *sizeless = _h.find(QStringLiteral("sizelessImage"));
        QCOMPARE(sizeless->size(), QSizeF(0, 0));
    }

    void stateViews()
    {
        QVERIFY(showGallery());
        QCOMPARE(_h.findAll(QStringLiteral("emptyText")).at(0)->property("text").toString(), QStringLiteral("No data"));
        QCOMPARE(_h.findAll(QStringLiteral("emptyText")).at(1)->property("text").toString(),
                 QStringLiteral("Nothing in this library yet"));
        QCOMPARE(_h.find(QStringLiteral("errorText"))->property("text").toString(), QStringLiteral("Load failed"));

        QQuickItem *errorView = _h.find(QStringLiteral("errorView"));
        QSignalSpy retried(errorView, SIGNAL(retry()));
        QQuickItem *retry = _h.find(QStringLiteral("retryButton"));
        QCOMPARE(retry->property("text").toString(), QStringLiteral("Retry"));
        QCOMPARE(retry->width(), 128.0);
        _h.click(retry);
        QCOMPARE(retried.count(), 1);

        QQuickItem *panel = _h.find(QStringLiteral("loadingPanel"));
        QQuickItem *ring = _h.find(QStringLiteral("loadingRing"));
        QCOMPARE(panel->width(), ring->width() + 96);
        QCOMPARE(panel->property("radius").toDouble(), 16.0);
    }

    void hover()
    {
        QVERIFY(showGallery());
        QQuickItem *region = _h.find(QStringLiteral("hoverRegion"));
        QQuickItem *content = _h.find(QStringLiteral("scaleHoverContent"));
        _h.moveMouseAway();
        QTRY_COMPARE(content->scale(), 1.0);
        const QPoint centre = region->mapToScene(QPointF(region->width() / 2, region->height() / 2)).toPoint();
        QTest::mouseMove(_h.window(), centre);
        QTRY_VERIFY2(region->property("hovering").toBool(), "the pointer over the region is not seen");
        QTRY_COMPARE(content->scale(), 1.06);
        _h.moveMouseAway();
        QTRY_COMPARE(content->scale(), 1.0);

        QQuickItem *button = _h.find(QStringLiteral("hoverButton"));
        QSignalSpy clicked(button, SIGNAL(clicked()));
        _h.click(button);
        QCOMPARE(clicked.count(), 1);
    }

    void password()
    {
        QVERIFY(showGallery());
        QQuickItem *box = _h.find(QStringLiteral("passwordBox"));
        QQuickItem *second = _h.find(QStringLiteral("secondBox"));
        QVERIFY(_h.clickInto(box));
        QVERIFY(_h.typeText(QString(101, QLatin1Char('x'))));
        QCOMPARE(box->property("text").toString().size(), 100);   // the 101st is refused
        QCOMPARE(box->property("echoMode").toInt(), 2);           // TextInput.Password

        QQuickItem *eye = nullptr;
        for (QQuickItem *candidate : _h.findAll(QStringLiteral("passwordEye"))) {
            if (box->isAncestorOf(candidate))
                eye = candidate;
        }
        QVERIFY(eye);
        QCOMPARE(eye->property("focusPolicy").toInt(), int(Qt::NoFocus));
        _h.click(eye);
        QCOMPARE(box->property("echoMode").toInt(), 0);   // shown
        QVERIFY(box->hasActiveFocus());                   // the eye took no focus
        _h.click(eye);
        QCOMPARE(box->property("echoMode").toInt(), 2);   // hidden again

        _h.key(Qt::Key_Tab);
        QTRY_VERIFY2(second->hasActiveFocus(), "Tab did not reach the next field");
    }

    // A slow rasteriser (or a start, whose frames take long) moves Qt Quick's animation clock by
    // less than the time each frame took; the picture still fades in over its 100 ms, not over
    // as many frames as the clock needs to count them.
    void aPictureFadesInOverItsTimeHoweverSlowTheFrames()
    {
        QVERIFY(showGallery());
        QQuickItem *picture = _h.find(QStringLiteral("pictureImage"));
        QQuickItem *image = PageHarness::findIn(picture, QStringLiteral("zelvoImagePicture"));
        QTRY_VERIFY2(picture->property("status").toInt() == 1 && image->opacity() == 1.0, "the picture did not show");

        _h.server().on("GET", QStringLiteral("/slow.png"),
                       FakeResponse::text(pngOf(QColor(160, 40, 90)), 200, "image/png").withHold(QStringLiteral("slow")));
        picture->setProperty("source", cached(_h.server().url(QStringLiteral("/slow.png"))));
        QTRY_VERIFY2(_h.server().heldCount(QStringLiteral("slow")) == 1, "the new picture was not asked for");

        QTest::failOnWarning(QRegularExpression(QStringLiteral("animation driver already installed")));
        LaggingAnimationClock clock;
        clock.install();
        _h.server().release(QStringLiteral("slow"));
        QTRY_VERIFY2(picture->property("status").toInt() == 1, "the new picture did not come");
        const int arrival = clock.frames;
        QTRY_VERIFY2_WITH_TIMEOUT(image->opacity() == 1.0 || clock.frames - arrival > 60, "the picture did not fade in", 10000);
        const int frames = clock.frames - arrival;
        clock.uninstall();
        // 100 ms of frames 16 ms apart: about seven; counted on the lagging clock, a hundred.
        QVERIFY2(frames <= 30, qPrintable(QStringLiteral("the fade took %1 frames").arg(frames)));
        QTRY_VERIFY2(!shows(picture, "zelvoImagePlaceholder"), "the placeholder did not go");
    }

    void screenshots()
    {
        QVERIFY(showGallery());
        QTRY_VERIFY(_h.find(QStringLiteral("pictureImage"))->property("status").toInt() == 1);
        for (const bool dark : {true, false}) {
            _h.setDark(dark);
            _h.moveMouseAway();
            QVERIFY(_h.waitForRendering());
            QVERIFY(!_h.screenshot(dark ? QStringLiteral("display-controls-dark") : QStringLiteral("display-controls-light"))
                         .isEmpty());
        }
    }
};

QTEST_MAIN(TestDisplayControls)
#include "tst_display_controls.moc"
