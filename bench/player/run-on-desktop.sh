#!/bin/sh
# Runs a bench on an X server of its own that is a desktop as users have one: a window manager
# (openbox), a session bus and, with "composited", a compositing manager (picom, as the test
# desktop starts it); "plain" has none. The player shows its window forms (libmpv drawing into its
# own window, the controls in a floating window over it) only where a compositing manager runs, and
# plays through the video item elsewhere, so the window forms are measured "composited".
#
#   bench/player/run-on-desktop.sh composited|plain <build dir> <program> [arguments...]
#   bench/player/run-on-desktop.sh composited build build/bench-bin/bench_firstframe 11 gpuNext gpu libmpv
#
# The accessibility bus is left out (the test desktop turns it on for its tests; a user's desktop
# starts Qt's bridge only when a screen reader asks). The server never resets (-noreset), as a
# desktop's does not. Everything it starts ends with it.
set -eu
kind="$1"; build="$2"; shift 2
case "$kind" in composited|plain) ;; *) echo "usage: $0 composited|plain <build dir> <program> [args...]" >&2; exit 2 ;; esac
ready_prog="$build/tests-bin/zelvo_desktop_ready"
[ -x "$ready_prog" ] || { echo "$0: $ready_prog is missing (build with -DZELVO_BUILD_TESTS=ON)" >&2; exit 1; }
run=$(mktemp -d)
pids=""
trap 'kill $pids 2>/dev/null; rm -rf "$run"' EXIT
trap 'exit 143' INT TERM
mkfifo "$run/displayfd" "$run/busaddress"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$run/displayfd" >"$run/xvfb.log" 2>&1 &
pids="$!"
read -r display <"$run/displayfd"
DISPLAY=":$display"
export DISPLAY
dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$run/busaddress" >>"$run/desktop.log" 2>&1 &
pids="$pids $!"
read -r DBUS_SESSION_BUS_ADDRESS <"$run/busaddress"
export DBUS_SESSION_BUS_ADDRESS
openbox --sm-disable >>"$run/desktop.log" 2>&1 &
pids="$pids $!"
ready="--wm"
if [ "$kind" = composited ]; then
    picom --backend xrender >>"$run/desktop.log" 2>&1 &
    pids="$pids $!"
    ready="$ready --compositor"
else
    ready="$ready --no-compositor"
fi
if ! "$ready_prog" $ready --timeout-ms 30000; then
    echo "$0: the desktop did not come up:" >&2
    cat "$run/desktop.log" >&2
    exit 1
fi
"$@"
