#pragma once
// A link from an item to an outside site.

#include <QString>

#include "utils/json.h"

struct ExternalUrl
{
    QString name;
    QString url;

    static ExternalUrl fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ExternalUrl &other) const;
};

size_t qHash(const ExternalUrl &value, size_t seed = 0);
