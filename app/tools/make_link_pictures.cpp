// Draws the pictures of the external link buttons at build time (PNG with transparency, 64 high,
// shown 10 to 14 high): plain marks naming each site, not the sites' own logos.
//   imdb.png       "IMDb" in black on a yellow rounded box
//   tmdb.png       "TMDB" in white on a rounded box shading from green to blue
//   tvdbDark.png   "TVDB" in white with a green underline (for a dark theme)
//   tvdbLight.png  the same in near-black (for a light theme)
//   trakt.png      a red disc holding a white ring and a check mark
//   traktSync.png  two arrows chasing each other round a circle, black on transparent (a line
//                  drawing the settings row tints in the theme's text colour)
//   mpv.png        the detail pages' external-player button (64 x 64): a deep purple disc inside a
//                  lighter ring, holding a white play triangle
// Usage: zelvo_make_link_pictures <output folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Height = 64;

QImage canvas(int width)
{
    QImage image(width, Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QFont boldFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Black);
    return font;
}

void word(QPainter &p, const QRectF &box, const QString &text, const QColor &color, int pixelSize)
{
    p.setFont(boldFont(pixelSize));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

QImage imdb()
{
    QImage image = canvas(128);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF5, 0xC5, 0x18));
    p.drawRoundedRect(QRectF(0, 0, 128, Height), 10, 10);
    word(p, QRectF(0, 0, 128, Height), QStringLiteral("IMDb"), Qt::black, 38);
    return image;
}

QImage tmdb()
{
    QImage image = canvas(176);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient shade(0, 0, 176, 0);
    shade.setColorAt(0, QColor(0x8E, 0xCF, 0xA0));
    shade.setColorAt(1, QColor(0x05, 0xB2, 0xE2));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(0, 0, 176, Height), 32, 32);
    word(p, QRectF(0, 0, 176, Height), QStringLiteral("TMDB"), Qt::white, 40);
    return image;
}

QImage tvdb(const QColor &color)
{
    QImage image = canvas(152);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    word(p, QRectF(0, 0, 152, 52), QStringLiteral("TVDB"), color, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6C, 0xD4, 0x91));
    p.drawRoundedRect(QRectF(8, 54, 136, 8), 4, 4);
    return image;
}

QImage trakt()
{
    QImage image = canvas(Height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE5, 0x22, 0x2B));
    p.drawEllipse(QRectF(0, 0, Height, Height));
    QPen ring(Qt::white, 5);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(10, 10, Height - 20, Height - 20));
    QPen tick(Qt::white, 6);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    p.setPen(tick);
    p.drawPolyline(QPolygonF{QPointF(21, 33), QPointF(29, 41), QPointF(44, 24)});
    return image;
}

QImage traktSync()
{
    QImage image = canvas(Height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen arc(Qt::black, 6);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    p.setBrush(Qt::NoBrush);
    const QRectF circle(10, 10, Height - 20, Height - 20);
    // Two arcs of 140 degrees with a gap between them, each ending in an arrow head.
    p.drawArc(circle, 20 * 16, 140 * 16);
    p.drawArc(circle, 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QPointF c = circle.center();
    const qreal r = circle.width() / 2;
    for (const qreal endDegrees : {160.0, 340.0}) {
        const qreal a = qDegreesToRadians(endDegrees);
        const QPointF tip(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        // The head points along the arc's direction (counter-clockwise), its base across the arc.
        const QPointF along(-std::sin(a), -std::cos(a));
        const QPointF across(std::cos(a), -std::sin(a));
        p.drawPolygon(QPolygonF{tip + along * 9, tip - along * 3 + across * 9, tip - along * 3 - across * 9});
    }
    return image;
}

QImage mpv()
{
    QImage image = canvas(Height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8E, 0x6F, 0xC9));
    p.drawEllipse(QRectF(2, 2, Height - 4, Height - 4));
    p.setBrush(QColor(0x3E, 0x1F, 0x6B));
    p.drawEllipse(QRectF(8, 8, Height - 16, Height - 16));
    p.setBrush(QColor(0x5B, 0x35, 0x96));
    p.drawEllipse(QRectF(14, 14, Height - 28, Height - 28));
    // The play triangle, its centre of mass a little right of the disc's centre.
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{QPointF(26, 20), QPointF(46, 32), QPointF(26, 44)});
    return image;
}

}   // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelvo_make_link_pictures <output folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    const struct
    {
        const char *name;
        QImage image;
    } pictures[] = {{"imdb.png", imdb()},
                    {"tmdb.png", tmdb()},
                    {"tvdbDark.png", tvdb(Qt::white)},
                    {"tvdbLight.png", tvdb(QColor(0x1B, 0x1B, 0x1B))},
                    {"trakt.png", trakt()},
                    {"traktSync.png", traktSync()},
                    {"mpv.png", mpv()}};
    for (const auto &picture : pictures) {
        if (!picture.image.save(dir.filePath(QString::fromLatin1(picture.name)))) {
            std::fprintf(stderr, "cannot write %s\n", picture.name);
            return 1;
        }
    }
    return 0;
}
