#pragma once
// An item of a Qt Quick scene found by its objectName in the visual tree, as the tests of the real
// main window look for a screen's parts: the items views and loaders make are no QObject children
// of the window's content item.
#include <QQuickItem>
#include <QString>

namespace apptest {

inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root || root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

}   // namespace apptest
