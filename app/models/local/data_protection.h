#pragma once

// Protection of the secrets `app` keeps at rest for the user: server passwords and login results,
// the WebDAV password, the Trakt tokens.
//
// A protected value is the text "zdp1:" followed by the Base64 of the protected bytes. On Linux the
// bytes are AES-256-GCM (12-byte nonce, ciphertext, 16-byte tag) under a random per-user key kept
// in a file only its owner can read; on Windows they are a DPAPI blob in the current user's scope.
//
// The marker keeps three cases apart when a value is read back:
//   - Plain:      a protected value that opened; `value` is the secret.
//   - Legacy:     a value written before protection existed (no marker); `value` is the text as
//                 stored and the caller should store it protected at its next write.
//   - Unreadable: a protected value that does not open (key lost, value damaged); `value` is empty.
//                 It must never be taken as the secret itself and sent to a server.
//
// All functions are safe to call from any thread (the server database calls them on its worker).

#include <QString>

#include <stdexcept>

class DataProtectionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct UnprotectResult
{
    enum class Status { Plain,
                        Legacy,
                        Unreadable };

    Status status = Status::Plain;
    QString value;

    bool isReadable() const { return status != Status::Unreadable; }
    // True when the stored form should be replaced by a freshly protected one.
    bool needsProtection() const { return status == Status::Legacy; }
};

namespace DataProtection {

inline constexpr const char *marker = "zdp1:";

// The protected form of `plain`; the empty text stays empty. On Linux the key is made here when
// there is none yet, or when the key file is missing or damaged (a damaged file is kept aside as
// "data_protection.key.damaged"); values protected under a lost key stay unreadable. Throws
// DataProtectionError, naming the file, when no key can be obtained: a key file that exists but
// cannot be read (a folder, no permission) is never replaced.
QString protect(const QString &plain);

// Reads a stored value; the empty text reads as the empty secret (Plain). Never makes a key: with
// the key missing or unreadable every protected value is Unreadable, and opens again once the
// key is back.
UnprotectResult unprotect(const QString &stored);

// True when `stored` carries the protection marker.
bool isProtected(const QString &stored);

// Linux: the folder of the key file "data_protection.key". Defaults to "<config>/zelvo" of the
// user's configuration folder. Changing it drops the key held in memory (tests use this to simulate
// a lost key).
void setKeyDirectory(const QString &dir);
QString keyDirectory();
QString keyFilePath();

}   // namespace DataProtection
