#!/usr/bin/python3
"""Reads one program's tree from the accessibility bus, as a screen reader does, and prints it as JSON.

    atspi_tree.py --pid N [--depth D]

Each node: role, name, description, states, "text" (what the Text interface hands out, when it has
one), "value" (current, minimum, maximum, when it has a Value interface), "extents" on the screen
(x, y, width, height), and children. Exits 1 when no application of that process is on the bus.
"""
import argparse
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def node(acc, depth, limit):
    out = {"role": acc.get_role_name(), "name": acc.get_name() or ""}
    try:
        out["description"] = acc.get_description() or ""
    except Exception:
        out["description"] = ""
    try:
        states = acc.get_state_set()
        out["states"] = [Atspi.StateType(s).value_nick for s in states.get_states()]
    except Exception:
        out["states"] = []
    try:
        text = acc.get_text_iface()
        if text is not None:
            out["text"] = text.get_text(0, text.get_character_count())
    except Exception:
        pass
    try:
        value = acc.get_value_iface()
        if value is not None:
            out["value"] = {"current": value.get_current_value(), "minimum": value.get_minimum_value(),
                            "maximum": value.get_maximum_value()}
    except Exception:
        pass
    try:
        comp = acc.get_component_iface()
        if comp is not None:
            r = comp.get_extents(Atspi.CoordType.SCREEN)
            out["extents"] = {"x": r.x, "y": r.y, "width": r.width, "height": r.height}
    except Exception:
        pass
    children = []
    if depth < limit:
        try:
            count = acc.get_child_count()
        except Exception:
            count = 0
        for i in range(count):
            try:
                child = acc.get_child_at_index(i)
            except Exception:
                child = None
            if child is not None:
                children.append(node(child, depth + 1, limit))
    out["children"] = children
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--depth", type=int, default=60)
    args = parser.parse_args()
    Atspi.set_timeout(4000, 8000)
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        try:
            pid = app.get_process_id()
        except Exception:
            continue
        if pid == args.pid:
            json.dump(node(app, 0, args.depth), sys.stdout, ensure_ascii=False)
            return 0
    sys.stderr.write("atspi_tree.py: no application of process %d on the accessibility bus\n" % args.pid)
    return 1


if __name__ == "__main__":
    sys.exit(main())
