/*
 * Holds the server sections of one tab and turns each new list into row removals, inserts, moves
 * and data changes, so a view can keep the delegates of servers that stay. Beside its row, each
 * server has a holder and two item models, made on first use and kept until the section leaves.
 * update() fills those item models first and then brings the rows in line; data() joins a row with
 * its server's objects.
 */
#include "pages/federated/federated_section_model.h"

#include "common/router/app_router.h"
#include "common/state/item_list_model.h"
#include "models/extension_items.h"

FederatedSectionModel::Parts &FederatedSectionModel::_partsFor(qint64 serverId)
{
    // The lookup adds an empty record for a new server, which the null holder then reveals. Later
    // calls return the same objects, so pointers already given to a view stay valid.
    Parts &parts = _parts[serverId];
    if (!parts.holder) {
        parts.holder = new CurrentServerHolder(serverId, this);
        parts.items = new ItemListModel(this);
        parts.second = new ItemListModel(this);
    }
    return parts;
}

void FederatedSectionModel::_drop(qint64 serverId)
{
    // Taken out of the map first, so lookups give null from here on.
    const Parts parts = _parts.take(serverId);
    if (parts.holder) {
        parts.holder->close();
        // Deletion waits for the event loop, as a delegate being removed may still refer to these
        // objects.
        parts.holder->deleteLater();
        parts.items->deleteLater();
        parts.second->deleteLater();
    }
}

CurrentServerHolder *FederatedSectionModel::holderOf(qint64 serverId) const
{
    // value() gives a null pointer for an unknown server and, unlike the index operator, adds no
    // record.
    return _parts.value(serverId).holder;
}

ItemListModel *FederatedSectionModel::itemsOf(qint64 serverId) const
{
    return _parts.value(serverId).items;
}

ItemListModel *FederatedSectionModel::secondOf(qint64 serverId) const
{
    return _parts.value(serverId).second;
}

void FederatedSectionModel::update(const QList<FederatedSection> &sections)
{
    // Tiles first: a section that stays shows its new items in place.
    for (const FederatedSection &section : sections) {
        // A new server also gets its objects here, before its row is inserted, so a delegate
        // created on insertion finds them.
        Parts &parts = _partsFor(section.serverId);
        parts.items->setItems(section.items);
        parts.second->setItems(section.second);
    }
    QList<qint64> wanted;
    for (const FederatedSection &section : sections)
        wanted << section.serverId;
    const int before = int(_sections.size());

    // Runs backwards so that a removal does not shift rows still to be checked.
    for (int i = int(_sections.size()) - 1; i >= 0; --i) {
        const qint64 id = _sections.at(i).serverId;
        if (!wanted.contains(id)) {
            beginRemoveRows({}, i, i);
            _sections.removeAt(i);
            endRemoveRows();
            _drop(id);
        }
    }
    // Rows before `target` are already final. From A, B, C to C, A: B was removed above, C is
    // found at 1 and moved to 0, and A is then in place at 1.
    for (int target = 0; target < sections.size(); ++target) {
        const qint64 id = wanted.at(target);
        int found = -1;
        for (int i = target; i < _sections.size(); ++i) {
            if (_sections.at(i).serverId == id) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows({}, target, target);
            _sections.insert(target, sections.at(target));
            endInsertRows();
            continue;
        }
        if (found != target) {
            // The search starts at `target`, so `found` is larger here and the move goes upwards,
            // where Qt's destination row and the list index are the same.
            beginMoveRows({}, found, found, {}, target);
            _sections.move(found, target);
            endMoveRows();
        }
        // Titles, counts and portrait flags are read from the section, so views must be told; an
        // unchanged section sends nothing.
        if (_sections.at(target) != sections.at(target)) {
            _sections[target] = sections.at(target);
            emit dataChanged(index(target), index(target));
        }
    }
    // One server replaced by another leaves the count as it was, and no signal is sent.
    if (int(_sections.size()) != before)
        emit countChanged();
}

int FederatedSectionModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(_sections.size());
}

QVariant FederatedSectionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _sections.size())
        return {};
    const FederatedSection &section = _sections.at(index.row());
    const Parts parts = _parts.value(section.serverId);
    switch (role) {
    case ServerIdRole:
        return section.serverId;
    case TitleRole:
        return section.title;
    case ServerHolderRole:
        return QVariant::fromValue(parts.holder);
    case ItemsRole:
        return QVariant::fromValue(parts.items);
    case SecondRole:
        return QVariant::fromValue(parts.second);
    case PortraitRole:
        // Worked out from the section's items on each read, so it changes along with them through
        // dataChanged.
        return isVerticalImage(section.items);
    case SecondPortraitRole:
        return isVerticalImage(section.second);
    case ItemCountRole:
        return int(section.items.size());
    case SecondCountRole:
        return int(section.second.size());
    default:
        return {};
    }
}

QHash<int, QByteArray> FederatedSectionModel::roleNames() const
{
    // Delegates bind to these names, so a renamed role must be renamed in the QML as well.
    return {{ServerIdRole, "serverId"}, {TitleRole, "title"}, {ServerHolderRole, "serverHolder"}, {ItemsRole, "items"}, {SecondRole, "second"}, {PortraitRole, "portrait"}, {SecondPortraitRole, "secondPortrait"}, {ItemCountRole, "itemCount"}, {SecondCountRole, "secondCount"}};
}
