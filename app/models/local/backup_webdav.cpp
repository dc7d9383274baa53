/*
 * Moves a WebDAV backup target between its record and JSON while keeping a stored password that
 * cannot be opened. fromJson puts the stored text either into `password`, when it opens, or into
 * `_unreadablePassword`, which leaves `password` empty. underTheKey tries the kept text again,
 * copyWith carries it into an edited record, and toJson decides which of the two is written.
 */
#include "models/local/backup_webdav.h"

#include "models/local/data_protection.h"

BackupWebDAV BackupWebDAV::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    BackupWebDAV b;
    b.url = r.getString("url", b.url);
    b.user = r.getString("user", b.user);
    const QString stored = r.getString("password");
    b.filePath = r.getString("filePath", b.filePath);

    const UnprotectResult opened = DataProtection::unprotect(stored);
    switch (opened.status) {
    case UnprotectResult::Status::Plain:
        b.password = opened.value;
        break;
    case UnprotectResult::Status::Legacy:
        b.password = opened.value;
        b._legacyPassword = true;
        break;
    // `password` stays empty here, and the stored text is kept so that toJson can write it back
    // instead of protecting an empty password over it.
    case UnprotectResult::Status::Unreadable:
    case UnprotectResult::Status::AskAgain:
        b._unreadablePassword = stored;
        break;
    }
    return b;
}

BackupWebDAV BackupWebDAV::underTheKey() const
{
    if (_unreadablePassword.isEmpty())
        return *this;
    BackupWebDAV b = *this;
    const UnprotectResult opened = DataProtection::unprotect(_unreadablePassword);
    switch (opened.status) {
    case UnprotectResult::Status::Plain:
    case UnprotectResult::Status::Legacy:
        b.password = opened.value;
        b._unreadablePassword.clear();
        break;
    // The old text is given up for the mark, while `password` stays empty.
    case UnprotectResult::Status::Unreadable:
        b._unreadablePassword = QString::fromLatin1(DataProtection::askAgainMark);
        break;
    case UnprotectResult::Status::AskAgain:
        break;
    }
    return b;
}

Json BackupWebDAV::toJson(SecretForm form) const
{
    QString passwordText;
    // The plain form writes `password` even when it is empty, so kept unreadable text does not
    // enter a backup.
    if (form == SecretForm::Plain)
        passwordText = password;
    else if (password.isEmpty() && !_unreadablePassword.isEmpty())
        passwordText = _unreadablePassword;
    else
        passwordText = DataProtection::protect(password);

    Json object = Json::object();
    object["url"] = json::fromQString(url);
    object["user"] = json::fromQString(user);
    object["password"] = json::fromQString(passwordText);
    object["filePath"] = json::fromQString(filePath);
    return object;
}

BackupWebDAV BackupWebDAV::copyWith(QString url, QString user, QString password, QString filePath) const
{
    BackupWebDAV next(std::move(url), std::move(user), std::move(password), std::move(filePath));
    // A password that cannot be read shows as an empty field: saving the other three leaves it
    // stored as it is, until a new password is typed.
    if (next.password.isEmpty())
        next._unreadablePassword = _unreadablePassword;
    return next;
}
