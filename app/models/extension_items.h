#pragma once
// Operations on lists of items.

#include <QList>

#include <optional>

#include "models/remote/item_list.h"

// Whether a grid of these items shows upright covers: the first `limit` items (all when none)
// vote, a wide primary image (aspect ratio above 1) against, any other ratio for, an item without
// a ratio not at all; a tie, an empty list and a list without ratios give upright.
bool isVerticalImage(const QList<Item> &items, std::optional<qint64> limit = std::nullopt);
