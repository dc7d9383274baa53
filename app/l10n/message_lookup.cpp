/*
 * Finds the interface's texts by key in compiled tables and puts arguments into them.
 * `initializeMessages` picks the table that suits a locale name and enters it in a process-wide
 * registry; `lookupMessage` then reads the table of the default locale, which is set separately
 * through `setDefaultLocale`. Where a locale, table or key is not found, the caller's default text
 * is used. The registry takes no lock, so calls that change it must not overlap with others.
 */
#include "l10n/message_lookup.h"

#include "utils/number_text.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <map>

namespace l10n {

// --- tables -----------------------------------------------------------------------------------

MessageLookup::MessageLookup(QString localeName, const MessageEntry *entries, int count)
    : _localeName(std::move(localeName)), _entries(entries), _count(count)
{
}

// A binary search: the entries must be sorted by key in `strcmp` order, or keys that are present
// will be missed.
const MessageEntry *MessageLookup::entry(const char *key) const
{
    if (!key)
        return nullptr;
    const MessageEntry *end = _entries + _count;
    const MessageEntry *found = std::lower_bound(_entries, end, key, [](const MessageEntry &e, const char *k) {
        return std::strcmp(e.key, k) < 0;
    });
    return found != end && std::strcmp(found->key, key) == 0 ? found : nullptr;
}

QStringList MessageLookup::keys() const
{
    QStringList out;
    out.reserve(_count);
    for (int i = 0; i < _count; ++i)
        out << QString::fromLatin1(_entries[i].key);
    return out;
}

// A piece with a negative `arg` is literal text, which must end in a zero character; otherwise
// `arg` is an index into `args`. An index beyond the arguments adds nothing: the pieces "Page ",
// 0, " of ", 1 with the single argument "3" give "Page 3 of ".
QString MessageLookup::evaluate(const MessageEntry &entry, const QStringList &args)
{
    QString out;
    for (int i = 0; i < entry.pieceCount; ++i) {
        const MessagePiece &piece = entry.pieces[i];
        if (piece.arg < 0)
            out += QString::fromUtf16(piece.text);
        else if (piece.arg < args.size())
            out += args.at(piece.arg);
    }
    return out;
}

std::optional<QString> MessageLookup::evaluate(const char *key, const QStringList &args) const
{
    const MessageEntry *e = entry(key);
    if (!e)
        return std::nullopt;
    // An empty message is still a value; only an unknown key gives none.
    return evaluate(*e, args);
}

// --- argument texts ---------------------------------------------------------------------------

QString argText(qint64 value)
{
    return QString::number(value);
}

QString argText(int value)
{
    return QString::number(value);
}

// Reals always show that they are reals: 24 -> "24.0", 23.976 -> "23.976".
QString argText(double value)
{
    return formatReal(value);
}

QString argText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString argText(const QString &value)
{
    return value;
}

QString argText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    // Signed and unsigned integers are read apart so that values above the signed 64-bit range
    // keep their digits: 18446744073709551615 read as signed would print as -1.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return argText(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return argText(value.toDouble());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(value.toULongLong());
    default:
        return value.toString();
    }
}

// --- locale names -----------------------------------------------------------------------------

QString canonicalizedLocale(const QString &name)
{
    if (name == u"C")
        return QStringLiteral("en_ISO");
    // Only names with a separator right after a two-letter language are rewritten: "zh-hk" becomes
    // "zh_HK". A region part longer than three characters keeps its case, so "zh-Hans" becomes
    // "zh_Hans" and still matches its table.
    if (name.size() < 5)
        return name;
    if (name.at(2) != u'-' && name.at(2) != u'_')
        return name;
    QString region = name.mid(3);
    if (region.size() <= 3)
        region = region.toUpper();
    return name.left(2) + u'_' + region;
}

QString shortLocale(const QString &name)
{
    if (name == u"root")
        return name;
    if (name.size() < 2)
        return name;
    return name.left(2).toLower();
}

std::optional<QString> verifiedLocale(const QString &name, const std::function<bool(const QString &)> &exists)
{
    if (exists(name))
        return name;
    // Tried from the closest form to the loosest: with only "en" present, "en_US" fails as it is
    // and in canonical form, then matches as "en". "zh_TW" shortens to "zh", which does not match
    // "zh_Hant"; a Chinese table is found only by a name that carries the script.
    for (const QString &form : {canonicalizedLocale(name), shortLocale(name), QStringLiteral("fallback")}) {
        if (exists(form))
            return form;
    }
    return std::nullopt;
}

