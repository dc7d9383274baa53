#pragma once
// WindowContainerItem: places a native QWindow over the item's area of a Qt Quick scene.
//
// The window form of the video output lets libmpv draw into a window of its own; this item makes
// that window a child of the item's window and keeps its geometry and visibility in step with the
// item. (Qt 6.7 ships an equivalent QML type; Qt 6.4 has none.)
//
// A `floating` window is not embedded: it lies over the item's area as a top-level window of its
// own, for a transparent window over libmpv's (the controls, the title bar, the danmaku). A
// compositing manager blends only top-level windows with what lies below them: the X server copies
// the pixels of a transparent child window as they are, so its transparent parts would show black.
// The floating window is transient for the top-level window the item lies in, which the window
// manager keeps it above; it follows that window's moves, shows only while that window is shown
// and not minimised, and never takes the keyboard focus (the keys stay with the window the user
// activated). As a top-level window it is on the accessibility bus with its controls.

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// What an item learns of the window it is shown in, as the user sees it (`WindowContainer.` in QML).
class WindowContainerAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit WindowContainerAttached(QObject *item);

    // Starts the window manager's move of the window the item is shown in, from where the pointer
    // is now (a press on a title strip; windowmove.h says why not QWindow::startSystemMove()): for
    // an item of a floating window, the window it floats over.
    Q_INVOKABLE bool startSystemMove();
};

class WindowContainerItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WindowContainer)
    QML_ATTACHED(WindowContainerAttached)
    Q_PROPERTY(QWindow *window READ containedWindow WRITE setContainedWindow NOTIFY containedWindowChanged)
    Q_PROPERTY(bool floating READ isFloating WRITE setFloating NOTIFY floatingChanged)

public:
    explicit WindowContainerItem(QQuickItem *parent = nullptr);
    ~WindowContainerItem() override;

    QWindow *containedWindow() const { return _window; }
    void setContainedWindow(QWindow *window);
    bool isFloating() const { return _floating; }
    void setFloating(bool floating);

    // The container whose floating window `window` is; none.
    static WindowContainerItem *floatingOwnerOf(const QWindow *window);

    static WindowContainerAttached *qmlAttachedProperties(QObject *object);

signals:
    void containedWindowChanged();
    void floatingChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void syncWindow();
    void syncFloating(QQuickWindow *host);
    // Follows the moves, visibility and state of `host` and of the windows it is embedded in.
    void watchWindows(QQuickWindow *host);
    void unwatchWindows();
    void release(QWindow *window);

    QPointer<QWindow> _window;
    bool _floating = false;
    // The windows whose changes move or hide a floating window: the item's window, up to its
    // top-level window.
    QList<QPointer<QWindow>> _watched;
    QPointer<QWindow> _watchedFloating;
    QList<QMetaObject::Connection> _watches;
};
