/*
 * Turns a path and an argument list into a page object and keeps such pages on stacks that views
 * read as list models. A push runs from the route table through _makePage, which checks the
 * arguments, to the stack of the route's branch or to the full-window stack, and then signals the
 * change and tells the route observers. Each stack owns the pages put on it. The typed pushes
 * check the route's argument kind first and end in the same push, and the variants for QML turn an
 * exception into a logged warning and false. A pushed page is built before any stack changes, so
 * bad arguments disturb nothing.
 */
#include "common/router/app_router.h"

#include "common/router/route_observer.h"
#include "models/remote/item_list.h"
#include "utils/json.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaType>

#include <cmath>
#include <utility>
#include <limits>
#include <memory>

// The category prints warnings and worse by default; its lower levels stay silent until a logging
// rule turns them on.
Q_LOGGING_CATEGORY(lcRouter, "zelvo.router", QtWarningMsg)

namespace {

RouteDefinition route(QString path, QString name, QString page, int branch,
                      RouteArgument argument = RouteArgument::none, bool optionalSourceArguments = false)
{
    return RouteDefinition{std::move(path), std::move(name), std::move(page), branch, argument, optionalSourceArguments};
}

// Gives for example "type error: item 0 of the arguments of /view must be an integer server id,
// not QString". An invalid value, which is also what a missing list item reads as, is reported as
// "null".
QString typeError(const QString &path, int index, const char *expected, const QVariant &value)
{
    const char *actual = value.isValid() ? value.typeName() : "null";
    return QStringLiteral("type error: item %1 of the arguments of %2 must be %3, not %4")
        .arg(index)
        .arg(path, QLatin1String(expected), QLatin1String(actual ? actual : "unknown"));
}

// An integer as C++ and QML hand it over: an integral type, or a JS number without fraction.
std::optional<qint64> readInteger(const QVariant &value)
{
    // Texts and booleans fall to the default and are refused, so "42" is no integer here although
    // QVariant could convert it.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong v = value.toULongLong();
        // An unsigned value above the signed maximum would turn negative in the cast, so it counts
        // as unreadable.
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(v);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // 42.0 passes and 42.5 does not. NaN and infinity must be ruled out before the cast, which
        // is undefined for them. The limit is 2^53: beyond it a double can no longer hold every
        // whole number, so an id might already have been rounded.
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
            return std::nullopt;
        return qint64(d);
    }
    default:
        return std::nullopt;
    }
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// A record in its JSON object form (as QML holds records).
std::optional<Json> readJsonObject(const QVariant &value)
{
    QJsonObject object;
    if (value.typeId() == QMetaType::QVariantMap)
        object = QJsonObject::fromVariantMap(value.toMap());
    else if (value.typeId() == QMetaType::QJsonObject)
        object = value.toJsonObject();
    else
        return std::nullopt;
    // The object goes through compact JSON text because Json is a different type from Qt's own
    // JSON classes.
    return json::parse(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Gives back a QVariant holding an Item in either case, so a page's argument has one type whether
// C++ or QML opened it. What Item::fromJson throws becomes a RouteError that names the path and
// keeps the reason.
QVariant readItem(const QString &path, const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Item>())
        return value;
    if (const std::optional<Json> object = readJsonObject(value)) {
        try {
            return QVariant::fromValue(Item::fromJson(*object));
        } catch (const std::exception &error) {
            throw RouteError(QStringLiteral("type error: item 1 of the arguments of %1 is not an Item: %2")
                                 .arg(path, QString::fromUtf8(error.what()))
                                 .toStdString());
        }
    }
    throw RouteError(typeError(path, 1, "an Item", value).toStdString());
}

// Records of later screens (the library filter, the player's data): a value of the registered
// type of that name, or the record's JSON object form; the screen reads it.
QVariant readNamedRecord(const QString &path, const QVariant &value, const char *typeName)
{
    // The type is looked up by name at run time, so it has to be registered under exactly this
    // name before a C++ value can match. Until then only the JSON object form is accepted, and its
    // fields are not checked here.
    const QMetaType type = QMetaType::fromName(typeName);
    if (type.isValid() && value.metaType() == type)
        return value;
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QJsonObject)
        return value;
    throw RouteError(typeError(path, 1, typeName, value).toStdString());
}

}   // namespace

