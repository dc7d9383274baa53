#pragma once
// The search for the same title on one other server.

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

#include "models/remote/item_list.h"
#include "utils/json.h"

enum class OtherSourcesStatus { loading,
                                success,
                                failure };

// "loading", "success", "failure".
std::string_view otherSourcesStatusJsonText(OtherSourcesStatus status);

struct OtherSourcesState
{
    std::optional<QString> imdb;   // the ids searched for
    std::optional<QString> tvdb;
    std::optional<QString> tmdb;
    qint64 embyServerId = 0;   // id of the server searched
    OtherSourcesStatus status = OtherSourcesStatus::loading;
    QList<Item> data;   // the items found; empty while loading

    struct Changes
    {
        std::optional<QString> imdb;
        std::optional<QString> tvdb;
        std::optional<QString> tmdb;
        std::optional<OtherSourcesStatus> status;
        std::optional<QList<Item>> data;
    };
    // Given fields replace, the others (and always embyServerId) are kept.
    OtherSourcesState copyWith(const Changes &changes) const;

    // The six keys in order; never read back.
    Json toJson() const;

    bool operator==(const OtherSourcesState &other) const = default;
};
