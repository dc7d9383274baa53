#pragma once
// The sections of one federated tab as a list model: one row per server with something to show,
// keyed by server id, each with the server's title, its own current-server holder (kept for as
// long as the section exists) and its tile models (`items`; for favourites `items` holds the
// movies and `second` the series). Rows follow a new section list with moves, inserts, removals
// and dataChanged, never a reset, so sections that stay keep their delegates and scroll position.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include "models/remote/item_list.h"

class CurrentServerHolder;
class ItemListModel;

struct FederatedSection
{
    qint64 serverId = 0;
    QString title;
    QList<Item> items;
    QList<Item> second;

    bool operator==(const FederatedSection &other) const = default;
};

class FederatedSectionModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        ServerIdRole = Qt::UserRole + 1,
        TitleRole,
        ServerHolderRole,   // CurrentServerHolder* holding the section's server id
        ItemsRole,          // ItemListModel*
        SecondRole,         // ItemListModel*
        PortraitRole,       // whether the tiles of `items` are portrait
        SecondPortraitRole,
        ItemCountRole,
        SecondCountRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void update(const QList<FederatedSection> &sections);

    const QList<FederatedSection> &sections() const { return _sections; }
    // The holder of a shown section (null when it is not shown).
    CurrentServerHolder *holderOf(qint64 serverId) const;
    ItemListModel *itemsOf(qint64 serverId) const;
    ItemListModel *secondOf(qint64 serverId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Parts
    {
        CurrentServerHolder *holder = nullptr;
        ItemListModel *items = nullptr;
        ItemListModel *second = nullptr;
    };
    Parts &_partsFor(qint64 serverId);
    void _drop(qint64 serverId);

    QList<FederatedSection> _sections;
    QHash<qint64, Parts> _parts;
};
