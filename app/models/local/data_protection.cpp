#include "models/local/data_protection.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

#ifdef _WIN32
#include "models/local/data_protection_win.h"
#else
#include <openssl/evp.h>
#include <openssl/rand.h>
#endif

namespace DataProtection {

namespace {

std::mutex &lock()
{
    static std::mutex m;
    return m;
}

QString &directoryOverride()
{
    static QString dir;
    return dir;
}

std::function<void()> &keyTakenListener()
{
    static std::function<void()> listener;
    return listener;
}

// A key was taken for writing and the listener has not heard of it yet.
bool &keyTakenPending()
{
    static bool pending = false;
    return pending;
}

// Whether the key held for writing was announced (cleared with the key held in memory).
bool &keyTakenAnnounced()
{
    static bool announced = false;
    return announced;
}

#ifndef _WIN32
// The listener to call now, if the key just taken is new to it. Caller holds the lock. (Windows
// keeps the user's key itself: no key is ever taken there.)
std::function<void()> takeAnnouncement()
{
    if (keyTakenAnnounced())
        return {};
    keyTakenAnnounced() = true;
    if (!keyTakenListener()) {
        keyTakenPending() = true;
        return {};
    }
    return keyTakenListener();
}
#endif

#ifndef _WIN32

constexpr int keySize = 32;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

QByteArray &cachedKey()
{
    static QByteArray key;
    return key;
}

QString defaultDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/zelvo");
}

QString keyPath()
{
    const QString dir = directoryOverride().isEmpty() ? defaultDirectory() : directoryOverride();
    return dir + QStringLiteral("/data_protection.key");
}

// What is found where the key belongs.
struct KeyFile
{
    enum class State { Key,
                       Missing,
                       Damaged,
                       Unreadable };
    State state = State::Missing;
    QByteArray key;
};

KeyFile readKeyFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {KeyFile::State::Missing, {}};
    // A folder, a device or a dangling link where the key belongs is nothing this program made:
    // it is left alone.
    if (!info.isFile())
        return {KeyFile::State::Unreadable, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {KeyFile::State::Unreadable, {}};
    const QByteArray key = file.read(keySize + 1);
    if (key.size() != keySize)
        return {KeyFile::State::Damaged, {}};
    return {KeyFile::State::Key, key};
}

// The key, for reading a stored value: never made anew. A value whose key is missing or cannot be
// read stays unreadable until the key is back (a key made now would open nothing stored before).
// Caller holds the lock.
QByteArray existingKey()
{
    QByteArray &key = cachedKey();
    if (key.isEmpty()) {
        const KeyFile found = readKeyFile(keyPath());
        if (found.state == KeyFile::State::Key)
            key = found.key;
    }
    return key;
}

// Moves a damaged key file aside under a name no earlier one has, so that nothing is deleted.
void keepDamagedKeyAside(const QString &path)
{
    QString aside = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".damaged-%1").arg(n);
    if (!QFile::rename(path, aside))
        throw DataProtectionError(
            QStringLiteral("The data protection key %1 is damaged and cannot be moved aside").arg(path).toStdString());
}

// The key, for protecting a new value: made on first use, or when the key file is missing or
// damaged (the damaged file is kept aside). A key file that exists but cannot be read is never
// replaced: the values it protects come back when it is readable again. Caller holds the lock.
QByteArray keyForWriting()
{
    QByteArray &key = cachedKey();
    if (!key.isEmpty())
        return key;

    const QString path = keyPath();
    const QString dir = QFileInfo(path).path();
    const KeyFile found = readKeyFile(path);
    switch (found.state) {
    case KeyFile::State::Key:
        key = found.key;
        return key;
    case KeyFile::State::Unreadable:
        throw DataProtectionError(QStringLiteral("The data protection key %1 cannot be read").arg(path).toStdString());
    case KeyFile::State::Damaged:
        keepDamagedKeyAside(path);
        break;
    case KeyFile::State::Missing:
        break;
    }

    if (!QDir().mkpath(dir))
        throw DataProtectionError(
            QStringLiteral("The folder of the data protection key, %1, cannot be created").arg(dir).toStdString());
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QByteArray fresh(keySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), keySize) != 1)
        throw DataProtectionError("no random bytes for the data protection key");

    // NewOnly creates the file with owner-only permissions in one step and fails when another
    // process created it first; that key then wins.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const bool written = file.write(fresh) == keySize && file.flush();
        file.close();
        if (!written) {
            QFile::remove(path);
            throw DataProtectionError(
                QStringLiteral("The data protection key %1 cannot be written").arg(path).toStdString());
        }
        key = fresh;
        return key;
    }
    const KeyFile other = readKeyFile(path);
    if (other.state != KeyFile::State::Key)
        throw DataProtectionError(
            QStringLiteral("The data protection key %1 cannot be created").arg(path).toStdString());
    key = other.key;
    return key;
}

struct CipherCtx
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

