#include "languagemanager.h"

#include "catalogueswitcher.h"
#include "failuretexts/language.h"

#include <QDebug>
#include <QPointer>
#include <QQmlEngine>

namespace {

QPointer<LanguageManager> g_languageManager;

}   // namespace

LanguageManager *LanguageManager::instance(QQmlEngine *engine)
{
    if (g_languageManager)
        return g_languageManager;
    if (!engine) {
        qWarning() << "LanguageManager::instance() - QQmlEngine is required for first initialization!";
        return nullptr;
    }
    // Lives until the process ends.
    g_languageManager = new LanguageManager(engine);
    g_languageManager->loadTranslation(QStringLiteral("en_US"));
    return g_languageManager;
}

LanguageManager::LanguageManager(QQmlEngine *engine)
    : switcher(new CatalogueSwitcher(QStringLiteral(":/translations/ZelvoPlayer_%1.qm"), this))
{
    switcher->setEngine(engine);
}

QString LanguageManager::currentLanguage() const
{
    const QString current = switcher->currentLanguage();
    // Until a catalogue has loaded the interface speaks its source language, English.
    return current.isEmpty() ? QStringLiteral("en_US") : current;
}

void LanguageManager::switchLanguage(const QString &language)
{
    if (language == currentLanguage())
        return;
    loadTranslation(language);
    emit languageChanged();
}

bool LanguageManager::loadTranslation(const QString &language)
{
    // The switcher keeps the catalogue in use when the new one cannot be read, and logs the path.
    if (!switcher->switchLanguage(language))
        return false;
    // The failure texts shared with `app` (libs/failuretexts) follow the catalogue.
    failuretexts::setLanguage(failuretexts::languageOfName(language).value_or(failuretexts::Language::english));
    return true;
}

QString LanguageManager::catalogueForSetting(const QString &setting, const QLocale &system)
{
    if (setting == QLatin1String("en"))
        return QStringLiteral("en_US");
    if (setting == QLatin1String("hans"))
        return QStringLiteral("zh_CN");
    if (setting == QLatin1String("hant"))
        return QStringLiteral("zh_HK");
    if (system.language() != QLocale::Chinese)
        return QStringLiteral("en_US");
    if (system.script() == QLocale::SimplifiedHanScript)
        return QStringLiteral("zh_CN");
    if (system.script() == QLocale::TraditionalHanScript)
        return QStringLiteral("zh_HK");
    return {};
}

void LanguageManager::applySetting(const QString &setting, const QLocale &system)
{
    const QString catalogue = catalogueForSetting(setting, system);
    if (catalogue.isEmpty())
        return;
    if (LanguageManager *manager = g_languageManager.data()) {
        manager->switchLanguage(catalogue);
        return;
    }
    // No interface to translate (yet): what the user reads of a failure still speaks the setting.
    failuretexts::setLanguage(failuretexts::languageOfName(catalogue).value_or(failuretexts::Language::english));
}
