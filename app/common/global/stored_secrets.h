#pragma once

// Keeps every secret `app` stores under one key (the rule is written in
// models/local/data_protection.h): once a run takes a key for writing, the server database's
// passwords and logins, the WebDAV password of the settings and the Trakt login are brought under
// it, each value either protected under it or replaced by the mark "asked again". The user is then
// asked for what was marked: a server needs a new sign-in, the WebDAV password is typed again, Trakt
// is authorised again.

#include <QCoro/QCoroTask>

namespace stored_secrets {

// Start-up, before anything is stored: from now on, each key taken for writing brings the stored
// secrets under it, on the UI thread, soon after the write that took it.
void install();

// Brings every stored secret under the key protect() uses now. Failures are logged, not thrown.
QCoro::Task<> bringUnderTheKey();

}   // namespace stored_secrets