QByteArray seal(const QByteArray &key, const QByteArray &plain)
{
    QByteArray nonce(nonceSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), nonceSize) != 1)
        throw DataProtectionError("no random bytes for protection");
    CipherCtx c;
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *n = reinterpret_cast<const unsigned char *>(nonce.constData());
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, k, n) != 1
        || EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                             reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()))
            != 1)
        throw DataProtectionError("protection failed");
    total = len;
    if (EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &len) != 1)
        throw DataProtectionError("protection failed");
    total += len;
    out.truncate(total);
    QByteArray tag(tagSize, Qt::Uninitialized);
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) != 1)
        throw DataProtectionError("protection failed");
    return nonce + out + tag;
}

bool open(const QByteArray &key, const QByteArray &sealed, QByteArray &plain)
{
    if (sealed.size() < nonceSize + tagSize)
        return false;
    const QByteArray nonce = sealed.left(nonceSize);
    const QByteArray tag = sealed.right(tagSize);
    const QByteArray body = sealed.mid(nonceSize, sealed.size() - nonceSize - tagSize);
    CipherCtx c;
    QByteArray out(body.size() + 16, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *n = reinterpret_cast<const unsigned char *>(nonce.constData());
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, k, n) != 1
        || EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                             reinterpret_cast<const unsigned char *>(body.constData()), int(body.size()))
            != 1)
        return false;
    total = len;
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, tagSize, const_cast<char *>(tag.constData())) != 1)
        return false;
    if (EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &len) != 1)
        return false;
    total += len;
    out.truncate(total);
    plain = out;
    return true;
}

#endif

QByteArray decodeBase64Strict(const QString &text, bool &ok)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    ok = bool(decoded) && !text.isEmpty();
    return ok ? *decoded : QByteArray();
}

}   // namespace

bool isProtected(const QString &stored)
{
    return stored.startsWith(QLatin1String(marker));
}

QString protect(const QString &plain)
{
    if (plain.isEmpty())
        return {};
    const QByteArray bytes = plain.toUtf8();
#ifdef _WIN32
    std::string blob;
    if (!DataProtectionWin::protect(bytes.toStdString(), blob))
        throw DataProtectionError("protection failed");
    const QByteArray sealed = QByteArray::fromStdString(blob);
#else
    QByteArray key;
    std::function<void()> announce;
    {
        std::lock_guard guard(lock());
        key = keyForWriting();
        announce = takeAnnouncement();
    }
    const QByteArray sealed = seal(key, bytes);
    if (announce)
        announce();
#endif
    return QLatin1String(marker) + QString::fromLatin1(sealed.toBase64());
}

UnprotectResult unprotect(const QString &stored)
{
    using Status = UnprotectResult::Status;
    if (stored.isEmpty())
        return {Status::Plain, {}};
    if (!isProtected(stored)) {
#ifdef _WIN32
        // Values of earlier builds: the Base64 of a DPAPI blob without the marker.
        bool ok = false;
        const QByteArray blob = decodeBase64Strict(stored, ok);
        std::string plain;
        if (ok && DataProtectionWin::unprotect(blob.toStdString(), plain))
            return {Status::Legacy, QString::fromUtf8(QByteArray::fromStdString(plain))};
#endif
        return {Status::Legacy, stored};
    }

    if (stored == QLatin1String(askAgainMark))
        return {Status::AskAgain, {}};
    bool ok = false;
    const QByteArray sealed = decodeBase64Strict(stored.mid(int(qstrlen(marker))), ok);
    if (!ok)
        return {Status::Unreadable, {}};
#ifdef _WIN32
    std::string plain;
    if (!DataProtectionWin::unprotect(sealed.toStdString(), plain))
        return {Status::Unreadable, {}};
    return {Status::Plain, QString::fromUtf8(QByteArray::fromStdString(plain))};
#else
    QByteArray key;
    {
        std::lock_guard guard(lock());
        key = existingKey();
    }
    QByteArray plain;
    if (key.isEmpty() || !open(key, sealed, plain))
        return {Status::Unreadable, {}};
    return {Status::Plain, QString::fromUtf8(plain)};
#endif
}

void setKeyDirectory(const QString &dir)
{
    std::lock_guard guard(lock());
    directoryOverride() = dir;
#ifndef _WIN32
    cachedKey().clear();
#endif
    keyTakenAnnounced() = false;
    keyTakenPending() = false;
}

void setKeyTakenListener(std::function<void()> listener)
{
    std::function<void()> announce;
    {
        std::lock_guard guard(lock());
        keyTakenListener() = std::move(listener);
        if (keyTakenPending() && keyTakenListener()) {
            keyTakenPending() = false;
            announce = keyTakenListener();
        }
    }
    if (announce)
        announce();
}

QString keyDirectory()
{
    std::lock_guard guard(lock());
#ifdef _WIN32
    return directoryOverride();
#else
    return directoryOverride().isEmpty() ? defaultDirectory() : directoryOverride();
#endif
}

QString keyFilePath()
{
    return keyDirectory() + QStringLiteral("/data_protection.key");
}

}   // namespace DataProtection
