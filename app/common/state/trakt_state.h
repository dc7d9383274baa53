#pragma once
// The state of the Trakt login: the stored login (none when logged out) and whether a login that
// the user completed in the browser is being finished. Views read it as the holder's `state`.

#include <QObject>
#include <QString>

#include <optional>

#include "models/remote/trakt.h"
#include "utils/json.h"

struct TraktState
{
    Q_GADGET
    Q_PROPERTY(bool authorized READ isAuthorized)
    Q_PROPERTY(bool authorizing MEMBER isAuthorizing)
    Q_PROPERTY(QString userName READ userName)

public:
    std::optional<TraktConfig> config;
    bool isAuthorizing = false;

    bool isAuthorized() const { return config.has_value(); }
    QString userName() const { return config ? config->settings.user.username : QString(); }

    bool operator==(const TraktState &other) const
    {
        if (isAuthorizing != other.isAuthorizing || config.has_value() != other.config.has_value())
            return false;
        // The records carry no comparison of their own: equal logins write equal JSON.
        return !config || config->toJson() == other.config->toJson();
    }
};
