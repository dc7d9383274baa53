/*
 * Turns a backup into encrypted JSON text and back. Each part except the version is encrypted on
 * its own with AES-256-CBC and stored as Base64 text, both directions passing through runCipher
 * with a key and IV derived from the same BackupKeys. On reading, the servers and the version are
 * required and a failure there ends the read with an error. The settings, player configuration and
 * icon parts may fail to decrypt: they are then left unset and named in droppedParts.
 */
#include "models/local/backup.h"

#include <QCryptographicHash>
#include <QStringDecoder>

#include <openssl/evp.h>

#include <memory>

namespace {

// Owns the OpenSSL context, so that every throw in runCipher still frees it; freeing null is
// harmless.
struct CipherContext
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

QByteArray runCipher(bool encrypting, const QByteArray &input, const BackupKeys &keys)
{
    const QByteArray key = keys.key();
    const QByteArray iv = keys.iv();
    CipherContext c;
    if (!c.ctx)
        throw BackupError("the backup cipher is not available");
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex(c.ctx, EVP_aes_256_cbc(), nullptr, k, v, encrypting ? 1 : 0) != 1)
        throw BackupError("the backup cipher is not available");
    // Padding lengthens the input by at most one 16-byte block, so 32 spare bytes suffice. For
    // example, 20 bytes encrypt to 32 in a buffer of 52, and truncate cuts the rest.
    QByteArray out(input.size() + 32, Qt::Uninitialized);
    int len = 0;
    if (EVP_CipherUpdate(c.ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                         reinterpret_cast<const unsigned char *>(input.constData()), int(input.size()))
        != 1)
        throw BackupError("the backup part does not decrypt");
    int total = len;
    // The last block goes behind what the update wrote. Encrypting adds the padding here;
    // decrypting checks it, which is where a wrong key usually shows.
    if (EVP_CipherFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &len) != 1)
        throw BackupError("the backup part does not decrypt (wrong key or damaged padding)");
    total += len;
    out.truncate(total);
    return out;
}

// An empty text is written as null, just like an absent one, so it reads back as none.
Json encryptedOrNull(const std::optional<QString> &text, const BackupKeys &keys)
{
    if (!text || text->isEmpty())
        return nullptr;
    return json::fromQString(Backup::encrypt(text->toUtf8(), keys));
}

QString utf8Strict(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs on assignment to the QString, so hasError has a result only after this
    // line.
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw BackupError("the backup part is not UTF-8 text");
    return text;
}

// A part that must be a text or null (absent counts as null).
std::optional<QString> optionalText(const Json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw BackupError(QStringLiteral("the backup part \"%1\" is not a text").arg(QLatin1String(key)).toStdString());
    return json::toQString(*it);
}

// Decrypts a part that may be lost without failing the backup.
std::optional<QString> decryptOptional(const std::optional<QString> &part, const BackupKeys &keys)
{
    if (!part || part->isEmpty())
        return std::nullopt;
    try {
        return utf8Strict(Backup::decrypt(*part, keys));
    } catch (const BackupError &) {
        return std::nullopt;
    }
}

}   // namespace

BackupTooManyServersError::BackupTooManyServersError(qsizetype count)
    : BackupError("the backup holds " + std::to_string(count) + " servers, more than the "
                  + std::to_string(Backup::maxServers) + " a restore takes"),
      _count(count)
{
}

// SHA-256 turns a word of any length into the 32 bytes that AES-256 takes as its key.
QByteArray BackupKeys::key() const
{
    return QCryptographicHash::hash(keyWord.toUtf8(), QCryptographicHash::Sha256);
}

QByteArray BackupKeys::iv() const
{
    // CBC needs an IV of one block, 16 bytes. It is derived again on reading, so the backup does
    // not carry it.
    return QCryptographicHash::hash(ivWord.toUtf8(), QCryptographicHash::Sha256).left(16);
}

QString Backup::encrypt(const QByteArray &plain, const BackupKeys &keys)
{
    return QString::fromLatin1(runCipher(true, plain, keys).toBase64());
}

QByteArray Backup::decrypt(const QString &base64, const BackupKeys &keys)
{
    auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Empty text decodes without error to no bytes, so it needs its own check.
    if (!decoded || base64.isEmpty())
        throw BackupError("the backup part is not Base64 text");
    return runCipher(false, *decoded, keys);
}

