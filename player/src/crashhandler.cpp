/*
 * Installs crash reporting and, outside Windows, holds the whole reporter. On Windows both install
 * functions only pass the folder on to installCrashHandlerWin. Elsewhere installWith fills the
 * globals (folder, UTC offset, alternate stack) before it registers onFatalSignal, because the
 * handler reads them and cannot work them out during a crash. The handler formats its texts with
 * Writer, writes the report through a plain descriptor and then raises the signal again.
 */
#include "crashhandler.h"

#ifdef _WIN32

#include "crashhandler_win.h"

namespace crashreport {

void install()
{
    installCrashHandlerWin(nullptr);
}

void install(const char *dumpDir)
{
    installCrashHandlerWin(dumpDir);
}

}   // namespace crashreport

#else

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>

namespace {

// Everything the handler needs is prepared at install time: in the handler only calls that are
// safe in a signal handler are made (no allocation, no locale, no stdio).
char g_dumpDir[PATH_MAX];
// Seconds east of UTC, 7200 for UTC+2. Taken once at install, since localtime_r may take locks and
// so has no place in the handler.
long g_utcOffsetSeconds = 0;
alignas(16) char g_alternateStack[64 * 1024];

struct SignalName
{
    int number;
    const char *name;
};

constexpr SignalName kSignals[] = {
    {SIGSEGV, "SIGSEGV"},
    {SIGBUS, "SIGBUS"},
    {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},
    {SIGABRT, "SIGABRT"},
    {SIGSYS, "SIGSYS"},
};

// Bounded text cursor over a caller's buffer. `end` must point at the buffer's last byte, not past
// it: finish() needs that byte for the terminator, and text that does not fit is dropped.
struct Writer
{
    char *p;
    char *end;

    void text(const char *s)
    {
        while (*s && p < end)
            *p++ = *s++;
    }
    // Collects digits from the lowest up, pads with zeros, then copies them out in reverse: 7 with
    // width 2 is stored as '7', '0' and comes out as 07. The do-while makes 0 yield one digit.
    void number(unsigned long long v, int width = 0, int base = 10)
    {
        char digits[32];
        int n = 0;
        do {
            const int d = int(v % base);
            digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
            v /= base;
        } while (v && n < 32);
        while (n < width && n < 32)
            digits[n++] = '0';
        while (n > 0 && p < end)
            *p++ = digits[--n];
    }
    void finish() { *(p < end ? p : end) = '\0'; }
};

// Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
void civilFromDays(long long z, int &year, unsigned &month, unsigned &day)
{
    // Moves day 0 to 0000-03-01, so that a leap day is the last day of its year. An input of 0
    // gives era 4, yoe 369, doy 306 and mp 10, which is January 1, and the year goes from 1969 to
    // 1970.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = int(y + (month <= 2));
}

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

void onFatalSignal(int sig, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    mkdir(g_dumpDir, 0755);

    const long long local = (long long)time(nullptr) + g_utcOffsetSeconds;
    long long days = local / 86400;
    long long secs = local % 86400;
    // Division truncates towards zero, so a time before 1970 leaves a negative rest: -1 becomes
    // second 86399 of day -1.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    int year;
    unsigned month, day;
    civilFromDays(days, year, month, day);

    char path[PATH_MAX + 64];
    Writer w{path, path + sizeof(path) - 1};
    w.text(g_dumpDir);
    w.text("/crash_");
    w.number((unsigned long long)year, 4);
    w.number(month, 2);
    w.number(day, 2);
    w.text("_");
    w.number((unsigned long long)(secs / 3600), 2);
    w.number((unsigned long long)(secs / 60 % 60), 2);
    w.number((unsigned long long)(secs % 60), 2);
    w.text(".txt");
    w.finish();

    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        char head[256];
        Writer h{head, head + sizeof(head) - 1};
        const char *name = "signal";
        for (const SignalName &s : kSignals) {
            if (s.number == sig)
                name = s.name;
        }
        h.text("Fatal signal ");
        h.number((unsigned long long)sig);
        h.text(" (");
        h.text(name);
        h.text(") at address 0x");
        h.number((unsigned long long)(uintptr_t)(info ? info->si_addr : nullptr), 0, 16);
        h.text(", process ");
        h.number((unsigned long long)getpid());
        h.text("\nBacktrace:\n");
        h.finish();
        // The head goes out before the backtrace is taken, so the signal line is already in the
        // file if unwinding a damaged stack faults again.
        writeAll(fd, head, size_t(h.p - head));
        void *frames[128];
        const int count = backtrace(frames, 128);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }

    // Die of the same signal, as if no handler had been installed.
    signal(sig, SIG_DFL);
    errno = savedErrno;
    raise(sig);
}

void installWith(const char *dir)
{
    std::strncpy(g_dumpDir, dir, sizeof(g_dumpDir) - 1);
    g_dumpDir[sizeof(g_dumpDir) - 1] = '\0';

    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local))
        g_utcOffsetSeconds = local.tm_gmtoff;

    // backtrace() loads its unwinder on first use, which allocates: do that now, not while crashing.
    void *warmUp[2];
    backtrace(warmUp, 2);

    // A stack overflow leaves no stack for the handler: give it its own.
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action
    {};
    action.sa_sigaction = &onFatalSignal;
    // SA_ONSTACK selects the stack set above. SA_NODEFER keeps the signal unblocked in its own
    // handler, so that raise() there ends the process at once.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const SignalName &s : kSignals)
        sigaction(s.number, &action, nullptr);
}

}   // namespace

namespace crashreport {

void install()
{
    char exe[PATH_MAX];
    // readlink adds no terminator, hence the spare byte here and the explicit one below.
    // /opt/app/player ends up as /opt/app/dmp.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) {
        installWith("dmp");
        return;
    }
    exe[n] = '\0';
    char *slash = std::strrchr(exe, '/');
    if (slash)
        *slash = '\0';
    char dir[PATH_MAX];
    Writer w{dir, dir + sizeof(dir) - 1};
    w.text(exe);
    w.text("/dmp");
    w.finish();
    installWith(dir);
}

void install(const char *dumpDir)
{
    installWith(dumpDir);
}

}   // namespace crashreport

#endif
