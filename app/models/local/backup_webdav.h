#pragma once
// Target of backups to a WebDAV server.
//
// The record holds the password in plain text. Its JSON form (the stored settings, the player's
// start-up file) carries it protected for the current user (see data_protection.h); only the backup
// writer asks for the plain form, because a backup must restore on another machine.

#include "utils/json.h"

#include <QString>

enum class SecretForm { Protected,
                        Plain };

class BackupWebDAV
{
public:
    static QString defaultFilePath() { return QStringLiteral("/Zelvo/ZelvoBackup.json"); }

    BackupWebDAV() = default;
    BackupWebDAV(QString url, QString user, QString password, QString filePath)
        : url(std::move(url)), user(std::move(user)), password(std::move(password)), filePath(std::move(filePath))
    {
    }

    QString url;
    QString user;
    QString password;
    QString filePath = defaultFilePath();

    // Reading: a protected password is opened; a value without protection (settings stored before
    // protection existed) is the password itself. A protected value that does not open (the key is
    // lost), or the mark "asked again", gives the empty password and passwordUnreadable(); the
    // stored text is kept and written back unchanged until a new password is set.
    static BackupWebDAV fromJson(const Json &json);
    // Throws DataProtectionError when the password cannot be protected.
    Json toJson(SecretForm form = SecretForm::Protected) const;

    // All four replaced (the settings screen always passes all four); an empty password keeps a
    // stored one that cannot be read.
    BackupWebDAV copyWith(QString url, QString user, QString password, QString filePath) const;

    bool passwordUnreadable() const { return !_unreadablePassword.isEmpty(); }
    // This record under the key protect() uses now (see data_protection.h): a kept password that
    // opens now is the password again; one that does not is replaced by the mark "asked again".
    // The record itself when nothing changes.
    BackupWebDAV underTheKey() const;
    // True when the stored password was plain and the next write protects it.
    bool passwordNeedsProtection() const { return _legacyPassword; }

    bool operator==(const BackupWebDAV &other) const
    {
        return url == other.url && user == other.user && password == other.password && filePath == other.filePath
            && _unreadablePassword == other._unreadablePassword;
    }

private:
    QString _unreadablePassword;
    bool _legacyPassword = false;
};
