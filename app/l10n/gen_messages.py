#!/usr/bin/env python3
"""Builds the message accessor `S` and the compiled message tables from the data files.

Input: getters.txt (one getter per message key, with its arguments) and one JSON table per
language (messages_<locale name>.json: an object from key to text, keys in ascending order,
placeholders written as {argumentName}).

Output, below --out:
  generated/l10n.h, generated/l10n.cpp    the accessor `S` and its QML face `SQml`
  generated/intl/messages_<name>.cpp      one constant table per language
  s.h                                     the short include name of the accessor

The build stops (exit status 1, one line per fault) when a table lacks a key, holds a key that has
no getter, lists its keys out of order or twice, or when a placeholder does not match the
arguments of its getter. Files whose content is unchanged are not rewritten, so a table edit only
rebuilds what it must.
"""

import argparse
import collections
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../..', 'cmake'))
from gen_output import write_if_changed  # noqa: E402

KINDS = {
    # kind: (C++ parameter type, QML-facing parameter type)
    'int': ('qint64', 'qint64'),
    'real': ('double', 'double'),
    'text': ('const QString &', 'const QString &'),
    'any': ('const QVariant &', 'const QVariant &'),
}

# Keys that are C++ keywords get a trailing underscore as their C++ name; QML keeps the key.
CPP_KEYWORDS = {
    'alignas', 'alignof', 'and', 'and_eq', 'asm', 'auto', 'bitand', 'bitor', 'bool', 'break', 'case',
    'catch', 'char', 'class', 'compl', 'concept', 'const', 'consteval', 'constexpr', 'constinit',
    'const_cast', 'continue', 'co_await', 'co_return', 'co_yield', 'decltype', 'default', 'delete',
    'do', 'double', 'dynamic_cast', 'else', 'enum', 'explicit', 'export', 'extern', 'false', 'float',
    'for', 'friend', 'goto', 'if', 'inline', 'int', 'long', 'mutable', 'namespace', 'new', 'noexcept',
    'not', 'not_eq', 'nullptr', 'operator', 'or', 'or_eq', 'private', 'protected', 'public',
    'register', 'reinterpret_cast', 'requires', 'return', 'short', 'signed', 'sizeof', 'static',
    'static_assert', 'static_cast', 'struct', 'switch', 'template', 'this', 'thread_local', 'throw',
    'true', 'try', 'typedef', 'typeid', 'typename', 'union', 'unsigned', 'using', 'virtual', 'void',
    'volatile', 'wchar_t', 'while', 'xor', 'xor_eq',
    # names that clash with members every QObject already has
    'connect', 'disconnect', 'event', 'parent', 'children', 'thread', 'deleteLater', 'destroyed',
    'objectName', 'signals', 'slots', 'emit',
}

Getter = collections.namedtuple('Getter', 'key args')   # args: list of (kind, name)


class Faults(Exception):
    pass


def cpp_name(key):
    return key + '_' if key in CPP_KEYWORDS else key


def read_getters(path):
    getters = []
    faults = []
    seen = set()
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            m = re.fullmatch(r'([a-z][A-Za-z0-9]*)(?:\((.*)\))?', line)
            if not m:
                faults.append(f'{path}:{number}: not a getter declaration: {line}')
                continue
            key, arglist = m.group(1), m.group(2)
            args = []
            if arglist is not None:
                for part in arglist.split(','):
                    bits = part.split()
                    if len(bits) != 2 or bits[0] not in KINDS or not re.fullmatch(r'[a-z][A-Za-z0-9]*', bits[1]):
                        faults.append(f'{path}:{number}: bad argument "{part.strip()}" of {key}')
                        continue
                    args.append((bits[0], bits[1]))
                if len({a[1] for a in args}) != len(args):
                    faults.append(f'{path}:{number}: {key} names an argument twice')
            if key in seen:
                faults.append(f'{path}:{number}: {key} is declared twice')
            seen.add(key)
            getters.append(Getter(key, args))
    if faults:
        raise Faults(faults)
    # Tables are searched by key: keep the compiled entries in ascending key order.
    return sorted(getters, key=lambda g: g.key)


def parse_pieces(text):
    """Splits a table text into literal pieces and placeholder names."""
    pieces = []
    pos = 0
    for m in re.finditer(r'\{([^{}]*)\}|[{}]', text):
        if m.start() > pos:
            pieces.append(('text', text[pos:m.start()]))
        if m.group(1) is None or not re.fullmatch(r'[a-z][A-Za-z0-9]*', m.group(1)):
            raise ValueError(f'stray brace or bad placeholder "{m.group(0)}"')
        pieces.append(('arg', m.group(1)))
        pos = m.end()
    if pos < len(text):
        pieces.append(('text', text[pos:]))
    return pieces


