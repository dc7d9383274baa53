/*
 * Hooks into the application object's event delivery, stores each mouse change before emitting its
 * signals, and lets the event go on to its receiver.
 */
#include "mouseeventfilter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMouseEvent>

MouseEventFilter::MouseEventFilter(QObject *parent)
    : QObject(parent)
{
    // The application object must already exist: otherwise nothing is installed, now or later, and
    // no signal ever comes.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

MouseEventFilter::~MouseEventFilter()
{
    // Null when the filter outlives the application object.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool MouseEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    switch (event->type()) {
    case QEvent::MouseMove:
        // Relative to the window that received the event.
        _mousePosition = static_cast<QMouseEvent *>(event)->scenePosition();
        emit mousePositionChanged();
        break;
    case QEvent::Enter:
        // Set before the signals, so that a directly connected slot reads the new value.
        _containsMouse = true;
        emit containsMouseChanged();
        emit mouseEntered();
        qDebug() << "Enter";
        break;
    case QEvent::Leave:
        _containsMouse = false;
        emit containsMouseChanged();
        emit mouseExited();
        qDebug() << "Leave";
        break;
    default:
        break;
    }
    return false;
}
