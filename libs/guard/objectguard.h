#pragma once
// ObjectGuard: the guard of an object whose work may outlive it: a store, a cache, a helper, a
// playback session, or a holder whose work goes on after it was closed (a save that must still
// land). It says whether the object still exists when a coroutine resumes or a queued call runs.
//
//     const ObjectGuard self(this);                      // before the first co_await
//     co_await std::move(pending);
//     if (!self)
//         co_return;                                     // gone: touch nothing
//     self->_apply(...);
//
// Copies watch the same object: hand one to a lambda or a queued call that runs later.

#include <QPointer>

template <class T>
class ObjectGuard
{
public:
    explicit ObjectGuard(T *object)
        : _object(object) {}

    // The object still exists.
    explicit operator bool() const { return !_object.isNull(); }
    bool operator!() const { return _object.isNull(); }
    T *operator->() const { return _object.data(); }
    T *get() const { return _object.data(); }

private:
    QPointer<T> _object;
};
