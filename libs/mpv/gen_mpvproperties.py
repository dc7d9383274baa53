#!/usr/bin/env python3
"""Builds the libmpv property names and the player program's mirrored state from one list.

Input: mpvproperties.list (see its head): one libmpv property or option a line, with, for the
properties the player program's session follows or writes, how it does.

Output (--names <dir>): mpvproperties.h and mpvproperties.cpp, the enumeration MpvProp and the one
table of libmpv names (with whether older libmpv may lack the name), for libs/mpv.
Output (--session <dir>), for the player program:
  playbacksession_mirrors.h   the mirrored values as one value group (MirroredState) and the
                              session's base PlaybackSessionMirrors: their getters, notifying
                              properties and change signals; for a probed mirror also whether the
                              running libmpv has it (<member>Available)
  playbacksession_table.cpp   PlaybackSession::propertyTable(), one row per followed or written
                              property, in the order of the list
  mpvplayer_mirrors.h         MpvPlayer's base MpvPlayerMirrors: the same properties on the QML
                              face, forwarded to the session, their writers and change signals

The build stops (exit status 1, one line per fault) on a line it cannot read, a name given twice,
an unknown format, type or kind, or a mirror without a start value. Files whose content is
unchanged are not rewritten.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../..', 'cmake'))
from gen_output import report_faults, write_if_changed  # noqa: E402

FORMATS = {'Int', 'String', 'Double', 'Flag', 'None'}
TYPES = {'int', 'double', 'bool', 'QString'}
HEADER = '// Generated from libs/mpv/mpvproperties.list by libs/mpv/gen_mpvproperties.py: do not edit.\n'


class Row:
    def __init__(self, value, name, comment):
        self.value = value
        self.name = name
        self.comment = comment
        self.format = None
        self.observed = False
        self.handler = None
        self.member = None      # mirror: member, type, start, writer
        self.type = None
        self.start = None
        self.writer = None
        self.probed = False


def read_list(path, faults):
    rows = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            text, _, comment = line.partition('#')
            fields = text.split()
            if not fields:
                continue
            where = '%s:%d' % (path, number)
            probed = fields[-1] == 'probed'
            if probed:
                fields = fields[:-1]
            if len(fields) not in (2, 5):
                faults.append('%s: expected a value and a name, or five columns, then maybe "probed"' % where)
                continue
            row = Row(fields[0], fields[1], comment.strip())
            row.probed = probed
            if not re.fullmatch(r'[A-Z][A-Za-z0-9]*', row.value):
                faults.append('%s: "%s" is not a value name' % (where, row.value))
            if len(fields) == 5:
                row.format, follow, session = fields[2:]
                if row.format not in FORMATS:
                    faults.append('%s: unknown format "%s"' % (where, row.format))
                if follow not in ('observed', 'written'):
                    faults.append('%s: "%s" is neither observed nor written' % (where, follow))
                row.observed = follow == 'observed'
                parts = session.split(':')
                if parts[0] == 'handler' and len(parts) == 2:
                    row.handler = parts[1]
                elif parts[0] == 'mirror' and len(parts) in (4, 5):
                    row.member, row.type, row.start = parts[1:4]
                    row.writer = parts[4] if len(parts) == 5 else None
                    if row.type not in TYPES:
                        faults.append('%s: a mirror of type "%s" cannot be shown' % (where, row.type))
                elif session != '-':
                    faults.append('%s: "%s" is neither a handler, a mirror nor "-"' % (where, session))
                if (row.handler or row.member) and not row.observed:
                    faults.append('%s: a property only written has no handler nor mirror' % where)
            rows.append(row)
    for key in ('value', 'name', 'member'):
        seen = set()
        for row in rows:
            v = getattr(row, key)
            if v is None:
                continue
            if v in seen:
                faults.append('%s: "%s" is given twice' % (path, v))
            seen.add(v)
    return rows


def upper_first(text):
    return text[0].upper() + text[1:]


def start_value(row):
    if row.type == 'QString':
        return 'QStringLiteral("%s")' % row.start
    return row.start


def argument(row):
    return 'const QString &value' if row.type == 'QString' else '%s value' % row.type


def names_header(rows):
    out = [HEADER, '''#pragma once
// The libmpv properties and options of both players, named once.
//
// Every libmpv property or option that the in-app player, the player program or the wrapper
// reads, writes, follows or sets at creation has a value here and its libmpv name in one table;
// code names them only by MpvProp. How a player follows a property is its own business (the player
// program's rows come from the same list, the in-app player keeps its observers).

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

enum class MpvProp {
''']
    for row in rows:
        out.append('    %s,%s\n' % (row.value, ('   // ' + row.comment) if row.comment else ''))
    out.append('''};

struct MpvPropertyName
{
    MpvProp property;
    const char *name;
    // Older libmpv may lack it: it is followed and written only where libmpv has it.
    bool probed = false;
};

// Every property with its libmpv name, in the order of MpvProp.
std::span<const MpvPropertyName> mpvPropertyNames();
// The libmpv name of a property.
QString mpvName(MpvProp property);
// The libmpv name as bytes, for libmpv's own calls.
const char *mpvNameLatin1(MpvProp property);
// The property of a libmpv name; none for a name outside the table.
std::optional<MpvProp> mpvPropertyNamed(QStringView name);
// Whether older libmpv may lack the property (see MpvPropertyName::probed).
bool mpvPropertyProbed(MpvProp property);
''')
    return ''.join(out)


def names_source(rows):
    out = [HEADER, '''// The one table of libmpv property and option names. No other file spells one.

#include "mpvproperties.h"

#include <array>

namespace {

constexpr std::array kNames{
''']
    for row in rows:
        out.append('    MpvPropertyName{MpvProp::%s, "%s", %s},\n'
                   % (row.value, row.name, 'true' if row.probed else 'false'))
    out.append('''};

} // namespace

std::span<const MpvPropertyName> mpvPropertyNames()
{
    return kNames;
}

const char *mpvNameLatin1(MpvProp property)
{
    return kNames[std::size_t(property)].name;
}

QString mpvName(MpvProp property)
{
    return QString::fromLatin1(mpvNameLatin1(property));
}

std::optional<MpvProp> mpvPropertyNamed(QStringView name)
{
    for (const MpvPropertyName &row : kNames) {
        if (name == QLatin1String(row.name))
            return row.property;
    }
    return std::nullopt;
}

bool mpvPropertyProbed(MpvProp property)
{
    return kNames[std::size_t(property)].probed;
}
''')
    return ''.join(out)


def session_mirrors(mirrors):
    out = [HEADER, '''#pragma once
// The libmpv values the player program's session mirrors as they are: one value group, and the
// session's base that shows them as notifying properties. The session's table (its rows come from
// the same list) writes a value here and emits its signal when libmpv reports a change.

#include <QObject>
#include <QString>

struct MirroredState
{
''']
    for row in mirrors:
        out.append('    %s %s = %s;   // %s\n' % (row.type, row.member, start_value(row), row.name))
    for row in faces(mirrors):
        out.append('    %s %s = %s;   // %s\n' % (row.type, row.member, row.start, row.comment))
    out.append('};\n\nclass PlaybackSessionMirrors : public QObject\n{\n    Q_OBJECT\n')
    for row in mirrors + faces(mirrors):
        out.append('    Q_PROPERTY(%s %s READ get%s NOTIFY %sChanged)\n'
                   % (row.type, row.member, upper_first(row.member), row.member))
    out.append('\npublic:\n    using QObject::QObject;\n\n')
    for row in mirrors + faces(mirrors):
        out.append('    %s get%s() const { return mirrored.%s; }\n' % (row.type, upper_first(row.member), row.member))
    out.append('\nsignals:\n')
    for row in mirrors + faces(mirrors):
        out.append('    void %sChanged();\n' % row.member)
    out.append('\nprotected:\n    MirroredState mirrored;\n};\n')
    return ''.join(out)


class Availability:
    """Whether the running libmpv has a probed mirror: a value of the faces beside the mirrors."""

    def __init__(self, row):
        self.member = row.member + 'Available'
        self.type = 'bool'
        self.start = 'false'
        self.comment = 'libmpv has %s (known once it has started)' % row.name
        self.writer = None


def faces(mirrors):
    return [Availability(r) for r in mirrors if r.probed]


def session_table(rows):
    out = [HEADER, '''// The session's libmpv property table: observed rows first, in the order libmpv is asked to
// follow them (it reports their first values in this order).

#include "playbacksession.h"

#include <array>

std::span<const PlaybackSession::PropertyRow> PlaybackSession::propertyTable()
{
    using F = Mpv::Format;
    using P = MpvProp;
    using S = PlaybackSession;
    using M = MirroredState;
    static const std::array rows{
''']
    followed = [r for r in rows if r.format]
    for row in sorted(followed, key=lambda r: not r.observed):
        if row.member:
            member = '&M::%s, &S::%sChanged, nullptr' % (row.member, row.member)
        elif row.handler:
            member = '{}, nullptr, &S::%s' % row.handler
        else:
            member = '{}, nullptr, nullptr'
        if row.member and row.probed:
            member += ', &M::%sAvailable, &S::%sAvailableChanged' % (row.member, row.member)
        out.append('        PropertyRow{P::%s, F::%s, %s, %s},\n'
                   % (row.value, row.format, 'true' if row.observed else 'false', member))
    out.append('    };\n    return rows;\n}\n')
    return ''.join(out)


def player_mirrors(rows):
    mirrors = rows + faces(rows)
    out = [HEADER, '''#pragma once
// The mirrored libmpv values on the player program's QML face: MpvPlayer's base, each a notifying
// property read from the session, its writer forwarded to the session's rules, and its change
// signal passed on once connectMirrors() has run.

#include "playbacksession.h"

#include <QQuickWindow>

class MpvPlayerMirrors : public QQuickWindow
{
    Q_OBJECT
''']
    for row in mirrors:
        out.append('    Q_PROPERTY(%s %s READ get%s NOTIFY %sChanged)\n'
                   % (row.type, row.member, upper_first(row.member), row.member))
    out.append('\npublic:\n    using QQuickWindow::QQuickWindow;\n\n')
    for row in mirrors:
        out.append('    %s get%s() const { return session->get%s(); }\n'
                   % (row.type, upper_first(row.member), upper_first(row.member)))
    out.append('\n')
    for row in mirrors:
        if row.writer:
            out.append('    Q_INVOKABLE void %s(%s) { session->%s(value); }\n' % (row.writer, argument(row), row.writer))
    out.append('\nsignals:\n')
    for row in mirrors:
        out.append('    void %sChanged();\n' % row.member)
    out.append('\nprotected:\n    // Passes the session\'s change signals on; once, after the session is made.\n')
    out.append('    void connectMirrors()\n    {\n')
    for row in mirrors:
        out.append('        connect(session, &PlaybackSession::%sChanged, this, &MpvPlayerMirrors::%sChanged);\n'
                   % (row.member, row.member))
    out.append('    }\n\n    PlaybackSession *session = nullptr;\n};\n')
    return ''.join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--list', required=True)
    parser.add_argument('--names')
    parser.add_argument('--session')
    args = parser.parse_args()
    faults = []
    rows = read_list(args.list, faults)
    if faults:
        return report_faults(faults)
    if args.names:
        write_if_changed(os.path.join(args.names, 'mpvproperties.h'), names_header(rows))
        write_if_changed(os.path.join(args.names, 'mpvproperties.cpp'), names_source(rows))
    if args.session:
        mirrors = [r for r in rows if r.member]
        write_if_changed(os.path.join(args.session, 'playbacksession_mirrors.h'), session_mirrors(mirrors))
        write_if_changed(os.path.join(args.session, 'playbacksession_table.cpp'), session_table(rows))
        write_if_changed(os.path.join(args.session, 'mpvplayer_mirrors.h'), player_mirrors(mirrors))
    return 0


if __name__ == '__main__':
    sys.exit(main())
