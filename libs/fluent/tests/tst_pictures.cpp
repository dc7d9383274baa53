#include <QImage>
#include <QtTest>

// The player's pictures drawn at build time and embedded at ":/res/icon/".
class TstPictures : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("danmaku: white card") << QStringLiteral(":/res/icon/danmaku.png") << QColor(Qt::white);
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
};

QTEST_MAIN(TstPictures)
#include "tst_pictures.moc"
