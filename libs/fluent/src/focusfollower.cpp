/*
 * Listens to focus changes in the window that shows the item and scrolls the Flickables around the
 * focused item. setItem and windowChanged both lead to _followWindow, which moves the focus
 * connection to the current window. A focus change then goes through _focusChanged to reveal,
 * which hands each Flickable to showRange, one axis at a time.
 */
#include "focusfollower.h"

#include <QQuickWindow>

#include <algorithm>

namespace {

// One axis of a Flickable: scrolls it the least that shows `from`..`to` (content coordinates), or
// from `from` on when that is longer than the Flickable.
void showRange(QQuickItem *flickable, bool vertical, qreal from, qreal to)
{
    const char *position = vertical ? "contentY" : "contentX";
    const qreal size = vertical ? flickable->height() : flickable->width();
    const qreal origin = flickable->property(vertical ? "originY" : "originX").toReal();
    const qreal extent = flickable->property(vertical ? "contentHeight" : "contentWidth").toReal();
    const qreal before = flickable->property(vertical ? "topMargin" : "leftMargin").toReal();
    const qreal after = flickable->property(vertical ? "bottomMargin" : "rightMargin").toReal();
    const qreal lowest = origin - before;
    const qreal highest = std::max(lowest, origin + extent + after - size);
    // Without a size, or with content that fits, there is no room to scroll and the position stays
    // untouched.
    if (size <= 0 || highest <= lowest)
        return;
    const qreal now = flickable->property(position).toReal();
    qreal wanted = now;
    // In a view of 100 at position 0, a range of 142 to 198 gives 198 - 100 = 98, so its end just
    // touches the far edge.
    if (to - from >= size || from < now)
        wanted = from;
    else if (to > now + size)
        wanted = to - size;
    wanted = std::clamp(wanted, lowest, highest);
    // qFuzzyCompare is relative and hardly matches near 0, a common scroll position, hence the 1
    // on both sides.
    if (!qFuzzyCompare(wanted + 1, now + 1))
        flickable->setProperty(position, wanted);
}

}   // namespace

FluFocusFollower::FluFocusFollower(QObject *parent)
    : QObject(parent) {}

void FluFocusFollower::setItem(QQuickItem *item)
{
    if (_item == item)
        return;
    disconnect(_windowChange);
    _item = item;
    if (_item)
        _windowChange = connect(_item, &QQuickItem::windowChanged, this, &FluFocusFollower::_followWindow);
    // windowChanged reports later moves only, so the window the item is in already is taken up
    // here.
    _followWindow();
    emit itemChanged();
}

void FluFocusFollower::setMargin(qreal margin)
{
    if (qFuzzyCompare(_margin, margin))
        return;
    _margin = margin;
    emit marginChanged();
}

void FluFocusFollower::_followWindow()
{
    QQuickWindow *window = _item ? _item->window() : nullptr;
    if (window == _window)
        return;
    disconnect(_focusChange);
    _window = window;
    if (_window)
        _focusChange = connect(_window, &QQuickWindow::activeFocusItemChanged, this, &FluFocusFollower::_focusChanged);
}

void FluFocusFollower::_focusChanged()
{
    if (_window)
        reveal(_window->activeFocusItem());
}

void FluFocusFollower::reveal(QQuickItem *focused)
{
    if (!focused || !_item || !focused->isVisible() || !_item->isAncestorOf(focused))
        return;
    // The walk ends past _item, so _item itself scrolls too when it is a Flickable.
    for (QQuickItem *around = focused->parentItem(); around && around != _item->parentItem(); around = around->parentItem()) {
        if (!around->inherits("QQuickFlickable"))
            continue;
        // An item parented to the Flickable rather than to its content does not move with a
        // scroll, so that Flickable is passed over.
        auto *content = around->property("contentItem").value<QQuickItem *>();
        if (!content || !content->isAncestorOf(focused))
            continue;
        // Mapped anew for each: an inner Flickable's scroll moved the item.
        const QRectF shown = focused->mapRectToItem(content, QRectF(0, 0, focused->width(), focused->height()))
                                 .adjusted(-_margin, -_margin, _margin, _margin);
        showRange(around, true, shown.top(), shown.bottom());
        showRange(around, false, shown.left(), shown.right());
    }
}
