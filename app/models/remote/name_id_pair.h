#pragma once
// A genre, studio or tag of an item with its id.

#include <QString>

#include "utils/json.h"

struct NameIdPair
{
    QString name;
    // Kept as the server sent it and written back unchanged (a text in server answers).
    Json id = Json("");

    static NameIdPair fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const NameIdPair &other) const;
};

size_t qHash(const NameIdPair &value, size_t seed = 0);