const QList<RouteDefinition> &routeTable()
{
    // Built once on first use and constant from then on, so the pointers findRoute gives out stay
    // valid. A route's branch number picks its stack in AppRouter, and its argument kind picks the
    // check in RoutePage::readArguments.
    static const QList<RouteDefinition> table = {
        route(QStringLiteral("/"), {}, QStringLiteral("HomePage"), 0),
        route(QStringLiteral("/favorite"), {}, QStringLiteral("FavoritePage"), 1),
        route(QStringLiteral("/federated"), {}, QStringLiteral("FederatedPage"), 2),
        route(QStringLiteral("/settings"), {}, QStringLiteral("SettingsPage"), 3),
        route(QStringLiteral("/search"), QStringLiteral("SearchScreen"), QStringLiteral("SearchScreen"), 3),
        route(QStringLiteral("/view"), QStringLiteral("ViewScreen"), QStringLiteral("ViewScreen"), 3, RouteArgument::item),
        route(QStringLiteral("/view/filter"), QStringLiteral("ViewFilterScreen"), QStringLiteral("ViewFilterScreen"), 3, RouteArgument::viewFilter),
        route(QStringLiteral("/series"), QStringLiteral("SeriesScreen"), QStringLiteral("SeriesScreen"), 3, RouteArgument::item),
        route(QStringLiteral("/season"), QStringLiteral("SeasonScreen"), QStringLiteral("SeasonScreen"), 3, RouteArgument::item),
        route(QStringLiteral("/playbackInfo"), QStringLiteral("PlaybackInfoScreen"), QStringLiteral("PlaybackInfoScreen"), 3, RouteArgument::item, true),
        route(QStringLiteral("/people"), QStringLiteral("PeopleScreen"), QStringLiteral("PeopleScreen"), 3, RouteArgument::text),
        route(QStringLiteral("/boxSet"), QStringLiteral("BoxSetScreen"), QStringLiteral("BoxSetScreen"), 3, RouteArgument::item),
        route(QStringLiteral("/player"), QStringLiteral("PlayerScreen"), QStringLiteral("PlayerScreen"), kOutsideShell, RouteArgument::playbackData),
    };
    return table;
}

// Compares whole paths, so "/view" does not match "/view/filter". An unknown path gives null,
// which callers must check.
const RouteDefinition *findRoute(const QString &path)
{
    for (const RouteDefinition &entry : routeTable()) {
        if (entry.path == path)
            return &entry;
    }
    return nullptr;
}

// ---- CurrentServerHolder

void CurrentServerHolder::setServerId(const QVariant &id)
{
    // An invalid or null value clears the holder, whereas a value of a wrong type is only logged
    // and leaves the held id as it was.
    if (!id.isValid() || id.isNull()) {
        emitServerId(std::nullopt);
        return;
    }
    if (const std::optional<qint64> value = readInteger(id))
        emitServerId(value);
    else
        qCWarning(lcRouter) << "A server id must be an integer, not" << id;
}

// ---- RoutePage

RoutePage::RoutePage(const RouteDefinition &route, int key, QObject *parent)
    : QObject(parent), _route(route), _key(key)
{
}

// The holder is a child object and is deleted by QObject after this body, so it is still alive to
// be closed here. It is null for routes without arguments and when reading the arguments failed.
RoutePage::~RoutePage()
{
    if (_serverHolder)
        _serverHolder->close();
}

