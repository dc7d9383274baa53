#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Keeps the item that has the keyboard focus in sight. Whenever the focus moves to an item below
// `item` that lies inside a Flickable (a list, a page that scrolls, the navigation pane), each
// Flickable around it, the innermost first, scrolls the least that shows the whole item with
// `margin` around it (its start when it is larger than the Flickable). Tab and the arrows then
// never leave the focus on something scrolled out of view, and a list builds the delegates around
// the focused one, so Tab goes on to them.
class FluFocusFollower : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)

public:
    explicit FluFocusFollower(QObject *parent = nullptr);

    QQuickItem *item() const { return _item; }
    void setItem(QQuickItem *item);
    qreal margin() const { return _margin; }
    void setMargin(qreal margin);

    // Scrolls the Flickables around `focused` so that it shows (what a focus change does).
    Q_INVOKABLE void reveal(QQuickItem *focused);

signals:
    void itemChanged();
    void marginChanged();

private:
    void _followWindow();
    void _focusChanged();

    QPointer<QQuickItem> _item;
    QPointer<QQuickWindow> _window;
    QMetaObject::Connection _windowChange;
    QMetaObject::Connection _focusChange;
    qreal _margin = 8;
};
