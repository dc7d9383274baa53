/*
 * Turns successive item lists into the row signals a Qt view needs. States of the followed list
 * arrive in _onState, which decides whether they answer a reload and passes their items to
 * setItems; that either resets the model or works out removed, changed and appended rows. The
 * order inside setItems matters: removals first, then comparison of the kept rows, then adoption
 * of the new list, and only then dataChanged. Reads go through data, which serves item fields from
 * _field and computed roles from the providers registered with addRole.
 */
#include "common/state/item_list_model.h"

#include "common/network/server_directory.h"

namespace {

template <class T>
QVariant optional(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

QVariant optionalDate(const std::optional<DateTime> &value)
{
    return value ? QVariant(value->toQDateTime()) : QVariant();
}

const QHash<int, QByteArray> &fieldRoleNames()
{
    using R = ItemListModel::Role;
    static const QHash<int, QByteArray> names{
        {R::ItemRole, "item"},
        {R::IdRole, "id"},
        {R::NameRole, "name"},
        {R::TypeRole, "type"},
        {R::ServerIdRole, "serverId"},
        {R::SeriesNameRole, "seriesName"},
        {R::SeriesIdRole, "seriesId"},
        {R::SeasonNameRole, "seasonName"},
        {R::SeasonIdRole, "seasonId"},
        {R::ParentIdRole, "parentId"},
        {R::IndexNumberRole, "indexNumber"},
        {R::ParentIndexNumberRole, "parentIndexNumber"},
        {R::IndexNumberEndRole, "indexNumberEnd"},
        {R::ProductionYearRole, "productionYear"},
        {R::RunTimeTicksRole, "runTimeTicks"},
        {R::CommunityRatingRole, "communityRating"},
        {R::OfficialRatingRole, "officialRating"},
        {R::OverviewRole, "overview"},
        {R::IsFolderRole, "isFolder"},
        {R::ChildCountRole, "childCount"},
        {R::RecursiveItemCountRole, "recursiveItemCount"},
        {R::CollectionTypeRole, "collectionType"},
        {R::MediaTypeRole, "mediaType"},
        {R::StatusRole, "status"},
        {R::PrimaryImageTagRole, "primaryImageTag"},
        {R::PrimaryImageAspectRatioRole, "primaryImageAspectRatio"},
        {R::PremiereDateRole, "premiereDate"},
        {R::DateCreatedRole, "dateCreated"},
        {R::PlayedRole, "played"},
        {R::IsFavoriteRole, "isFavorite"},
        {R::PlayedPercentageRole, "playedPercentage"},
        {R::PlaybackPositionTicksRole, "playbackPositionTicks"},
        {R::UnplayedItemCountRole, "unplayedItemCount"},
    };
    return names;
}

}   // namespace

ItemListModel::ItemListModel(QObject *parent)
    : QAbstractListModel(parent) {}

void ItemListModel::setSource(const Cubit<ItemRefreshState> *list)
{
    // Without this the previous list would keep triggering _onState, which would then read the new
    // list's state.
    QObject::disconnect(_connection);
    // The QPointer becomes null when the list is deleted, while _list is a plain pointer kept for
    // its typed state(). _list may therefore be dereferenced only after _source has been checked.
    _source = list;
    _list = list;
    if (!list) {
        _reset({});
        return;
    }
    _connection = connect(list, &CubitBase::stateChanged, this, &ItemListModel::_onState);
    // Starting from the list's present kind means that a list already in refreshSuccess does not
    // have its next item change taken for a reload.
    _lastKind = list->state().kind();
    _reset(list->state().items());
}

void ItemListModel::_onState()
{
    if (!_source)
        return;
    const ItemRefreshState &state = _list->state();
    // Entering refreshSuccess from another kind is a reload's answer; later copies of the same kind
    // (an item change) are not.
    const bool reload = state.kind() == ItemRefreshState::Kind::refreshSuccess
        && _lastKind != ItemRefreshState::Kind::refreshSuccess;
    _lastKind = state.kind();
    setItems(state.items(), reload);
}

void ItemListModel::_reset(const QList<Item> &items)
{
    // Must be computed before the assignment below overwrites the old rows.
    const bool countChanges = items.size() != _items.size();
    beginResetModel();
    _items = items;
    endResetModel();
    if (countChanges)
        emit countChanged();
    // Raised before the signal, so that bindings evaluated by itemsChanged read the new number.
    ++_revision;
    emit itemsChanged();
}

void ItemListModel::setItems(const QList<Item> &items, bool reload)
{
    if (items.constData() == _items.constData() && items.size() == _items.size())
        return;   // the same shared list
    if (reload) {
        // A reload that brings equal items emits nothing, so the views keep their position.
        if (items != _items)
            _reset(items);
        return;
    }

    // Rows are matched by id in order: an old row is kept when it is the next new item, else it
    // was removed. New items past the last kept row are appended.
    QList<qsizetype> removed;
    // Counts the matched rows and is also the index of the next new item to look for. Old rows A B
    // C D against new A C D E keep A, C and D (kept = 3), remove row 1 and later insert E at row
    // 3. A moved item is removed and inserted again: A B C against B A C removes rows 0 and 2,
    // then inserts A and C after B.
    qsizetype kept = 0;
    for (qsizetype row = 0; row < _items.size(); ++row) {
        if (kept < items.size() && _items.at(row).id == items.at(kept).id)
            ++kept;
        else
            removed << row;
    }
    // If just one of the lists is empty, the code goes on and emits plain inserts or removals
    // instead.
    if (kept == 0 && !_items.isEmpty() && !items.isEmpty()) {
        _reset(items);   // nothing in common
        return;
    }

    const qsizetype oldCount = _items.size();
    // Removals from the last row up, one signal per run of adjacent rows.
    for (qsizetype k = removed.size(); k > 0;) {
        // Going backwards keeps the lower row numbers valid. With removed rows 1, 2 and 5, the
        // first pass removes 5 to 5 and the second removes 1 to 2.
        const qsizetype last = removed.at(--k);
        qsizetype first = last;
        while (k > 0 && removed.at(k - 1) == first - 1)
            first = removed.at(--k);
        beginRemoveRows({}, int(first), int(last));
        _items.remove(first, last - first + 1);
        endRemoveRows();
    }

    // Kept rows whose item changed, as runs of adjacent rows.
    QList<std::pair<qsizetype, qsizetype>> changed;
    // After the removals, _items holds exactly the kept rows, aligned by id with the first items
    // of the new list. The comparison has to happen here, while the old values are still in place.
    for (qsizetype row = 0; row < kept; ++row) {
        if (_items.at(row) == items.at(row))
            continue;
        // Extends the last run if this row follows it directly: changed rows 2, 3 and 5 become the
        // runs 2 to 3 and 5 to 5.
        if (!changed.isEmpty() && changed.last().second == row - 1)
            changed.last().second = row;
        else
            changed.append({row, row});
    }

    // The rows take the new list itself (shared with the holder's state, not copied).
    if (items.size() > kept) {
        // With 3 kept rows and 5 new items, rows 3 to 4 are announced.
        beginInsertRows({}, int(kept), int(items.size() - 1));
        _items = items;
        endInsertRows();
    } else {
        _items = items;
    }
    // Sent after the new list is in place, since views may call data() while handling the signal.
    for (const auto &[first, last] : changed)
        emit dataChanged(index(int(first)), index(int(last)));
    if (_items.size() != oldCount)
        emit countChanged();
    // An equal list in different storage gets here with nothing to announce, and the revision
    // stays as it is.
    if (!removed.isEmpty() || !changed.isEmpty() || _items.size() != oldCount) {
        ++_revision;
        emit itemsChanged();
    }
}

int ItemListModel::addRole(const QByteArray &name, RoleProvider provider)
{
    for (size_t i = 0; i < _custom.size(); ++i) {
        if (_custom[i].first == name) {
            // Replacing in place keeps the role number that views may already hold.
            _custom[i].second = std::move(provider);
            return FirstCustomRole + int(i);
        }
    }
    _custom.emplace_back(name, std::move(provider));
    // The number is the position in _custom added to FirstCustomRole, so the second role gets
    // FirstCustomRole + 1. Entries must never be erased or reordered, or the numbers would point
    // to other providers.
    return FirstCustomRole + int(_custom.size() - 1);
}

void ItemListModel::updateRoles(const QList<int> &roles)
{
    // With no rows there is no valid index to build the range below from.
    if (_items.isEmpty() || _custom.empty())
        return;
    QList<int> changed = roles;
    if (changed.isEmpty()) {
        for (size_t i = 0; i < _custom.size(); ++i)
            changed << FirstCustomRole + int(i);
    }
    // Providers run on each read and nothing is cached, so announcing the change is enough to have
    // the values computed again.
    emit dataChanged(index(0), index(int(_items.size() - 1)), changed);
}

QVariant ItemListModel::itemAt(int row) const
{
    if (row < 0 || row >= _items.size())
        return {};
    return QVariant::fromValue(_items.at(row));
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invalid root index has rows.
    return parent.isValid() ? 0 : int(_items.size());
}

QHash<int, QByteArray> ItemListModel::roleNames() const
{
    QHash<int, QByteArray> names = fieldRoleNames();
    for (size_t i = 0; i < _custom.size(); ++i)
        names.insert(FirstCustomRole + int(i), _custom[i].first);
    return names;
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Item &item = _items.at(index.row());
    if (role >= FirstCustomRole) {
        const size_t i = size_t(role - FirstCustomRole);
        // Covers role numbers that were never handed out as well as an empty std::function, which
        // would throw when called.
        if (i >= _custom.size() || !_custom[i].second)
            return {};
        // A page whose server has just left the list may still be asked for its pictures while it
        // goes (a resize as it is taken out of the window): nothing to show, and nothing may throw
        // through the view.
        try {
            return _custom[i].second(item);
        } catch (const ServerLookupError &) {
            return {};
        }
    }
    // The standard display role shows the name, for views that do not use the named roles.
    if (role == Qt::DisplayRole)
        return item.name;
    return _field(item, role);
}

QVariant ItemListModel::_field(const Item &item, int role)
{
    switch (role) {
    case ItemRole:
        return QVariant::fromValue(item);
    case IdRole:
        return item.id;
    case NameRole:
        return item.name;
    case TypeRole:
        return item.type;
    case ServerIdRole:
        return optional(item.serverId);
    case SeriesNameRole:
        return optional(item.seriesName);
    case SeriesIdRole:
        return optional(item.seriesId);
    case SeasonNameRole:
        return optional(item.seasonName);
    case SeasonIdRole:
        return optional(item.seasonId);
    case ParentIdRole:
        return optional(item.parentId);
    case IndexNumberRole:
        return optional(item.indexNumber);
    case ParentIndexNumberRole:
        return optional(item.parentIndexNumber);
    case IndexNumberEndRole:
        return optional(item.indexNumberEnd);
    case ProductionYearRole:
        return optional(item.productionYear);
    case RunTimeTicksRole:
        return optional(item.runTimeTicks);
    case CommunityRatingRole:
        return optional(item.communityRating);
    case OfficialRatingRole:
        return optional(item.officialRating);
    case OverviewRole:
        return optional(item.overview);
    case IsFolderRole:
        return optional(item.isFolder);
    case ChildCountRole:
        return optional(item.childCount);
    case RecursiveItemCountRole:
        return optional(item.recursiveItemCount);
    case CollectionTypeRole:
        return optional(item.collectionType);
    case MediaTypeRole:
        return optional(item.mediaType);
    case StatusRole:
        return optional(item.status);
    case PrimaryImageTagRole:
        return optional(item.primaryImageTag);
    case PrimaryImageAspectRatioRole:
        return optional(item.primaryImageAspectRatio);
    case PremiereDateRole:
        return optionalDate(item.premiereDate);
    case DateCreatedRole:
        return optionalDate(item.dateCreated);
    case PlayedRole:
        return item.userData && item.userData->played;
    case IsFavoriteRole:
        return item.userData && item.userData->isFavorite;
    case PlayedPercentageRole:
        // The value is absent both when the item has no user data and when the user data lacks the
        // percentage.
        return item.userData ? optional(item.userData->playedPercentage) : QVariant();
    case PlaybackPositionTicksRole:
        // The position is a plain field of the user data, so an existing record yields a number,
        // even 0, and only a missing record yields an absent value.
        return item.userData ? QVariant(item.userData->playbackPositionTicks) : QVariant();
    case UnplayedItemCountRole:
        return item.userData ? optional(item.userData->unplayedItemCount) : QVariant();
    default:
        return {};
    }
}
