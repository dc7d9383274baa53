"""Output of the build's code generators: a file is written only when its content changes, so that
what depends on it is not rebuilt after every run; and what they share in reading their input."""

import os
import sys


def write_if_changed(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == content:
                return
    except OSError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(content)


def split_top_level(text):
    """Splits a C++ argument list at the commas outside brackets."""
    parts, depth, current = [], 0, ''
    for ch in text:
        if ch in '(<{[':
            depth += 1
        elif ch in ')>}]':
            depth -= 1
        if ch == ',' and depth == 0:
            parts.append(current.strip())
            current = ''
        else:
            current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


def report_faults(faults):
    """Prints the faults a generator found in its input, one a line; its exit status (1 when any)."""
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0
