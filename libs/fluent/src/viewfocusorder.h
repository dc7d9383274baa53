#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Keeps the delegates of a view (`view`: a ListView or GridView) in the order of their index among
// the children of its content item, its header before them and its footer after them. Tab moves
// the keyboard focus in the order of the children, and a view adds each delegate it makes as the
// last child: once rows scrolled away are made again above the others, Tab would jump from a row
// to one far below it. Delegates tell their place by an `index` property or context property.
class FluViewFocusOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)

public:
    explicit FluViewFocusOrder(QObject *parent = nullptr);

    QQuickItem *view() const { return _view; }
    void setView(QQuickItem *view);

signals:
    void viewChanged();

private slots:
    void _schedule();

private:
    void _follow();
    void _sort();

    QPointer<QQuickItem> _view;
    QPointer<QQuickItem> _content;
    QMetaObject::Connection _childrenChange;
    bool _pending = false;
};
