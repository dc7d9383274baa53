#include <QImage>
#include <QTest>

// The module's pictures drawn at build time and embedded at ":/res/icon/".
class TstPictures : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("empty: black lines") << QStringLiteral(":/res/icon/empty.png") << QColor(Qt::black);
        QTest::newRow("error: black lines") << QStringLiteral(":/res/icon/error.png") << QColor(Qt::black);
    }
    void pictures()
    {
        QFETCH(QString, path);
        QFETCH(QColor, ink);
        QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(512, 512));
        QVERIFY(image.hasAlphaChannel());
        image = image.convertToFormat(QImage::Format_ARGB32);
        int transparent = 0;
        int opaqueInk = 0;
        int otherOpaque = 0;
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 0)
                    ++transparent;
                else if (c.alpha() == 255)
                    (c.rgb() == ink.rgb() ? opaqueInk : otherOpaque) += 1;
            }
        }
        // Mostly background, some drawing, all of it in the one ink colour.
        QVERIFY(transparent > 0);
        QVERIFY(opaqueInk > 100);
        QCOMPARE(otherOpaque, 0);
    }

    // The servers' marks: coloured drawings whose opaque part has the hue of the server kind, so that a
    // server without a picture is told apart at a glance; the play triangle of Emby's mark is white
    // and Jellyfin's triangle has a hole in its middle.
    void logos_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("hueFrom");
        QTest::addColumn<int>("hueTo");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QColor>("centreColour");
        QTest::newRow("emby: green") << QStringLiteral(":/res/icon/emby.png") << 90 << 150 << QPoint(280, 256)
                                     << QColor(Qt::white);
        QTest::newRow("jellyfin: purple to blue") << QStringLiteral(":/res/icon/jellyfin.png") << 190 << 300
                                                  << QPoint(256, 320) << QColor(Qt::transparent);
    }
    void logos()
    {
        QFETCH(QString, path);
        QFETCH(int, hueFrom);
        QFETCH(int, hueTo);
        QFETCH(QPoint, centre);
        QFETCH(QColor, centreColour);
        QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(512, 512));
        image = image.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        int coloured = 0;
        int offHue = 0;
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 255 || c.hsvSaturation() < 128)
                    continue;
                ++coloured;
                if (c.hsvHue() < hueFrom || c.hsvHue() > hueTo)
                    ++offHue;
            }
        }
        QVERIFY(coloured > 2000);
        QCOMPARE(offHue, 0);
        const QColor atCentre = image.pixelColor(centre);
        QCOMPARE(atCentre.alpha(), centreColour.alpha());
        if (centreColour.alpha() == 255)
            QCOMPARE(atCentre.rgb(), centreColour.rgb());
    }
};

QTEST_MAIN(TstPictures)
#include "tst_pictures.moc"