void RoutePage::readArguments(const QVariant &extra)
{
    // Such a page ignores whatever extra value came with it and gets no holder of its own.
    if (!_route.takesArguments())
        return;
    if (extra.typeId() != QMetaType::QVariantList)
        throw RouteError("extra error!");
    const QVariantList list = extra.toList();

    // QList::value gives an invalid variant for an index past the end, so a list that is too short
    // fails the same type checks as a null item instead of reading out of range.
    const QVariant serverId = list.value(0);
    const std::optional<qint64> id = readInteger(serverId);
    if (!id)
        throw RouteError(typeError(_route.path, 0, "an integer server id", serverId).toStdString());

    const QVariant main = list.value(1);
    switch (_route.argument) {
    case RouteArgument::item:
        _argument = readItem(_route.path, main);
        break;
    case RouteArgument::text:
        if (!isText(main))
            throw RouteError(typeError(_route.path, 1, "a text", main).toStdString());
        _argument = main;
        break;
    case RouteArgument::viewFilter:
        _argument = readNamedRecord(_route.path, main, "ViewFilter");
        break;
    case RouteArgument::playbackData:
        _argument = readNamedRecord(_route.path, main, "PlaybackData");
        break;
    case RouteArgument::none:
        break;
    }

    if (_route.optionalSourceArguments) {
        // Missing or null items are none: [server id, item] alone is a complete list.
        const QVariant source = list.value(2);
        if (source.isValid() && !source.isNull()) {
            if (!isText(source))
                throw RouteError(typeError(_route.path, 2, "a media source id text", source).toStdString());
            _mediaSourceId = source.toString();
        }
        const QVariant otherSources = list.value(3);
        if (otherSources.isValid() && !otherSources.isNull()) {
            const std::optional<qint64> key = readInteger(otherSources);
            if (!key)
                throw RouteError(typeError(_route.path, 3, "an integer other-sources key", otherSources).toStdString());
            _otherSourcesKey = key;
        }
    }

    // Created last, once every item has passed, so a page whose arguments are refused never has a
    // holder.
    _serverHolder = new CurrentServerHolder(id, this);
}

// ---- RouteStackModel

RouteStackModel::~RouteStackModel()
{
    // Pages are created without a QObject parent, so nothing else deletes those still on the
    // stack.
    qDeleteAll(_pages);
}

int RouteStackModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows, and a row has no children.
    return parent.isValid() ? 0 : int(_pages.size());
}

