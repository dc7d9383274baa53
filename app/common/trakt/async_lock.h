#pragma once
// AsyncLock: runs the sections given to it one at a time, in the order they asked, each to its end
// including its own waits. Everything runs on the thread that owns the lock (the UI thread); a
// section that waits lets the event loop run, and the next section starts only when it has ended.
//
//     QCoro::Task<> work = lock.synchronized([this]() -> QCoro::Task<> { ... co_await ...; });
//     co_await work;
//
// A waiting section is resumed from the event loop, never inside the release of the one before,
// so a long queue does not grow the stack. The queue lives in shared state: a section that is
// still queued when the lock's owner is destroyed resumes harmlessly (its body guards its owner).

#include <QCoreApplication>
#include <QMetaObject>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

class AsyncLock
{
public:
    AsyncLock()
        : _state(std::make_shared<State>()) {}
    AsyncLock(const AsyncLock &) = delete;
    AsyncLock &operator=(const AsyncLock &) = delete;

    bool isLocked() const { return _state->locked; }
    int waiting() const { return int(_state->waiters.size()); }

    // Runs `body` once every section queued before it has ended; rethrows what `body` throws.
    QCoro::Task<> synchronized(std::function<QCoro::Task<>()> body)
    {
        std::shared_ptr<State> state = _state;
        // A named awaiter: g++ 12 may destroy a temporary inside co_await twice.
        Acquire acquire{state};
        co_await acquire;
        std::exception_ptr failure;
        try {
            QCoro::Task<> running = body();
            co_await running;
        } catch (...) {
            failure = std::current_exception();
        }
        release(state);
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    struct State
    {
        bool locked = false;
        std::deque<std::coroutine_handle<>> waiters;
    };

    struct Acquire
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept
        {
            if (state->locked)
                return false;
            state->locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    // Hands the lock straight to the next waiter (it stays locked), resumed from the event loop.
    static void release(const std::shared_ptr<State> &state)
    {
        if (state->waiters.empty()) {
            state->locked = false;
            return;
        }
        const std::coroutine_handle<> next = state->waiters.front();
        state->waiters.pop_front();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<State> _state;
};
