/*
 * Turns the raw frames of the calling thread into numbered, demangled lines, and lets an error
 * capture them in its constructor, before unwinding discards the frames that raised it.
 */
#include "common/global/stack_trace.h"

#if defined(__GLIBC__) || defined(__APPLE__)
#include <cxxabi.h>
#include <execinfo.h>
#define ZELVO_HAVE_BACKTRACE 1
#endif

#include <cstdlib>
#include <memory>

namespace stack_trace {

#ifdef ZELVO_HAVE_BACKTRACE
namespace {

// backtrace_symbols gives "binary(mangled+0x12) [0xaddr]": demangle the part in brackets.
QString describe(const char *symbol)
{
    const QString text = QString::fromLocal8Bit(symbol);
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype plus = text.indexOf(QLatin1Char('+'), open);
    // "app(_Z3runv+0x12)" has open 3 and plus 11 and becomes "run() (app)". With no name, as in
    // "app(+0x12)", plus is open + 1 and the text is returned unchanged.
    if (open < 0 || plus <= open + 1)
        return text;
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), std::free);
    if (status != 0 || !demangled)
        return text;
    return QString::fromLocal8Bit(demangled.get()) + QStringLiteral(" (") + text.left(open) + QLatin1Char(')');
}

}   // namespace
#endif

QString current(int skip)
{
#ifdef ZELVO_HAVE_BACKTRACE
    void *frames[64];
    const int count = backtrace(frames, 64);
    // One allocation holds the array and its strings, so freeing the array is enough.
    std::unique_ptr<char *, void (*)(void *)> symbols(backtrace_symbols(frames, count), std::free);
    if (!symbols)
        return QString();
    QString out;
    int n = 0;
    // Frame 0 is this function, hence the 1.
    for (int i = 1 + skip; i < count; ++i)
        out += QStringLiteral("#%1 ").arg(n++) + describe(symbols.get()[i]) + QLatin1Char('\n');
    return out.trimmed();
#else
    Q_UNUSED(skip);
    return QString();
#endif
}

}   // namespace stack_trace

// Skip 1 leaves this constructor out of its own trace.
TracedError::TracedError(const QString &message)
    : std::runtime_error(message.toStdString()), _stackTrace(stack_trace::current(1))
{
}
