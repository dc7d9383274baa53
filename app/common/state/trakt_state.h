#pragma once
// The state of the Trakt login: the stored login (none when logged out) and whether a login that
// the user completed in the browser is being finished.

#include <optional>

#include "models/remote/trakt.h"
#include "utils/json.h"

struct TraktState
{
    std::optional<TraktConfig> config;
    bool isAuthorizing = false;

    bool operator==(const TraktState &other) const
    {
        if (isAuthorizing != other.isAuthorizing || config.has_value() != other.config.has_value())
            return false;
        // The records carry no comparison of their own: equal logins write equal JSON.
        return !config || config->toJson() == other.config->toJson();
    }
};
