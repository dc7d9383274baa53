#pragma once
// The sort choices of one library or filtered list, one per tab.

#include <QString>

#include "models/local/sort_by.h"
#include "models/local/sort_order.h"
#include "models/local/tab_map.h"
#include "utils/json.h"

// The sort choice of one tab. Both keys must hold valid names.
struct SortData
{
    SortBy sortBy = SortBy::dateCreated;
    SortOrder sortOrder = SortOrder::descending;

    static SortData fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const SortData &other) const = default;
};

inline size_t qHash(const SortData &value, size_t seed = 0)
{
    return qHashMulti(seed, int(value.sortBy), int(value.sortOrder));
}

struct ViewSortData
{
    QString id;                  // id of the library, or the key of a filtered list
    TabMap<SortData> sortData;   // a tab without an entry has no saved choice

    // Needs "id" as text and "sortData" as an object whose keys are tab names.
    static ViewSortData fromJson(const Json &json);
    Json toJson() const;

    ViewSortData copyWith(const TabMap<SortData> &newSortData) const { return ViewSortData{id, newSortData}; }

    bool operator==(const ViewSortData &other) const = default;
};

inline size_t qHash(const ViewSortData &value, size_t seed = 0)
{
    return qHashMulti(seed, value.id, value.sortData);
}
