#pragma once
// One alternative address of a saved server, and the same with its measured latency for the
// routing dialog.

#include <QString>

#include <optional>

#include "utils/json.h"

struct ServerRouting
{
    QString id;    // a UUID text given when the address is added
    QString url;   // the alternative base address
    std::optional<QString> name;

    // Fails unless "id" and "url" are texts; "name" may be missing or null.
    static ServerRouting fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ServerRouting &other) const = default;
};

inline size_t qHash(const ServerRouting &value, size_t seed = 0)
{
    return qHashMulti(seed, value.id, value.url, value.name.has_value(), value.name.value_or(QString()));
}

struct ServerRoutingData
{
    ServerRouting serverRouting;
    // None before any measurement, 0 while one runs, the time in milliseconds after an answer,
    // -1 when it failed.
    std::optional<qint64> latency;

    ServerRoutingData copyWith(std::optional<qint64> newLatency) const { return {serverRouting, newLatency}; }

    bool operator==(const ServerRoutingData &other) const = default;
};

inline size_t qHash(const ServerRoutingData &value, size_t seed = 0)
{
    return qHashMulti(seed, value.serverRouting, value.latency.has_value(), value.latency.value_or(0));
}
