#include "accessiblestate.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>

namespace {

// Set while Qt's own factory is asked for the interface that ours lies over.
thread_local bool askingQt = false;

class ItemState : public QAccessibleInterface
{
public:
    ItemState(QQuickItem *item, QAccessibleInterface *qt)
        : _item(item), _qt(qt), _qtId(QAccessible::uniqueId(qt)) {}
    ~ItemState() override
    {
        // Qt's interface lies in the cache under an id of its own; it goes with ours.
        if (_qtId && QAccessible::accessibleInterface(_qtId) == _qt)
            QAccessible::deleteAccessibleInterface(_qtId);
    }

    bool isValid() const override { return _item && _qt->isValid(); }
    QObject *object() const override { return _qt->object(); }
    QWindow *window() const override { return _qt->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return _qt->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return _qt->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return _qt->childAt(x, y); }
    QAccessibleInterface *parent() const override { return _qt->parent(); }
    QAccessibleInterface *child(int index) const override { return _qt->child(index); }
    int childCount() const override { return _qt->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return _qt->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return _qt->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { _qt->setText(t, text); }
    QRect rect() const override { return _qt->rect(); }
    QAccessible::Role role() const override { return _qt->role(); }
    QColor foregroundColor() const override { return _qt->foregroundColor(); }
    QColor backgroundColor() const override { return _qt->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override { return _qt->interface_cast(type); }
    void virtual_hook(int id, void *data) override { _qt->virtual_hook(id, data); }

    QAccessible::State state() const override
    {
        QAccessible::State state = _qt->state();
        if (!_item)
            return state;
        if (!_item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        for (const QQuickItem *at = _item; at; at = at->parentItem()) {
            if (qFuzzyIsNull(at->opacity())) {
                state.invisible = true;
                break;
            }
        }
        return state;
    }

private:
    QPointer<QQuickItem> _item;
    QAccessibleInterface *_qt;
    QAccessible::Id _qtId;
};

// Asked before Qt Quick's own factory (the factory installed last is asked first).
QAccessibleInterface *itemStateFactory(const QString &, QObject *object)
{
    if (askingQt || !object || !object->isQuickItemType())
        return nullptr;
    askingQt = true;
    QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(object);
    askingQt = false;
    if (!qt)
        return nullptr;
    return new ItemState(static_cast<QQuickItem *>(object), qt);
}

}   // namespace

void installAccessibleItemState()
{
    // A program may hold two copies of this library (a test program and a shared library it
    // links); one interface over Qt's is enough, so the application object keeps the mark.
    static const char mark[] = "_zelvoAccessibleItemState";
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->property(mark).toBool())
        return;
    app->setProperty(mark, true);
    // Qt Quick installs its factory as its library loads, before any of ours runs.
    QAccessible::installFactory(itemStateFactory);
}