// --- process-wide look-up ---------------------------------------------------------------------

namespace {

struct Registry
{
    std::optional<QString> defaultLocale;
    // True until the first `addLocale`; while it is, `lookupMessage` does not search at all.
    bool placeholder = true;
    QHash<QString, const MessageLookup *> tables;
    // Ordered by id, so listeners run in the order in which they were added.
    std::map<int, std::function<void()>> listeners;
    int nextListener = 0;
};

Registry &registry()
{
    // Made on first use, so it is ready even for a caller that runs during static initialisation.
    static Registry r;
    return r;
}

}   // namespace

std::optional<QString> defaultLocale()
{
    return registry().defaultLocale;
}

void setDefaultLocale(const QString &name)
{
    registry().defaultLocale = name;
}

bool lookupIsPlaceholder()
{
    return registry().placeholder;
}

void addLocale(const QString &name, const MessageFinder &finder)
{
    Registry &r = registry();
    r.placeholder = false;
    // The first table entered under a name stays; the finder is not asked again.
    if (r.tables.contains(name))
        return;
    const QString canonical = canonicalizedLocale(name);
    if (const MessageLookup *table = finder(canonical)) {
        // Entered under both spellings so that either finds it directly. Only the pointer is kept:
        // the table must outlive the registry's use of it.
        r.tables.insert(name, table);
        r.tables.insert(canonical, table);
    }
}

QStringList registeredLocales()
{
    QStringList names = registry().tables.keys();
    // The hash has no fixed order; sorting gives the same list each time.
    names.sort();
    return names;
}

QString lookupMessage(const char *key, const QString &defaultText, const QStringList &args)
{
    const Registry &r = registry();
    if (r.placeholder)
        return defaultText;
    // Before any load the look-up follows the platform's default, which has no table here.
    const QString name = r.defaultLocale.value_or(QStringLiteral("en_US"));
    // Tables of languages loaded earlier stay registered, but only forms of the current name are
    // tried: after English, a switch to "zh_TW" finds no table and gives the default text.
    const QString verified = verifiedLocale(name, [&r](const QString &n) { return r.tables.contains(n); }).value_or(name);
    const MessageLookup *table = r.tables.value(verified);
    if (!table)
        return defaultText;
    const MessageEntry *entry = table->entry(key);
    // `args` go only into a table's message; the default text is returned as it stands.
    return entry ? MessageLookup::evaluate(*entry, args) : defaultText;
}

// --- loading chain ----------------------------------------------------------------------------

const QStringList &deferredLibraries()
{
    // These names must match those in `findExact` letter for letter: a name listed only here would
    // pass `initializeMessages` and then get no table of its own.
    static const QStringList names{QStringLiteral("en"), QStringLiteral("zh_Hans"), QStringLiteral("zh_Hant")};
    return names;
}

const MessageLookup *findExact(const QString &localeName)
{
    if (localeName == u"en")
        return &messages_en();
    if (localeName == u"zh_Hans")
        return &messages_zh_Hans();
    if (localeName == u"zh_Hant")
        return &messages_zh_Hant();
    return nullptr;
}

bool messagesExistFor(const QString &localeName)
{
    // A table that throws while being fetched counts as absent, so `verifiedLocale` goes on to the
    // next form of the name.
    try {
        return findExact(localeName) != nullptr;
    } catch (...) {
        return false;
    }
}

const MessageLookup *findGeneratedMessagesFor(const QString &localeName)
{
    const auto available = verifiedLocale(localeName, messagesExistFor);
    return available ? findExact(*available) : nullptr;
}

bool initializeMessages(const QString &localeName)
{
    const auto available = verifiedLocale(localeName, [](const QString &n) { return deferredLibraries().contains(n); });
    // Nothing is registered then, and tables entered before remain.
    if (!available)
        return false;
    // The compiled tables need no loading step: they are built on first use by the finder.
    addLocale(*available, findGeneratedMessagesFor);
    return true;
}

int addLoadListener(std::function<void()> listener)
{
    Registry &r = registry();
    const int id = r.nextListener++;
    r.listeners.emplace(id, std::move(listener));
    return id;
}

void removeLoadListener(int id)
{
    // An unknown id is ignored; ids start at 0, so -1 can stand for "no listener".
    registry().listeners.erase(id);
}

void notifyLoadCompleted()
{
    // Copy: a listener may add or remove listeners.
    const auto listeners = registry().listeners;
    // A listener added during this round first runs at the next load.
    for (const auto &[id, listener] : listeners)
        listener();
}

}   // namespace l10n
