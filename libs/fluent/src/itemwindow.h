#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

// The window that shows an item, followed as the item moves between windows (or leaves them).
// Helpers that watch something of an item's window (its presses, its focus) hold one of these and
// move their watch in `changed`, called with the window left and the window now showing the item.
class FluItemWindow
{
public:
    using Changed = std::function<void(QQuickWindow *before, QQuickWindow *after)>;

    FluItemWindow(QObject *context, Changed changed);
    ~FluItemWindow();
    FluItemWindow(const FluItemWindow &) = delete;
    FluItemWindow &operator=(const FluItemWindow &) = delete;

    QQuickItem *item() const { return _item; }
    QQuickWindow *window() const { return _window; }
    // False when `item` is the item followed already.
    bool setItem(QQuickItem *item);

private:
    void _follow();

    QObject *_context;
    Changed _changed;
    QPointer<QQuickItem> _item;
    QPointer<QQuickWindow> _window;
    QMetaObject::Connection _windowChange;
};