QVariant RouteStackModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _pages.size())
        return {};
    switch (role) {
    case PageRole:
        return QVariant::fromValue(_pages.at(index.row()));
    case IsTopRole:
        // Worked out from the position and not stored, which is why a change at the end of the
        // list has to be announced for the neighbouring row too.
        return index.row() == _pages.size() - 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> RouteStackModel::roleNames() const
{
    return {{PageRole, "page"}, {IsTopRole, "isTop"}};
}

// Takes the row whose "isTop" value has flipped. Appending to two pages passes 1, the row that was
// on top; removing the third page also passes 1, the row that is on top now. With no such row the
// argument is -1 and only countChanged is sent, which also announces a new `top`.
void RouteStackModel::_topChanged(int oldTopRow)
{
    if (oldTopRow >= 0 && oldTopRow < _pages.size())
        emit dataChanged(index(oldTopRow), index(oldTopRow), {IsTopRole});
    emit countChanged();
}

// Takes ownership of the page.
void RouteStackModel::append(RoutePage *page)
{
    const int oldTop = int(_pages.size()) - 1;
    beginInsertRows({}, int(_pages.size()), int(_pages.size()));
    _pages.append(page);
    endInsertRows();
    _topChanged(oldTop);
}

void RouteStackModel::removeTop()
{
    if (_pages.isEmpty())
        return;
    const int row = int(_pages.size()) - 1;
    beginRemoveRows({}, row, row);
    RoutePage *page = _pages.takeLast();
    endRemoveRows();
    _topChanged(row - 1);
    // Deleted only after the row is gone and the signals are out, so that views and bindings have
    // let go of the page first.
    delete page;
}

void RouteStackModel::clear()
{
    if (_pages.isEmpty())
        return;
    beginRemoveRows({}, 0, int(_pages.size()) - 1);
    // Emptying the list before the signals means a slot that reads the model finds no pages, and
    // none of them is deleted until those slots have run.
    const QList<RoutePage *> pages = std::exchange(_pages, {});
    endRemoveRows();
    emit countChanged();
    qDeleteAll(pages);
}

// Takes ownership of the new page in every case, so a row out of range deletes it. The swap is
// told as a removal and an insertion, which makes a view drop the old page's delegate and build a
// new one. countChanged is sent although the count is the same, because `top` may now be another
// page.
void RouteStackModel::replaceAt(int row, RoutePage *page)
{
    if (row < 0 || row >= _pages.size()) {
        delete page;
        return;
    }
    beginRemoveRows({}, row, row);
    RoutePage *old = _pages.takeAt(row);
    endRemoveRows();
    beginInsertRows({}, row, row);
    _pages.insert(row, page);
    endInsertRows();
    emit countChanged();
    delete old;
}

// ---- AppRouter

AppRouter::AppRouter(QObject *parent)
    : QObject(parent)
{
    // The stacks and the shell's holder are children of the router and live as long as it does, so
    // the raw pointers to them need no further care.
    for (int branch = 0; branch < kShellBranchCount; ++branch)
        _branches[branch] = new RouteStackModel(this);
    _rootStack = new RouteStackModel(this);
    _shellServer = new CurrentServerHolder(std::nullopt, this);
    // The first three branches start on their own page; the fourth only holds what is pushed.
    _branches[0]->append(_makePage(QStringLiteral("/"), {}, false));
    _branches[1]->append(_makePage(QStringLiteral("/favorite"), {}, false));
    _branches[2]->append(_makePage(QStringLiteral("/federated"), {}, false));
    connect(_shellServer, &CubitBase::stateChanged, this, &AppRouter::_onShellServerChanged);
}

AppRouter::~AppRouter() = default;

AppRouter *AppRouter::instance()
{
    static QPointer<AppRouter> router;
    // The application object owns the router and deletes it at its end; the QPointer then reads as
    // null instead of dangling.
    if (!router)
        router = new AppRouter(QCoreApplication::instance());
    return router;
}

RoutePage *AppRouter::_makePage(const QString &path, const QVariant &extra, bool pushed)
{
    const RouteDefinition *definition = findRoute(path);
    if (!definition)
        throw RouteError(QStringLiteral("no route for %1").arg(path).toStdString());
    // The unique_ptr frees the page if reading its arguments throws. On success the caller gets
    // the bare pointer and must put the page on a stack or delete it. A failed attempt uses up a
    // key as well, so keys are unique but may have gaps.
    auto page = std::make_unique<RoutePage>(*definition, _nextKey++);
    page->readArguments(extra);
    page->pushed = pushed;
    return page.release();
}

RouteStackModel *AppRouter::branchStack(int branch) const
{
    return branch >= 0 && branch < kShellBranchCount ? _branches[branch] : nullptr;
}

RouteStackModel *AppRouter::_shownStack() const
{
    // A page on the full-window stack hides the shell whatever the current branch is, so
    // everything that asks for the current page goes through here.
    return isFullWindow() ? _rootStack : _branches[_currentBranch];
}

RoutePage *AppRouter::currentPage() const
{
    return _shownStack()->top();
}

QString AppRouter::currentPath() const
{
    const RoutePage *page = currentPage();
    // The fourth branch starts without a page, so "/settings", the page it would open on, stands
    // in for a missing one.
    return page ? page->path() : QStringLiteral("/settings");
}

bool AppRouter::canPop() const
{
    const RoutePage *page = currentPage();
    // The pages a branch starts on are not marked as pushed, which keeps pop from taking them
    // away.
    return page && page->pushed;
}

void AppRouter::_notifyPush(RoutePage *page, RoutePage *previous)
{
    for (RouteObserver *observer : {appRouteObserver(), ZelvoRouteObserver::instance()})
        observer->didPush(page, previous);
}

void AppRouter::_notifyPop(RoutePage *page, RoutePage *previous)
{
    for (RouteObserver *observer : {appRouteObserver(), ZelvoRouteObserver::instance()})
        observer->didPop(page, previous);
}

RoutePage *AppRouter::push(const QString &path, const QVariant &extra)
{
    RoutePage *page = _makePage(path, extra, true);
    // Read before the stacks change, for the observers. It stays valid through the clearing below,
    // which happens only while another branch is current and so never hits the page that was on
    // show.
    RoutePage *previous = currentPage();
    // A full-window page leaves the current branch alone; it shows because its stack is no longer
    // empty.
    if (page->branch() == kOutsideShell) {
        page->returnBranch = _currentBranch;
        _rootStack->append(page);
    } else {
        // From branch 1, "/series" stores 1 and makes 3 current, and "/season" pushed from there
        // stores 3. Popping twice then shows branch 3 and after that branch 1.
        page->returnBranch = _currentBranch;
        RouteStackModel *stack = _branches[page->branch()];
        // Pages an earlier visit left on the branch of pushed pages (the user went to another
        // branch instead of back) would lie below this one for good: popping it returns to the
        // branch shown now. Kept, every visit of the settings from the pane would leave one more
        // whole settings screen alive, unseen.
        if (page->branch() == kPushedPagesBranch && _currentBranch != kPushedPagesBranch)
            stack->clear();
        stack->append(page);
        _currentBranch = page->branch();
    }
    emit changed();
    _notifyPush(page, previous);
    return page;
}

RoutePage *AppRouter::replace(const QString &path, const QVariant &extra)
{
    // Build first: a page that fails to build leaves the old one in place.
    std::unique_ptr<RoutePage> page(_makePage(path, extra, true));
    RouteStackModel *shown = _shownStack();
    RoutePage *top = shown->top();
    // The last test holds when one of the new page and the shown stack belongs to the shell and
    // the other to the full window; such a page cannot take the row of the old one.
    if (!top || !top->pushed || (page->branch() == kOutsideShell) != (shown == _rootStack)) {
        // Nothing pushed to stand in for, or another kind of place: an ordinary push.
        const QString newPath = page->path();
        // push builds the page again from the same arguments, so this first one is dropped and its
        // path copied beforehand.
        page.reset();
        return push(newPath, extra);
    }
    // The new page inherits the way back: if "/series" was opened from branch 1 and is replaced by
    // "/season", popping still leads to branch 1 and not to the branch they share.
    page->returnBranch = top->returnBranch;
    RoutePage *raw = page.release();
    // On the same stack the page takes over the row. A route of another branch cannot, so the old
    // page is removed and the new one goes on top of its own branch, which becomes current.
    if (shown == _rootStack || raw->branch() == _currentBranch) {
        shown->replaceAt(int(shown->pages().size()) - 1, raw);
    } else {
        shown->removeTop();
        _branches[raw->branch()]->append(raw);
        _currentBranch = raw->branch();
    }
    emit changed();
    return raw;
}

// Catches everything derived from std::exception, not just RouteError, because an exception must
// not travel through the QML engine that calls this.
bool AppRouter::pushRoute(const QString &path, const QVariant &extra)
{
    try {
        push(path, extra);
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcRouter) << "Cannot open" << path << ":" << error.what();
        return false;
    }
}

