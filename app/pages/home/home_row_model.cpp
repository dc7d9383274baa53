/*
 * Brings a flat Qt list model in line with a new list of home rows. An update first fills one tile
 * model per row key from the state's lists, then edits the held rows by removals, moves, inserts
 * and dataChanged until they match the new list. The state itself is not kept, so titles are
 * copied into a list parallel to the rows, and both lists must change together inside the same
 * begin/end pair. Reading goes through data, which finds the tile model by the same key that
 * update filled it under.
 */
#include "pages/home/home_row_model.h"

namespace {

// Empty for rows other than latest ones and for a viewIndex outside state.views, so a stale index
// gives no title instead of an out-of-range read.
QString titleOf(const HomeRow &row, const HomeState &state)
{
    if (row.kind != HomeRow::Kind::latest || row.viewIndex < 0 || row.viewIndex >= state.views.size())
        return {};
    return state.views.at(row.viewIndex).view.name;
}

}   // namespace

// Library id "7" gives "latest:7". The viewIndex is not part of the key, so a library that changes
// its position is still the same row to update.
QString HomeRowListModel::keyOf(const HomeRow &row)
{
    return row.kind == HomeRow::Kind::latest ? QStringLiteral("latest:") + row.libraryId : homeRowKindName(row.kind);
}

QList<Item> HomeRowListModel::_itemsOf(const HomeRow &row, const HomeState &state)
{
    switch (row.kind) {
    case HomeRow::Kind::resume:
        return state.resume;
    case HomeRow::Kind::nextUp:
        return state.nextUp;
    case HomeRow::Kind::library: {
        QList<Item> libraries;
        // Hidden views are skipped here, while a latest row's viewIndex counts all of state.views;
        // a tile's position is therefore not a viewIndex.
        for (const UserView &view : state.views) {
            if (!view.isHidden)
                libraries << view.view;
        }
        return libraries;
    }
    case HomeRow::Kind::latest:
        if (row.viewIndex >= 0 && row.viewIndex < state.views.size())
            return state.views.at(row.viewIndex).latestItems;
        return {};
    }
    return {};
}

ItemListModel *HomeRowListModel::_modelFor(const QString &key)
{
    // The reference is to the hash's own slot, created as null for a new key, so the assignment
    // below stores the model there. This object is the parent and owns it.
    ItemListModel *&model = _items[key];
    if (!model)
        model = new ItemListModel(this);
    return model;
}

void HomeRowListModel::update(const QList<HomeRow> &rows, const HomeState &state)
{
    // Tiles first: a row that stays shows its new items in place.
    for (const HomeRow &row : rows)
        _modelFor(keyOf(row))->setItems(_itemsOf(row, state));

    QStringList wanted;
    QStringList titles;
    for (const HomeRow &row : rows) {
        wanted << keyOf(row);
        titles << titleOf(row, state);
    }
    const int before = int(_rows.size());

    // Rows that go.
    for (int i = int(_rows.size()) - 1; i >= 0; --i) {
        // Walking from the end keeps the lower indexes valid after each removal. The tile model
        // stays in _items and is used again if the key returns.
        if (!wanted.contains(keyOf(_rows.at(i)))) {
            beginRemoveRows({}, i, i);
            _rows.removeAt(i);
            _titles.removeAt(i);
            endRemoveRows();
        }
    }
    // Rows in their new order: each place is taken by a move, an insert, or stays.
    for (int target = 0; target < rows.size(); ++target) {
        const QString &key = wanted.at(target);
        int found = -1;
        // Places before target are already final, so the search starts at target and a found row
        // can only move up. Example: A, B, C becoming C, A, D loses B above, moves C from 1 to 0,
        // keeps A and inserts D at 2.
        for (int i = target; i < _rows.size(); ++i) {
            if (keyOf(_rows.at(i)) == key) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows({}, target, target);
            _rows.insert(target, rows.at(target));
            _titles.insert(target, titles.at(target));
            endInsertRows();
            continue;
        }
        if (found != target) {
            beginMoveRows({}, found, found, {}, target);
            _rows.move(found, target);
            _titles.move(found, target);
            endMoveRows();
        }
        // An equal key does not mean equal content: the layout values may differ, and the title
        // can change with the state while the HomeRow stays equal.
        if (!(_rows.at(target) == rows.at(target)) || _titles.at(target) != titles.at(target)) {
            _rows[target] = rows.at(target);
            _titles[target] = titles.at(target);
            emit dataChanged(index(target), index(target));
        }
    }
    // One removal and one insert cancel out, and then no countChanged is sent.
    if (before != _rows.size())
        emit countChanged();
}

int HomeRowListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant HomeRowListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _rows.size())
        return {};
    const HomeRow &row = _rows.at(index.row());
    switch (role) {
    case KeyRole:
        return keyOf(row);
    case KindRole:
        return homeRowKindName(row.kind);
    case TitleRole:
        return _titles.at(index.row());
    case LibraryIdRole:
        return row.libraryId;
    case TileWidthRole:
        return row.tileWidth;
    case AspectRatioRole:
        return row.aspectRatio;
    case ThumbFirstRole:
        return row.thumbFirst;
    case TitleLinesRole:
        return row.titleLines;
    case YearLineRole:
        return row.yearLine;
    case ShowRemoveFromResumeRole:
        return row.showRemoveFromResume;
    case TitleRouteRole:
        return row.titleRoute;
    case ItemsRole:
        // Looked up with value(), which adds no entry to the hash; update made the model before
        // the row was inserted.
        return QVariant::fromValue(_items.value(keyOf(row)));
    }
    return {};
}

QHash<int, QByteArray> HomeRowListModel::roleNames() const
{
    return {
        {KeyRole, "rowKey"},
        {KindRole, "kind"},
        {TitleRole, "title"},
        {LibraryIdRole, "libraryId"},
        {TileWidthRole, "tileWidth"},
        {AspectRatioRole, "aspectRatio"},
        {ThumbFirstRole, "thumbFirst"},
        {TitleLinesRole, "titleLines"},
        {YearLineRole, "yearLine"},
        {ShowRemoveFromResumeRole, "showRemoveFromResume"},
        {TitleRouteRole, "titleRoute"},
        {ItemsRole, "items"},
    };
}
