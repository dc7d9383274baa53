#pragma once
// The result of a login: the user and the access token of every later request. A saved server
// keeps it as JSON text, so the writer below is a stored format.

#include <QString>

#include "models/remote/user.h"
#include "utils/json.h"

struct Authenticate
{
    User user;             // the empty user when the answer has none
    QString accessToken;   // the empty text when the answer has none

    static Authenticate fromJson(const Json &json);
    Json toJson() const;

    // The same login with the user replaced; the access token is kept exactly.
    Authenticate copyWith(const User &newUser) const { return Authenticate{newUser, accessToken}; }
};