bool AppRouter::replaceRoute(const QString &path, const QVariant &extra)
{
    try {
        replace(path, extra);
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcRouter) << "Cannot open" << path << ":" << error.what();
        return false;
    }
}

namespace {

const char *kindName(RouteArgument kind)
{
    switch (kind) {
    case RouteArgument::none:
        return "no argument";
    case RouteArgument::item:
        return "an item";
    case RouteArgument::text:
        return "a text";
    case RouteArgument::viewFilter:
        return "a view filter";
    case RouteArgument::playbackData:
        return "playback data";
    }
    return "?";
}

}   // namespace

// Compares only the route's declared kind, before a page is built; the values themselves are
// checked in readArguments. Asking "/people" for an item gives "the route /people takes a text,
// not an item".
void AppRouter::_checkKind(const QString &path, RouteArgument kind)
{
    const RouteDefinition *route = findRoute(path);
    if (!route)
        throw RouteError(QStringLiteral("unknown route %1").arg(path).toStdString());
    if (route->argument != kind)
        throw RouteError(QStringLiteral("the route %1 takes %2, not %3")
                             .arg(path, QLatin1String(kindName(route->argument)), QLatin1String(kindName(kind)))
                             .toStdString());
}

RoutePage *AppRouter::pushPage(const QString &path)
{
    _checkKind(path, RouteArgument::none);
    return push(path);
}

