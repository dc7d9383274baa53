#pragma once
// ItemListModel: server items as rows of a Qt Quick view.
//
// The model follows a list of items and tells its views about each change in the smallest form,
// so delegates, the current row and the scroll position survive:
//   - items appended (a further page):       rows inserted at the end;
//   - items changed in place (played, favourite): dataChanged for those rows only;
//   - items dropped (a removed resume entry): rows removed;
//   - a reload's answer, or any other reshuffle: one reset.
// Fed by a paged list (setSource), it compares each new state's items with its rows; a state
// produced by a reload (refreshing -> refreshSuccess) always resets, since a reload replaces the list.
//
// Roles: the item fields listed in Role (QML names in roleNames(): "id", "name", "type", ...; an
// absent value reads as undefined), "item" for the whole record (to hand to a route), and roles a
// screen adds with addRole before a view uses the model:
//
//     model->addRole("caption", [](const Item &item) { return QVariant(captionOf(item)); });
//
// A computed role that depends on something besides the item is recomputed with updateRoles.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <vector>

#include "common/state/cubit.h"
#include "common/state/refresh_state.h"
#include "models/remote/item_list.h"

class ItemListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Changes with every change of the rows: a binding that reads the whole list at once (a
    // section's tile shape) reads it too, to be evaluated again.
    Q_PROPERTY(int revision READ revision NOTIFY itemsChanged)

public:
    enum Role {
        ItemRole = Qt::UserRole + 1,   // the whole Item
        IdRole,
        NameRole,
        TypeRole,
        ServerIdRole,
        SeriesNameRole,
        SeriesIdRole,
        SeasonNameRole,
        SeasonIdRole,
        ParentIdRole,
        IndexNumberRole,
        ParentIndexNumberRole,
        IndexNumberEndRole,
        ProductionYearRole,
        RunTimeTicksRole,   // ticks of 100 ns
        CommunityRatingRole,
        OfficialRatingRole,
        OverviewRole,
        IsFolderRole,
        ChildCountRole,
        RecursiveItemCountRole,
        CollectionTypeRole,
        MediaTypeRole,
        StatusRole,
        PrimaryImageTagRole,
        PrimaryImageAspectRatioRole,   // width / height
        PremiereDateRole,              // QDateTime
        DateCreatedRole,               // QDateTime
        PlayedRole,                    // user data; false when absent
        IsFavoriteRole,
        PlayedPercentageRole,        // percent
        PlaybackPositionTicksRole,   // ticks of 100 ns
        UnplayedItemCountRole,
        FirstCustomRole = Qt::UserRole + 256   // addRole numbers its roles from here
    };
    Q_ENUM(Role)

    using RoleProvider = std::function<QVariant(const Item &item)>;

    explicit ItemListModel(QObject *parent = nullptr);

    // Follows `list` from now on; its current items become the rows (a reset). None: no rows.
    void setSource(const Cubit<ItemRefreshState> *list);

    // Shows `items`: inserts, removes and dataChanged where the change allows, else a reset.
    // `reload`: the items replace the list (a reload's answer): always a reset.
    void setItems(const QList<Item> &items, bool reload = false);

    // Adds a computed role; returns its number. Call it before a view reads the model (role names
    // are read once by views). A name already used replaces that role's provider.
    int addRole(const QByteArray &name, RoleProvider provider);
    // Recomputes the given roles (all computed roles when empty) on every row.
    void updateRoles(const QList<int> &roles = {});

    int count() const { return int(_items.size()); }
    int revision() const { return _revision; }
    const QList<Item> &items() const { return _items; }
    // The item of a row; none outside the rows.
    Q_INVOKABLE QVariant itemAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void itemsChanged();

private:
    void _onState();
    void _reset(const QList<Item> &items);
    static QVariant _field(const Item &item, int role);

    QList<Item> _items;
    int _revision = 0;
    QPointer<const CubitBase> _source;
    const Cubit<ItemRefreshState> *_list = nullptr;
    ItemRefreshState::Kind _lastKind = ItemRefreshState::Kind::refreshing;
    QMetaObject::Connection _connection;
    std::vector<std::pair<QByteArray, RoleProvider>> _custom;
};
