#pragma once
// The filter of one library or filtered list. Each chosen genre, tag, year, studio or rating is
// the server item that offered it, kept in the item JSON form.

#include <QList>
#include <QString>

#include "models/local/view_filter_play_state.h"
#include "models/remote/item_list.h"
#include "utils/json.h"

struct ViewFilterData
{
    QString id;
    ViewFilterPlayState playState = ViewFilterPlayState::all;
    bool isFavorite = false;
    QList<Item> genres;
    QList<Item> tags;
    QList<Item> years;
    QList<Item> studios;
    QList<Item> officialRatings;

    // Fails only on a value of the wrong form (an unknown play-state name included).
    static ViewFilterData fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ViewFilterData &other) const = default;
};

size_t qHash(const ViewFilterData &value, size_t seed = 0);
