#!/usr/bin/python3
"""Prints the accessibility events of the programs on the bus as the bus hands them to a screen
reader, one JSON object a line, until it is ended:

    atspi_events.py --type TYPE [--type TYPE ...] [--role ROLE ...] [--depth D]

TYPE is an AT-SPI event type or its start ("object:state-changed:showing", "object:", "window:");
with --role, only events about nodes of those roles ("popup menu") are printed.
Each line: "pid" (of the program), "type", "detail1", "detail2" and "source", the node the event is
about with its children to depth D (default 2), in the form of atspi_tree.py. The first line is
{"listening": true}, once every listener is registered. A program sends only the events someone
listens to: it learns of the listeners when it starts, or some time after they are registered.
"""
import argparse
import json
import os
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_tree import node  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--type", action="append", required=True)
    parser.add_argument("--role", action="append", default=[])
    parser.add_argument("--depth", type=int, default=2)
    args = parser.parse_args()
    Atspi.set_timeout(4000, 8000)

    def heard(event):
        try:
            if event.source is None or (args.role and event.source.get_role_name() not in args.role):
                return
            line = {"pid": event.source.get_process_id(), "type": event.type, "detail1": event.detail1,
                    "detail2": event.detail2, "source": node(event.source, 0, args.depth)}
        except Exception as error:  # the source went away meanwhile
            line = {"type": event.type, "error": str(error)}
        sys.stdout.write(json.dumps(line, ensure_ascii=False) + "\n")
        sys.stdout.flush()

    listener = Atspi.EventListener.new(heard)
    for kind in args.type:
        listener.register(kind)
    sys.stdout.write(json.dumps({"listening": True}) + "\n")
    sys.stdout.flush()
    Atspi.event_main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
