/*
 * Keeps the window of an item up to date, through windowChanged and once directly in setItem, and
 * reports a change by callback.
 */
#include "itemwindow.h"

FluItemWindow::FluItemWindow(QObject *context, Changed changed)
    : _context(context), _changed(std::move(changed))
{}

FluItemWindow::~FluItemWindow()
{
    QObject::disconnect(_windowChange);
}

bool FluItemWindow::setItem(QQuickItem *item)
{
    if (_item == item)
        return false;
    QObject::disconnect(_windowChange);
    _item = item;
    if (_item)
        _windowChange = QObject::connect(_item, &QQuickItem::windowChanged, _context, [this] { _follow(); });
    _follow();
    return true;
}

void FluItemWindow::_follow()
{
    QQuickWindow *window = _item ? _item->window() : nullptr;
    if (window == _window)
        return;
    QQuickWindow *before = _window;
    // Stored before the callback runs, so window() already gives the new window inside it.
    _window = window;
    _changed(before, window);
}
