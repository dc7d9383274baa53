/*
 * Keeps an editable list of addresses in step with the settings record and probes the addresses
 * over the network. An edit changes the rows first, inside the model's signals, and then writes
 * the list; when the settings report a change, the stored list is compared with the rows and an
 * equal one is ignored. Row ids tie the rows to the results and to the marks of running checks, so
 * an answer that arrives after a move still finds its row, and one for a removed row is dropped.
 */
#include "danmu_url_list_model.h"
#include "common/state/holder_guard.h"

#include "common/network/repository.h"
#include "s.h"
#include "utils/reg_util.h"

DanmuUrlListModel::DanmuUrlListModel(QObject *parent)
    : DanmuUrlListModel(AppConfigCubit::instance(), parent) {}

DanmuUrlListModel::DanmuUrlListModel(AppConfigCubit *settings, QObject *parent)
    : QAbstractListModel(parent), _settings(settings)
{
    // With null settings the list starts empty and edits stay in the rows, since _write returns at
    // once.
    if (_settings) {
        connect(_settings, &CubitBase::stateChanged, this, &DanmuUrlListModel::_onSettingsChanged);
        _onSettingsChanged();
    }
}

int DanmuUrlListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant DanmuUrlListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row &row = _rows.at(index.row());
    switch (role) {
    case NameRole:
        return row.url.name;
    case UrlRole:
        return row.url.url;
    case TitleRole:
        return row.url.name.isEmpty() ? row.url.url : row.url.name;
    case AvailabilityRole:
        return int(_availability.value(row.id, Unknown));
    case RowIdRole:
        return row.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> DanmuUrlListModel::roleNames() const
{
    return {{NameRole, "name"}, {UrlRole, "url"}, {TitleRole, "title"}, {AvailabilityRole, "availability"}, {RowIdRole, "rowId"}};
}

QList<DanmuUrl> DanmuUrlListModel::urls() const
{
    QList<DanmuUrl> list;
    for (const Row &row : _rows)
        list.append(row.url);
    return list;
}

int DanmuUrlListModel::availabilityAt(int row) const
{
    if (row < 0 || row >= _rows.size())
        return Unknown;
    return int(_availability.value(_rows.at(row).id, Unknown));
}

QString DanmuUrlListModel::nameAt(int row) const
{
    return row >= 0 && row < _rows.size() ? _rows.at(row).url.name : QString();
}

QString DanmuUrlListModel::urlAt(int row) const
{
    return row >= 0 && row < _rows.size() ? _rows.at(row).url.url : QString();
}

QString DanmuUrlListModel::titleAt(int row) const
{
    const QString name = nameAt(row);
    return name.isEmpty() ? urlAt(row) : name;
}

int DanmuUrlListModel::_rowOf(int rowId) const
{
    for (int i = 0; i < _rows.size(); ++i)
        if (_rows.at(i).id == rowId)
            return i;
    return -1;
}

void DanmuUrlListModel::_onSettingsChanged()
{
    if (!_settings)
        return;
    const QList<DanmuUrl> stored = _settings->state().danmuConfig.urls;
    // Our own writes come back unchanged: the rows (and their results) stay.
    if (stored == urls())
        return;
    // A list written elsewhere (a restore): its rows are new rows.
    if (!_rows.isEmpty()) {
        // The last row is inclusive, so an empty list would give the range 0 to -1; hence the
        // emptiness tests around both signal pairs.
        beginRemoveRows({}, 0, int(_rows.size()) - 1);
        _rows.clear();
        endRemoveRows();
    }
    if (!stored.isEmpty()) {
        beginInsertRows({}, 0, int(stored.size()) - 1);
        for (const DanmuUrl &url : stored)
            _rows.append(Row{_nextId++, url});
        endInsertRows();
    }
    emit countChanged();
}

void DanmuUrlListModel::_write()
{
    if (!_settings || _settings->isClosed())
        return;
    // Starts from the stored record so that its other fields survive; only the urls are exchanged.
    DanmuConfig danmu = _settings->state().danmuConfig;
    danmu.urls = urls();
    AppConfigUpdate changes;
    changes.danmuConfig = danmu;
    _settings->update(std::move(changes));
}

QString DanmuUrlListModel::urlError(const QString &url) const
{
    if (url.isEmpty() || RegUtil::isUrl(url))
        return {};
    return S::current().danmuBaseUrlFormatError();
}

bool DanmuUrlListModel::add(const QString &name, const QString &url)
{
    if (!urlError(url).isEmpty())
        return false;
    const int at = int(_rows.size());
    beginInsertRows({}, at, at);
    _rows.append(Row{_nextId++, DanmuUrl{name.trimmed(), url.trimmed()}});
    endInsertRows();
    emit countChanged();
    _write();
    checkAll();
    return true;
}

bool DanmuUrlListModel::edit(int row, const QString &name, const QString &url)
{
    if (row < 0 || row >= _rows.size() || !urlError(url).isEmpty())
        return false;
    _availability.remove(_rows[row].id);
    // The new id keeps an answer still on its way for the old address from landing on the new one.
    _rows[row] = Row{_nextId++, DanmuUrl{name.trimmed(), url.trimmed()}};
    emit dataChanged(index(row), index(row));
    _write();
    checkAll();
    return true;
}

void DanmuUrlListModel::remove(int row)
{
    if (row < 0 || row >= _rows.size())
        return;
    beginRemoveRows({}, row, row);
    // Read the id before removeAt, while the row still holds it.
    _availability.remove(_rows.at(row).id);
    _rows.removeAt(row);
    endRemoveRows();
    emit countChanged();
    _write();
}

void DanmuUrlListModel::move(int from, int to)
{
    if (from < 0 || from >= _rows.size() || to < 0 || to >= _rows.size() || from == to)
        return;
    // beginMoveRows counts the destination before the removal.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // QList::move takes the final index, unlike the call above: moving row 0 to 2 passes 3 there
    // and 2 here. Equal indexes were turned away because beginMoveRows refuses them.
    _rows.move(from, to);
    endMoveRows();
    _write();
}

void DanmuUrlListModel::checkAll()
{
    for (const Row &row : std::as_const(_rows)) {
        if (_availability.value(row.id, Unknown) == Available || _checking.value(row.id))
            continue;
        // Set before the call: for an empty address _check runs to its end without suspending and
        // takes the mark away. Set afterwards, the mark would stay and the row would be skipped
        // from then on.
        _checking.insert(row.id, true);
        _check(row.id, row.url.url);
    }
}

QCoro::Task<void> DanmuUrlListModel::_check(int rowId, QString url)
{
    const ObjectGuard self(this);
    bool available = false;
    if (!url.isEmpty()) {
        auto checking = Repository::checkDanmuAvailable(url);
        available = co_await std::move(checking);
    }
    // The model may have been destroyed during the await, so no member is touched before this
    // test.
    if (!self)
        co_return;
    // Cleared even when the row is gone, so no mark is left behind for its id.
    _checking.remove(rowId);
    const int row = _rowOf(rowId);
    if (row < 0)
        co_return;
    _availability.insert(rowId, available ? Available : Unavailable);
    emit dataChanged(index(row), index(row), {AvailabilityRole});
    emit checked(rowId, available);
}
