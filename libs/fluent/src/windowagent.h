#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Turns a Qt Quick window into a frameless window whose caption and system buttons are ordinary items
// of its scene: a drag on the title bar outside its buttons moves the window (a system move), a double
// click there maximises or restores, and a drag on the window's edge resizes it (a system resize)
// where no control lies: a control that stays in the band along the edge (a scroll bar's thumb drawn
// at the window's edge, a button of a bar reaching it) takes its own press; what a view scrolls
// under the edge leaves the band to the window. The system buttons stay our own items;
// the agent only keeps them out of the caption's drag area.
//
// The window manager takes over once the pointer moves with the button held, not at the press: one
// asked at the press may see the button already up (a quick click), and then moves the window with
// the pointer until the next click, which it keeps to itself (a double click never arrives). The
// scene has the press as it would without the agent (a click on the edge reaches what lies there);
// what took it lets go once the window manager has the drag.
class WindowAgent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int resizeBorder READ resizeBorder WRITE setResizeBorder NOTIFY resizeBorderChanged)
    Q_PROPERTY(QQuickWindow *window READ window NOTIFY windowChanged)
    Q_PROPERTY(QQuickItem *titleBar READ titleBar NOTIFY titleBarChanged)

public:
    enum SystemButton { Unknown = 0,
                        WindowIcon,
                        Help,
                        Minimize,
                        Maximize,
                        Close };
    Q_ENUM(SystemButton)

    // What a point of the window is for the agent.
    enum HitArea { Client = 0,
                   Caption,
                   SystemButtonArea,
                   ResizeBorder };
    Q_ENUM(HitArea)

    explicit WindowAgent(QObject *parent = nullptr);
    ~WindowAgent() override;

    Q_INVOKABLE void setup(QQuickWindow *window);
    // Serves the window `item` is in, now or once the item is put into one: a screen made before
    // it is placed in its window (as `app` makes its screens) has no window yet when it completes.
    Q_INVOKABLE void attach(QQuickItem *item);
    Q_INVOKABLE void setTitleBar(QQuickItem *item);
    Q_INVOKABLE void setSystemButton(WindowAgent::SystemButton button, QQuickItem *item);
    // Items inside the title bar that take their own clicks (a search box, a back button).
    Q_INVOKABLE void setHitTestVisible(QQuickItem *item, bool visible = true);

    QQuickWindow *window() const { return _window; }
    // The agent serving `window`, if one does.
    static WindowAgent *of(const QWindow *window);
    QQuickItem *titleBar() const { return _titleBar; }
    Q_INVOKABLE QQuickItem *systemButton(WindowAgent::SystemButton button) const;
    // Whether one of the system buttons shows at this point of the window.
    Q_INVOKABLE bool systemButtonAt(QPointF windowPos) const;

    // Width in logical pixels of the band along the edges that resizes the window (default 6).
    int resizeBorder() const { return _resizeBorder; }
    void setResizeBorder(int border);

    // Edges under a point in window coordinates: none while the window cannot be resized (fixed size,
    // maximised, full screen).
    Q_INVOKABLE Qt::Edges resizeEdgesAt(QPointF windowPos) const;
    // What a press there is for: a control lying in the resize band (a scroll bar's thumb, a button)
    // takes its own press; the band resizes the window only where none lies.
    Q_INVOKABLE WindowAgent::HitArea hitTest(QPointF windowPos) const;
    // Whether a control of the scene takes a press there: an item that takes presses, not a view that
    // is only flicked nor what it scrolls, the overlay under a popup, nor a scroll bar's track beside
    // its thumb.
    Q_INVOKABLE bool controlAt(QPointF windowPos) const;
    // Whether the window's size can change at all: not every minimum equals its maximum.
    bool isResizable() const;

signals:
    void resizeBorderChanged();
    void windowChanged();
    void titleBarChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool _containsScenePoint(const QQuickItem *item, QPointF windowPos);
    void _updateCursor(Qt::Edges edges);

    // A press on the caption or the resize band, waiting for the pointer to move.
    struct PendingDrag
    {
        HitArea area = Client;
        Qt::Edges edges;
        QPointF at;
    };
    std::optional<PendingDrag> _pending;

    QPointer<QQuickWindow> _window;
    QMetaObject::Connection _attached;
    QPointer<QQuickItem> _titleBar;
    QHash<int, QPointer<QQuickItem>> _systemButtons;
    QList<QPointer<QQuickItem>> _hitTestVisible;
    int _resizeBorder = 6;
    bool _cursorOverridden = false;
};

// The containment mask of a modal popup's shade (`containmentMask` of the shade): the shade takes
// presses everywhere but on the system buttons of its window's agent, so that minimise, maximise and
// close act while a dialog is open; a press there is no press beside the dialog either.
class FluModalShadeMask : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *shade READ shade WRITE setShade NOTIFY shadeChanged)

public:
    explicit FluModalShadeMask(QObject *parent = nullptr)
        : QObject(parent) {}

    QQuickItem *shade() const { return _shade; }
    void setShade(QQuickItem *shade);
    // `point` in the shade's coordinates.
    Q_INVOKABLE bool contains(const QPointF &point) const;
    // Whether a press at this point of `window` is one on the system buttons, which no popup takes.
    static bool passesAt(const QWindow *window, QPointF windowPos);

signals:
    void shadeChanged();

private:
    QPointer<QQuickItem> _shade;
};
