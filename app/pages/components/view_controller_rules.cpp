#include "view_controller_rules.h"

#include "models/local/sort_by.h"
#include "models/local/sort_order.h"
#include "models/local/view_filter_play_state.h"
#include "s.h"

#include <algorithm>

namespace {

const QStringList &listKeys()
{
    static const QStringList keys{QStringLiteral("genres"), QStringLiteral("tags"), QStringLiteral("years"),
                                  QStringLiteral("studios"), QStringLiteral("officialRatings")};
    return keys;
}

bool sameEntry(const QVariant &a, const QVariant &b)
{
    return NameIdEntry::from(a) == NameIdEntry::from(b);
}

int indexIn(const QVariantList &list, const QVariant &entry)
{
    for (int i = 0; i < list.size(); ++i) {
        if (sameEntry(list.at(i), entry))
            return i;
    }
    return -1;
}

}   // namespace

QString ViewControllerRules::sortLabel(const QString &sortBy)
{
    const std::optional<SortBy> key = enumFromName<SortBy>(sortBy);
    if (!key)
        return {};
    try {
        return getLabel(*key);
    } catch (const std::exception &) {
        return {};
    }
}

QString ViewControllerRules::playStateLabel(const QString &playState)
{
    const ViewFilterPlayState state = enumFromName<ViewFilterPlayState>(playState).value_or(ViewFilterPlayState::all);
    try {
        return getDisplayName(state);
    } catch (const std::exception &) {
        return {};
    }
}

QStringList ViewControllerRules::playStates()
{
    return enumMetaOf<ViewFilterPlayState>().names;
}

SortPick ViewControllerRules::pickSort(const QString &currentKey, const QString &currentOrder,
                                       const QString &pickedKey, const QString &newKeyOrder)
{
    QString order;
    if (pickedKey == currentKey)
        order = currentOrder == enumName(SortOrder::ascending) ? enumName(SortOrder::descending)
                                                               : enumName(SortOrder::ascending);
    else
        order = newKeyOrder;
    return {.sortBy = pickedKey, .sortOrder = order};
}

bool ViewControllerRules::isFilterActive(const QVariantMap &filter)
{
    const QString playState = filter.value(QStringLiteral("playState")).toString();
    if (!playState.isEmpty() && playState != enumName(ViewFilterPlayState::all))
        return true;
    if (filter.value(QStringLiteral("favoritesOnly")).toBool())
        return true;
    return std::any_of(listKeys().begin(), listKeys().end(),
                       [&filter](const QString &key) { return !NameIdEntry::listFrom(filter.value(key)).isEmpty(); });
}

QVariantMap ViewControllerRules::clearedFilter()
{
    return filter(enumName(ViewFilterPlayState::all), false, {}, {}, {}, {}, {});
}

QVariantMap ViewControllerRules::filter(const QString &playState, bool favoritesOnly, const QVariantList &genres,
                                        const QVariantList &tags, const QVariantList &years,
                                        const QVariantList &studios, const QVariantList &officialRatings)
{
    return {{QStringLiteral("playState"), playState.isEmpty() ? enumName(ViewFilterPlayState::all) : playState},
            {QStringLiteral("favoritesOnly"), favoritesOnly},
            {QStringLiteral("genres"), genres},
            {QStringLiteral("tags"), tags},
            {QStringLiteral("years"), years},
            {QStringLiteral("studios"), studios},
            {QStringLiteral("officialRatings"), officialRatings}};
}

bool ViewControllerRules::isSelected(const QVariantList &selection, const QVariant &entry)
{
    return indexIn(selection, entry) >= 0;
}

QVariantList ViewControllerRules::toggle(const QVariantList &selection, const QVariantList &values,
                                         const QVariant &entry)
{
    QVariantList next = selection;
    const int at = indexIn(next, entry);
    if (at >= 0)
        next.removeAt(at);
    else
        next << QVariant::fromValue(NameIdEntry::from(entry));
    // Stable: entries missing from the values (-1) first, in the order they had.
    std::stable_sort(next.begin(), next.end(), [&values](const QVariant &a, const QVariant &b) {
        return indexIn(values, a) < indexIn(values, b);
    });
    return next;
}

bool ViewControllerRules::sameSelection(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!sameEntry(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

QString ViewControllerRules::selectionText(const QVariantList &selection)
{
    if (selection.isEmpty()) {
        try {
            return S::current().any();
        } catch (const std::exception &) {
            return QStringLiteral("Any");
        }
    }
    QStringList names;
    for (const QVariant &entry : selection)
        names << NameIdEntry::from(entry).name;
    return names.join(QStringLiteral(" / "));
}
