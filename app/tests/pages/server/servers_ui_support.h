#pragma once
// Driving the server dialogs in the page harness: stored servers by id, the pane's entries by
// title, a server's menu entry by a right click on its row, typing into a field.

#include "page_harness.h"

#include "common/state/emby_server_cubit.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

namespace servers_ui {

inline std::optional<EmbyServer> stored(qint64 id)
{
    const auto &servers = EmbyServerCubit::instance().state().servers;
    if (!servers)
        return std::nullopt;
    for (const EmbyServer &server : *servers) {
        if (server.id() == id)
            return server;
    }
    return std::nullopt;
}

inline int storedCount()
{
    const auto &servers = EmbyServerCubit::instance().state().servers;
    return servers ? int(servers->size()) : 0;
}

// A visible item below `root` whose `property` equals `value`.
inline QQuickItem *findBy(QQuickItem *root, const char *property, const QVariant &value)
{
    if (!root)
        return nullptr;
    for (QQuickItem *child : root->childItems()) {
        if (child->isVisible() && child->property(property) == value)
            return child;
        if (QQuickItem *found = findBy(child, property, value))
            return found;
    }
    return nullptr;
}

// The navigation pane's entry with this title (the toolkit's delegates carry the entry object).
inline QQuickItem *paneEntry(PageHarness &h, const QString &title)
{
    QList<QQuickItem *> stack{h.window()->contentItem()};
    while (!stack.isEmpty()) {
        QQuickItem *item = stack.takeLast();
        const QVariant entry = item->property("entry");
        if (QObject *object = entry.value<QObject *>(); object && item->isVisible()
            && object->property("title").toString() == title)
            return item;
        stack.append(item->childItems());
    }
    return nullptr;
}

// Key presses for each character of `text`, to the window's focused item.
inline void keyClicks(PageHarness &h, const QString &text)
{
    h.typeText(text);
}

// Typing as a user does: click into the field, select what it holds (when `replace`), type.
inline void type(PageHarness &h, QQuickItem *field, const QString &text, bool replace = true)
{
    QVERIFY(field);
    QVERIFY(h.clickInto(field));
    if (replace)
        QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty() && replace)
        QTest::keyClick(h.window(), Qt::Key_Delete);
    QVERIFY(h.typeText(text));
}

// What a screen reader finds in the window: every node of its accessibility tree that shows, in
// the tree's order, as an assistive tool walks it.
struct AccessibleNode
{
    QAccessible::Role role;
    QString name;
    QAccessible::State state;
};

inline void walkAccessible(QAccessibleInterface *node, QList<AccessibleNode> *out, int depth = 0)
{
    if (!node || !node->isValid() || depth > 80)
        return;
    if (!node->state().invisible)
        out->append({node->role(), node->text(QAccessible::Name), node->state()});
    for (int i = 0; i < node->childCount(); ++i)
        walkAccessible(node->child(i), out, depth + 1);
}

inline QList<AccessibleNode> accessibleNodes(PageHarness &h, QQuickItem *below = nullptr)
{
    QList<AccessibleNode> nodes;
    walkAccessible(below ? QAccessible::queryAccessibleInterface(below) : QAccessible::queryAccessibleInterface(h.window()),
                   &nodes);
    return nodes;
}

inline QString text(PageHarness &h, const QString &objectName)
{
    QQuickItem *item = h.find(objectName);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
}

}   // namespace servers_ui
