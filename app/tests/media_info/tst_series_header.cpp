// The series header's height: 16:9 of the available width, clamped between 400 pixels and the
// larger of 400 and 70 % of the window's height.

#include <QtTest>

#include "pages/series/series_info_header.h"

class TestSeriesHeader : public QObject
{
    Q_OBJECT

private slots:
    void height_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("windowHeight");
        QTest::addColumn<double>("expected");

        // 1200 * 9 / 16 = 675, which lies between 400 and the upper limit of 700.
        QTest::newRow("wide: 16:9 of the width") << 1200.0 << 1000.0 << 675.0;
        QTest::newRow("medium") << 800.0 << 1000.0 << 450.0;
        // 600 * 9 / 16 = 337.5, raised to 400.
        QTest::newRow("narrow: at least 400") << 600.0 << 1000.0 << 400.0;
        // 2000 * 9 / 16 = 1125, cut to 0.7 * 1000 = 700.
        QTest::newRow("very wide: at most 70 % of the window") << 2000.0 << 1000.0 << 700.0;
        // 70 % of 500 is 350, below the floor, so the upper limit becomes 400 as well.
        QTest::newRow("low window: the floor wins over 70 %") << 1200.0 << 500.0 << 400.0;
        QTest::newRow("no width yet") << 0.0 << 1000.0 << 400.0;
    }

    void height()
    {
        QFETCH(double, width);
        QFETCH(double, windowHeight);
        QFETCH(double, expected);
        // QCOMPARE compares doubles with a small relative tolerance, so rounding in the 70 % does
        // not matter.
        QCOMPARE(SeriesInfoHeader::height(width, windowHeight), expected);
    }
};

QTEST_GUILESS_MAIN(TestSeriesHeader)
#include "tst_series_header.moc"