QByteArray Backup::toBackupJson(const BackupKeys &keys) const
{
    Json serverArray = Json::array();
    for (const EmbyServer &server : servers)
        serverArray.push_back(server.toJson());

    Json object = Json::object();
    object["version"] = version;
    object["data"] = json::fromQString(encrypt(json::dump(serverArray), keys));
    // The secrets inside go in plain form because the whole part is encrypted under the backup
    // keys.
    object["settings"] = settings ? json::fromQString(encrypt(json::dump(settings->toJson(SecretForm::Plain)), keys))
                                  : Json(nullptr);
    object["mpvConf"] = encryptedOrNull(mpvConf, keys);
    object["iconPacks"] = encryptedOrNull(iconPacks, keys);
    object["customIcons"] = encryptedOrNull(customIcons, keys);
    return json::dump(object);
}

Backup Backup::fromBackupJson(const QByteArray &text, const AppConfig &currentSettings, const BackupKeys &keys)
{
    Json object;
    try {
        object = json::parse(text);
    } catch (const JsonError &e) {
        throw BackupError(std::string("the backup is not JSON: ") + e.what());
    }
    if (!object.is_object())
        throw BackupError("the backup is not a JSON object");

    Backup backup;

    // Servers: every failure ends the read.
    auto data = object.find("data");
    if (data == object.end() || !data->is_string())
        throw BackupError("the backup has no servers part");
    const QString serversText = utf8Strict(decrypt(json::toQString(*data), keys));
    try {
        const Json array = json::parse(serversText.toUtf8());
        if (!array.is_array())
            throw BackupError("the servers part is not a JSON array");
        // The count is checked before any server is built, so an oversized list costs no further
        // work.
        if (qsizetype(array.size()) > maxServers)
            throw BackupTooManyServersError(qsizetype(array.size()));
        qsizetype index = 0;
        for (const Json &element : array) {
            if (!element.is_object())
                throw BackupError(QStringLiteral("server %1 is not a JSON object").arg(index).toStdString());
            // The position, counted from 0, goes along as "[2]" for the third server, to locate a
            // value that cannot be read.
            const std::string segment = QStringLiteral("[%1]").arg(index).toStdString();
            backup.servers.append(json::within(segment,
                                               [&] { return EmbyServer::fromJson(element); }));
            ++index;
        }
    } catch (const JsonError &e) {
        throw BackupError(std::string("the servers part cannot be read: ") + e.what());
    }

    // The forms of all four parts are checked before any is decrypted: a number or object here
    // fails the whole backup, while text that does not decrypt loses only its own part.
    const std::optional<QString> mpvConfPart = optionalText(object, "mpvConf");
    const std::optional<QString> settingsPart = optionalText(object, "settings");
    const std::optional<QString> iconPacksPart = optionalText(object, "iconPacks");
    const std::optional<QString> customIconsPart = optionalText(object, "customIcons");

    // Tells a part that held something from one that was absent, null or empty; only the former
    // can be reported as dropped.
    const auto carried = [](const std::optional<QString> &part) { return part && !part->isEmpty(); };
    if (const auto settingsText = decryptOptional(settingsPart, keys)) {
        try {
            // Keys the backup lacks keep their current values. One value of the wrong form drops
            // the settings as a whole, never just that key.
            backup.settings = currentSettings.updateWith(json::parse(settingsText->toUtf8()));
        } catch (const JsonError &) {
            backup.settings.reset();
        }
    }
    if (carried(settingsPart) && !backup.settings)
        backup.droppedParts.append(QStringLiteral("settings"));
    backup.mpvConf = decryptOptional(mpvConfPart, keys);
    if (carried(mpvConfPart) && !backup.mpvConf)
        backup.droppedParts.append(QStringLiteral("mpvConf"));
    backup.iconPacks = decryptOptional(iconPacksPart, keys);
    if (carried(iconPacksPart) && !backup.iconPacks)
        backup.droppedParts.append(QStringLiteral("iconPacks"));
    backup.customIcons = decryptOptional(customIconsPart, keys);
    if (carried(customIconsPart) && !backup.customIcons)
        backup.droppedParts.append(QStringLiteral("customIcons"));

    auto version = object.find("version");
    // Only a JSON integer passes: 2 is kept as it stands, while 2.0 or "2" fails the read even
    // though the servers were already read.
    if (version == object.end() || !version->is_number_integer())
        throw BackupError("the backup has no version number");
    backup.version = version->get<qint64>();
    return backup;
}
