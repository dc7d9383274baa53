#pragma once
// Message tables and the process-wide message look-up behind the accessor `S`.
//
// A table (`MessageLookup`) maps a message key to an entry: a list of literal pieces and argument
// places. The three tables of the application are compiled in (generated from app/l10n/*.json) and
// are built the first time their locale name is asked for. The look-up keeps the default locale
// name (the language loaded last) and the registry of tables made available so far; every getter
// of `S` asks it for its key with its English default text and its arguments' texts.
//
// Everything here runs on the UI thread; nothing is locked.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace l10n {

// One piece of an entry: literal text (arg < 0) or the place of argument `arg` (0-based).
struct MessagePiece
{
    int arg;
    const char16_t *text;
};

struct MessageEntry
{
    const char *key;   // ascending order within a table (byte order)
    const MessagePiece *pieces;
    int pieceCount;
};

// The table of one language.
class MessageLookup
{
public:
    MessageLookup(QString localeName, const MessageEntry *entries, int count);

    // "en", "zh_Hans" or "zh_Hant" for the compiled tables; also the table's text form.
    const QString &localeName() const { return _localeName; }
    QString toString() const { return _localeName; }

    // The entry of an exact, case-sensitive key match, or null.
    const MessageEntry *entry(const char *key) const;
    bool contains(const char *key) const { return entry(key) != nullptr; }
    QStringList keys() const;

    // The text of `key` with the arguments' texts in the getter's order, or none when the table
    // lacks the key. A text entry ignores the arguments; an argument place beyond the given
    // arguments stays empty.
    std::optional<QString> evaluate(const char *key, const QStringList &args = {}) const;

    static QString evaluate(const MessageEntry &entry, const QStringList &args);

private:
    QString _localeName;
    const MessageEntry *_entries;
    int _count;
};

// The compiled tables (generated sources).
const MessageLookup &messages_en();
const MessageLookup &messages_zh_Hans();
const MessageLookup &messages_zh_Hant();

// Text forms of arguments: integers in decimal; reals in their shortest form that reads back to the
// same value, always with a fractional part (24 -> "24.0"); truth values "true"/"false"; texts as
// they are; other values by their text form (an empty value reads "null").
QString argText(qint64 value);
QString argText(int value);
QString argText(double value);
QString argText(bool value);
QString argText(const QString &value);
QString argText(const QVariant &value);

// Locale names as the look-up canonicalises them: "-" becomes "_", a region of up to three
// letters is upper-cased ("en-us" -> "en_US"), "C" becomes "en_ISO"; "zh_Hans" stays.
QString canonicalizedLocale(const QString &name);
// The language part of a locale name ("zh_Hans_CN" -> "zh").
QString shortLocale(const QString &name);
// The first of `name`, its canonical form, its language part and "fallback" for which `exists`
// answers true; none when no form exists.
std::optional<QString> verifiedLocale(const QString &name, const std::function<bool(const QString &)> &exists);

// --- process-wide look-up ---------------------------------------------------------------------

// The name of the last completed load; none before the first.
std::optional<QString> defaultLocale();
void setDefaultLocale(const QString &name);

// A finder gives the table of a locale name, or null.
using MessageFinder = std::function<const MessageLookup *(const QString &localeName)>;

// True until the first `initializeMessages` that found a table: the look-up then answers every
// request with the default text.
bool lookupIsPlaceholder();
// Registers `name` with `finder`: nothing happens when a table is already registered under the
// name; otherwise the finder is asked with the canonical name and a table it gives is stored under
// both the name and the canonical name. Replaces the placeholder by an empty registry first.
void addLocale(const QString &name, const MessageFinder &finder);
// The locale names that have a registered table.
QStringList registeredLocales();

// The text of `key` in the default locale's table, applied to `args`; `defaultText` when the
// look-up is the placeholder, the default locale has no table, or the table lacks the key.
QString lookupMessage(const char *key, const QString &defaultText, const QStringList &args);

// --- loading chain ----------------------------------------------------------------------------

// The locale names with a compiled table, "en", "zh_Hans" and "zh_Hant".
const QStringList &deferredLibraries();
// The compiled table of exactly "en", "zh_Hans" or "zh_Hant"; null for any other name.
const MessageLookup *findExact(const QString &localeName);
bool messagesExistFor(const QString &localeName);
const MessageLookup *findGeneratedMessagesFor(const QString &localeName);
// Makes the table of `localeName` (or of its first fallback form that has one) available to the
// look-up. False, with nothing registered, when no form has a table.
bool initializeMessages(const QString &localeName);

// Callbacks run after every completed load (the QML face of `S` re-reads its texts).
int addLoadListener(std::function<void()> listener);
void removeLoadListener(int id);
void notifyLoadCompleted();

}   // namespace l10n
