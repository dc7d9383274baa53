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

}   // namespace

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

qint64 KeyEventFilter::physicalKey(const QKeyEvent *event)
{
    // Scan codes and key codes are kept apart: a scan code goes above the 32 bits of a key code.
    if (const quint32 scanCode = event->nativeScanCode())
        return (qint64(1) << 32) | scanCode;
    return event->key();
}

KeyEventFilter::KeyState *KeyEventFilter::stateFor(qint64 physical)
{
    if (KeyState *s = keyStates.value(physical))
        return s;
    auto *s = new KeyState;
    // The system's timers are precise: a coarse one may move the long-press boundary by several
    // milliseconds.
    s->longPressTimer = timers.createTimer(true, [this, physical] { onLongPress(physical); });
    s->repeatTimer = timers.createTimer(false, [this, physical] { onRepeat(physical); });
    keyStates.insert(physical, s);
    return s;
}

KeyEventFilter::KeyState *KeyEventFilter::heldStateOf(const QKeyEvent *event) const
{
    if (KeyState *s = keyStates.value(physicalKey(event)); s && s->pressed)
        return s;
    // A key-up made by a program for a key-down that came from the keyboard, or the other way
    // round: the key code is all the two have in common.
    for (KeyState *s : keyStates) {
        if (s->pressed && s->key == event->key())
            return s;
    }
    return nullptr;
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

    if (type == QEvent::KeyPress) {
        if (modalWindowOpen())
            return false;
        KeyState *s = stateFor(physicalKey(keyEvent));
        // The same press is delivered to several objects of the application; only the first counts.
        if (s->pressed)
            return false;
        const int key = keyEvent->key();
        s->key = key;
        s->pressed = true;
        s->longPressed = false;
        emit keyPressed(key);
        qDebug() << "Key pressed:" << key;
        s->longPressTimer->start(std::chrono::milliseconds(longPressDuration));
        s->repeatTimer->start(std::chrono::milliseconds(kRepeatIntervalMs));
        return false;
    }

    // The key-up belongs to the held key-down whatever key code it carries now.
    KeyState *s = heldStateOf(keyEvent);
    if (!s)
        return false;
    const int key = s->key;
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

void KeyEventFilter::onLongPress(qint64 physical)
{
    KeyState *s = keyStates.value(physical);
    if (!s || modalWindowOpen())
        return;
    s->longPressed = true;
    emit longPressStarted(s->key);
    qDebug() << "Long press started for key:" << s->key;
}

void KeyEventFilter::onRepeat(qint64 physical)
{
    KeyState *s = keyStates.value(physical);
    if (!s || !s->pressed || modalWindowOpen())
        return;
    emit keyRepeating(s->key);
}
