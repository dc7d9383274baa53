#pragma once
// The filter values of a library (or, with no parent, of the whole server) that the filter sheet
// offers: genres, tags, years, studios and official ratings. Each list fills when its answer
// comes; a failed request leaves its list as it was, silently.

#include <QList>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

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

public:
    QList<Item> genres;
    QList<Item> tags;
    QList<Item> years;
    QList<Item> studios;
    QList<Item> officialRatings;

    struct Change
    {
        std::optional<QList<Item>> genres, tags, years, studios, officialRatings;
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
    QCoro::Task<void> _fetch(Which which, QCoro::Task<ItemList> request);

    EmbyServer _server;
};