def read_table(path, getters):
    faults = []

    def pairs(items):
        return items   # keep duplicates and order visible

    try:
        with open(path, encoding='utf-8') as f:
            items = json.load(f, object_pairs_hook=pairs)
    except (OSError, ValueError) as e:
        raise Faults([f'{path}: unreadable table: {e}'])
    if not isinstance(items, list):
        raise Faults([f'{path}: a table is a JSON object from message key to text'])
    by_key = {g.key: g for g in getters}
    table = {}
    previous = None
    for key, value in items:
        if not isinstance(value, str):
            faults.append(f'{path}: {key}: the text is not a string')
            continue
        if key in table:
            faults.append(f'{path}: {key}: listed twice')
            continue
        if previous is not None and key <= previous:
            faults.append(f'{path}: {key}: out of ascending key order (after {previous})')
        previous = key
        getter = by_key.get(key)
        if getter is None:
            faults.append(f'{path}: {key}: no getter has this key')
            continue
        try:
            pieces = parse_pieces(value)
        except ValueError as e:
            faults.append(f'{path}: {key}: {e}')
            continue
        used = [p[1] for p in pieces if p[0] == 'arg']
        names = [a[1] for a in getter.args]
        for name in used:
            if name not in names:
                faults.append(f'{path}: {key}: unknown placeholder {{{name}}}')
        for name in names:
            if used.count(name) != 1:
                faults.append(f'{path}: {key}: placeholder {{{name}}} must appear exactly once')
        table[key] = pieces
    for g in getters:
        if g.key not in table and not any(f.startswith(f'{path}: {g.key}:') for f in faults):
            faults.append(f'{path}: {g.key}: missing from the table')
    if faults:
        raise Faults(faults)
    return table


