#pragma once
// KeyEventFilter: one application-wide event filter that turns raw key events into short presses,
// long presses, key-down/key-up and its own 50 ms repeats. It never consumes an event.
//
// Per key: idle -> pressed (key-down) -> long-pressed (after the long-press duration while held)
// -> idle (key-up). A key-up from pressed is a short press, from long-pressed the end of a long
// press. The system's own auto-repeat is ignored. While a modal window is open a key-down registers
// nothing and a key-up reports only keyReleased.
//
// A key-up is matched to its key-down by the physical key (the native scan code), not by the key
// code: the code depends on the modifiers held at that moment, and Shift let go before ">" gives
// the key-up of "." for the key-down of ">". Every signal of one press carries the key code of its
// key-down. Events without a scan code (made by programs) are matched by their key code.

#include <QHash>
#include <QObject>

class QKeyEvent;

#include "timersource.h"

#include <memory>

class KeyEventFilter : public QObject
{
    Q_OBJECT

public:
    // Creates the filter once and installs it on the application object. Its long-press and
    // repeat timers come from `timers` (the system's when null; a test's manual clock otherwise,
    // which must outlive the filter).
    static void initialize(int longPressMs, TimerSource *timers = nullptr);
    // The filter, or null (with a warning) before initialize.
    static KeyEventFilter *instance();
    // Removes and deletes the filter with every key's timers.
    static void cleanup();

    static constexpr int kRepeatIntervalMs = 50;

    int longPressDurationMs() const { return longPressDuration; }

signals:
    void keyPressed(int key);
    void shortPress(int key);
    void longPressStarted(int key);
    void longPressFinished(int key);
    void keyRepeating(int key);
    void keyReleased(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct KeyState
    {
        int key = 0;   // the key code of the key-down being held
        bool pressed = false;
        bool longPressed = false;
        std::unique_ptr<TimerSource::Timer> longPressTimer;
        std::unique_ptr<TimerSource::Timer> repeatTimer;
    };

    KeyEventFilter(int longPressMs, TimerSource &timers);
    ~KeyEventFilter() override;

    // The physical key of an event: its scan code, or its key code when it has none.
    static qint64 physicalKey(const QKeyEvent *event);
    KeyState *stateFor(qint64 physical);
    // The state of the key that `event` lets go of; null when that key is not held.
    KeyState *heldStateOf(const QKeyEvent *event) const;
    void onLongPress(qint64 physical);
    void onRepeat(qint64 physical);

    QHash<qint64, KeyState *> keyStates;
    int longPressDuration;
    TimerSource &timers;
};
