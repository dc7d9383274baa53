#include "keyeventfilter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

KeyEventFilter *g_filter = nullptr;

bool modalWindowOpen()
{
    return QGuiApplication::modalWindow() != nullptr;
}

} // namespace

void KeyEventFilter::initialize(int longPressMs, TimerSource *timers)
{
    if (g_filter)
        return;
    g_filter = new KeyEventFilter(longPressMs, timers ? *timers : TimerSource::system());
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(g_filter);
    qDebug() << "KeyEventFilter initialized with duration:" << longPressMs;
}

KeyEventFilter *KeyEventFilter::instance()
{
    if (!g_filter)
        qWarning() << "KeyEventFilter not initialized! Call initialize() first.";
    return g_filter;
}

void KeyEventFilter::cleanup()
{
    if (!g_filter)
        return;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(g_filter);
    delete g_filter;
    g_filter = nullptr;
    qDebug() << "KeyEventFilter destroyed";
}

KeyEventFilter::KeyEventFilter(int longPressMs, TimerSource &timers)
    : longPressDuration(longPressMs), timers(timers)
{
}

KeyEventFilter::~KeyEventFilter()
{
    // Each state owns its key's timers: deleting it stops them.
    qDeleteAll(keyStates);
    keyStates.clear();
}

KeyEventFilter::KeyState *KeyEventFilter::stateFor(int key)
{
    if (KeyState *s = keyStates.value(key))
        return s;
    auto *s = new KeyState;
    // The system's timers are precise: a coarse one may move the long-press boundary by several
    // milliseconds.
    s->longPressTimer = timers.createTimer(true, [this, key] { onLongPress(key); });
    s->repeatTimer = timers.createTimer(false, [this, key] { onRepeat(key); });
    keyStates.insert(key, s);
    return s;
}

bool KeyEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    if (keyEvent->isAutoRepeat())
        return false;
    const int key = keyEvent->key();

    if (type == QEvent::KeyPress) {
        if (modalWindowOpen())
            return false;
        KeyState *s = stateFor(key);
        // The same press is delivered to several objects of the application; only the first counts.
        if (s->pressed)
            return false;
        s->pressed = true;
        s->longPressed = false;
        emit keyPressed(key);
        qDebug() << "Key pressed:" << key;
        s->longPressTimer->start(std::chrono::milliseconds(longPressDuration));
        s->repeatTimer->start(std::chrono::milliseconds(kRepeatIntervalMs));
        return false;
    }

    KeyState *s = keyStates.value(key);
    if (!s || !s->pressed)
        return false;
    s->pressed = false;
    s->longPressTimer->stop();
    s->repeatTimer->stop();
    if (!modalWindowOpen()) {
        if (!s->longPressed) {
            emit shortPress(key);
            qDebug() << "Short press for key:" << key;
        } else {
            emit longPressFinished(key);
            qDebug() << "Long press finished for key:" << key;
        }
    }
    emit keyReleased(key);
    s->longPressed = false;
    return false;
}

void KeyEventFilter::onLongPress(int key)
{
    KeyState *s = keyStates.value(key);
    if (!s || modalWindowOpen())
        return;
    s->longPressed = true;
    emit longPressStarted(key);
    qDebug() << "Long press started for key:" << key;
}

void KeyEventFilter::onRepeat(int key)
{
    KeyState *s = keyStates.value(key);
    if (!s || !s->pressed || modalWindowOpen())
        return;
    emit keyRepeating(key);
}
