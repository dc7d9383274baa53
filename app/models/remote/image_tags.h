#pragma once
// Tags of an item's own primary, logo and thumb images.

#include <QString>

#include <optional>

#include "utils/json.h"

struct ImageTags
{
    std::optional<QString> primary;
    std::optional<QString> logo;
    std::optional<QString> thumb;

    static ImageTags fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ImageTags &other) const;
};

size_t qHash(const ImageTags &value, size_t seed = 0);
