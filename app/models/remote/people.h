#pragma once
// One cast or crew entry of an item.

#include <QString>

#include <optional>

#include "utils/json.h"

struct People
{
    QString id;
    QString name;
    QString primaryImageTag;   // the empty text when the server gives none
    std::optional<QString> role;
    QString type;   // kind of participation as the server names it

    static People fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const People &other) const;
};

size_t qHash(const People &value, size_t seed = 0);
