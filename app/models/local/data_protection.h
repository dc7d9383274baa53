#pragma once

// Protection of the secrets `app` keeps at rest for the user: server passwords and login results,
// the WebDAV password, the Trakt tokens.
//
// A protected value is the text "zdp1:" followed by the Base64 of the protected bytes. On Linux the
// bytes are AES-256-GCM (12-byte nonce, ciphertext, 16-byte tag) under a random per-user key kept
// in a file only its owner can read; on Windows they are a DPAPI blob in the current user's scope.
//
// The marker keeps four cases apart when a value is read back:
//   - Plain:      a protected value that opened; `value` is the secret.
//   - Legacy:     a value written before protection existed (no marker); `value` is the text as
//                 stored and the caller should store it protected at its next write.
//   - Unreadable: a protected value that does not open (key lost, value damaged); `value` is empty.
//                 It must never be taken as the secret itself and sent to a server.
//   - AskAgain:   the mark "asked again" (askAgainMark) stored in place of a secret that only a key
//                 which is no longer the key opened; `value` is empty. The user is asked for it.
// Unreadable and AskAgain values are never sent anywhere: the user is asked instead.
//
// One key at a time. The key in the key file is the key; every stored secret is protected under it
// or is not stored at all. Reading never changes anything: with the key file missing or unreadable
// the values stay as they are, and putting the file back makes them readable again. The first
// time a run protects a value, it takes a key for writing (the one in the file, or a new one when
// the file is missing or damaged) and the key-taken listener brings every stored secret under that
// key at once: a value the key opens stays; a value stored before protection existed is protected
// under it; a value the key does not open, which only a lost or other key could read, is replaced
// by the mark "asked again". No secret is then left under a key that is no longer the key, and no
// two keys are needed to read what is stored. An old key file put back after that opens nothing
// stored (everything it opened was marked) and is taken like any other key: what it does not open
// is asked again, never sent.
//
// All functions are safe to call from any thread (the server database calls them on its worker).

#include <QString>

#include <functional>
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
                        Unreadable,
                        AskAgain };

    Status status = Status::Plain;
    QString value;

    // False for Unreadable and AskAgain: the user must be asked for the secret.
    bool isReadable() const { return status != Status::Unreadable && status != Status::AskAgain; }
    // True when the stored form should be replaced by a freshly protected one.
    bool needsProtection() const { return status == Status::Legacy; }
};

namespace DataProtection {

inline constexpr const char *marker = "zdp1:";
// Stored in place of a secret that must be asked again. It carries the marker and is no Base64, so
// it reads as unreadable under any key and in earlier versions.
inline constexpr const char *askAgainMark = "zdp1:ask-again";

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

// True when `stored` carries the protection marker (the mark "asked again" included).
bool isProtected(const QString &stored);

// Called once for each key a run takes for writing, right after the first protect() took it (the
// key found in the file, or one made now), on that call's thread and outside any lock; the caller
// of protect() goes on at once. Its job: bring every stored secret under that key (see the rule
// above). A key taken before a listener was set is announced to the listener when it is set.
void setKeyTakenListener(std::function<void()> listener);

// Linux: the folder of the key file "data_protection.key". Defaults to "<config>/zelvo" of the
// user's configuration folder. Changing it drops the key held in memory (tests use this to simulate
// a lost key).
void setKeyDirectory(const QString &dir);
QString keyDirectory();
QString keyFilePath();

}   // namespace DataProtection
