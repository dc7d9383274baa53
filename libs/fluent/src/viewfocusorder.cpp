/*
 * Restacks the children of a view's content item by delegate index. Setting a view, a change in
 * the content's children, or an index notification leads to _schedule, which queues one _sort for
 * the event loop. The sort reads the children afresh, so nothing about the order is stored between
 * passes.
 */
#include "viewfocusorder.h"

#include <QMetaProperty>
#include <QQmlContext>

#include <algorithm>
#include <optional>

namespace {

// The delegate's index: its own property, else the one of its context (a delegate without
// required properties).
std::optional<int> indexOf(const QQuickItem *item)
{
    const QVariant own = item->property("index");
    if (own.isValid())
        return own.toInt();
    if (QQmlContext *context = qmlContext(item)) {
        const QVariant given = context->contextProperty(QStringLiteral("index"));
        if (given.isValid())
            return given.toInt();
    }
    return std::nullopt;
}

}   // namespace

FluViewFocusOrder::FluViewFocusOrder(QObject *parent)
    : QObject(parent) {}

void FluViewFocusOrder::setView(QQuickItem *view)
{
    if (_view == view)
        return;
    _view = view;
    _follow();
    emit viewChanged();
}

void FluViewFocusOrder::_follow()
{
    disconnect(_childrenChange);
    _content = _view ? _view->property("contentItem").value<QQuickItem *>() : nullptr;
    if (_content)
        _childrenChange = connect(_content, &QQuickItem::childrenChanged, this, &FluViewFocusOrder::_schedule);
    _schedule();
}

void FluViewFocusOrder::_schedule()
{
    // Many delegates made in one go cause one sort: requests that come while one is queued are
    // dropped.
    if (_pending)
        return;
    _pending = true;
    QMetaObject::invokeMethod(this, &FluViewFocusOrder::_sort, Qt::QueuedConnection);
}

void FluViewFocusOrder::_sort()
{
    _pending = false;
    // The view or its content may have been destroyed while the call was queued; both pointers are
    // then null.
    if (!_view || !_content)
        return;
    const auto *header = _view->property("headerItem").value<QQuickItem *>();
    const auto *footer = _view->property("footerItem").value<QQuickItem *>();
    const QList<QQuickItem *> children = _content->childItems();
    QList<QQuickItem *> wanted;
    QList<std::pair<int, QQuickItem *>> delegates;
    QQuickItem *last = nullptr;
    // The notify signal is known only at run time, so the slot is found by its signature string,
    // which must match its declaration.
    const QMetaMethod schedule = metaObject()->method(metaObject()->indexOfSlot("_schedule()"));
    for (QQuickItem *child : children) {
        if (child == footer) {
            last = child;
            continue;
        }
        const std::optional<int> index = child == header ? std::nullopt : indexOf(child);
        if (!index) {
            wanted.append(child);
            continue;
        }
        delegates.append({*index, child});
        // A delegate given another index (rows inserted, moved or reused) is put in its place again.
        const QMetaObject *meta = child->metaObject();
        const int property = meta->indexOfProperty("index");
        if (property >= 0 && meta->property(property).hasNotifySignal())
            connect(child, meta->property(property).notifySignal(), this, schedule, Qt::UniqueConnection);
    }
    // Stable, so delegates with equal indexes keep their present order.
    std::stable_sort(delegates.begin(), delegates.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : delegates)
        wanted.append(entry.second);
    if (last)
        wanted.append(last);
    // Positions are read again at each step because every move shifts them. Children header, 3, 4,
    // 2 need one move: 2 goes after the header, then 3 and 4 already follow.
    for (int i = 1; i < wanted.size(); ++i) {
        if (_content->childItems().indexOf(wanted.at(i)) != _content->childItems().indexOf(wanted.at(i - 1)) + 1)
            wanted.at(i)->stackAfter(wanted.at(i - 1));
    }
}