RoutePage *AppRouter::pushItem(const QString &path, qint64 serverId, const Item &item,
                               std::optional<QString> mediaSourceId, std::optional<qint64> otherSourcesKey)
{
    _checkKind(path, RouteArgument::item);
    QVariantList extra{serverId, QVariant::fromValue(item)};
    if (mediaSourceId || otherSourcesKey) {
        // findRoute cannot give null here, because _checkKind has already thrown for an unknown
        // path.
        if (!findRoute(path)->optionalSourceArguments)
            throw RouteError(QStringLiteral("the route %1 takes no media source").arg(path).toStdString());
        // Both places are filled even when one value is absent, since readArguments goes by
        // position. With only the key 7 the list is [server id, item, null, 7]: the null is
        // skipped and 7 is read as item 3.
        extra << (mediaSourceId ? QVariant(*mediaSourceId) : QVariant())
              << (otherSourcesKey ? QVariant(*otherSourcesKey) : QVariant());
    }
    return push(path, extra);
}

RoutePage *AppRouter::pushText(const QString &path, qint64 serverId, const QString &text)
{
    _checkKind(path, RouteArgument::text);
    return push(path, QVariantList{serverId, text});
}

RoutePage *AppRouter::pushViewFilter(const QString &path, qint64 serverId, const QVariantMap &filter)
{
    _checkKind(path, RouteArgument::viewFilter);
    return push(path, QVariantList{serverId, filter});
}

RoutePage *AppRouter::pushPlaybackData(const QString &path, qint64 serverId, const PlaybackData &data)
{
    _checkKind(path, RouteArgument::playbackData);
    // Registered under its name, which is how the page's argument check knows the record.
    qRegisterMetaType<PlaybackData>("PlaybackData");
    return push(path, QVariantList{serverId, QVariant::fromValue(data)});
}

// Kind check and push share one try block, so a wrong route, a wrong kind and a bad argument all
// end as a warning and false.
bool AppRouter::_pushTyped(const QString &path, RouteArgument kind, const QVariantList &extra)
{
    try {
        _checkKind(path, kind);
        push(path, extra);
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcRouter) << "Cannot open" << path << ":" << error.what();
        return false;
    }
}

bool AppRouter::pushItemRoute(const QString &path, const QVariant &serverId, const QVariant &item,
                              const QVariant &mediaSourceId, const QVariant &otherSourcesKey)
{
    QVariantList extra{serverId, item};
    // Null counts as not given, so a caller may pass it for a route such as "/view" and the list
    // keeps its two items.
    const bool withSource = (mediaSourceId.isValid() && !mediaSourceId.isNull())
        || (otherSourcesKey.isValid() && !otherSourcesKey.isNull());
    if (withSource) {
        const RouteDefinition *route = findRoute(path);
        // An unknown path is let through on purpose of reporting: _pushTyped refuses it with its
        // own message.
        if (route && !route->optionalSourceArguments) {
            qCWarning(lcRouter) << "Cannot open" << path << ": the route takes no media source";
            return false;
        }
        extra << mediaSourceId << otherSourcesKey;
    }
    return _pushTyped(path, RouteArgument::item, extra);
}

bool AppRouter::pushTextRoute(const QString &path, const QVariant &serverId, const QString &text)
{
    return _pushTyped(path, RouteArgument::text, {serverId, text});
}

bool AppRouter::pushViewFilterRoute(const QString &path, const QVariant &serverId, const QVariant &filter)
{
    return _pushTyped(path, RouteArgument::viewFilter, {serverId, filter});
}

// The ids and records of these QML variants arrive unchecked and are tested when readArguments
// reads the list.
bool AppRouter::pushPlaybackDataRoute(const QString &path, const QVariant &serverId, const QVariant &data)
{
    return _pushTyped(path, RouteArgument::playbackData, {serverId, data});
}

