#pragma once

// A backup of the user's servers and, on request, of the settings: one JSON text that restores on
// any installation of the program, without a password.
//
// The text is a compact JSON object with the keys, in this order:
//   "version"      integer, 2 (not encrypted)
//   "data"         the JSON array of the servers, encrypted ("[]" when there are none)
//   "settings"     the settings' JSON text (WebDAV password in plain form), encrypted, or null
//   "mpvConf"      the text of mpv.conf, encrypted, or null when none or empty
//   "iconPacks"    the preference text "iconPacks", encrypted, or null when none or empty
//   "customIcons"  the preference text "customIcons", encrypted, or null when none or empty
// Each encrypted value is AES-256-CBC with PKCS7 padding of the content's UTF-8 bytes, written as
// standard Base64 with padding. The key is the SHA-256 of a key word and the IV the first 16 bytes
// of the SHA-256 of an IV word; both are fixed for a build (so the same content always gives the
// same text) and can be changed per build:
//   -DZELVO_BACKUP_KEY_WORD="..."  -DZELVO_BACKUP_IV_WORD="..."
// Backups written under other words do not decrypt (the servers part then fails the read).

#include "models/local/app_config.h"
#include "models/local/emby_server.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

#ifndef ZELVO_BACKUP_KEY_WORD
#define ZELVO_BACKUP_KEY_WORD "Zelvo Kivra backup key"
#endif
#ifndef ZELVO_BACKUP_IV_WORD
#define ZELVO_BACKUP_IV_WORD "Zelvo Kivra backup iv"
#endif

class BackupError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A backup holding more servers than a restore takes (Backup::maxServers).
class BackupTooManyServersError : public BackupError
{
public:
    explicit BackupTooManyServersError(qsizetype count);
    qsizetype count() const { return _count; }

private:
    qsizetype _count;
};

// The two words the backup key and IV derive from.
struct BackupKeys
{
    QString keyWord = QStringLiteral(ZELVO_BACKUP_KEY_WORD);
    QString ivWord = QStringLiteral(ZELVO_BACKUP_IV_WORD);

    QByteArray key() const;   // 32 bytes
    QByteArray iv() const;    // 16 bytes
};

struct Backup
{
    static constexpr qint64 currentVersion = 2;
    // The most servers a backup may hold. Nobody keeps a thousand media servers; the server list
    // and its login check at every start are made for tens, and a crafted backup of tens of
    // thousands would have all of them stored and asked for their users.
    static constexpr qsizetype maxServers = 1000;

    qint64 version = currentVersion;
    QList<EmbyServer> servers;
    std::optional<AppConfig> settings;
    std::optional<QString> mpvConf;
    std::optional<QString> iconPacks;
    std::optional<QString> customIcons;
    // Filled by a read: the keys ("settings", "mpvConf", "iconPacks", "customIcons") of the parts the
    // text carried but that did not decrypt or read and are therefore none, in that order.
    QStringList droppedParts;

    QByteArray toBackupJson(const BackupKeys &keys = {}) const;

    // Reads a backup text. The settings come back already merged into `currentSettings` (keys the
    // backup lacks keep their current values), ready to be installed whole. Throws BackupError when
    // the text is not a JSON object, when the servers cannot be read or decrypted, when a part has
    // the wrong JSON type, or when the version is not an integer; BackupTooManyServersError when
    // it holds more than maxServers servers (before any of them is read). A settings part that does not
    // decrypt or read, or another part that does not decrypt, is none and named in droppedParts;
    // the rest still restores.
    // Nothing is changed by a read.
    static Backup fromBackupJson(const QByteArray &text, const AppConfig &currentSettings, const BackupKeys &keys = {});

    // The cipher under `keys`: content -> Base64 text, and back (throws BackupError).
    static QString encrypt(const QByteArray &plain, const BackupKeys &keys);
    static QByteArray decrypt(const QString &base64, const BackupKeys &keys);
};
