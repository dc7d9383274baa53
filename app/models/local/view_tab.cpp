#include "models/local/view_tab.h"

const EnumMeta &enumMeta(ViewTab)
{
    static const EnumMeta meta{QStringLiteral("ViewTab"), {QStringLiteral("all"), QStringLiteral("resume"), QStringLiteral("genre"), QStringLiteral("tag"), QStringLiteral("favorite"), QStringLiteral("boxSet"), QStringLiteral("folder"), QStringLiteral("studio")}};
    return meta;
}

QString labelKey(ViewTab value)
{
    switch (value) {
    case ViewTab::all:
        return QStringLiteral("all");
    case ViewTab::resume:
        return QStringLiteral("viewResumes");
    case ViewTab::genre:
        return QStringLiteral("genres");
    case ViewTab::tag:
        return QStringLiteral("tags");
    case ViewTab::favorite:
        return QStringLiteral("favorites");
    case ViewTab::boxSet:
        return QStringLiteral("boxSets");
    case ViewTab::folder:
        return QStringLiteral("folders");
    case ViewTab::studio:
        return QStringLiteral("studios");
    }
    return QStringLiteral("all");
}
