#pragma once

// Base of every state holder of `app`.
//
// A holder keeps one immutable state value and tells listeners when it changes:
//   - `stateChanged()` fires after the state was replaced; listeners read `state()`.
//   - `effect(EffectPtr)` is a one-shot event (a toast, a navigation) that is not part of the state:
//     it is delivered once to whoever listens at that moment and never replayed.
//   - After `close()` the holder is inert: answers that arrive later (a finished request, a timer)
//     change nothing and emit nothing, so a coroutine that resumes after its screen went away is
//     harmless even when it still holds the holder.
//
// Effects are small immutable objects derived from `Effect`, passed as `std::shared_ptr<const Effect>`;
// the receiver picks the kinds it knows with `effect->as<MyEffect>()` (nullptr for other kinds).

#include <QMetaType>
#include <QObject>

#include "common/network/request_cancel.h"

#include <concepts>
#include <memory>
#include <utility>

// A Q_GADGET so that effects shown to QML can be gadgets themselves (see holder_qml.h).
class Effect
{
    Q_GADGET

public:
    virtual ~Effect() = default;

    template <class T>
    const T *as() const
    {
        return dynamic_cast<const T *>(this);
    }
};

using EffectPtr = std::shared_ptr<const Effect>;
Q_DECLARE_METATYPE(EffectPtr)

class CubitBase : public QObject
{
    Q_OBJECT

public:
    explicit CubitBase(QObject *parent = nullptr)
        : QObject(parent)
    {
        qRegisterMetaType<EffectPtr>();
    }

    // Ends the holder's life as a source of changes; idempotent.
    void close()
    {
        if (_closed)
            return;
        _closed = true;
        if (_requests)
            _requests->cancel();
        onClose();
        emit closed();
    }

    bool isClosed() const { return _closed; }

    // The holder's page is hidden behind another: the requests of requests() that run or wait now
    // are given up (RequestCancel::setAside), the holder stays open. Returns how many.
    int setRequestsAside() { return _requests ? _requests->setAside() : 0; }

signals:
    void stateChanged();
    void effect(EffectPtr effect);
    void closed();

protected:
    // Hook for holders that own timers or subscriptions (their requests end by themselves, below).
    virtual void onClose() {}

    // The owner of this holder's requests: those started inside requests()->own() are given up,
    // running or still queued, when the holder closes (see RequestCancel). Made on first use.
    RequestCancel *requests()
    {
        if (!_requests) {
            _requests = new RequestCancel(this);
            if (_closed)
                _requests->cancel();
        }
        return _requests;
    }

    void emitEffect(EffectPtr value)
    {
        if (_closed || !value)
            return;
        emit effect(std::move(value));
    }

    template <class E, class... Args>
    void emitEffect(Args &&...args)
    {
        emitEffect(std::make_shared<const E>(std::forward<Args>(args)...));
    }

private:
    bool _closed = false;
    RequestCancel *_requests = nullptr;
};

template <class State>
class Cubit : public CubitBase
{
public:
    explicit Cubit(State initial, QObject *parent = nullptr)
        : CubitBase(parent), _state(std::move(initial))
    {
    }

    const State &state() const { return _state; }

protected:
    // Replaces the state and notifies. A state equal to the current one is dropped unless `force` is
    // set (holders whose listeners must see every state, or whose state has no value equality, pass
    // true). Returns whether the state was replaced.
    bool emitState(State next, bool force = false)
    {
        if (isClosed())
            return false;
        if constexpr (std::equality_comparable<State>) {
            if (!force && next == _state)
                return false;
        }
        _state = std::move(next);
        emit stateChanged();
        return true;
    }

private:
    State _state;
};
