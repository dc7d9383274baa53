#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "itemwindow.h"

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

    QQuickItem *item() const { return _tracked.item(); }
    void setItem(QQuickItem *item);
    qreal margin() const { return _margin; }
    void setMargin(qreal margin);

    // Scrolls the Flickables around `focused` so that it shows (what a focus change does).
    Q_INVOKABLE void reveal(QQuickItem *focused);

signals:
    void itemChanged();
    void marginChanged();

private:
    void _focusChanged();

    QMetaObject::Connection _focusChange;
    FluItemWindow _tracked{this, [this](QQuickWindow *, QQuickWindow *window) {
                               disconnect(_focusChange);
                               if (window)
                                   _focusChange = connect(window, &QQuickWindow::activeFocusItemChanged, this,
                                                          &FluFocusFollower::_focusChanged);
                           }};
    qreal _margin = 8;
};
