#!/usr/bin/env python3
"""Builds the playback session's face and its window's from one list.

Input: sessionface.list (see its head): the values the QML sees of the session, the signals, the
invokables the QML calls and the calls C++ callers make on the window.

Output (--out <dir>):
  playbacksession_face.h  the session's base PlaybackSessionFace: the stored values as members
                          with their start values, their getters, notifying properties and change
                          signals, the session's own getters of computed values as virtuals, and
                          the signals without a value
  mpvplayer_face.h        the window's base MpvPlayerSessionFace: the same properties read from
                          the session (writable through the session's setters), the invokables
                          and calls passed on to the session, and its signals passed on once
                          connectFace() has run

The build stops (exit status 1, one line per fault) on a line it cannot read, a name given twice, or
a declaration it cannot split into its result, name and named arguments. Files whose content is unchanged are not rewritten.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../..', 'cmake'))
from gen_output import report_faults, split_top_level, write_if_changed  # noqa: E402

HEADER = '// Generated from player/src/sessionface.list by player/src/gen_sessionface.py: do not edit.\n'
# Passed by value; anything else by reference to const.
SCALARS = {'bool', 'int', 'double', 'qint64'}


class Property:
    def __init__(self, name, type_, start, comment):
        self.name = name
        self.type = type_
        self.start = start
        self.comment = comment
        self.notify = name + 'Changed'
        self.constant = False
        self.writer = None
        self.reader = 'get' + name[0].upper() + name[1:]

    @property
    def computed(self):
        return self.start == 'computed'


class Method:
    def __init__(self, declaration, result, name, arguments, const, comment):
        self.declaration = declaration
        self.result = result
        self.name = name
        self.arguments = arguments      # (declaration, name) of each
        self.const = const
        self.comment = comment


def read_method(text, comment, where, faults):
    match = re.fullmatch(r'(.+?)\s*\b([A-Za-z_]\w*)\((.*)\)\s*(const)?', text)
    if not match:
        faults.append('%s: "%s" is not a declaration' % (where, text))
        return None
    result, name, args, const = match.groups()
    arguments = []
    for arg in split_top_level(args):
        declared = arg.split('=')[0].strip()
        arg_name = re.search(r'([A-Za-z_]\w*)$', declared)
        if not arg_name or arg_name.group(1) == declared:
            faults.append('%s: the argument "%s" has no name' % (where, arg))
            return None
        arguments.append((arg, arg_name.group(1)))
    return Method(text, result.strip(), name, arguments, bool(const), comment)


def read_list(path, faults):
    face = {'includes': [], 'properties': [], 'signals': [], 'invokables': [], 'calls': []}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            text, _, comment = line.partition('#')
            text, comment = text.strip(), comment.strip()
            if not text:
                continue
            where = '%s:%d' % (path, number)
            kind, _, rest = text.partition(' ')
            rest = rest.strip()
            if kind == 'include':
                face['includes'].append(rest)
            elif kind == 'property':
                fields = rest.split()
                if len(fields) < 3:
                    faults.append('%s: a property needs a name, a type and a start value' % where)
                    continue
                prop = Property(fields[0], fields[1], fields[2], comment)
                for option in fields[3:]:
                    key, _, value = option.partition(':')
                    if key == 'notify' and value:
                        prop.notify = value
                    elif key == 'write' and value:
                        prop.writer = value
                    elif key == 'read' and value:
                        prop.reader = value
                    elif option == 'constant':
                        prop.constant = True
                    else:
                        faults.append('%s: unknown option "%s"' % (where, option))
                face['properties'].append(prop)
            elif kind == 'signal':
                if not re.fullmatch(r'[a-z]\w*', rest):
                    faults.append('%s: "%s" is not a signal name' % (where, rest))
                face['signals'].append(rest)
            elif kind in ('invokable', 'call'):
                method = read_method(rest, comment, where, faults)
                if method:
                    face[kind + 's'].append(method)
            else:
                faults.append('%s: "%s" is neither include, property, signal, invokable nor call' % (where, kind))
    seen = set()
    for name in [p.name for p in face['properties']] + face['signals']:
        if name in seen:
            faults.append('%s: "%s" is given twice' % (path, name))
        seen.add(name)
    return face


def notify_signals(face):
    """Each change signal once, in the order of first use."""
    signals = []
    for prop in face['properties']:
        if not prop.constant and prop.notify not in signals:
            signals.append(prop.notify)
    return signals


def q_property(prop, writable):
    text = '%s %s READ %s' % (prop.type, prop.name, prop.reader)
    if writable and prop.writer:
        text += ' WRITE %s' % prop.writer
    text += ' CONSTANT' if prop.constant else ' NOTIFY %s' % prop.notify
    return '    Q_PROPERTY(%s)\n' % text


def comment_line(comment, indent='    '):
    return '%s// %s\n' % (indent, comment) if comment else ''


def writer_argument(prop):
    if prop.type in SCALARS or prop.type.endswith('::Value'):
        return '%s value' % prop.type
    return 'const %s &value' % prop.type


def passed_on(argument):
    """How an argument is handed on: by-value objects are moved, the rest passed as they are."""
    declaration, name = argument
    declared = declaration.split('=')[0].strip()
    by_value = '&' not in declared and declared[: -len(name)].strip() not in SCALARS
    return 'std::move(%s)' % name if by_value else name


def session_face(face):
    out = [HEADER, '''#pragma once
// What the QML sees of the player program's playback session, declared once: the session's stored
// values, their getters, notifying properties and change signals, and the signals it sends without
// a value. The session sets a member and emits its signal where its rules say; its window
// (MpvPlayer) shows the same properties, read from here.

''']
    for include in face['includes']:
        out.append('#include "%s"\n' % include)
    out.append('#include "playbacksession_mirrors.h"\n\n#include <QList>\n#include <QString>\n\n')
    out.append('class PlaybackSessionFace : public PlaybackSessionMirrors\n{\n    Q_OBJECT\n')
    for prop in face['properties']:
        out.append(comment_line(prop.comment))
        out.append(q_property(prop, False))
    out.append('\npublic:\n    using PlaybackSessionMirrors::PlaybackSessionMirrors;\n\n')
    for prop in face['properties']:
        if prop.computed:
            out.append('    virtual %s %s() const = 0;\n' % (prop.type, prop.reader))
        else:
            out.append('    %s %s() const { return %s; }\n' % (prop.type, prop.reader, prop.name))
    out.append('\nsignals:\n')
    for signal in notify_signals(face) + face['signals']:
        out.append('    void %s();\n' % signal)
    out.append('\nprotected:\n')
    for prop in face['properties']:
        if not prop.computed:
            out.append('    %s %s = %s;\n' % (prop.type, prop.name, prop.start))
    out.append('};\n')
    return ''.join(out)


def forward(method, invokable):
    out = [comment_line(method.comment)]
    call = 'session->%s(%s)' % (method.name, ', '.join(passed_on(a) for a in method.arguments))
    body = '%s;' % call if method.result == 'void' else 'return %s;' % call
    result = method.result if method.result[-1] in '&*' else method.result + ' '
    out.append('    %s%s%s(%s)%s { %s }\n' % ('Q_INVOKABLE ' if invokable else '', result, method.name,
                                               ', '.join(a[0] for a in method.arguments),
                                               ' const' if method.const else '', body))
    return ''.join(out)


def player_face(face):
    out = [HEADER, '''#pragma once
// The playback session's face on the player program's window (MpvPlayer's base): each property
// read from the session, each writer, invokable and call passed on to the session's rules, and the
// session's signals passed on once connectFace() has run. The mirrored libmpv values are its base's.

#include "mpvplayer_mirrors.h"
#include "playbacksession.h"

#include <functional>
#include <optional>
#include <utility>

class MpvPlayerSessionFace : public MpvPlayerMirrors
{
    Q_OBJECT
''']
    for prop in face['properties']:
        out.append(q_property(prop, True))
    out.append('\npublic:\n    using MpvPlayerMirrors::MpvPlayerMirrors;\n\n')
    for prop in face['properties']:
        out.append('    %s %s() const { return session->%s(); }\n' % (prop.type, prop.reader, prop.reader))
    out.append('\n')
    for prop in face['properties']:
        if prop.writer:
            out.append('    Q_INVOKABLE void %s(%s) { session->%s(value); }\n'
                       % (prop.writer, writer_argument(prop), prop.writer))
    for method in face['invokables']:
        out.append(forward(method, True))
    out.append('\n')
    for method in face['calls']:
        out.append(forward(method, False))
    out.append('\nsignals:\n')
    signals = notify_signals(face) + face['signals']
    for signal in signals:
        out.append('    void %s();\n' % signal)
    out.append('\nprotected:\n    // Passes the session\'s signals on; once, after the session is made.\n')
    out.append('    void connectFace()\n    {\n        connectMirrors();\n')
    for signal in signals:
        out.append('        connect(session, &PlaybackSession::%s, this, &MpvPlayerSessionFace::%s);\n'
                   % (signal, signal))
    out.append('    }\n};\n')
    return ''.join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--list', required=True)
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    faults = []
    face = read_list(args.list, faults)
    if faults:
        return report_faults(faults)
    write_if_changed(os.path.join(args.out, 'playbacksession_face.h'), session_face(face))
    write_if_changed(os.path.join(args.out, 'mpvplayer_face.h'), player_face(face))
    return 0


if __name__ == '__main__':
    sys.exit(main())
