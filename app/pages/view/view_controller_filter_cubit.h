#pragma once
// The filter values of a library (or, with no parent, of the whole server) that the filter sheet
// offers: genres, tags, years, studios and official ratings. Each list fills when its answer
// comes; a failed request leaves its list as it was, silently.
//
// A list comes whole: it is asked for in pages of kValuePage values, each answer well within the
// bounds an answer is read in (a single answer of every value would be cut at the bound of its
// list's length, silently for the user), up to kMostValues values. What still stays out (a server
// that sends its whole list whatever page is asked for, cut to the bound; a list longer than
// kMostValues; a later page that failed) shows as a list's total above its length, and the sheet
// says so under the section.

#include <QList>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/network/http_types.h"
#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/local/item_type.h"
#include "models/remote/item_list.h"
#include "pages/components/name_id_entry.h"

struct ViewControllerFilterState
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QList<NameIdEntry> genres READ genreList)
    Q_PROPERTY(QList<NameIdEntry> tags READ tagList)
    Q_PROPERTY(QList<NameIdEntry> years READ yearList)
    Q_PROPERTY(QList<NameIdEntry> studios READ studioList)
    Q_PROPERTY(QList<NameIdEntry> officialRatings READ officialRatingList)
    // How many values the server says each list has (at least the list's length).
    Q_PROPERTY(qint64 genresTotal MEMBER genresTotal)
    Q_PROPERTY(qint64 tagsTotal MEMBER tagsTotal)
    Q_PROPERTY(qint64 yearsTotal MEMBER yearsTotal)
    Q_PROPERTY(qint64 studiosTotal MEMBER studiosTotal)
    Q_PROPERTY(qint64 officialRatingsTotal MEMBER officialRatingsTotal)

public:
    QList<Item> genres;
    QList<Item> tags;
    QList<Item> years;
    QList<Item> studios;
    QList<Item> officialRatings;
    qint64 genresTotal = 0;
    qint64 tagsTotal = 0;
    qint64 yearsTotal = 0;
    qint64 studiosTotal = 0;
    qint64 officialRatingsTotal = 0;

    // A list replaced; its total is its length unless given.
    struct Change
    {
        std::optional<QList<Item>> genres, tags, years, studios, officialRatings;
        std::optional<qint64> genresTotal, tagsTotal, yearsTotal, studiosTotal, officialRatingsTotal;
    };
    ViewControllerFilterState copyWith(const Change &change) const;

    // For the sheet: each entry by its id and name.
    QList<NameIdEntry> genreList() const { return entries(genres); }
    QList<NameIdEntry> tagList() const { return entries(tags); }
    QList<NameIdEntry> yearList() const { return entries(years); }
    QList<NameIdEntry> studioList() const { return entries(studios); }
    QList<NameIdEntry> officialRatingList() const { return entries(officialRatings); }
    static QList<NameIdEntry> entries(const QList<Item> &items);

    bool operator==(const ViewControllerFilterState &other) const = default;
};

class ViewControllerFilterCubit : public Cubit<ViewControllerFilterState>
{
    Q_OBJECT
    Q_PROPERTY(ViewControllerFilterState state READ state NOTIFY stateChanged)

public:
    // Values asked for in one request, and the most a list takes.
    static constexpr int kValuePage = 2000;
    static constexpr int kMostValues = 50000;

    explicit ViewControllerFilterCubit(EmbyServer server, QObject *parent = nullptr);

    // Starts the requests at once and ends when all have ended. `parentId` none: the whole server.
    QCoro::Task<void> getFilterData(CacheMode mode, std::optional<QString> parentId, QList<ItemType> itemTypes,
                                    bool getStudios = true);

private:
    enum class Which { genres,
                       tags,
                       years,
                       studios,
                       officialRatings };
    // One page of a list: the values from `startIndex`, at most `limit`.
    using PageLoader = std::function<QCoro::Task<ItemList>(int startIndex, int limit)>;
    QCoro::Task<void> _fetch(Which which, PageLoader load);

    EmbyServer _server;
};
