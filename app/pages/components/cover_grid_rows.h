#pragma once
// A list of items seen as the rows of a grid: row r holds the items r × columns to (r + 1) × columns − 1
// (its "rowItems" role, fewer in the last row). A ListView over it, each delegate one row of tiles,
// recycles whole rows as they scroll out and in (`reuseItems`), which Qt 6.4's GridView cannot: a row
// coming into view is a kept row whose tiles only get their new items.
//
// `items` is an item model (its "item" role, the display role when it has none) or a JS array. The
// model's changes reach the rows they touch: items added or removed add or remove rows at the end and
// refresh the rows from the first one changed on, so a list that grows keeps its view's place; a reset
// or a reordering of the items resets the rows. A change of `columns` refreshes every row and adds or
// removes rows at the end, which keeps the view's place too.

#include <QAbstractListModel>
#include <QJSValue>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class CoverGridRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QJSValue items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    // The items (not the rows).
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { RowItemsRole = Qt::UserRole + 1 };

    explicit CoverGridRows(QObject *parent = nullptr);
    ~CoverGridRows() override;

    QJSValue items() const { return _items; }
    void setItems(const QJSValue &items);
    int columns() const { return _columns; }
    void setColumns(int columns);
    int count() const { return _count; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void itemsChanged();
    void columnsChanged();
    void countChanged();

private:
    int rowsFor(int items) const { return items > 0 ? (items + _columns - 1) / _columns : 0; }
    int sourceCount() const;
    QVariant itemAt(int i) const;
    void attach();
    void detach();
    // The item count is now `items`: rows added or removed at the end, and rows from `firstRow` on
    // (the ones kept) refreshed.
    void changeCount(int items, int firstRow);
    // `change` run inside the rows added or removed at the end to go from `rowsBefore` to `rowsAfter`.
    void changeRows(int rowsBefore, int rowsAfter, const std::function<void()> &change);
    void refreshRows(int first, int last);

    QJSValue _items;
    QPointer<QAbstractItemModel> _model;
    int _itemRole = Qt::DisplayRole;
    int _columns = 1;
    int _count = 0;   // items, as the rows last told
};
