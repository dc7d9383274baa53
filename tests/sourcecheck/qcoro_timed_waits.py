#!/usr/bin/env python3
"""Finds QCoro's own waits with a time limit.

QCoro 0.8's timed signal wait (`qCoro(object, &Class::signal, limit)`) and the I/O waits built on it
(`qCoro(reply).waitForFinished(limit)`, a socket's `waitForConnected`, `waitForReadyRead`,
`waitForBytesWritten` and `readLine` with a limit) queue the signal's call but not the limit's: when
both fall due in one turn of the event loop, the queued call resumes a coroutine that has ended.
The sound form is `zelvo::untilSignalOrTime` (libs/guard/timedwait.h); a wait without a limit
(`waitForFinished()`) is sound.

Usage: qcoro_timed_waits.py <file or folder>...   Exit 1 and one line per finding, else 0.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from co_await_temporaries import SOURCE_SUFFIXES, EXCLUDED, strip_comments_and_strings  # noqa: E402

# qCoro(x).waitForSomething(<an argument>) and qCoro(x).readLine(<size>, <limit>).
TIMED_IO = re.compile(r'qCoro\s*\([^;]*?\)\s*\.\s*(waitFor\w+\s*\(\s*[^)\s]|readLine\s*\([^,;)]*,)')
# qCoro(object, &Class::signal, limit): three arguments at the call's own level.
TIMED_SIGNAL = re.compile(r'qCoro\s*\(')


def call_arguments(code, open_paren):
    """The count of top-level arguments of the call whose `(` is at `open_paren`."""
    depth, count, empty = 0, 1, True
    for j in range(open_paren, len(code)):
        ch = code[j]
        if ch in '([{':
            depth += 1
        elif ch in ')]}':
            depth -= 1
            if depth == 0:
                return 0 if empty else count
        elif ch == ',' and depth == 1:
            count += 1
        elif depth >= 1 and not ch.isspace():
            empty = False
    return count


def findings(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        code = strip_comments_and_strings(f.read())
    found = []
    for m in TIMED_IO.finditer(code):
        found.append((code.count('\n', 0, m.start()) + 1, 'a QCoro I/O wait with a time limit'))
    for m in TIMED_SIGNAL.finditer(code):
        if call_arguments(code, m.end() - 1) >= 3:
            found.append((code.count('\n', 0, m.start()) + 1, 'a QCoro signal wait with a time limit'))
    return ['%s:%d: %s; use zelvo::untilSignalOrTime' % (path, line, what) for line, what in sorted(found)]


def main(paths):
    out = []
    for root in paths:
        if os.path.isfile(root):
            out += findings(root)
            continue
        for folder, dirs, files in os.walk(root):
            if os.path.abspath(folder) in EXCLUDED:
                dirs[:] = []
                continue
            dirs[:] = [d for d in dirs if os.path.abspath(os.path.join(folder, d)) not in EXCLUDED]
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    out += findings(os.path.join(folder, name))
    for line in out:
        print(line)
    return 1 if out else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
