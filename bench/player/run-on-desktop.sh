#!/bin/sh
# Runs a bench on an X server of its own that is a desktop as users have one: the test desktop of
# cmake/run-test.sh (openbox, a session bus and, with "composited", picom) without its tray host and
# without the accessibility bus (a user's desktop starts Qt's bridge only when a screen reader asks).
# The player shows its window forms (libmpv drawing into its own window, kept under the player's
# window, whose controls are drawn over it) only where a compositing manager of its own runs, and
# plays through the video item elsewhere, so the window forms are measured "composited"; "plain"
# has no compositing manager.
#
#   bench/player/run-on-desktop.sh composited|plain <build dir> <program> [arguments...]
#   bench/player/run-on-desktop.sh composited build build/bench-bin/bench_firstframe 11 gpuNext gpu libmpv
#
# The program runs with a fresh HOME and XDG folders of its own, on a server that never resets.
set -eu
kind="$1"; build="$2"; shift 2
case "$kind" in composited|plain) ;; *) echo "usage: $0 composited|plain <build dir> <program> [args...]" >&2; exit 2 ;; esac
ready="$(cd "$build" && pwd)/tests-bin/zelvo_desktop_ready"
[ -x "$ready" ] || { echo "$0: $ready is missing (build with -DZELVO_BUILD_TESTS=ON)" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
XDG_RUNTIME_DIR="$home/run" ZELVO_OWN_DISPLAY=1 ZELVO_DESKTOP="$kind" ZELVO_DESKTOP_TRAY=none ZELVO_DESKTOP_A11Y=none \
ZELVO_DESKTOP_READY="$ready" QT_QPA_PLATFORM=xcb \
    "$(dirname "$0")/../../cmake/run-test.sh" "$home" "$@"
