#pragma once
// The cover kind of the tabs of one library or filtered list.

#include <QString>

#include "models/local/tab_map.h"
#include "models/local/view_cover_type.h"
#include "utils/json.h"

inline size_t qHash(ViewCoverType value, size_t seed = 0)
{
    return qHash(int(value), seed);
}

struct ViewCoverTypeData
{
    QString id;
    TabMap<ViewCoverType> coverTypeData;

    // Needs "id" as text and "coverTypeData" as an object of tab names to cover kind names.
    static ViewCoverTypeData fromJson(const Json &json);
    Json toJson() const;

    ViewCoverTypeData copyWith(const TabMap<ViewCoverType> &newData) const { return ViewCoverTypeData{id, newData}; }

    bool operator==(const ViewCoverTypeData &other) const = default;
};

inline size_t qHash(const ViewCoverTypeData &value, size_t seed = 0)
{
    return qHashMulti(seed, value.id, value.coverTypeData);
}
