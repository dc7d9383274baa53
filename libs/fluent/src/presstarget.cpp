#include "presstarget.h"

#include <QQuickItem>

#include <algorithm>

bool fluTakesPress(const QQuickItem *item, Qt::MouseButton button)
{
    // The C++ type under the QML one: a plain Item has no press handling of its own, and the
    // buttons it accepts are those Qt gives it for its pointer handlers, weighed below.
    const QMetaObject *type = item->metaObject();
    while (type->superClass() && QByteArray(type->className()).contains("_QML"))
        type = type->superClass();
    if (type != &QQuickItem::staticMetaObject && (item->acceptedMouseButtons() & button))
        return true;
    for (const QObject *child : item->children()) {
        if (!child->inherits("QQuickPointerHandler") || child->inherits("QQuickHoverHandler")
            || child->inherits("QQuickWheelHandler") || child->inherits("QQuickPointHandler")
            || !child->property("enabled").toBool())
            continue;
        const QVariant buttons = child->property("acceptedButtons");
        if (!buttons.isValid() || (buttons.value<Qt::MouseButtons>() & button))
            return true;
    }
    return false;
}

QQuickItem *fluPressTargetIn(QQuickItem *item, QPointF scene, Qt::MouseButton button)
{
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    const bool inside = item->contains(item->mapFromScene(scene));
    if (item->clip() && !inside)
        return nullptr;
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (QQuickItem *found = fluPressTargetIn(*child, scene, button))
            return found;
    }
    return inside && fluTakesPress(item, button) ? item : nullptr;
}
