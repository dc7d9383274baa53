#pragma once
// A media server answering the home screen's calls on loopback: libraries of movies, series,
// collections and live TV; continue watching; 20 random recommendations of which some are rated
// PG-13 or have the genre Horror; next up (served as Jellyfin does, without "/emby"); channels.
// Every answer can be delayed or held; continue watching can be changed between calls.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "fakehttpserver.h"

namespace home_test {

inline QByteArray itemsBody(const QList<QByteArray> &items)
{
    QByteArray body = "{\"Items\":[";
    for (int i = 0; i < items.size(); ++i)
        body += (i ? "," : "") + items.at(i);
    body += "],\"TotalRecordCount\":" + QByteArray::number(items.size()) + "}";
    return body;
}

inline QByteArray arrayBody(const QList<QByteArray> &items)
{
    QByteArray body = "[";
    for (int i = 0; i < items.size(); ++i)
        body += (i ? "," : "") + items.at(i);
    return body + "]";
}

// The 20 recommendations: r3 and r11 rated PG-13 (one as "pg-13"), r7 and r15 with the genre
// Horror; the others pass any filter of those two lines.
inline QList<QByteArray> recommendations()
{
    QList<QByteArray> items;
    for (int i = 0; i < 20; ++i) {
        QByteArray rating = "\"OfficialRating\":\"R\",";
        if (i == 3)
            rating = "\"OfficialRating\":\"PG-13\",";
        else if (i == 11)
            rating = "\"OfficialRating\":\"pg-13\",";
        QByteArray genres = i == 7 || i == 15 ? "[\"Drama\",\"Horror\"]" : "[\"Drama\"]";
        items << "{\"Id\":\"r" + QByteArray::number(i) + "\",\"Name\":\"Pick " + QByteArray::number(i)
                + "\",\"Type\":\"" + (i % 2 ? "Series" : "Movie") + "\"," + rating + "\"Genres\":" + genres + "}";
    }
    return items;
}

struct HomeFakeServer
{
    FakeHttpServer http;
    bool jellyfin = false;
    int delayMs = 0;
    // While set, every answer waits for the test to release this gate.
    QString holdGate;
    // Continue watching as served now: ids with their played flag.
    QList<QPair<QString, bool>> resume{{QStringLiteral("e1"), false}, {QStringLiteral("e2"), false}};
    // Paths answered with 500.
    QStringList failing;
    // Answers the library list instead of the four libraries while set.
    std::optional<FakeResponse> views;

    QString prefix() const { return jellyfin ? QString() : QStringLiteral("/emby"); }

    FakeResponse answer(const FakeRequest &request, const QByteArray &body) const
    {
        FakeResponse response = failing.contains(request.path) ? FakeResponse::of(500, "boom") : FakeResponse::json(body);
        if (!holdGate.isEmpty())
            response.withHold(holdGate);
        return response.withDelay(delayMs);
    }

    bool listen()
    {
        if (!http.listen())
            return false;
        const QString p = prefix();
        http.setDefaultResponse(FakeResponse::notFound());
        http.on("GET", p + "/Users/u-carol/Items", [this](const FakeRequest &r) {
            return answer(r, itemsBody(recommendations()));
        });
        http.on("GET", p + "/Users/u-carol/Items/Resume", [this](const FakeRequest &r) {
            QList<QByteArray> items;
            for (const auto &[id, played] : resume)
                items << "{\"Id\":\"" + id.toUtf8() + "\",\"Name\":\"Episode " + id.toUtf8()
                        + "\",\"Type\":\"Episode\",\"UserData\":{\"Played\":" + (played ? "true" : "false")
                        + ",\"IsFavorite\":false}}";
            return answer(r, itemsBody(items));
        });
        http.on("GET", p + "/Users/u-carol/Views", [this](const FakeRequest &r) {
            if (views)
                return *views;
            return answer(r, itemsBody({R"({"Id":"lib-movies","Name":"Movies","Type":"CollectionFolder","CollectionType":"movies"})", R"({"Id":"lib-tv","Name":"Shows","Type":"CollectionFolder","CollectionType":"tvshows"})", R"({"Id":"lib-box","Name":"Collections","Type":"CollectionFolder","CollectionType":"boxsets"})", R"({"Id":"lib-live","Name":"Live TV","Type":"UserView","CollectionType":"livetv"})"}));
        });
        http.on("GET", p + "/Users/u-carol/Items/Latest", [this](const FakeRequest &r) {
            const QString parent = r.queryItem(QStringLiteral("ParentId"));
            if (parent == QLatin1String("lib-movies"))
                return answer(r, arrayBody({R"({"Id":"m1","Name":"Film one","Type":"Movie","PrimaryImageAspectRatio":0.67,"UserData":{"Played":false,"IsFavorite":false}})", R"({"Id":"e1","Name":"Shared","Type":"Movie","PrimaryImageAspectRatio":0.67,"UserData":{"Played":false,"IsFavorite":false}})"}));
            return answer(r, arrayBody({R"({"Id":"s1","Name":"Show one","Type":"Series","PrimaryImageAspectRatio":1.78})"}));
        });
        http.on("GET", p + "/LiveTv/Channels", [this](const FakeRequest &r) {
            return answer(r, itemsBody({R"({"Id":"c1","Name":"Channel one","Type":"TvChannel"})"}));
        });
        http.on("GET", p + "/Shows/NextUp", [this](const FakeRequest &r) {
            return answer(r, itemsBody({R"({"Id":"n1","Name":"Next one","Type":"Episode"})"}));
        });
        return true;
    }

    // Answers `count` film libraries ("Library <i>", "lib-<i>") instead of the four, each with one
    // latest film with a poster ("Film of lib-<i>"), once listening (Emby's routes).
    void serveLibraries(int count)
    {
        http.on("GET", "/emby/Users/u-carol/Views", [count](const FakeRequest &) {
            QList<QByteArray> libraries;
            for (int i = 0; i < count; ++i)
                libraries << "{\"Id\":\"lib-" + QByteArray::number(i) + "\",\"Name\":\"Library " + QByteArray::number(i)
                        + "\",\"Type\":\"CollectionFolder\",\"CollectionType\":\"movies\"}";
            return FakeResponse::json(itemsBody(libraries));
        });
        http.on("GET", "/emby/Users/u-carol/Items/Latest", [](const FakeRequest &r) {
            const QByteArray parent = r.queryItem(QStringLiteral("ParentId")).toUtf8();
            return FakeResponse::json("[{\"Id\":\"x-" + parent + "\",\"Name\":\"Film of " + parent
                                      + "\",\"Type\":\"Movie\",\"PrimaryImageAspectRatio\":0.67,"
                                        "\"ImageTags\":{\"Primary\":\"p\"}}]");
        });
    }

    QList<FakeRequest> to(const QString &path) const { return http.requestsTo(prefix() + path); }
    int countTo(const QString &path) const { return int(to(path).size()); }
};

}   // namespace home_test
