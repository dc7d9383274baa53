#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTranslator>

class QQmlEngine;

// Loads and installs one translation catalogue at a time, chosen by a language tag ("en_US", "zh_CN",
// "zh_HK") that fills the placeholder of a path pattern such as ":/translations/ZelvoPlayer_%1.qm".
//
// A catalogue is loaded into a translator of its own and installed only when loading succeeded; the
// catalogue in use stays installed and the current tag unchanged otherwise, so a broken or missing file
// never leaves the interface showing message identifiers, and switching back keeps working.
class CatalogueSwitcher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentLanguage READ currentLanguage NOTIFY languageChanged)

public:
    explicit CatalogueSwitcher(QString pathPattern, QObject *parent = nullptr);
    ~CatalogueSwitcher() override;

    // The engine whose translated texts are re-evaluated after each successful switch (may be none).
    void setEngine(QQmlEngine *engine);

    QString pathFor(const QString &tag) const { return _pattern.arg(tag); }
    QString currentLanguage() const { return _current; }
    bool hasCatalogue() const { return _installed != nullptr; }

    // Nothing (true) when `tag` is already loaded. Otherwise loads the catalogue of `tag`; on success
    // swaps it in, records the tag, retranslates and returns true; on failure logs
    // "Failed to load translation file:" with the path and returns false, keeping what was installed.
    // languageChanged is emitted after every attempt that was not a no-op.
    bool switchLanguage(const QString &tag);

signals:
    void languageChanged();

private:
    QString _pattern;
    QString _current;
    QTranslator *_installed = nullptr;
    QPointer<QQmlEngine> _engine;
};