def c16(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch == '\\':
            out.append('\\\\')
        elif ch == '"':
            out.append('\\"')
        elif ch == '\n':
            out.append('\\n')
        elif code < 0x20 or code == 0x7f:
            out.append('\\u%04x' % code)
        elif code > 0xffff:
            out.append('\\U%08x' % code)
        else:
            out.append(ch)
    return 'u"' + ''.join(out) + '"'


def table_symbol(name):
    return 'messages_' + name


HEADER_NOTE = '// Generated from app/l10n/getters.txt and the message tables by gen_messages.py: do not edit.\n'


def gen_table(name, getters, table):
    lines = [HEADER_NOTE, '#include "l10n/message_lookup.h"', '', '#include <iterator>', '',
             'namespace l10n {', 'namespace {', '']
    entries = []
    for index, g in enumerate(getters):
        names = [a[1] for a in g.args]
        pieces = []
        for kind, value in table[g.key]:
            if kind == 'arg':
                pieces.append('{%d, nullptr}' % names.index(value))
            else:
                pieces.append('{-1, %s}' % c16(value))
        if not pieces:
            pieces.append('{-1, u""}')
        lines.append('const MessagePiece p%d[] = {%s};' % (index, ', '.join(pieces)))
        entries.append('    {"%s", p%d, int(std::size(p%d))},' % (g.key, index, index))
    lines += ['', 'const MessageEntry entries[] = {'] + entries + ['};', '', '} // namespace', '',
              'const MessageLookup &%s()' % table_symbol(name), '{',
              '    static const MessageLookup table(QStringLiteral("%s"), entries, int(std::size(entries)));' % name,
              '    return table;', '}', '', '} // namespace l10n', '']
    return '\n'.join(lines)


def english_default(getter, pieces):
    names = [a[1] for a in getter.args]
    parts = []
    for kind, value in pieces:
        if kind == 'arg':
            parts.append('a[%d]' % names.index(value))
        else:
            parts.append('QString::fromUtf16(%s)' % c16(value))
    return ' + '.join(parts) if parts else 'QString()'


def gen_accessor(getters, english, table_names):
    h = [HEADER_NOTE, '#pragma once', '',
         '#include <QObject>', '#include <QString>', '#include <QVariant>', '',
         '#include <memory>', '',
         '#include "l10n/locale.h"', '',
         '// The texts of the user interface in the language loaded last. One getter per message key;',
         '// each answers in English until a language is loaded, and for a key the loaded table lacks.',
         '// Keys that are C++ keywords get a trailing underscore (`delete_()`, `auto_()`).',
         'class S', '{', 'public:',
         '    // The accessor of the last completed load. Throws std::logic_error before the first load:',
         '    // reading it that early is a programming error (tests load a language first).',
         '    static S &current();',
         '    // The accessor of the last completed load, or null before the first one.',
         '    static S *maybeCurrent();',
         '    // Loads the language of `locale` (synchronously: the tables are compiled in) and makes the',
         '    // new accessor the current one. A locale without a table leaves every text in English.',
         '    static std::shared_ptr<S> load(const Locale &locale);',
         '    // Resolves the `language` setting ("auto", "hans", "hant", "en"; "auto" asks the system)',
         '    // and loads the answer unless it is already the loaded language.',
         '    static std::shared_ptr<S> loadForLanguageSetting(const QString &languageSetting);',
         '', '    // The locale names that have a compiled table, in the order of the supported locales.',
         '    static QStringList tableNames();', '']
    c = [HEADER_NOTE, '#include "generated/l10n.h"', '', '#include "l10n/message_lookup.h"', '']
    for g in getters:
        params = ', '.join(f'{KINDS[k][0]} {n}' for k, n in g.args)
        h.append(f'    QString {cpp_name(g.key)}({params}) const;')
        c.append(f'QString S::{cpp_name(g.key)}({params}) const')
        c.append('{')
        if g.args:
            c.append('    const QStringList a{%s};' % ', '.join(f'l10n::argText({n})' for _, n in g.args))
            c.append(f'    return l10n::lookupMessage("{g.key}", {english_default(g, english[g.key])}, a);')
        else:
            c.append(f'    return l10n::lookupMessage("{g.key}", {english_default(g, english[g.key])}, {{}});')
        c.append('}')
        c.append('')
    h += ['};', '',
          '// The accessor as seen from QML: the getters without arguments are properties, those with',
          '// arguments invokable methods, all named after their keys. Every property notifies',
          '// `textsChanged` when a language load completes, so bindings follow a language switch; a',
          '// binding that calls a method follows it when it also reads a property:',
          '// `text: S.locale, S.itemDuration(minutes, seconds)`.',
          'class SQml : public QObject', '{', '    Q_OBJECT']
    for g in getters:
        if not g.args:
            h.append(f'    Q_PROPERTY(QString {g.key} READ {cpp_name(g.key)} NOTIFY textsChanged)')
    h += ['', 'public:', '    explicit SQml(QObject *parent = nullptr);', '    ~SQml() override;', '',
          '    // The one instance handed to QML.', '    static SQml *instance();', '']
    for g in getters:
        if g.args:
            params = ', '.join(f'{KINDS[k][1]} {n}' for k, n in g.args)
            call = ', '.join(n for _, n in g.args)
            h.append(f'    Q_INVOKABLE QString {g.key}({params}) const {{ return S().{cpp_name(g.key)}({call}); }}')
        else:
            h.append(f'    QString {cpp_name(g.key)}() const {{ return S().{cpp_name(g.key)}(); }}')
    h += ['', 'signals:', '    void textsChanged();', '', 'private:', '    int _listener = -1;', '};', '',
          '// Registers SQml::instance() as the QML singleton `S` of the module `uri`.',
          'void registerMessagesForQml(const char *uri, int versionMajor, int versionMinor);', '']
    names = ', '.join(f'QStringLiteral("{n}")' for n in table_names)
    c += ['QStringList S::tableNames()', '{', f'    return {{{names}}};', '}', '']
    return '\n'.join(h), '\n'.join(c)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--getters', required=True)
    parser.add_argument('--table', action='append', required=True,
                        help='<locale name>=<json file>; the first is the English table')
    parser.add_argument('--out', help='output folder (omit to only check the tables)')
    options = parser.parse_args()
    faults = []
    try:
        getters = read_getters(options.getters)
    except Faults as e:
        faults += e.args[0]
        getters = []
    tables = []
    for spec in options.table:
        name, _, path = spec.partition('=')
        try:
            tables.append((name, read_table(path, getters)))
        except Faults as e:
            faults += e.args[0]
    if faults:
        for f in faults:
            print('message tables: ' + f, file=sys.stderr)
        return 1
    if options.out:
        for name, table in tables:
            write_if_changed(os.path.join(options.out, 'generated', 'intl', f'messages_{name}.cpp'),
                             gen_table(name, getters, table))
        header, source = gen_accessor(getters, tables[0][1], [n for n, _ in tables])
        write_if_changed(os.path.join(options.out, 'generated', 'l10n.h'), header)
        write_if_changed(os.path.join(options.out, 'generated', 'l10n.cpp'), source)
        # Short include name for the code that reads texts: #include "s.h".
        write_if_changed(os.path.join(options.out, 's.h'),
                         HEADER_NOTE + '#pragma once\n\n#include "generated/l10n.h"\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
