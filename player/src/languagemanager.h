#pragma once
// LanguageManager: the one translation catalogue of the player's interface. It loads one of the
// catalogues ":/translations/ZelvoPlayer_<tag>.qm" ("en_US", "zh_CN", "zh_HK") and re-translates
// the QML engine. A catalogue that fails to load leaves the one in use installed.

#include <QLocale>
#include <QObject>
#include <QString>

class CatalogueSwitcher;
class QQmlEngine;

class LanguageManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentLanguage READ currentLanguage NOTIFY languageChanged)

public:
    // The process-wide manager. The first call needs the engine and installs "en_US"; without an
    // engine before that: a warning and null. Later calls ignore the argument.
    static LanguageManager *instance(QQmlEngine *engine = nullptr);

    QString currentLanguage() const;

    // Nothing when `language` is already current. Otherwise loads its catalogue and emits
    // languageChanged, whether or not the load succeeded.
    Q_INVOKABLE void switchLanguage(const QString &language);

    // The catalogue chosen by the settings value "language" ("en", "hans", "hant"; anything else
    // follows the locale). Empty: no switch (Chinese in a script that is neither simplified nor
    // traditional).
    static QString catalogueForSetting(const QString &setting, const QLocale &system = QLocale::system());

    // Switches to the catalogue the settings value chooses; nothing when the choice is "no switch"
    // or the manager does not exist yet.
    static void applySetting(const QString &setting, const QLocale &system = QLocale::system());

signals:
    void languageChanged();

private:
    explicit LanguageManager(QQmlEngine *engine);
    bool loadTranslation(const QString &language);

    CatalogueSwitcher *switcher = nullptr;
};
