#!/bin/sh
# Runs one test in a fresh home folder of its own: tests that run in parallel never share
# preferences, databases or caches, and a re-run never sees what an earlier run left.
# With ZELVO_OWN_DISPLAY set, the test gets an X server of its own (a test that reads what the X
# server shows would otherwise read other tests' windows mapped over its own on the shared one), its
# screen 1920x1080x24 or as ZELVO_TEST_SCREEN says (WIDTHxHEIGHTxDEPTH: a small laptop's 1366x768x24).
# With ZELVO_DESKTOP set as well, that server is a desktop as users have one: a window manager
# (openbox), a tray host (trayer), a session D-Bus with the accessibility bus, and with
# ZELVO_DESKTOP=composited a compositing manager (picom); ZELVO_DESKTOP=plain has none. With
# ZELVO_DESKTOP_TRAY=none the desktop has no tray host; with ZELVO_DESKTOP_A11Y=none it has no
# accessibility bus and Qt's bridge stays off, as on a desktop without a screen reader (the benches
# of bench/player). The test starts once all of them answer (ZELVO_DESKTOP_READY, the waiting
# program the build makes).
home="$1"; shift
rm -rf "$home" && mkdir -p "$home/run" "$home/.config" "$home/.local/share" "$home/.cache" && chmod 700 "$home/run"
if [ -z "${ZELVO_OWN_DISPLAY:-}" ]; then
    exec "$@"
fi
pids=""
trap 'kill $pids 2>/dev/null' EXIT
trap 'exit 143' INT TERM
fifo="$home/run/displayfd"
mkfifo "$fifo" || exit 1
# Xvfb picks a free display number itself and writes it once it takes connections.
Xvfb -displayfd 3 -screen 0 "${ZELVO_TEST_SCREEN:-1920x1080x24}" -nolisten tcp -noreset 3>"$fifo" >"$home/run/xvfb.log" 2>&1 &
pids="$!"
read -r display <"$fifo"
if [ -z "$display" ]; then
    echo "run-test.sh: the test's own X server did not start:" >&2
    cat "$home/run/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$display"
export DISPLAY
if [ -n "${ZELVO_DESKTOP:-}" ]; then
    log="$home/run/desktop.log"
    # The session bus: the accessibility bus is found through it, and programs on it are read
    # out of process as a screen reader reads them.
    busfifo="$home/run/busaddress"
    mkfifo "$busfifo" || exit 1
    dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$busfifo" >>"$log" 2>&1 &
    pids="$pids $!"
    read -r DBUS_SESSION_BUS_ADDRESS <"$busfifo"
    if [ -z "$DBUS_SESSION_BUS_ADDRESS" ]; then
        echo "run-test.sh: the session bus did not start:" >&2
        cat "$log" >&2
        exit 1
    fi
    export DBUS_SESSION_BUS_ADDRESS
    if [ "${ZELVO_DESKTOP_A11Y:-}" != none ]; then
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
        QT_ACCESSIBILITY=1
        export QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY
        /usr/libexec/at-spi-bus-launcher --launch-immediately >>"$log" 2>&1 &
        pids="$pids $!"
    fi
    openbox --sm-disable >>"$log" 2>&1 &
    pids="$pids $!"
    ready="--wm"
    if [ "$ZELVO_DESKTOP" = composited ]; then
        picom --backend xrender >>"$log" 2>&1 &
        pids="$pids $!"
        # The test may stop it and start another (stopCompositor() in tests/desktop).
        ZELVO_DESKTOP_COMPOSITOR_PID=$!
        export ZELVO_DESKTOP_COMPOSITOR_PID
        ready="$ready --compositor"
    else
        ready="$ready --no-compositor"
    fi
    if [ "${ZELVO_DESKTOP_TRAY:-}" != none ]; then
        trayer --edge top --align right --widthtype pixel --width 160 --height 32 --SetDockType true \
            --expand false >>"$log" 2>&1 &
        pids="$pids $!"
        ready="$ready --tray"
    fi
    if ! "$ZELVO_DESKTOP_READY" $ready --timeout-ms 30000; then
        echo "run-test.sh: the test desktop did not come up:" >&2
        cat "$log" >&2
        exit 1
    fi
fi
"$@"
