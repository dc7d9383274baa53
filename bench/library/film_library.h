#pragma once
// A fake library of `totalItems` films for the library benches: the pages of items the library
// screen asks for (name, year, rating, played on every third, a poster tag each) and a poster
// for each picture address (a few colours, so pictures differ), on the page harness's server.
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QVariantMap>

#include <algorithm>
#include <memory>

#include "fakehttpserver.h"
#include "flick_pass.h"

namespace film_library {

// Runs the event loop until `done` or `ms` have passed; false on the time-out.
using flick_pass::waitUntil;

inline QByteArray poster(int seed, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv((seed * 53) % 360, 140, 210));
    gradient.setColorAt(1, QColor::fromHsv((seed * 53 + 70) % 360, 170, 70));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height() / 8), QColor(0, 0, 0, 90));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The pages of films and their posters, on a server that answers the rest (its user, its home).
inline void serveFilms(FakeHttpServer &server, int totalItems)
{
    server.onRegex("GET", QRegularExpression(QStringLiteral("^(/emby)?/Users/[^/]+/Items$")), [totalItems](const FakeRequest &request) {
        const int start = request.queryItem(QStringLiteral("StartIndex")).toInt();
        // A list asked without a limit (a home page's recommendations) gets a few.
        const QString asked = request.queryItem(QStringLiteral("Limit"));
        const int limit = asked.isEmpty() ? 10 : asked.toInt();
        QJsonArray list;
        for (int i = start; i < std::min(start + limit, totalItems); ++i) {
            list.append(QJsonObject{{QStringLiteral("Id"), QStringLiteral("film-%1").arg(i)},
                                    {QStringLiteral("Name"), QStringLiteral("Film number %1").arg(i)},
                                    {QStringLiteral("Type"), QStringLiteral("Movie")},
                                    {QStringLiteral("ProductionYear"), 1950 + i % 70},
                                    {QStringLiteral("CommunityRating"), 5.0 + (i % 50) / 10.0},
                                    {QStringLiteral("ImageTags"), QJsonObject{{QStringLiteral("Primary"), QStringLiteral("t%1").arg(i)}}},
                                    {QStringLiteral("UserData"), QJsonObject{{QStringLiteral("Played"), i % 3 == 0}}}});
        }
        return FakeResponse::json(QJsonObject{{QStringLiteral("Items"), list}, {QStringLiteral("TotalRecordCount"), totalItems}});
    });
    auto posters = std::make_shared<QList<QByteArray>>();
    for (int i = 0; i < 8; ++i)
        *posters << poster(i, QSize(200, 280));
    server.onRegex("GET", QRegularExpression(QStringLiteral("^(/emby)?/Items/[^/]+/Images/")), [posters](const FakeRequest &request) {
        return FakeResponse::text(posters->at(int(qHash(request.path) % posters->size())), 200, "image/jpeg");
    });
}

// The posters as files (poster-0.jpg ... poster-7.jpg in `folder`), for the floor; false on a failure.
inline bool writePosters(const QString &folder)
{
    for (int i = 0; i < 8; ++i) {
        QFile file(folder + QStringLiteral("/poster-%1.jpg").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(poster(i, QSize(200, 280))) < 0)
            return false;
    }
    return true;
}

inline void serve(FakeHttpServer &server, int totalItems)
{
    server.onPrefix("GET", QStringLiteral("/emby/Users/u-carol"), FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
    serveFilms(server, totalItems);
}

// The route argument of the library screen for these films.
inline QVariantMap library()
{
    return {{QStringLiteral("Id"), QStringLiteral("lib-films")},
            {QStringLiteral("Name"), QStringLiteral("Films")},
            {QStringLiteral("Type"), QStringLiteral("CollectionFolder")},
            {QStringLiteral("CollectionType"), QStringLiteral("movies")}};
}

}   // namespace film_library
