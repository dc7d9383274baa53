#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "fluenttypes.h"
#include "resourcefont.h"

// The icon fonts registered from the resources' own bytes: the family each address gives, errors for
// what holds no font, and glyphs drawn from that family on the GUI thread and on another thread (the
// render thread reads the same registered bytes for its own font engine).
class TstResourceFont : public QObject
{
    Q_OBJECT

    // The family the font file names itself, read from a copy of its bytes.
    static QString familyInFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QRawFont(file.readAll(), 24).familyName();
    }

    static QImage drawGlyph(const QString &family, char32_t codePoint)
    {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QFont font(family);
        font.setPixelSize(32);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
        return image;
    }

    static int inkedPixels(const QImage &image)
    {
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        return inked;
    }

    QTemporaryDir _files;

private slots:
    void familyOfTheSource_data()
    {
        QTest::addColumn<QUrl>("source");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        QTest::newRow("outlined icons") << QUrl(QStringLiteral("qrc:/res/font/material_icon_outlined.ttf"))
                                        << QStringLiteral(":/res/font/material_icon_outlined.ttf") << int(FluResourceFont::Ready);
        QTest::newRow("filled icons, a plain resource path") << QUrl(QStringLiteral(":/res/font/material_icon.ttf"))
                                                             << QStringLiteral(":/res/font/material_icon.ttf") << int(FluResourceFont::Ready);
        QTest::newRow("own icon font") << QUrl(QStringLiteral("qrc:/res/font/zelvoIcons.ttf"))
                                       << QStringLiteral(":/res/font/zelvoIcons.ttf") << int(FluResourceFont::Ready);
        QTest::newRow("missing resource") << QUrl(QStringLiteral("qrc:/res/font/none.ttf")) << QString() << int(FluResourceFont::Error);
        QTest::newRow("a picture, not a font") << QUrl(QStringLiteral("qrc:/res/icon/empty.png")) << QString() << int(FluResourceFont::Error);
        QTest::newRow("a missing file") << QUrl::fromLocalFile(QStringLiteral("/nonexistent/font.ttf")) << QString()
                                        << int(FluResourceFont::Error);
        const QString copy = _files.filePath(QStringLiteral("own.ttf"));
        QVERIFY(QFile::exists(copy) || QFile::copy(QStringLiteral(":/res/font/zelvoIcons.ttf"), copy));
        QTest::newRow("a font file outside the resources") << QUrl::fromLocalFile(copy) << copy << int(FluResourceFont::Ready);
        QTest::newRow("no source") << QUrl() << QString() << int(FluResourceFont::Null);
    }
    void familyOfTheSource()
    {
        QFETCH(QUrl, source);
        QFETCH(QString, file);
        QFETCH(int, status);
        const QString expected = file.isEmpty() ? QString() : familyInFile(file);
        QVERIFY2(file.isEmpty() || !expected.isEmpty(), "the font file names no family");

        FluResourceFont font;
        QSignalSpy named(&font, &FluResourceFont::nameChanged);
        font.setSource(source);
        QCOMPARE(int(font.status()), status);
        QCOMPARE(font.name(), expected);
        QCOMPARE(named.count(), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty())
            QVERIFY2(QFontDatabase::families().contains(expected), qPrintable(expected));

        // A second element of the same address gets the same family at once.
        FluResourceFont again;
        again.setSource(source);
        QCOMPARE(again.name(), expected);
        QCOMPARE(again.status(), font.status());
    }

    // Glyphs of both icon families drawn on this thread and on another give the same picture, and the
    // outlined and filled families draw their own forms (the outlined heart is hollow).
    void glyphsOnEveryThread()
    {
        FluResourceFont outlined;
        outlined.setSource(QUrl(QStringLiteral("qrc:/res/font/material_icon_outlined.ttf")));
        FluResourceFont filled;
        filled.setSource(QUrl(QStringLiteral("qrc:/res/font/material_icon.ttf")));
        QVERIFY(!outlined.name().isEmpty());
        QVERIFY(!filled.name().isEmpty());
        QVERIFY(outlined.name() != filled.name());

        QImage outlinedHere, outlinedThere, filledHere, filledThere;
        QThread *worker = QThread::create([&] {
            outlinedThere = drawGlyph(outlined.name(), FluentIcons::Heart);
            filledThere = drawGlyph(filled.name(), FluentIcons::Heart);
        });
        worker->start();
        QVERIFY(worker->wait(30000));
        delete worker;
        outlinedHere = drawGlyph(outlined.name(), FluentIcons::Heart);
        filledHere = drawGlyph(filled.name(), FluentIcons::Heart);

        QVERIFY(inkedPixels(outlinedHere) > 20);
        QCOMPARE(outlinedThere, outlinedHere);
        QCOMPARE(filledThere, filledHere);
        QVERIFY2(inkedPixels(filledHere) > inkedPixels(outlinedHere), "the filled heart has more ink than the outlined one");
        QCOMPARE(qAlpha(outlinedHere.pixel(24, 24)) > 128, false);
    }
};

QTEST_MAIN(TstResourceFont)
#include "tst_resourcefont.moc"
