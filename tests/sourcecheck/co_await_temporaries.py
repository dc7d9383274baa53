#!/usr/bin/env python3
"""Finds a lambda or a braced temporary inside a `co_await` expression.

g++ 12 destroys such a temporary (a closure, an aggregate made in braces) twice when the coroutine
resumes: whatever it holds loses a reference it never had, and the heap is damaged far from the
cause. The sound form names it first: `auto f = QtConcurrent::run([..] {..}); co_await std::move(f);`.

Usage: co_await_temporaries.py <file or folder>...   Exit 1 and one line per finding, else 0.
"""
import os
import re
import sys

SOURCE_SUFFIXES = ('.cpp', '.h', '.hpp', '.cc')
# The check's own cases hold the faults on purpose.
EXCLUDED = {os.path.join(os.path.dirname(os.path.abspath(__file__)), 'cases')}


def strip_comments_and_strings(text):
    """Blanks comments, string and character literals, keeping line breaks so lines still count."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(')' + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + '\n' * text.count('\n', i, j))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def awaited_expression(code, start):
    """The text from `co_await` to the end of its full expression: a `;` or an unmatched closer."""
    depth = 0
    for j in range(start, len(code)):
        ch = code[j]
        if ch in '([{':
            depth += 1
        elif ch in ')]}':
            if depth == 0:
                return code[start:j]
            depth -= 1
        elif ch == ';' and depth == 0:
            return code[start:j]
    return code[start:]


# A lambda's introducer: `[captures]` not after a name, `)` or `]` (that is a subscript), followed by
# a parameter list, a body, `mutable` or a trailing return type.
LAMBDA = re.compile(r'(?<![\w\)\]\s])\s*\[[^\[\]]*\]\s*(\(|\{|mutable\b|->)')
# A braced temporary: a type name or a template's `>` followed by `{`, or `{` as an argument.
BRACED = re.compile(r'(\w|>)\s*\{|[(,]\s*\{')


def findings(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        code = strip_comments_and_strings(f.read())
    for m in re.finditer(r'\bco_await\b', code):
        expr = awaited_expression(code, m.end())
        what = 'a lambda' if LAMBDA.search(expr) else 'a braced temporary' if BRACED.search(expr) else None
        if what:
            line = code.count('\n', 0, m.start()) + 1
            yield f'{path}:{line}: {what} inside a co_await expression (g++ 12 destroys it twice): ' \
                  f'name it before awaiting: co_await {" ".join(expr.split())[:100]}'


def files(paths):
    for p in paths:
        if os.path.isdir(p):
            for folder, dirs, names in os.walk(p):
                dirs[:] = sorted(d for d in dirs if not d.startswith('.') and d != 'node_modules'
                                 and os.path.abspath(os.path.join(folder, d)) not in EXCLUDED)
                for name in sorted(names):
                    if name.endswith(SOURCE_SUFFIXES):
                        yield os.path.join(folder, name)
        else:
            yield p


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    found = [line for path in files(argv[1:]) for line in findings(path)]
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
