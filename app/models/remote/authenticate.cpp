/*
 * Converts a login result from and to JSON under the same two keys, leaving the user's part to
 * User.
 */
#include "models/remote/authenticate.h"

#include "models/record_support.h"

Authenticate Authenticate::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    Authenticate result;
    // A default-built User is handed over as the fallback.
    result.user = r.getObject<User>(
        "User", [](const Json &v) { return User::fromJson(v); }, User());
    result.accessToken = r.getString("AccessToken");
    return result;
}

Json Authenticate::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "User", user.toJson());
    records::appendKey(object, "AccessToken", records::toJsonValue(accessToken));
    return object;
}
