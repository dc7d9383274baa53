#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Turns a Qt Quick window into a frameless window whose caption and system buttons are ordinary items
// of its scene: a press on the title bar outside its buttons starts a system move, a double click there
// maximises or restores, and a press on the window's edge starts a system resize. The system buttons
// stay our own items; the agent only keeps them out of the caption's drag area.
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
    Q_INVOKABLE void setTitleBar(QQuickItem *item);
    Q_INVOKABLE void setSystemButton(WindowAgent::SystemButton button, QQuickItem *item);
    // Items inside the title bar that take their own clicks (a search box, a back button).
    Q_INVOKABLE void setHitTestVisible(QQuickItem *item, bool visible = true);

    QQuickWindow *window() const { return _window; }
    QQuickItem *titleBar() const { return _titleBar; }
    Q_INVOKABLE QQuickItem *systemButton(WindowAgent::SystemButton button) const;

    // Width in logical pixels of the band along the edges that resizes the window (default 6).
    int resizeBorder() const { return _resizeBorder; }
    void setResizeBorder(int border);

    // Edges under a point in window coordinates: none while the window cannot be resized (fixed size,
    // maximised, full screen).
    Q_INVOKABLE Qt::Edges resizeEdgesAt(QPointF windowPos) const;
    Q_INVOKABLE WindowAgent::HitArea hitTest(QPointF windowPos) const;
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

    QPointer<QQuickWindow> _window;
    QPointer<QQuickItem> _titleBar;
    QHash<int, QPointer<QQuickItem>> _systemButtons;
    QList<QPointer<QQuickItem>> _hitTestVisible;
    int _resizeBorder = 6;
    bool _cursorOverridden = false;
};
