#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTest>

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

    QList<quint32> ligatureGlyphs(const QString &name) const
    {
        QFont font(_materialFamily);
        font.setPixelSize(48);
        QTextLayout layout(name, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const auto runs = layout.glyphRuns();
        return runs.size() == 1 ? runs.first().glyphIndexes() : QList<quint32>();
    }

    QRawFont _material;
    QRawFont _outlined;
    QRawFont _own;
    QString _materialFamily;
    QString _ownFamily;
    QString _outlinedFamily;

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
        const QByteArray outlined = readResource(QStringLiteral(":/res/font/material_icon_outlined.ttf"));
        QVERIFY2(!outlined.isEmpty(), "material_icon_outlined.ttf is not in the resources");
        _outlined.loadFromData(outlined, 48, QFont::PreferNoHinting);
        QVERIFY(_outlined.isValid());
        const int outlinedId = QFontDatabase::addApplicationFont(QStringLiteral(":/res/font/material_icon_outlined.ttf"));
        QVERIFY(outlinedId >= 0);
        _outlinedFamily = QFontDatabase::applicationFontFamilies(outlinedId).value(0);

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

    // Every glyph the player's screens name, by code point: present for the font database under the
    // loaded family, and the glyph of the name it stands for (what the ligature of the name gives).
    void materialCodePointsPresent_data()
    {
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<QString>("glyphName");
        const struct
        {
            uint cp;
            const char *name;
        } used[] = {
            {0xE011, "align_vertical_center"}, {0xE01C, "closed_caption"}, {0xE01F, "fast_forward"}, {0xE02C, "movie"}, {0xE034, "pause"}, {0xE037, "play_arrow"}, {0xE044, "skip_next"}, {0xE045, "skip_previous"}, {0xE04F, "volume_off"}, {0xE050, "volume_up"}, {0xE05F, "playlist_play"}, {0xE0C8, "place"}, {0xE145, "add"}, {0xE167, "font_download"}, {0xE231, "border_style"}, {0xE238, "format_bold"}, {0xE245, "format_size"}, {0xE3E9, "gradient"}, {0xE405, "music_note"}, {0xE5D0, "fullscreen"}, {0xE5D1, "fullscreen_exit"}, {0xE86C, "check_circle"}, {0xE88E, "info"}, {0xE8B5, "schedule"}, {0xE8B8, "settings"}, {0xE8FF, "zoom_in"}, {0xE9DF, "shadow"}, {0xE9E4, "speed"}, {0xF355, "subtitles_gear"}};
        for (const auto &row : used)
            QTest::addRow("U+%04X %s", row.cp, row.name) << row.cp << QString::fromLatin1(row.name);
    }
    void materialCodePointsPresent()
    {
        QFETCH(uint, codePoint);
        QFETCH(QString, glyphName);
        QFont font(_materialFamily);
        font.setPixelSize(24);
        QVERIFY(QFontMetrics(font).inFontUcs4(codePoint));
        QVERIFY(!glyphPath(_material, codePoint).isEmpty());
        QCOMPARE(_material.glyphIndexesForString(QString::fromUcs4(reinterpret_cast<const char32_t *>(&codePoint), 1)),
                 ligatureGlyphs(glyphName));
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

    // Each name draws the Material Symbols glyph it stands for: the code point's glyph is the one the
    // font's ligature makes of the glyph's name.
    void fluentIconsMatchGlyphNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("glyphName");
        const char *rows[][2] = {
            {"ChromeMinimize", "remove"},
            {"ChromeMaximize", "crop_square"},
            {"ChromeRestore", "filter_none"},
            {"ChromeClose", "close"},
            {"ChevronDown", "expand_more"},
            {"ChevronUp", "expand_less"},
            {"ChevronRight", "chevron_right"},
            {"ChevronLeft", "chevron_left"},
            {"FullCircleMask", "circle"},
            {"Pinned", "push_pin"},
            {"Back", "arrow_back"},
            {"Search", "search"},
            {"Cancel", "close"},
            {"GlobalNavButton", "menu"},
            {"Home", "home"},
            {"Heart", "favorite"},
            {"Add", "add"},
            {"Remove", "remove"},
            {"Settings", "settings"},
            {"CheckMark", "check"},
            {"Info", "info"},
            {"Warning", "warning"},
            {"ErrorBadge", "error"},
            {"Completed", "check_circle"},
            {"Sync", "sync"},
            {"Globe", "public"},
            {"Contrast", "contrast"},
        };
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }
    void fluentIconsMatchGlyphNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, glyphName);
        bool ok = false;
        const int codePoint = QMetaEnum::fromType<FluentIcons::Icon>().keyToValue(qPrintable(key), &ok);
        QVERIFY(ok);
        const QList<quint32> byCodePoint = _material.glyphIndexesForString(QString(QChar(codePoint)));
        const QList<quint32> byName = ligatureGlyphs(glyphName);
        QCOMPARE(byName.size(), 1);
        QCOMPARE(byCodePoint, byName);
    }

    // The instance is the filled one: the circle is a disc, not a ring.
    void materialIsFilled()
    {
        const QPainterPath circle = glyphPath(_material, FluentIcons::FullCircleMask);
        QVERIFY(!circle.isEmpty());
        QVERIFY(circle.contains(circle.boundingRect().center()));
    }

    // The outlined instance is a family of its own, loaded beside the filled one: its circle is a ring,
    // the check mark in a circle (U+F0BE) and the heart have a hollow middle there and a solid one in
    // the filled instance, and every FluentIcons name is present in both.
    void outlinedInstance_data()
    {
        QTest::addColumn<uint>("codePoint");
        QTest::newRow("circle") << uint(FluentIcons::FullCircleMask);
        QTest::newRow("heart") << uint(FluentIcons::Heart);
        QTest::newRow("check circle") << uint(FluentIcons::Completed);
    }
    void outlinedInstance()
    {
        QFETCH(uint, codePoint);
        QVERIFY(!_outlinedFamily.isEmpty());
        QVERIFY(_outlinedFamily != _materialFamily);
        const QPainterPath outlined = glyphPath(_outlined, codePoint);
        const QPainterPath filled = glyphPath(_material, codePoint);
        QVERIFY(!outlined.isEmpty());
        QVERIFY(!filled.isEmpty());
        QVERIFY(filled.contains(filled.boundingRect().center()));
        QVERIFY(!outlined.contains(outlined.boundingRect().center()));
        const QMetaEnum icons = QMetaEnum::fromType<FluentIcons::Icon>();
        for (int i = 0; i < icons.keyCount(); ++i)
            QVERIFY2(!glyphPath(_outlined, char32_t(icons.value(i))).isEmpty(), icons.key(i));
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
        QVERIFY(path.contains(QPointF(128 * scale + 1, -448 * scale)));   // the frame's left side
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
