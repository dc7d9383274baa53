#!/usr/bin/env python3
"""Builds the settings screen's typed face of the settings records from their field lists.

Input: the field list of the settings record (`--record AppConfig=<header>:<macro>`, entries
X(type, name, default, kind)), those of its sub-records shown as sections of their own
(`--record DanmuConfig=...`, entries X(type, name, default)), the ranges of each record's number
fields (`--ranges <Record>=<header>:<macro>`, entries X(name, minimum, maximum); the record's
`Ranges::<name>`), and the list of the fields the screen may write (`--writable <header>:<macro>`,
entries X(name)).

Output, below --out: settings_values.h and settings_values.cpp with one QObject per record
(`SettingsValues` for the settings record, `<Record>Values` for a sub-record) that QML reads:
one typed, notifying, read-only property per shown field, for a field with a range a constant
property `<field>Range` (minimum, maximum) that its slider takes, one `set<Field>(value)` per
writable field (false when the value is refused, a value outside the field's range included), and
for each sub-record a constant property holding its face. How a field type looks in QML is
settings_face.h's `Face<T>`; a type that is neither a listed one nor a sub-record is taken as an
enumeration (the compiler says so if it is not).

The build stops (exit status 1, one line per fault) when a field list cannot be read, a writable
field is not a field, a ranged field is not a number field of its record, or a field of a type the
face cannot show is not among the hidden fields below. Files whose content is unchanged are not
rewritten.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../..', 'cmake'))
from gen_output import split_top_level, write_if_changed  # noqa: E402

# C++ field type -> QML property type. Enumerations are strings (their stored names).
QML_TYPES = {
    'bool': 'bool',
    'double': 'double',
    'qint64': 'double',
    'QString': 'QString',
    'QStringList': 'QStringList',
    'std::optional<QString>': 'QString',
}
# Types no face shows; each field of such a type must be hidden on purpose (HIDDEN).
UNSHOWN_TYPES = {'BackupWebDAV', 'std::optional<qint64>', 'QList<DanmuUrl>'}
# Fields the screen neither reads nor writes through the face, and why.
HIDDEN = {
    'AppConfig.backupWebDAV': 'carries the WebDAV password: the backup section has a holder of its own',
    'AppConfig.lastUsedLibraryId': 'kept by the library screens, never shown in the settings',
    'DanmuConfig.urls': 'the address dialog edits them through its own list model',
}
ENUM_QML_TYPE = 'QString'
TOP_CLASS = 'SettingsValues'


class Faults(Exception):
    pass


def read_macro(spec):
    """Reads the entries X(...) of the list macro `<header>:<macro>`, each as its argument list."""
    path, _, macro = spec.rpartition(':')
    try:
        with open(path, encoding='utf-8') as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise Faults([f'{path}: unreadable: {e}'])
    start = next((i for i, line in enumerate(lines) if re.match(r'#define\s+%s\(X\)' % re.escape(macro), line)), None)
    if start is None:
        raise Faults([f'{path}: no list macro {macro}(X)'])
    entries = []
    i = start
    while True:
        line = lines[i]
        for m in re.finditer(r'\bX\((.*?)\)\s*(?:\\|$)', line):
            entries.append(split_top_level(m.group(1)))
        if not line.rstrip().endswith('\\'):
            break
        i += 1
    if not entries:
        raise Faults([f'{path}: {macro} lists no field'])
    return path, entries


class Field:
    def __init__(self, record, cpp_type, name):
        self.record = record
        self.cpp_type = cpp_type
        self.name = name
        self.sub = None         # the sub-record's Record when the field is one
        self.writable = False
        self.ranged = False     # the record lists a range for it

    @property
    def qml_type(self):
        return QML_TYPES.get(self.cpp_type, ENUM_QML_TYPE)

    @property
    def setter(self):
        return 'set' + self.name[0].upper() + self.name[1:]

    @property
    def param(self):
        t = self.qml_type
        return t + ' ' if t in ('bool', 'double') else f'const {t} &'


class Record:
    def __init__(self, name, path, entries, min_args):
        self.name = name
        self.fields = []
        faults = []
        for args in entries:
            if len(args) < min_args:
                faults.append(f'{path}: {name}: entry X({", ".join(args)}) has fewer than {min_args} arguments')
                continue
            self.fields.append(Field(self, args[0], args[1]))
        if faults:
            raise Faults(faults)

    @property
    def class_name(self):
        return TOP_CLASS if self.top else self.name + 'Values'

    top = False


NUMBER_TYPES = {'double', 'qint64'}


def resolve_ranges(records, ranges):
    faults = []
    by_name = {r.name: r for r in records}
    for record_name, path, entries in ranges:
        record = by_name.get(record_name)
        if record is None:
            faults.append(f'{path}: ranges of {record_name}, which is no record here')
            continue
        fields = {f.name: f for f in record.fields}
        for args in entries:
            field = fields.get(args[0])
            if field is None or field.cpp_type not in NUMBER_TYPES:
                faults.append(f'{path}: {record_name}.{args[0]} has a range but is no number field')
                continue
            field.ranged = True
    if faults:
        raise Faults(faults)


def resolve(records, writable):
    faults = []
    top = records[0]
    top.top = True
    by_name = {r.name: r for r in records}
    names = {f.name for f in top.fields}
    for name in writable:
        if name not in names:
            faults.append(f'{top.name}: the writable field {name} is not a field')
    for record in records:
        for field in record.fields:
            key = f'{record.name}.{field.name}'
            if field.cpp_type in by_name:
                field.sub = by_name[field.cpp_type]
            if field.cpp_type in UNSHOWN_TYPES and key not in HIDDEN:
                faults.append(f'{key}: a field of type {field.cpp_type} cannot be shown; hide it on purpose')
            # A sub-record's fields are written with their record, when the screen may write it.
            field.writable = (field.name in writable) if record.top else \
                any(f.sub is record and f.name in writable for f in top.fields)
    for key in HIDDEN:
        record, _, name = key.partition('.')
        if record in by_name and name not in {f.name for f in by_name[record].fields}:
            faults.append(f'{key}: hidden but not a field')
    if faults:
        raise Faults(faults)


def shown(record):
    return [f for f in record.fields if f'{record.name}.{f.name}' not in HIDDEN]


NOTE = '// Generated from the settings records\' field lists by gen_settings_values.py: do not edit.\n'


def gen_header(records):
    h = [NOTE, '#pragma once', '',
         '#include "common/global/app_config_cubit.h"', '#include "pages/settings/setting_range_value.h"', '',
          '#include <QObject>', '#include <QString>', '#include <QStringList>',
          '#include <QtQml/qqmlregistration.h>', '', '#include <functional>', '']
    # Sub-records first: the settings face holds them.
    for record in reversed(records):
        h += gen_class_declaration(record)
    return '\n'.join(h)


def gen_class_declaration(r):
    cls = r.class_name
    lines = []
    if r.top:
        lines += ['// The settings record as QML reads it. Writes go through `set<Field>` (false when the value',
                  '// is refused) to the writer, which stores them; the properties follow the records handed',
                  '// to `follow`.']
    else:
        lines += [f'// The {r.name} record inside the settings as QML reads it; a write replaces the whole record',
                  '// with the one field changed.']
    lines += [f'class {cls} : public QObject', '{', '    Q_OBJECT', '    QML_ELEMENT',
              f'    QML_UNCREATABLE("The settings screen\'s view makes it")']
    for f in shown(r):
        if f.sub:
            lines.append(f'    Q_PROPERTY({f.sub.class_name} *{f.name} READ {f.name} CONSTANT)')
        else:
            lines.append(f'    Q_PROPERTY({f.qml_type} {f.name} READ {f.name} NOTIFY {f.name}Changed)')
        if f.ranged:
            lines.append(f'    Q_PROPERTY(SettingRangeValue {f.name}Range READ {f.name}Range CONSTANT)')
    lines += ['', 'public:']
    if r.top:
        lines += ['    // Stores the changes of one field (named for the caches it concerns); false when nothing',
                  '    // can be stored.',
                  '    using Writer = std::function<bool(AppConfigUpdate changes, const QString &field)>;']
    else:
        lines += [f'    using Writer = std::function<bool({r.name} record)>;']
    lines += [f'    explicit {cls}(Writer writer, QObject *parent = nullptr);', '',
              '    // Takes the stored record; each property whose value changed notifies.',
              f'    void follow(const {r.name} &record);',
              f'    const {r.name} &record() const {{ return _record; }}', '']
    for f in shown(r):
        if f.sub:
            lines.append(f'    {f.sub.class_name} *{f.name}() const {{ return _{f.name}; }}')
        else:
            lines.append(f'    {f.qml_type} {f.name}() const;')
        if f.ranged:
            lines.append(f'    SettingRangeValue {f.name}Range() const {{ return SettingRangeValue({r.name}::Ranges::{f.name}); }}')
    lines.append('')
    for f in shown(r):
        if f.writable and not f.sub:
            lines.append(f'    Q_INVOKABLE bool {f.setter}({f.param}value);')
    lines += ['', 'signals:']
    for f in shown(r):
        if not f.sub:
            lines.append(f'    void {f.name}Changed();')
    lines += ['', 'private:', '    Writer _writer;', f'    {r.name} _record;']
    for f in shown(r):
        if f.sub:
            lines.append(f'    {f.sub.class_name} *_{f.name};')
    lines += ['};', '']
    return lines


def gen_source(records):
    c = [NOTE, '#include "settings_values.h"', '', '#include "settings_face.h"', '', '#include <utility>', '']
    for r in records:
        c += gen_class_definition(r)
    return '\n'.join(c)


def gen_class_definition(r):
    cls = r.class_name
    subs = [f for f in shown(r) if f.sub]
    lines = [f'// ---- {cls}', '']
    init = [f'QObject(parent)', '_writer(std::move(writer))']
    for f in subs:
        if f.writable:
            writer = (f'[this]({f.sub.name} record) {{ AppConfigUpdate changes; changes.{f.name} = std::move(record); '
                      f'return _writer(std::move(changes), QStringLiteral("{f.name}")); }}')
        else:
            writer = f'[]({f.sub.name}) {{ return false; }}'
        init.append(f'_{f.name}(new {f.sub.class_name}({writer}, this))')
    lines.append(f'{cls}::{cls}(Writer writer, QObject *parent)')
    lines.append('    : ' + init[0])
    lines += [f'    , {i}' for i in init[1:]]
    lines += ['{', '}', '']
    lines += [f'void {cls}::follow(const {r.name} &record)', '{',
              f'    const {r.name} previous = std::exchange(_record, record);']
    for f in shown(r):
        if f.sub:
            lines.append(f'    _{f.name}->follow(record.{f.name});')
        else:
            lines.append(f'    if (!(previous.{f.name} == record.{f.name}))')
            lines.append(f'        emit {f.name}Changed();')
    lines += ['}', '']
    for f in shown(r):
        if f.sub:
            continue
        face = f'settings_face::Face<decltype({r.name}::{f.name})>'
        lines += [f'{f.qml_type} {cls}::{f.name}() const', '{',
                  f'    static_assert(std::is_same_v<{face}::Qml, {f.qml_type}>, "the face of {f.name}");',
                  f'    return {face}::show(_record.{f.name});', '}', '']
        if not f.writable:
            continue
        lines += [f'bool {cls}::{f.setter}({f.param}value)', '{',
                  f'    const auto taken = {face}::take(value);',
                  '    if (!taken)',
                  f'        return settings_face::refuse("{f.name}", QVariant::fromValue(value));']
        if f.ranged:
            lines += [f'    if (!{r.name}::Ranges::{f.name}.contains(double(*taken)))',
                      f'        return settings_face::refuse("{f.name}", QVariant::fromValue(value));']
        if r.top:
            lines += ['    AppConfigUpdate changes;',
                      f'    settings_face::assign(changes.{f.name}, *taken);',
                      f'    return _writer(std::move(changes), QStringLiteral("{f.name}"));']
        else:
            lines += [f'    {r.name} next = _record;',
                      f'    next.{f.name} = *taken;',
                      '    return _writer(std::move(next));']
        lines += ['}', '']
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--record', action='append', required=True, metavar='NAME=HEADER:MACRO',
                        help='a record and its field list; the first is the settings record')
    parser.add_argument('--ranges', action='append', default=[], metavar='RECORD=HEADER:MACRO',
                        help="the ranges of a record's number fields")
    parser.add_argument('--writable', required=True, metavar='HEADER:MACRO',
                        help='the fields of the settings record the screen may write')
    parser.add_argument('--out', required=True)
    options = parser.parse_args()
    try:
        records = []
        for i, spec in enumerate(options.record):
            name, _, where = spec.partition('=')
            path, entries = read_macro(where)
            records.append(Record(name, path, entries, 4 if i == 0 else 3))
        _, writable = read_macro(options.writable)
        resolve(records, [args[0] for args in writable])
        ranges = []
        for spec in options.ranges:
            name, _, where = spec.partition('=')
            path, entries = read_macro(where)
            ranges.append((name, path, entries))
        resolve_ranges(records, ranges)
        write_if_changed(os.path.join(options.out, 'settings_values.h'), gen_header(records))
        write_if_changed(os.path.join(options.out, 'settings_values.cpp'), gen_source(records))
    except Faults as e:
        for fault in e.args[0]:
            print(fault, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
