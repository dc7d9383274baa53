#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "itemwindow.h"

// Watches the presses of the window that shows `item` and tells of each one outside `item`, once
// the press has been delivered. A popup uses it to tell a press beside it (a request to close)
// from one on its own content, its fields included: the window's overlay reports both alike, and
// a control taking a press keeps it from any handler around it.
class FluPressWatcher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    explicit FluPressWatcher(QObject *parent = nullptr);
    ~FluPressWatcher() override;

    QQuickItem *item() const { return _tracked.item(); }
    void setItem(QQuickItem *item);
    bool isActive() const { return _active; }
    void setActive(bool active);

signals:
    void itemChanged();
    void activeChanged();
    // A press landed beside `item` (emitted after the press was delivered).
    void pressedOutside();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _active = true;
    FluItemWindow _tracked{this, [this](QQuickWindow *before, QQuickWindow *after) {
                               if (before)
                                   before->removeEventFilter(this);
                               if (after)
                                   after->installEventFilter(this);
                           }};
};
