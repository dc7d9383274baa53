// The loading side of the accessor `S` and its QML face; the getters are generated.

#include "generated/l10n.h"

#include "failuretexts/language.h"
#include "l10n/message_lookup.h"

#include <QQmlEngine>

#include <stdexcept>

namespace {

std::shared_ptr<S> &currentSlot()
{
    static std::shared_ptr<S> slot;
    return slot;
}

// The name a locale is loaded under: a country that is present but empty is left out.
QString loadName(const Locale &locale)
{
    if (locale.countryCode && locale.countryCode->isEmpty())
        return locale.languageCode;
    return locale.toString();
}

}   // namespace

S &S::current()
{
    S *s = maybeCurrent();
    if (!s)
        throw std::logic_error("No language is loaded yet: load one with S::load before reading S::current");
    return *s;
}

S *S::maybeCurrent()
{
    return currentSlot().get();
}

std::shared_ptr<S> S::load(const Locale &locale)
{
    const QString name = l10n::canonicalizedLocale(loadName(locale));
    // Whatever the result: a locale without a table simply leaves every getter in English.
    l10n::initializeMessages(name);
    l10n::setDefaultLocale(name);
    // The failure texts (libs/failuretexts, shared with the player program) follow the interface.
    failuretexts::setLanguage(failuretexts::languageOfName(name).value_or(failuretexts::Language::english));
    auto loaded = std::make_shared<S>();
    currentSlot() = loaded;
    l10n::notifyLoadCompleted();
    return loaded;
}

std::shared_ptr<S> S::loadForLanguageSetting(const QString &languageSetting)
{
    const Locale wanted = resolveLocale(localeForLanguageSetting(languageSetting), systemLocales());
    const QString name = l10n::canonicalizedLocale(loadName(wanted));
    if (currentSlot() && l10n::defaultLocale() == name)
        return currentSlot();
    return load(wanted);
}

SQml::SQml(QObject *parent)
    : QObject(parent)
{
    _listener = l10n::addLoadListener([this] { emit textsChanged(); });
}

SQml::~SQml()
{
    l10n::removeLoadListener(_listener);
}

SQml *SQml::instance()
{
    // Never destroyed: QML engines may outlive any owner we could give it.
    static SQml *const s = new SQml;
    return s;
}

void registerMessagesForQml(const char *uri, int versionMajor, int versionMinor)
{
    qmlRegisterSingletonInstance(uri, versionMajor, versionMinor, "S", SQml::instance());
}
