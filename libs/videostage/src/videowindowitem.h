#pragma once
// VideoWindowItem (`VideoWindow` in QML): keeps the window libmpv draws into (the window form) under
// the top-level window the item is shown in, over the item's area, while the item is visible; that
// top-level window is then drawn transparent there (its background, and whatever the scene draws
// under the item: the item clears its area), so that its layers lie over the picture. See
// videoform.h for why, and windowfollower.h for how the window follows.

#include "windowfollower.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class VideoWindowItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(VideoWindow)
    // The window libmpv draws into; made ready as a follower (windowsystem::prepareFollower) before
    // it was created. Null: nothing is shown.
    Q_PROPERTY(QWindow *window READ videoWindow WRITE setVideoWindow NOTIFY videoWindowChanged)

public:
    explicit VideoWindowItem(QQuickItem *parent = nullptr);
    ~VideoWindowItem() override;

    QWindow *videoWindow() const { return _video; }
    void setVideoWindow(QWindow *window);

signals:
    void videoWindowChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void sync();
    void takeBackground(QQuickWindow *window);
    void giveBackground();

    QPointer<QWindow> _video;
    windowsystem::WindowFollower _follower;
    // The window drawn transparent for the picture, and the colour it had.
    QPointer<QQuickWindow> _transparent;
    QColor _formerColor;
    // Whether the item draws its area transparent, through what the scene draws below it.
    bool _clears = false;
};

// What QML asks of the window system (`WindowSystem`).
class WindowSystemFace : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WindowSystem)
    QML_SINGLETON

public:
    using QObject::QObject;
    // Hands the window manager the move of the top-level window `item` is shown in, for the drag
    // that began with a press at `pressedAt` (in the item), and lets the item go of the pointer
    // (the window manager takes the drag). A drag the program sees late, the pointer gone on or the
    // button up already, still moves the window all the way. False when the window system moves
    // nothing.
    Q_INVOKABLE bool startMove(QQuickItem *item, QPointF pressedAt);
};
