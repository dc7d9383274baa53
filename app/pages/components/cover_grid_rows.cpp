/*
 * Groups a flat list of items into rows of _columns tiles and offers those rows as a list model.
 * setItems attaches to the new source; from then on a source model's signals arrive in the lambdas
 * of attach, which either reset the rows or go through changeCount, changeRows and refreshRows.
 * The row count follows from _count and _columns, so a change of either that alters it is made
 * between the matching begin and end calls.
 */
#include "pages/components/cover_grid_rows.h"

CoverGridRows::CoverGridRows(QObject *parent)
    : QAbstractListModel(parent) {}

CoverGridRows::~CoverGridRows() = default;

void CoverGridRows::setItems(const QJSValue &items)
{
    // Compares identity, so giving the same array object again does nothing, even if its contents
    // differ by now.
    if (items.strictlyEquals(_items))
        return;
    beginResetModel();
    detach();
    _items = items;
    // The new value has to be stored first: attach takes the model from _items, and sourceCount
    // then asks that model.
    attach();
    const int before = _count;
    _count = sourceCount();
    endResetModel();
    emit itemsChanged();
    if (_count != before)
        emit countChanged();
}

void CoverGridRows::setColumns(int columns)
{
    columns = qMax(1, columns);
    if (columns == _columns)
        return;
    const int rowsBefore = rowsFor(_count);
    // rowsFor would still divide by the old _columns. For 10 items going from 3 to 5 columns,
    // rowsBefore is 4 and rowsAfter is (10 + 4) / 5 = 2: rows 2 and 3 are removed, rows 0 and 1
    // refreshed.
    const int rowsAfter = (_count + columns - 1) / columns;
    // The row count follows the new columns by rows added or removed at the end, so the view keeps
    // its place; every kept row then shows other items.
    changeRows(rowsBefore, rowsAfter, [this, columns] { _columns = columns; });
    refreshRows(0, qMin(rowsBefore, rowsAfter) - 1);
    emit columnsChanged();
}

int CoverGridRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rowsFor(_count);
}

QVariant CoverGridRows::data(const QModelIndex &index, int role) const
{
    if (role != RowItemsRole || !index.isValid() || index.row() >= rowsFor(_count))
        return {};
    QVariantList row;
    const int first = index.row() * _columns;
    // With 7 items in 3 columns, row 2 runs from 6 up to 7 and holds one item.
    const int end = qMin(_count, first + _columns);
    row.reserve(end - first);
    for (int i = first; i < end; ++i)
        row << itemAt(i);
    return row;
}

QHash<int, QByteArray> CoverGridRows::roleNames() const
{
    return {{RowItemsRole, QByteArrayLiteral("rowItems")}};
}

int CoverGridRows::sourceCount() const
{
    if (_model)
        return _model->rowCount();
    if (_items.isArray())
        return _items.property(QStringLiteral("length")).toInt();
    return 0;
}

QVariant CoverGridRows::itemAt(int i) const
{
    if (_model)
        return _model->data(_model->index(i, 0), _itemRole);
    // The array's own value, so the tile sees the object the page gave.
    return QVariant::fromValue(_items.property(quint32(i)));
}

void CoverGridRows::attach()
{
    _model = qobject_cast<QAbstractItemModel *>(_items.toQObject());
    if (!_model)
        return;
    _itemRole = _model->roleNames().key(QByteArrayLiteral("item"), Qt::DisplayRole);
    QAbstractItemModel *model = _model;
    const auto reset = [this] {
        const int before = _count;
        beginResetModel();
        _count = sourceCount();
        endResetModel();
        if (_count != before)
            emit countChanged();
    };
    connect(model, &QAbstractItemModel::modelReset, this, reset);
    connect(model, &QAbstractItemModel::layoutChanged, this, reset);
    connect(model, &QAbstractItemModel::rowsMoved, this, reset);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int) {
                if (!parent.isValid())
                    changeCount(sourceCount(), first / _columns);
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &parent, int first, int) {
                if (!parent.isValid())
                    changeCount(sourceCount(), first / _columns);
            });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (topLeft.isValid() && !topLeft.parent().isValid())
                    refreshRows(topLeft.row() / _columns, qMin(bottomRight.row(), _count - 1) / _columns);
            });
    // Sets zero itself instead of asking the source, which is being destroyed.
    connect(model, &QObject::destroyed, this, [this] {
        const int before = _count;
        beginResetModel();
        _count = 0;
        endResetModel();
        if (before != 0)
            emit countChanged();
    });
}

void CoverGridRows::detach()
{
    // Without this, a replaced model that lives on would keep changing the rows of its successor.
    if (_model)
        disconnect(_model, nullptr, this, nullptr);
    _model = nullptr;
    _itemRole = Qt::DisplayRole;
}

// With 3 columns, 3 items added after 7 take the rows from 3 to 4: row 3 is inserted, and row 2 (7
// / 3) is refreshed because it fills up.
void CoverGridRows::changeCount(int items, int firstRow)
{
    const int rowsBefore = rowsFor(_count);
    const int rowsAfter = rowsFor(items);
    changeRows(rowsBefore, rowsAfter, [this, items] { _count = items; });
    refreshRows(firstRow, qMin(rowsBefore, rowsAfter) - 1);
    emit countChanged();
}

void CoverGridRows::changeRows(int rowsBefore, int rowsAfter, const std::function<void()> &change)
{
    // Views may read rowCount during the begin and the end call, so `change` has to run between
    // them.
    if (rowsAfter > rowsBefore) {
        beginInsertRows({}, rowsBefore, rowsAfter - 1);
        change();
        endInsertRows();
    } else if (rowsAfter < rowsBefore) {
        beginRemoveRows({}, rowsAfter, rowsBefore - 1);
        change();
        endRemoveRows();
    } else {
        change();
    }
}

void CoverGridRows::refreshRows(int first, int last)
{
    // An empty range is normal: when the first items arrive no row was kept, so last is -1.
    if (first < 0 || last < first)
        return;
    emit dataChanged(index(first), index(last), {RowItemsRole});
}
