/*
 * Gives each tab its stored name, the key of its label text and the label itself in a loaded
 * language. The three tables are kept by hand, so a new tab needs an entry in each of them.
 */
#include "models/local/view_tab.h"

#include "generated/l10n.h"

const EnumMeta &enumMeta(ViewTab)
{
    // Built once, on the first call, with the names in the order of the enumerators.
    static const EnumMeta meta{QStringLiteral("ViewTab"), {QStringLiteral("all"), QStringLiteral("resume"), QStringLiteral("genre"), QStringLiteral("tag"), QStringLiteral("favorite"), QStringLiteral("boxSet"), QStringLiteral("folder"), QStringLiteral("studio")}};
    return meta;
}

// The key can differ from the stored name: resume gives viewResumes and genre gives genres.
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

QString getLabel(ViewTab value, const S &s)
{
    switch (value) {
    case ViewTab::all:
        return s.all();
    case ViewTab::resume:
        return s.viewResumes();
    case ViewTab::genre:
        return s.genres();
    case ViewTab::tag:
        return s.tags();
    case ViewTab::favorite:
        return s.favorites();
    case ViewTab::boxSet:
        return s.boxSets();
    case ViewTab::folder:
        return s.folders();
    case ViewTab::studio:
        return s.studios();
    }
    // Reached only by a number cast to ViewTab that matches no enumerator; labelKey falls back to
    // "all" there instead.
    return QString();
}

QString getLabel(ViewTab value)
{
    return getLabel(value, S::current());
}