void AppRouter::pop()
{
    if (!canPop())
        return;
    RouteStackModel *shown = _shownStack();
    const bool fullWindow = shown == _rootStack;
    // Back to the branch that was shown when the page was pushed; the page below it on that
    // branch is still there, as only top pages are popped.
    RoutePage *page = shown->top();
    // Copied now because removeTop deletes the page.
    const int back = page->returnBranch;
    // The page shown once this one is gone, told before the popped page is deleted.
    const QList<RoutePage *> &pages = shown->pages();
    RoutePage *below = pages.size() > 1 ? pages.at(pages.size() - 2) : nullptr;
    // For a full-window page the next one is below it on the same stack, or else the top of the
    // current branch. For a shell page it is the one below when the way back stays on its branch,
    // or else the top of the branch it returns to.
    RoutePage *previous = fullWindow ? (below ? below : _branches[_currentBranch]->top())
                                     : (back == page->branch() ? below : _branches[back]->top());
    _notifyPop(page, previous);
    shown->removeTop();
    if (!fullWindow)
        _currentBranch = back;
    // The branch now on show must have a page, so an empty one starts on "/settings", as it does
    // in goBranch.
    if (_branches[_currentBranch]->isEmpty())
        _branches[_currentBranch]->append(_makePage(QStringLiteral("/settings"), {}, false));
    emit changed();
}

// An unknown branch number is ignored. While a full-window page is open it stays on show, and the
// branch chosen here appears once that page is popped.
void AppRouter::goBranch(int branch)
{
    if (branch < 0 || branch >= kShellBranchCount)
        return;
    // The fourth branch shown for the first time starts on its first route.
    if (branch == 3 && _branches[3]->isEmpty())
        _branches[3]->append(_makePage(QStringLiteral("/settings"), {}, false));
    if (_currentBranch == branch)
        return;
    _currentBranch = branch;
    emit changed();
}

bool AppRouter::handlePointerPress(int buttons)
{
    // Exactly the back button: a press with another button held as well does not count.
    if (buttons != int(Qt::BackButton) || !canPop())
        return false;
    pop();
    return true;
}

// With the servers 3 and 7, a last used 7 gives 7, while a last used 9 or none gives 3.
std::optional<qint64> AppRouter::initialShellServerId(std::optional<qint64> lastUsedLibraryId,
                                                      const QList<qint64> &serverIds)
{
    if (lastUsedLibraryId && serverIds.contains(*lastUsedLibraryId))
        return lastUsedLibraryId;
    if (!serverIds.isEmpty())
        return serverIds.first();
    return std::nullopt;
}

void AppRouter::initShellServer(std::optional<qint64> lastUsedLibraryId, const QList<qint64> &serverIds)
{
    // Set before the id is emitted, so code that reacts to the emission already sees the start as
    // done. An empty list counts as well: the shell then begins with no server, and a later list
    // does not change that through initShellServerFromServerList.
    _shellServerInitialized = true;
    _shellServer->emitServerId(initialShellServerId(lastUsedLibraryId, serverIds));
}

void AppRouter::initShellServerFromServerList(EmbyServerCubit *servers, std::optional<qint64> lastUsedLibraryId)
{
    if (!servers || _shellServerInitialized)
        return;
    // Captures the id by value, as it may run long after this method has returned.
    auto apply = [this, lastUsedLibraryId](const QList<EmbyServer> &list) {
        QList<qint64> ids;
        for (const EmbyServer &server : list) {
            // A server without an id cannot be made current and is left out.
            if (server.id())
                ids.append(*server.id());
        }
        initShellServer(lastUsedLibraryId, ids);
    };
    if (servers->state().servers) {
        apply(*servers->state().servers);
        return;
    }
    // The list is not loaded yet: take its first load.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(servers, &CubitBase::stateChanged, this, [this, servers, apply, connection] {
        // The cubit may signal other changes first, so the connection is kept until a list is
        // there.
        if (!servers->state().servers)
            return;
        // This makes the slot run for one load only. The handle sits in a shared pointer because
        // the lambda is created before connect returns it.
        disconnect(*connection);
        // Checked again, since initShellServer may have been called while the list was still
        // loading.
        if (!_shellServerInitialized)
            apply(*servers->state().servers);
    });
}

void AppRouter::_onShellServerChanged()
{
    // A signal with the same id must not rebuild the pages, which would throw away their state.
    // The remembered id starts as none, so a first emission of none changes nothing either.
    if (_shellServer->state() == _lastShellServer)
        return;
    _lastShellServer = _shellServer->state();
    // Home and favourites belong to one server: another server gets fresh pages.
    _branches[0]->replaceAt(0, _makePage(QStringLiteral("/"), {}, false));
    _branches[1]->replaceAt(0, _makePage(QStringLiteral("/favorite"), {}, false));
    emit changed();
}
