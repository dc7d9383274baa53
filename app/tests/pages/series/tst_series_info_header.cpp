// The series page's header block shown alone against the fake server: its height for the available
// width in a window 1000 pixels high, no room without a series, the texts of the facts line, and
// screenshots over a backdrop and logo drawn here, dark and light.

#include "page_harness.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

namespace {

// Shows the SeriesInfoHeader component on its own through the page harness and checks its height,
// texts and pictures. The set-up step must come first: it opens the window, teaches the fake
// server to answer image requests with PNGs drawn here, and stores a server whose id each test
// hands to the component. The item is a map built from JSON, in the form of a server answer. Each
// test shows its own header and reads the parts inside it by object name.
QByteArray headerPicture(QSize size, bool logo)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared first; clearing to transparent also
    // leaves the logo's lettering without a background of its own.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (logo) {
        QFont font = painter.font();
        // Whole-number arithmetic: a logo 160 pixels high gives 160 * 2 / 5 = 64 pixel letters.
        font.setPixelSize(size.height() * 2 / 5);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0x8E, 0xD1, 0xFC));
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("HARBOUR"));
    } else {
        QLinearGradient sea(0, 0, 0, size.height());
        sea.setColorAt(0, QColor(0x0B, 0x3C, 0x5D));
        sea.setColorAt(1, QColor(0x32, 0x8C, 0xC1));
        painter.fillRect(image.rect(), sea);
        painter.setBrush(QColor(0xD9, 0xB3, 0x10));
        painter.setPen(Qt::NoPen);
        // At 1600x900 the disc is centred at (1200, 270) with a radius of 108.
        painter.drawEllipse(QPointF(size.width() * 0.75, size.height() * 0.3), size.height() * 0.12, size.height() * 0.12);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An ended series differs only by its EndDate. That fragment brings its own trailing comma and
// fills %1 between two fields, so the JSON stays valid with or without it.
QVariantMap series(bool ended)
{
    const QString json = QStringLiteral(
                             R"({"Id":"ser1","Name":"Harbour Lights","Type":"Series","CommunityRating":8.36,)"
                             R"("PremiereDate":"2019-04-01T00:00:00.0000000Z",%1"ChildCount":3,)"
                             R"("Genres":["Drama","Crime"],"OfficialRating":"TV-14",)"
                             R"("Overview":"A port town keeps its secrets through three winters.",)"
                             R"("BackdropImageTags":["b1"],"ImageTags":{"Logo":"l1"}})")
                             .arg(ended ? QStringLiteral(R"("EndDate":"2021-12-01T00:00:00.0000000Z",)") : QString());
    return QJsonDocument::fromJson(json.toUtf8()).object().toVariantMap();
}

// A missing item reads as empty text, so the comparison fails with a message instead of the test
// crashing on a null pointer.
QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

}   // namespace

class TestSeriesInfoHeader : public QObject
{
    Q_OBJECT

    PageHarness _h;
    qint64 _serverId = -1;

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(1200, 1000)));
        const QByteArray backdrop = headerPicture(QSize(1600, 900), false);
        const QByteArray logo = headerPicture(QSize(480, 160), true);
        // One route serves both pictures, chosen by "/Logo" in the path. The bytes are captured by
        // value because the handler is called after this function has returned.
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral(".*/Images/.*")), [backdrop, logo](const FakeRequest &request) {
            return FakeResponse::text(request.path.contains(QLatin1String("/Logo")) ? logo : backdrop, 200, "image/png");
        });
        _serverId = _h.addServer(QStringLiteral("Home"));
    }

    // 1200 * 9 / 16 = 675 and 800 * 9 / 16 = 450, while 600 would give 337.5 and so takes the
    // minimum of 400.
    void heightFollowsTheWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("wide: 16:9") << 1200.0 << 675.0;
        QTest::newRow("middle: 16:9") << 800.0 << 450.0;
        QTest::newRow("narrow: at least 400") << 600.0 << 400.0;
    }
    void heightFollowsTheWidth()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QQuickItem *header = _h.showComponent(QStringLiteral("SeriesInfoHeader"),
                                              {{QStringLiteral("serverId"), _serverId},
                                               {QStringLiteral("item"), series(false)}});
        QVERIFY(header);
        header->setWidth(width);
        QTRY_COMPARE(header->implicitHeight(), height);
    }

    // The item property is left out altogether, and both checks are made at once without polling,
    // so the header has to start out hidden and with zero height.
    void noSeriesTakesNoRoom()
    {
        QQuickItem *header = _h.showComponent(QStringLiteral("SeriesInfoHeader"), {{QStringLiteral("serverId"), _serverId}});
        QVERIFY(header);
        QCOMPARE(header->implicitHeight(), 0.0);
        QVERIFY(!header->isVisible());
    }

    void factsAndScreenshots()
    {
        QQuickItem *header = _h.showComponent(QStringLiteral("SeriesInfoHeader"),
                                              {{QStringLiteral("serverId"), _serverId},
                                               {QStringLiteral("item"), series(false)}});
        QVERIFY(header);
        QCOMPARE(textOf(_h.find(QStringLiteral("seriesTitle"))), QStringLiteral("Harbour Lights"));
        QCOMPARE(textOf(_h.find(QStringLiteral("seriesYears"))), QStringLiteral("2019-Present"));
        QCOMPARE(textOf(_h.find(QStringLiteral("seriesSeasonCount"))), QStringLiteral("3 Season"));
        // Status 1 is Ready in QML's Image. Pictures arrive over HTTP, so their state is polled,
        // unlike the texts above.
        QTRY_COMPARE_WITH_TIMEOUT(_h.find(QStringLiteral("seriesBackdrop"))->property("status").toInt(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(_h.find(QStringLiteral("seriesLogo"))->property("status").toInt(), 1, 10000);
        QTest::qWait(300);   // the picture's fade-in
        _h.setDark(true);
        _h.moveMouseAway();
        // The screenshot has to wait for a frame drawn after the theme switch, or it could still
        // show the previous colours.
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("series-header-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("series-header-light"));

        // An ended series gives both years.
        header->setProperty("item", series(true));
        // The item is replaced on the header already showing, so this also checks that the text
        // follows a change of series data.
        QTRY_COMPARE(textOf(_h.find(QStringLiteral("seriesYears"))), QStringLiteral("2019-2021"));
    }
};

QTEST_MAIN(TestSeriesInfoHeader)
#include "tst_series_info_header.moc"
