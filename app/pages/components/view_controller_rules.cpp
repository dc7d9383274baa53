/*
 * Pure functions over names, entries and filters; nothing is stored between calls. Entry
 * comparisons all go through `sameEntry`, which converts both sides to NameIdEntry first, so a
 * record and a JS object with equal values match. `indexIn` builds on it and serves both the
 * membership test and the ordering in `toggle`. Label lookups turn exceptions into a plain text
 * result, so none of them reaches the QML caller.
 */
#include "view_controller_rules.h"

#include "models/local/sort_by.h"
#include "models/local/sort_order.h"
#include "models/local/view_filter_play_state.h"
#include "s.h"

#include <algorithm>

namespace {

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
    // Unlike an unknown sort key, which gives an empty label, an unknown or empty play state reads
    // as `all`.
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
    // Picking "sortName" while it is current with "ascending" gives "descending". Any other
    // current order, an empty one included, gives "ascending".
    if (pickedKey == currentKey)
        order = currentOrder == enumName(SortOrder::ascending) ? enumName(SortOrder::descending)
                                                               : enumName(SortOrder::ascending);
    else
        order = newKeyOrder;
    return {.sortBy = pickedKey, .sortOrder = order};
}

bool ViewControllerRules::isFilterActive(const LibraryFilter &filter)
{
    // Empty and "all" both mean no narrowing by play state, so neither makes the filter active.
    if (!filter.playState.isEmpty() && filter.playState != enumName(ViewFilterPlayState::all))
        return true;
    return filter.favoritesOnly || !filter.genres.isEmpty() || !filter.tags.isEmpty() || !filter.years.isEmpty()
        || !filter.studios.isEmpty() || !filter.officialRatings.isEmpty();
}

LibraryFilter ViewControllerRules::clearedFilter()
{
    return {};
}

LibraryFilter ViewControllerRules::filter(const QString &playState, bool favoritesOnly, const QVariantList &genres,
                                          const QVariantList &tags, const QVariantList &years,
                                          const QVariantList &studios, const QVariantList &officialRatings)
{
    return {.playState = playState.isEmpty() ? enumName(ViewFilterPlayState::all) : playState,
            .favoritesOnly = favoritesOnly,
            .genres = NameIdEntry::listFrom(genres),
            .tags = NameIdEntry::listFrom(tags),
            .years = NameIdEntry::listFrom(years),
            .studios = NameIdEntry::listFrom(studios),
            .officialRatings = NameIdEntry::listFrom(officialRatings)};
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
    // Only the first match goes; a duplicate entry would stay selected. An added entry is stored
    // as a NameIdEntry, whatever form it arrived in.
    if (at >= 0)
        next.removeAt(at);
    else
        next << QVariant::fromValue(NameIdEntry::from(entry));
    // Stable: entries missing from the values (-1) first, in the order they had.
    std::stable_sort(next.begin(), next.end(), [&values](const QVariant &a, const QVariant &b) {
        // With values A, B, C and a selection of C, toggling A first gives C, A with positions 2
        // and 0, which sorts to A, C. Each comparison searches `values` twice from the start, so
        // the cost grows with both lists.
        return indexIn(values, a) < indexIn(values, b);
    });
    return next;
}

bool ViewControllerRules::sameSelection(const QVariantList &a, const QVariantList &b)
{
    // Order matters here: A, B and B, A count as different. Selections built by `toggle` against
    // the same values share one order, which makes the pairwise check enough for them.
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
        // The placeholder must always have a text, so a failing lookup falls back to a fixed
        // English word.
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
