/*
 * Decides by a running vote whether covers stand upright.
 */
#include "models/extension_items.h"

#include <algorithm>

bool isVerticalImage(const QList<Item> &items, std::optional<qint64> limit)
{
    // A limit of 50 on 8 items reads 8; a negative limit reads 0.
    const qint64 count = limit ? std::clamp<qint64>(*limit, 0, items.size()) : items.size();
    qint64 sum = 0;
    for (qint64 i = 0; i < count; ++i) {
        const auto &ratio = items.at(i).primaryImageAspectRatio;
        if (!ratio)
            continue;
        sum += *ratio > 1.0 ? -1 : 1;
    }
    return sum >= 0;
}
