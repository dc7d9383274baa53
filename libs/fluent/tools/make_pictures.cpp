// Draws the module's pictures at build time (512 x 512 PNG with transparency):
//   danmaku.png  a white rounded card with three rows of short and long bars (lines of comments)
//   empty.png    a black line drawing of an open, empty box
//   error.png    a black line drawing of a radio mast beside a speech bubble holding a struck-out
//                wireless symbol
//   emby.png     the mark shown for an Emby server without a picture: a green disc holding a white
//                play triangle
//   jellyfin.png the mark shown for a Jellyfin server without a picture: a rounded triangle shading
//                from purple to blue, with a smaller triangle cut out of its middle
// Usage: zelvo_make_pictures <output folder>
#include <QDir>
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

QImage danmaku()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(40, 72, 432, 368), 64, 64);
    // Bars are cut out of the card, so they show whatever lies behind the icon.
    const struct { qreal x, w; } rows[3][2] = {{{96, 80}, {200, 216}}, {{96, 200}, {320, 96}}, {{96, 128}, {248, 168}}};
    QPainterPath bars;
    for (int r = 0; r < 3; ++r) {
        const qreal y = 144 + r * 88;
        for (const auto &bar : rows[r])
            bars.addRoundedRect(QRectF(bar.x, y, bar.w, 48), 24, 24);
    }
    p.fillPath(card.subtracted(bars), Qt::white);
    return image;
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
    p.drawPolyline(QPolygonF{fl, QPointF(72, 296), QPointF(272, 296), fr});   // front flap, folded down
    p.drawPolyline(QPolygonF{bl, QPointF(176, 104), QPointF(376, 104), br});  // back flap, standing up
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

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelvo_make_pictures <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const struct { const char *name; QImage image; } pictures[] = {
        {"danmaku.png", danmaku()}, {"empty.png", empty()}, {"error.png", error()},
        {"emby.png", emby()}, {"jellyfin.png", jellyfin()}};
    for (const auto &picture : pictures) {
        const QString path = out.filePath(QString::fromLatin1(picture.name));
        if (!picture.image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
