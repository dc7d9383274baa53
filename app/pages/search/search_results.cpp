/*
 * Turns the entries of a SearchState into objects and rows that QML can bind to.
 * SearchServerResult::apply takes a copy of one server's entry, derives the status texts and the
 * page flag from it, and passes the items to its ItemListModel. FederatedSearchSections holds weak
 * pointers to such results and turns a new list of sections into removals, moves and inserts. The
 * results have to be applied before the sections are chosen, since hasItems reads what apply
 * stored.
 */
#include "pages/search/search_results.h"

#include "common/cache/image_provider.h"
#include "common/network/emby_urls.h"
#include "models/extension_items.h"

#include <QUrl>

#include <algorithm>

namespace {

QString statusText(SearchStatus status)
{
    switch (status) {
    case SearchStatus::loading:
        return QStringLiteral("loading");
    case SearchStatus::success:
        return QStringLiteral("success");
    case SearchStatus::failure:
        return QStringLiteral("failure");
    }
    return QStringLiteral("none");
}

QString loadMoreText(SearchLoadMoreStatus status)
{
    switch (status) {
    case SearchLoadMoreStatus::idle:
        return QStringLiteral("idle");
    case SearchLoadMoreStatus::loading:
        return QStringLiteral("loading");
    case SearchLoadMoreStatus::success:
        return QStringLiteral("success");
    case SearchLoadMoreStatus::failure:
        return QStringLiteral("failure");
    }
    return QStringLiteral("idle");
}

}   // namespace

SearchServerResult::SearchServerResult(EmbyServer server, QObject *parent)
    : QObject(parent), _server(std::move(server)), _model(new ItemListModel(this))
{
}

// An empty display name counts as none, so the tab falls back to the server name.
QString SearchServerResult::name() const
{
    const std::optional<QString> &display = _server.displayName();
    return display && !display->isEmpty() ? *display : _server.serverName();
}

QString SearchServerResult::iconSource() const
{
    return imageSource(_server.iconUrl());
}

QString SearchServerResult::avatarSource() const
{
    const std::optional<QString> &tag = _server.avatarTag();
    return tag && !tag->isEmpty() ? imageSource(EmbyUrls::getAvatarUrl(_server, tag)) : QString();
}

// Judged from the items held now, so the answer can change with each apply; that is why the
// property is notified by changed.
bool SearchServerResult::isPortrait() const
{
    return isVerticalImage(_model->items());
}

void SearchServerResult::apply(const SearchResult *entry)
{
    // The pointer leads into the cubit's state, which the next emit replaces, so the entry is
    // copied. Comparing the copies also keeps an unchanged entry from emitting signals.
    const std::optional<SearchResult> next = entry ? std::optional<SearchResult>(*entry) : std::nullopt;
    if (next == _entry)
        return;
    const QString status = next ? statusText(next->status) : QStringLiteral("none");
    // Only a first page that arrived replaces the rows; further pages and user-data changes of a
    // shown list change them row by row; a list loading again or failed shows no rows.
    const bool shown = next && next->status == SearchStatus::success;
    // Has to be worked out while _status still holds the old text. From loading to success it is
    // true; from success to success, as when 50 items grow to 70, it is false.
    const bool reload = shown && _status != QLatin1String("success");
    _model->setItems(shown ? next->data : QList<Item>(), reload);
    _entry = next;
    _status = status;
    _loadMoreStatus = next ? loadMoreText(next->loadMoreStatus) : QStringLiteral("idle");
    // With a page size of 50, a last page of 50 items sets the flag and one of 20 clears it. An
    // entry that is not shown clears it too.
    _lastPageFull = shown && next->lastPageSize >= SearchCubit::pageSize;
    // Emitted after all fields are set, so a slot that reads several of them sees one entry and no
    // mix of old and new.
    emit changed();
    emit rebuilt();
}

// Works in two passes. Rows A, B, C with the wanted order C, A, D: B is removed, C moves from row
// 1 to row 0, A is then in place, and D is inserted at row 2.
void FederatedSearchSections::setSections(const QList<Section> &sections)
{
    // The count is compared at the end, so one section removed and another inserted changes rows
    // without emitting countChanged.
    const int before = count();
    // Sections that are gone.
    for (int row = int(_rows.size()) - 1; row >= 0; --row) {
        // Rows are checked from the last to the first, so a removal does not shift those still to
        // come. A row whose result object was deleted counts as -1.
        const qint64 id = _rows[row].result ? _rows[row].result->serverId() : -1;
        const bool kept = std::any_of(sections.begin(), sections.end(),
                                      [&](const Section &s) { return s.result && s.result->serverId() == id; });
        if (!kept) {
            beginRemoveRows({}, row, row);
            _rows.removeAt(row);
            endRemoveRows();
        }
    }
    // Then each section into its place: moved when shown already, else inserted.
    for (int i = 0; i < sections.size(); ++i) {
        const Section &section = sections[i];
        if (!section.result)
            continue;
        // Rows before i already have their final place, so the search starts at i and the result
        // is i, a later row or -1.
        const int found = _rowOf(section.result->serverId(), i);
        if (found == i) {
            // Rows are matched by server id alone, so a kept row can have an old tab number: after
            // tab 2 is deleted, the server of tab 3 becomes tab 2.
            if (_rows[i].tab != section.tab) {
                _rows[i].tab = section.tab;
                emit dataChanged(index(i), index(i), {TabRole});
            }
            continue;
        }
        // The row moves towards the front here, so the destination given to beginMoveRows and the
        // final index are both i. A move towards the end would need a destination one higher.
        if (found > i) {
            beginMoveRows({}, found, found, {}, i);
            _rows.move(found, i);
            endMoveRows();
            if (_rows[i].tab != section.tab) {
                _rows[i].tab = section.tab;
                emit dataChanged(index(i), index(i), {TabRole});
            }
        } else {
            beginInsertRows({}, i, i);
            _rows.insert(i, section);
            endInsertRows();
        }
    }
    if (count() != before)
        emit countChanged();
}

int FederatedSearchSections::_rowOf(qint64 serverId, int from) const
{
    for (int row = from; row < _rows.size(); ++row) {
        if (_rows[row].result && _rows[row].result->serverId() == serverId)
            return row;
    }
    return -1;
}

QList<qint64> FederatedSearchSections::serverIds() const
{
    QList<qint64> ids;
    for (const Section &section : _rows)
        ids << (section.result ? section.result->serverId() : -1);
    return ids;
}

// The list is flat: a valid parent is a row, and rows have no children.
int FederatedSearchSections::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant FederatedSearchSections::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Section &section = _rows[index.row()];
    if (!section.result)
        return {};
    switch (role) {
    case ServerIdRole:
        return section.result->serverIdValue();
    case NameRole:
        return section.result->name();
    case TabRole:
        return section.tab;
    // Delegates get the live result object, so its status and items update through its own
    // signals, without a dataChanged of this model.
    case ResultRole:
        return QVariant::fromValue<QObject *>(section.result.data());
    default:
        return {};
    }
}

QHash<int, QByteArray> FederatedSearchSections::roleNames() const
{
    return {{ServerIdRole, "serverId"}, {NameRole, "name"}, {TabRole, "tab"}, {ResultRole, "result"}};
}
