#pragma once

// Stack traces for the start-up error screen: the frames of the calling thread as text, one
// "#n function" line per frame (function names demangled where the binary has them).

#include <QString>

#include <stdexcept>

namespace stack_trace {

// The current thread's stack, leaving out the innermost `skip` frames (this function is never
// listed). Empty where the platform cannot walk the stack.
QString current(int skip = 0);

}   // namespace stack_trace

// An error that records the stack where it was raised, so the error screen can show where a
// start-up step failed rather than where the failure was caught.
class TracedError : public std::runtime_error
{
public:
    explicit TracedError(const QString &message);
    const QString &stackTrace() const { return _stackTrace; }

private:
    QString _stackTrace;
};
