#pragma once
// A media library on the fake server: the item lists of a user answer with generated items whose
// ids name the query that asked for them ("<SortBy>/<Filters>:<index>"), so a test can tell which
// query a list shows; the total and the delay of chosen queries are set by the test. The filter
// value lists (genres, tags, years, studios, ratings) and Jellyfin's favourite persons answer too.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include "fakehttpserver.h"

class MediaLibraryFixture
{
public:
    int total = 1000;
    // Answers to queries whose SortBy value is a key here wait this long (ms).
    QMap<QString, int> delayBySort;
    // Answers to queries whose Filters value is a key here wait this long (ms).
    QMap<QString, int> delayByFilters;
    // Queries whose SortBy value is here fail with status 500.
    QStringList failBySort;
    // Pages from this start index on fail with status 500 (negative: none).
    int failFromStart = -1;
    // How many values a filter value list ("Tags", "Genres", ...) has; 2 when not given. Names of
    // a longer list count up from "Tag 00000".
    QMap<QString, int> valueCounts;
    // The filter value lists answer every value whatever page is asked for.
    bool valuesIgnorePaging = false;

    static QString signature(const FakeRequest &request)
    {
        return request.queryItem(QStringLiteral("SortBy")) + u'/' + request.queryItem(QStringLiteral("Filters"));
    }

    void install(FakeHttpServer &server)
    {
        const auto items = [this](const FakeRequest &request) {
            const int start = request.queryItem(QStringLiteral("StartIndex")).toInt();
            const int limit = request.queryItem(QStringLiteral("Limit")).toInt();
            const int count = qMax(0, qMin(limit, total - start));
            QJsonArray list;
            for (int i = 0; i < count; ++i) {
                list.append(QJsonObject{{QStringLiteral("Id"), signature(request) + u':' + QString::number(start + i)},
                                        {QStringLiteral("Name"), QStringLiteral("Item %1").arg(start + i)},
                                        {QStringLiteral("Type"), QStringLiteral("Movie")},
                                        {QStringLiteral("UserData"), QJsonObject{{QStringLiteral("Played"), false}}}});
            }
            FakeResponse response = failBySort.contains(request.queryItem(QStringLiteral("SortBy")))
                    || (failFromStart >= 0 && start >= failFromStart)
                ? FakeResponse::of(500)
                : FakeResponse::json(QJsonObject{{QStringLiteral("Items"), list}, {QStringLiteral("TotalRecordCount"), total}});
            const int delay = delayBySort.value(request.queryItem(QStringLiteral("SortBy")),
                                                delayByFilters.value(request.queryItem(QStringLiteral("Filters")), 0));
            if (delay > 0)
                response.withDelay(delay);
            return response;
        };
        server.onRegex("GET", QRegularExpression(QStringLiteral("^(/emby)?/Users/[^/]+/Items$")), items);
        server.onRegex("GET", QRegularExpression(QStringLiteral("^(/emby)?/Users/[^/]+/Items/Resume$")), items);
        server.onRegex("GET", QRegularExpression(QStringLiteral("^(/emby)?/Persons$")), items);
        const auto values = [this](const QString &prefix) {
            return [this, prefix](const FakeRequest &request) {
                // Two values of a kind unless the test says how many; a page of them when asked
                // for one (a value of Limit), unless the server is one that ignores paging here.
                const int count = valueCounts.value(prefix, 2);
                const QString limitText = request.queryItem(QStringLiteral("Limit"));
                const int start = valuesIgnorePaging ? 0 : request.queryItem(QStringLiteral("StartIndex")).toInt();
                const int limit = valuesIgnorePaging || limitText.isEmpty() ? count : limitText.toInt();
                QJsonArray list;
                for (int i = start; i < qMin(count, start + limit); ++i) {
                    const QString name = count > 2 ? QStringLiteral("%1 %2").arg(prefix.chopped(1)).arg(i, 5, 10, QLatin1Char('0'))
                                                   : prefix + QString::number(i);
                    list.append(QJsonObject{{QStringLiteral("Id"), prefix + QString::number(i)}, {QStringLiteral("Name"), name}});
                }
                return FakeResponse::json(QJsonObject{{QStringLiteral("Items"), list},
                                                      {QStringLiteral("TotalRecordCount"), count}});
            };
        };
        for (const QString &kind : {QStringLiteral("Genres"), QStringLiteral("Tags"), QStringLiteral("Years"),
                                    QStringLiteral("Studios"), QStringLiteral("OfficialRatings")})
            server.onRegex("GET", QRegularExpression(QStringLiteral("^(/emby)?/%1$").arg(kind)), values(kind));
    }
};
