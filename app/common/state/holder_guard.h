#pragma once
// HolderGuard: the one way a holder awaits asynchronous work.
//
// A holder's coroutine may resume after its screen went away (the holder deleted) or after it
// was closed. The guard awaits a task for the holder and then says whether the holder may still
// be touched; a failure of the task goes to the holder's reporter (the error toast unless the
// holder set another) while the holder is alive, and is handed back so the holder can record it
// in its state. A holder that is gone or closed reports nothing, nor does a request that the
// holder's page set aside while it was hidden (RequestCancel::setAside): the page asks again.
//
//     HolderGuard guard(this, _report);                 // before the first co_await
//     auto loading = guard(_loader(0, mode));            // named: see the rules below
//     Guarded<ItemList> page = co_await std::move(loading);
//     if (!page.alive)
//         co_return;                                     // `this` may be gone: touch nothing
//     if (page.error)
//         emitState(failureState(page.error));           // already reported
//     else
//         emitState(successState(*page.value));
//
// Coroutine rules of this tool chain (g++ 12, QCoro 0.8), each seen failing:
//   - Name every temporary before awaiting it: g++ 12 destroys a braced temporary or a lambda that
//     lives inside a `co_await` expression twice. Write `auto t = f({...}); co_await std::move(t);`,
//     never `co_await f({...})` or `co_await [..]() -> Task<> {...}()`.
//   - Never `co_return member_;` in QCoro 0.8: the task's promise moves from the expression, which
//     empties the member. Copy it first: `auto value = member_; co_return value;`.
//   - `QCoro::waitFor` (tests) never returns for a task that throws before its first suspension;
//     the guard catches everything, so `waitFor(guard(task))` always comes back.
//   - After any `co_await`, touch `this` only when the guard says the holder is alive.

#include <QCoro/QCoroTask>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "common/state/cubit.h"
#include "objectguard.h"

// ObjectGuard (objectguard.h): the guard of an object whose work may outlive it: a store, a cache,
// a helper, or a holder whose work goes on after it was closed (a save that must still land).
// Holders that stop at close() use HolderGuard below instead.

// What a guarded await gives back.
template <class T>
struct Guarded
{
    std::optional<T> value;     // the task's result; none when it threw
    std::exception_ptr error;   // its failure (already reported when `alive`)
    bool alive = false;         // the holder exists and is open: it may be touched

    // A result the holder may use.
    bool ok() const { return alive && value.has_value(); }
};

template <>
struct Guarded<void>
{
    std::exception_ptr error;
    bool alive = false;
    bool ok() const { return alive && !error; }
};

class HolderGuard
{
public:
    using Reporter = std::function<void(std::exception_ptr)>;

    // `reporter` empty: failures are shown as the error toast.
    explicit HolderGuard(const CubitBase *holder, Reporter reporter = {})
        : _holder(const_cast<CubitBase *>(holder)), _reporter(std::move(reporter))
    {
    }

    // The holder exists and is not closed.
    bool alive() const { return _holder && !_holder->isClosed(); }

    // Sends a failure to the reporter, if the holder is alive.
    void report(std::exception_ptr error) const;

    // Awaits `task` and checks the holder on resumption. Never throws.
    template <class T>
    QCoro::Task<Guarded<T>> operator()(QCoro::Task<T> task) const
    {
        return _await(*this, std::move(task));
    }

private:
    template <class T>
    static QCoro::Task<Guarded<T>> _await(HolderGuard guard, QCoro::Task<T> task)
    {
        Guarded<T> result;
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                result.value.emplace(co_await std::move(task));
        } catch (...) {
            result.error = std::current_exception();
        }
        result.alive = guard.alive();
        if (result.error)
            guard.report(result.error);
        co_return result;
    }

    QPointer<CubitBase> _holder;
    Reporter _reporter;
};
