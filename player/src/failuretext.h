#pragma once
// What the player's user reads of a server call that failed: the answer's status and a short
// sentence, as the main program says it, never a whole error page or a raw JSON text; and what the
// user is told while nothing comes from the server.
#include "httpclient.h"

#include <QString>

#include <chrono>

namespace zelvo::player {

// The text of a failed response: for an answer with an error status, "<status>: <reason phrase>"
// and, on a line of its own, the server's own short message (a line of plain text, or the message
// of a JSON object) or for 401 that the login has expired; for a call that got no answer, what
// went wrong ("Network connection timeout" for the call's time-out).
QString failureText(const HttpClient::HttpResponse &response);

// "<status>: The answer is not valid JSON".
QString notJsonText(int status);

// "Still waiting for the server: nothing has come for <n> s".
QString stillWaitingText(std::chrono::milliseconds waited);

}   // namespace zelvo::player
