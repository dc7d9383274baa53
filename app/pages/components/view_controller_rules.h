#pragma once
// ViewControllerRules (QML singleton of ZelvoApp): the rules of the library control bar, its filter
// sheet and the multiple selector, on the forms the list holders hand to QML:
//   sort keys and orders by value name ("sortName", "ascending"), play states by value name
//   ("all", "isPlayed", ...), filter entries as NameIdEntry records (or JS objects with "id" and
//   "name"), and a filter as a LibraryFilter record (what ViewListHolder::setLibraryFilter takes).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "pages/components/library_filter.h"
#include "pages/components/name_id_entry.h"

// A sort of the library: key and order by value name.
struct SortPick
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString sortBy MEMBER sortBy)
    Q_PROPERTY(QString sortOrder MEMBER sortOrder)

public:
    QString sortBy;
    QString sortOrder;

    bool operator==(const SortPick &other) const = default;
};

class ViewControllerRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The label of a sort key (empty for an unknown name or a key without a label).
    Q_INVOKABLE static QString sortLabel(const QString &sortBy);
    // The label of a play state ("Any", "Played", ...).
    Q_INVOKABLE static QString playStateLabel(const QString &playState);
    // The play states of the sheet's menu, in order.
    Q_INVOKABLE static QStringList playStates();

    // The sort after a pick in the menu: the current key flips the order, another key takes
    // `newKeyOrder`.
    Q_INVOKABLE static SortPick pickSort(const QString &currentKey, const QString &currentOrder,
                                         const QString &pickedKey, const QString &newKeyOrder);

    // A filter narrows the list: a play state other than all, favourites only, or an entry in any
    // list (an entry missing from the offered values counts too).
    Q_INVOKABLE static bool isFilterActive(const LibraryFilter &filter);
    // Play state all, favourites off, every list empty.
    Q_INVOKABLE static LibraryFilter clearedFilter();
    // The seven values as one filter (an empty play state as all, absent lists as empty ones).
    Q_INVOKABLE static LibraryFilter filter(const QString &playState, bool favoritesOnly, const QVariantList &genres,
                                            const QVariantList &tags, const QVariantList &years,
                                            const QVariantList &studios, const QVariantList &officialRatings);

    // Whether `selection` holds an entry with the id and name of `entry`.
    Q_INVOKABLE static bool isSelected(const QVariantList &selection, const QVariant &entry);
    // `selection` with `entry` added or its match removed, then ordered by the entries' positions
    // in `values` (entries no longer among the values first, in their order).
    Q_INVOKABLE static QVariantList toggle(const QVariantList &selection, const QVariantList &values,
                                           const QVariant &entry);
    // Entry by entry in order, by id and name.
    Q_INVOKABLE static bool sameSelection(const QVariantList &a, const QVariantList &b);
    // The names joined by " / ", or the text of `any` when nothing is selected.
    Q_INVOKABLE static QString selectionText(const QVariantList &selection);
};
