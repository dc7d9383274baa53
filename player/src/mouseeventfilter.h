#pragma once
// MouseEventFilter: a QML element that watches every object of the application and reports whether
// the mouse is inside the player's windows and where it last moved. It never consumes an event; its
// signals come on every such event, whether or not the value changed.

#include <QObject>
#include <QPointF>

class MouseEventFilter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool containsMouse READ containsMouse NOTIFY containsMouseChanged)
    Q_PROPERTY(QPointF mousePosition READ mousePosition NOTIFY mousePositionChanged)

public:
    explicit MouseEventFilter(QObject *parent = nullptr);
    ~MouseEventFilter() override;

    bool containsMouse() const { return _containsMouse; }
    QPointF mousePosition() const { return _mousePosition; }

signals:
    void containsMouseChanged();
    void mousePositionChanged();
    void mouseExited();
    void mouseEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _containsMouse = false;
    QPointF _mousePosition;
};
