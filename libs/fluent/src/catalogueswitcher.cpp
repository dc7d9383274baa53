/*
 * Swaps translation catalogues so that a failed load leaves the installed one untouched; the
 * switcher owns each translator it creates.
 */
#include "catalogueswitcher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlEngine>

CatalogueSwitcher::CatalogueSwitcher(QString pathPattern, QObject *parent)
    : QObject(parent), _pattern(std::move(pathPattern))
{
}

CatalogueSwitcher::~CatalogueSwitcher()
{
    if (_installed)
        QCoreApplication::removeTranslator(_installed);
}

void CatalogueSwitcher::setEngine(QQmlEngine *engine)
{
    _engine = engine;
}

bool CatalogueSwitcher::switchLanguage(const QString &tag)
{
    // The current tag starts out empty, so without the `_installed` test an empty tag would pass
    // as loaded.
    if (_installed && tag == _current)
        return true;
    const QString path = pathFor(tag);
    auto *next = new QTranslator(this);
    if (tag.isEmpty() || !next->load(path)) {
        delete next;
        qWarning() << "Failed to load translation file:" << path;
        emit languageChanged();
        return false;
    }
    QTranslator *previous = _installed;
    // Installed before the previous one is removed, so there is no moment without a catalogue.
    QCoreApplication::installTranslator(next);
    _installed = next;
    if (previous) {
        QCoreApplication::removeTranslator(previous);
        delete previous;
    }
    _current = tag;
    if (_engine)
        _engine->retranslate();
    emit languageChanged();
    return true;
}
