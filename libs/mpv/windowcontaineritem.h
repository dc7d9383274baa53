#pragma once
// WindowContainerItem: places a native QWindow inside a Qt Quick scene, over the item's area.
//
// The window form of the video output lets libmpv draw into a window of its own; this item makes
// that window a child of the item's window and keeps its geometry and visibility in step with the
// item. (Qt 6.7 ships an equivalent QML type; Qt 6.4 has none.)

#include <QPointer>
#include <QQuickItem>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class WindowContainerItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WindowContainer)
    Q_PROPERTY(QWindow *window READ containedWindow WRITE setContainedWindow NOTIFY containedWindowChanged)

public:
    explicit WindowContainerItem(QQuickItem *parent = nullptr);
    ~WindowContainerItem() override;

    QWindow *containedWindow() const { return _window; }
    void setContainedWindow(QWindow *window);

signals:
    void containedWindowChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void syncWindow();
    void release(QWindow *window);

    QPointer<QWindow> _window;
    QPointer<QQuickWindow> _parentWindow;
};
