// Draws the module's pictures at build time (512 x 512 PNG with transparency):
//   empty.png    a black line drawing of an open, empty box
//   error.png    a black line drawing of a radio mast beside a speech bubble holding a struck-out
//                wireless symbol
//   emby.png     the mark shown for an Emby server without a picture: a green disc holding a white
//                play triangle
//   jellyfin.png the mark shown for a Jellyfin server without a picture: a rounded triangle shading
//                from purple to blue, with a smaller triangle cut out of its middle
// and, with --program-icon, the program's icon (a blue rounded tile with a white play mark inside a
// film frame) as PNG files of the freedesktop icon sizes and one Windows icon file:
//   zelvo-kivra-<N>.png for N in 16 24 32 48 64 128 256 512, and zelvo-kivra.ico (16 to 256)
// Usage: zelvo_make_pictures <output folder>
//        zelvo_make_pictures --program-icon <output folder>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Size = 512;

QImage canvas()
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPen linePen(qreal width)
{
    QPen pen(Qt::black, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QImage empty()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(linePen(18));
    p.setBrush(Qt::NoBrush);
    // Box body in perspective: front face, side, and the open top with its two flaps folded out.
    const QPointF fl(136, 232), fr(336, 232), br(416, 184), bl(216, 184);
    const QPointF fl2(136, 424), fr2(336, 424), br2(416, 376);
    p.drawPolyline(QPolygonF{fl, fl2, fr2, fr, fl});
    p.drawPolyline(QPolygonF{fr, br, br2, fr2});
    p.drawPolyline(QPolygonF{fl, bl, br});
    p.drawPolyline(QPolygonF{fl, QPointF(72, 296), QPointF(272, 296), fr});    // front flap, folded down
    p.drawPolyline(QPolygonF{bl, QPointF(176, 104), QPointF(376, 104), br});   // back flap, standing up
    return image;
}

QImage error()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(linePen(16));
    p.setBrush(Qt::NoBrush);
    // Radio mast: a tall triangle with cross braces and a beacon on top.
    p.drawPolyline(QPolygonF{QPointF(64, 456), QPointF(128, 168), QPointF(192, 456)});
    p.drawLine(QPointF(101, 288), QPointF(155, 288));
    p.drawLine(QPointF(84, 368), QPointF(172, 368));
    p.drawLine(QPointF(101, 288), QPointF(172, 368));
    p.drawEllipse(QPointF(128, 136), 20, 20);
    p.drawArc(QRectF(80, 88, 96, 96), 30 * 16, 120 * 16);
    // Speech bubble with its tail towards the mast.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(232, 56, 240, 200), 40, 40);
    QPainterPath tail;
    tail.moveTo(264, 240);
    tail.lineTo(224, 312);
    tail.lineTo(320, 252);
    p.drawPath(bubble.united(tail));
    // Wireless symbol inside, struck out.
    const QPointF centre(352, 200);
    p.drawEllipse(centre, 8, 8);
    for (int i = 1; i <= 3; ++i) {
        const qreal r = 28.0 * i;
        p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 50 * 16, 80 * 16);
    }
    p.drawLine(QPointF(280, 96), QPointF(424, 224));
    return image;
}

QImage emby()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x52, 0xB5, 0x4B));
    p.drawEllipse(QRectF(32, 32, 448, 448));
    QPainterPath play;
    play.moveTo(200, 144);
    play.lineTo(368, 256);
    play.lineTo(200, 368);
    play.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(play);
    return image;
}

// A triangle with its tip up, corners rounded by `r`, inside the box (x0, top) .. (x1, bottom).
QPainterPath roundedTriangle(qreal x0, qreal x1, qreal top, qreal bottom, qreal r)
{
    const QPointF a((x0 + x1) / 2, top), b(x1, bottom), c(x0, bottom);
    const auto towards = [](QPointF from, QPointF to, qreal d) {
        const QPointF v = to - from;
        const qreal len = std::hypot(v.x(), v.y());
        return from + v * (d / len);
    };
    QPainterPath path;
    path.moveTo(towards(a, b, r));
    path.lineTo(towards(b, a, r));
    path.quadTo(b, towards(b, c, r));
    path.lineTo(towards(c, b, r));
    path.quadTo(c, towards(c, a, r));
    path.lineTo(towards(a, c, r));
    path.quadTo(a, towards(a, b, r));
    path.closeSubpath();
    return path;
}

