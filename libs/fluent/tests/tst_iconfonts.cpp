#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QPainterPath>
#include <QRawFont>
#include <QtTest>

#include "fluenttypes.h"

// The two icon fonts embedded by the Fluent module: the filled Material Symbols instance and our own
// four-glyph font.
class TstIconFonts : public QObject
{
    Q_OBJECT

    static QByteArray readResource(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    static QPainterPath glyphPath(const QRawFont &font, char32_t codePoint)
    {
        const QString text = QString::fromUcs4(&codePoint, 1);
        const QList<quint32> glyphs = font.glyphIndexesForString(text);
        if (glyphs.isEmpty() || glyphs.first() == 0)
            return {};
        return font.pathForGlyph(glyphs.first());
    }

    QRawFont _material;
    QRawFont _own;
    QString _materialFamily;
    QString _ownFamily;

private slots:
    void initTestCase()
    {
        const QByteArray material = readResource(QStringLiteral(":/res/font/material_icon.ttf"));
        const QByteArray own = readResource(QStringLiteral(":/res/font/zelvoIcons.ttf"));
        QVERIFY2(!material.isEmpty(), "material_icon.ttf is not in the resources");
        QVERIFY2(!own.isEmpty(), "zelvoIcons.ttf is not in the resources");
        _material.loadFromData(material, 48, QFont::PreferNoHinting);
        _own.loadFromData(own, 48, QFont::PreferNoHinting);
        QVERIFY(_material.isValid());
        QVERIFY(_own.isValid());

        const int materialId = QFontDatabase::addApplicationFont(QStringLiteral(":/res/font/material_icon.ttf"));
        const int ownId = QFontDatabase::addApplicationFont(QStringLiteral(":/res/font/zelvoIcons.ttf"));
        QVERIFY(materialId >= 0);
        QVERIFY(ownId >= 0);
        _materialFamily = QFontDatabase::applicationFontFamilies(materialId).value(0);
        _ownFamily = QFontDatabase::applicationFontFamilies(ownId).value(0);
        QVERIFY(!_materialFamily.isEmpty());
        QVERIFY(!_ownFamily.isEmpty());
        QVERIFY(_materialFamily != _ownFamily);
    }

    // Every glyph the player's screens name, by code point, as the font database resolves it by family.
    void materialCodePointsPresent_data()
    {
        QTest::addColumn<uint>("codePoint");
        const uint used[] = {0xE011, 0xE01C, 0xE01F, 0xE02C, 0xE034, 0xE037, 0xE044, 0xE045, 0xE04F, 0xE050,
                             0xE05F, 0xE0C8, 0xE145, 0xE167, 0xE231, 0xE238, 0xE245, 0xE3E9, 0xE405, 0xE5D0,
                             0xE5D1, 0xE86C, 0xE88E, 0xE8B5, 0xE8B8, 0xE8FF, 0xE9DF, 0xE9E4, 0xF355};
        for (uint cp : used)
            QTest::newRow(qPrintable(QStringLiteral("U+%1").arg(cp, 4, 16).toUpper())) << cp;
    }
    void materialCodePointsPresent()
    {
        QFETCH(uint, codePoint);
        QFont font(_materialFamily);
        font.setPixelSize(24);
        QVERIFY(QFontMetrics(font).inFontUcs4(codePoint));
        QVERIFY(!glyphPath(_material, codePoint).isEmpty());
    }

    // Every name of FluentIcons draws a glyph of the module's icon font.
    void fluentIconsPresent_data()
    {
        QTest::addColumn<uint>("codePoint");
        const QMetaEnum icons = QMetaEnum::fromType<FluentIcons::Icon>();
        for (int i = 0; i < icons.keyCount(); ++i)
            QTest::newRow(icons.key(i)) << uint(icons.value(i));
    }
    void fluentIconsPresent()
    {
        QFETCH(uint, codePoint);
        QVERIFY(_material.supportsCharacter(char32_t(codePoint)));
        QVERIFY(!glyphPath(_material, codePoint).isEmpty());
    }

    // The instance is the filled one: the circle is a disc, not a ring.
    void materialIsFilled()
    {
        const QPainterPath circle = glyphPath(_material, FluentIcons::FullCircleMask);
        QVERIFY(!circle.isEmpty());
        QVERIFY(circle.contains(circle.boundingRect().center()));
    }

    void ownGlyphs_data()
    {
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<bool>("upperBar");
        QTest::addColumn<bool>("lowerBar");
        // Sampled at the height of the upper bar (row) and of the lower bar inside the frame.
        QTest::newRow("U+E900 top lines") << 0xE900u << true << false;
        QTest::newRow("U+E901 bottom lines") << 0xE901u << false << true;
        QTest::newRow("U+E902 two rows") << 0xE902u << true << false;
        QTest::newRow("U+E903 scroll lines") << 0xE903u << true << false;
    }
    void ownGlyphs()
    {
        QFETCH(uint, codePoint);
        QFETCH(bool, upperBar);
        QFETCH(bool, lowerBar);
        QFont font(_ownFamily);
        font.setPixelSize(24);
        QVERIFY(QFontMetrics(font).inFontUcs4(codePoint));
        const QPainterPath path = glyphPath(_own, codePoint);
        QVERIFY(!path.isEmpty());
        // Font units 0..1024 at 48 px: y grows downwards in Qt's glyph paths, baseline at 0.
        const qreal scale = 48.0 / 1024.0;
        const QPointF frameCentre(512 * scale, -448 * scale);
        QVERIFY2(!path.contains(frameCentre), "the frame is hollow in the middle");
        QVERIFY(path.contains(QPointF(128 * scale + 1, -448 * scale))); // the frame's left side
        QCOMPARE(path.contains(QPointF(600 * scale, -640 * scale)), upperBar);
        QCOMPARE(path.contains(QPointF(600 * scale, -256 * scale)), lowerBar);
    }

    // The same code point draws our own picture in our font and Material's glyph in the default font.
    void sharedCodePointDiffers()
    {
        const QPainterPath own = glyphPath(_own, 0xE900);
        const QPainterPath material = glyphPath(_material, 0xE900);
        QVERIFY(!own.isEmpty());
        QVERIFY(!material.isEmpty());
        QVERIFY(own != material);
        QVERIFY(own.boundingRect() != material.boundingRect());
    }
};

QTEST_MAIN(TstIconFonts)
#include "tst_iconfonts.moc"
