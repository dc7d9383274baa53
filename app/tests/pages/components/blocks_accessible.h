#pragma once
// The controls a user acts on below an item, and those among them without an accessible name (read
// from the attached Accessible properties the QML sets; the platform accessibility is off in tests).
#include <QAccessible>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QStringList>

namespace blocks_accessible {

inline QVariant attached(QQuickItem *item, const char *property)
{
    QQmlContext *context = qmlContext(item);
    if (!context)
        return {};
    QQmlProperty accessible(item, QStringLiteral("Accessible.") + QLatin1String(property), context);
    return accessible.isValid() ? accessible.read() : QVariant();
}

// "<objectName or class> (role)" of every visible acting control without a name; `count` gets the
// number of acting controls seen.
inline QStringList nameless(QQuickItem *root, int *count)
{
    static const QList<int> acting{QAccessible::Button, QAccessible::Link, QAccessible::CheckBox,
                                   QAccessible::ComboBox, QAccessible::Slider, QAccessible::ButtonMenu};
    QStringList result;
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible())
            continue;
        const int role = attached(child, "role").toInt();
        if (acting.contains(role)) {
            ++*count;
            if (attached(child, "name").toString().isEmpty())
                result << QStringLiteral("%1 (%2)").arg(child->objectName().isEmpty()
                                                            ? QString::fromLatin1(child->metaObject()->className())
                                                            : child->objectName())
                              .arg(role);
        }
        result << nameless(child, count);
    }
    return result;
}

}   // namespace blocks_accessible
