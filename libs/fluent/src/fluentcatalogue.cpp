#include "fluentcatalogue.h"

#include "catalogueswitcher.h"

#include <QQmlEngine>

namespace fluentcatalogue {

namespace {

CatalogueSwitcher &switcher()
{
    // Never destroyed: the texts are read until the last window goes.
    static CatalogueSwitcher *const s = new CatalogueSwitcher(QStringLiteral(":/fluent/translations/fluent_%1.qm"));
    return *s;
}

}   // namespace

bool use(const QString &tag, QQmlEngine *engine)
{
    switcher().setEngine(engine);
    return switcher().switchLanguage(tag);
}

QString current()
{
    return switcher().currentLanguage();
}

}   // namespace fluentcatalogue