QImage jellyfin()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPainterPath outer = roundedTriangle(40, 472, 56, 440, 48);
    const QPainterPath inner = roundedTriangle(176, 336, 232, 376, 20);
    QLinearGradient shade(QPointF(40, 440), QPointF(472, 56));
    shade.setColorAt(0, QColor(0xAA, 0x5C, 0xC3));
    shade.setColorAt(1, QColor(0x00, 0xA4, 0xDC));
    p.fillPath(outer.subtracted(inner), shade);
    return image;
}

// The program's icon at `size` pixels, drawn for that size (not scaled from another), so small
// sizes keep sharp edges.
QImage programIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 512.0, size / 512.0);
    // Tile: a rounded square with a diagonal blue gradient.
    const QRectF tile(24, 24, 464, 464);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, QColor(0x2E, 0x9B, 0xF0));
    fill.setColorAt(1, QColor(0x1B, 0x3F, 0xB8));
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 108, 108);
    p.fillPath(tilePath, fill);
    // Film frame: a white rounded rectangle outline with sprocket holes cut out along the top and
    // bottom edges; left out below 32 pixels, where it would only blur.
    if (size >= 32) {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(96, 128, 320, 256), 36, 36);
        QPainterPath inner;
        inner.addRoundedRect(QRectF(124, 176, 264, 160), 20, 20);
        QPainterPath holes;
        for (int i = 0; i < 5; ++i) {
            holes.addRoundedRect(QRectF(128 + i * 56, 144, 32, 20), 6, 6);
            holes.addRoundedRect(QRectF(128 + i * 56, 348, 32, 20), 6, 6);
        }
        p.fillPath(frame.subtracted(inner).subtracted(holes), QColor(255, 255, 255, 235));
    }
    // Play mark: a white triangle with rounded corners, a little right of centre so it looks centred.
    QPainterPath play;
    const qreal k = size >= 32 ? 1.0 : 1.45;   // larger on the smallest sizes, where it is the whole icon
    const QPointF c(268, 256);
    play.moveTo(c + QPointF(-52, -64) * k);
    play.lineTo(c + QPointF(64, 0) * k);
    play.lineTo(c + QPointF(-52, 64) * k);
    play.closeSubpath();
    QPen round(Qt::white, 24 * k);
    round.setJoinStyle(Qt::RoundJoin);
    p.setPen(round);
    p.setBrush(Qt::white);
    p.drawPath(play);
    return image;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void putLe16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void putLe32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A Windows icon file holding one PNG-compressed image per size (read by Windows since Vista, by
// the resource compilers and by Qt's icon reader).
QByteArray icoFile(const QList<int> &sizes)
{
    QList<QByteArray> images;
    for (int size : sizes)
        images.append(pngBytes(programIcon(size)));
    QByteArray out;
    putLe16(out, 0);   // reserved
    putLe16(out, 1);   // type: icon
    putLe16(out, int(sizes.size()));
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        out.append(char(size >= 256 ? 0 : size));   // width, 0 means 256
        out.append(char(size >= 256 ? 0 : size));   // height
        out.append(char(0));                        // no palette
        out.append(char(0));                        // reserved
        putLe16(out, 1);                            // colour planes
        putLe16(out, 32);                           // bits per pixel
        putLe32(out, quint32(images[i].size()));
        putLe32(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        out.append(image);
    return out;
}

int writeProgramIcon(const QDir &out)
{
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QString path = out.filePath(QStringLiteral("zelvo-kivra-%1.png").arg(size));
        if (!programIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    QFile ico(out.filePath(QStringLiteral("zelvo-kivra.ico")));
    if (!ico.open(QIODevice::WriteOnly) || ico.write(icoFile({16, 24, 32, 48, 64, 256})) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ico.fileName()));
        return 1;
    }
    return 0;
}

}   // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const bool programIconMode = argc == 3 && qstrcmp(argv[1], "--program-icon") == 0;
    if (argc != 2 && !programIconMode) {
        std::fprintf(stderr, "usage: zelvo_make_pictures [--program-icon] <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[argc - 1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[argc - 1]);
        return 1;
    }
    if (programIconMode)
        return writeProgramIcon(out);
    const struct
    {
        const char *name;
        QImage image;
    } pictures[] = {
        {"empty.png", empty()}, {"error.png", error()}, {"emby.png", emby()}, {"jellyfin.png", jellyfin()}};
    for (const auto &picture : pictures) {
        const QString path = out.filePath(QString::fromLatin1(picture.name));
        if (!picture.image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
