#pragma once
// The rows of the home page below the header as a list model: one row per HomeRow, each with its
// own ItemListModel of tiles. Rows are keyed by kind (and library for the latest rows) and follow
// a new row list with moves, inserts, removals and dataChanged, never a reset, so that the rows
// that stay keep their delegates, their own scroll position and their tiles; the tiles of a row
// change in place through its item model.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include "common/state/item_list_model.h"
#include "pages/home/home_page_holder.h"

class HomeRowListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        KindRole,    // "resume", "nextUp", "library", "latest"
        TitleRole,   // latest rows: the library's name (the others take their title from the texts)
        LibraryIdRole,
        TileWidthRole,     // logical pixels, cover scale applied
        AspectRatioRole,   // width / height
        ThumbFirstRole,
        TitleLinesRole,
        YearLineRole,
        ShowRemoveFromResumeRole,
        TitleRouteRole,
        ItemsRole,   // the row's ItemListModel
    };

    using QAbstractListModel::QAbstractListModel;

    // Shows `rows` over `state`: rows keep their place where they can, their tiles follow the
    // state's lists.
    void update(const QList<HomeRow> &rows, const HomeState &state);

    // The row's key: its kind, and the library id for a latest row.
    static QString keyOf(const HomeRow &row);
    // The tiles of the row with this key (null while it has none).
    ItemListModel *itemsOf(const QString &key) const { return _items.value(key); }
    const QList<HomeRow> &rows() const { return _rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    ItemListModel *_modelFor(const QString &key);
    static QList<Item> _itemsOf(const HomeRow &row, const HomeState &state);

    QList<HomeRow> _rows;
    QStringList _titles;
    QHash<QString, ItemListModel *> _items;
};
