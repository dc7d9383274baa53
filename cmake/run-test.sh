#!/bin/sh
# Runs one test in a fresh home folder of its own: tests that run in parallel never share
# preferences, databases or caches, and a re-run never sees what an earlier run left.
# With ZELVO_OWN_DISPLAY set, the test gets an X server of its own (a test that reads what the X
# server shows would otherwise read other tests' windows mapped over its own on the shared one), its
# screen 1920x1080x24 or as ZELVO_TEST_SCREEN says (WIDTHxHEIGHTxDEPTH: a small laptop's 1366x768x24).
# With ZELVO_DESKTOP set as well, that server is a desktop as users have one: a window manager, a
# tray host, a session D-Bus with the accessibility bus, and with ZELVO_DESKTOP=composited a
# compositing manager; ZELVO_DESKTOP=plain has none.
#   ZELVO_DESKTOP_WM          the window manager: openbox (when not set), kwin, mutter, metacity,
#                             xfwm4, icewm, fluxbox
#   ZELVO_DESKTOP_COMPOSITOR  with ZELVO_DESKTOP=composited, the compositing manager: picom (when
#                             not set), xcompmgr, or own (the window manager's own: kwin, mutter,
#                             metacity, xfwm4); none with ZELVO_DESKTOP=plain (Mutter always
#                             composites: its desktop is composited, own)
# The tray host is trayer, or the window manager's own (icewm, fluxbox). With
# ZELVO_DESKTOP_TRAY=none the desktop has no trayer; with ZELVO_DESKTOP_A11Y=none it has no
# accessibility bus and Qt's bridge stays off, as on a desktop without a screen reader (the benches
# of bench/player). The test starts once all of them answer (ZELVO_DESKTOP_READY, the waiting
# program the build makes; gdbus for the window manager's names on the session bus); the test reads
# which desktop it has from ZELVO_DESKTOP_WM and ZELVO_DESKTOP_COMPOSITOR (tests/desktop).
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
    wm="${ZELVO_DESKTOP_WM:-openbox}"
    if [ "$ZELVO_DESKTOP" = composited ]; then
        compositor="${ZELVO_DESKTOP_COMPOSITOR:-picom}"
    else
        compositor=none
    fi
    case "$wm:$compositor" in
    openbox:own | icewm:own | fluxbox:own | mutter:none | mutter:picom | mutter:xcompmgr)
        echo "run-test.sh: no desktop of $wm with the compositing manager $compositor" >&2
        exit 1
        ;;
    esac
    ZELVO_DESKTOP_WM="$wm"
    ZELVO_DESKTOP_COMPOSITOR="$compositor"
    export ZELVO_DESKTOP_WM ZELVO_DESKTOP_COMPOSITOR
    # The session bus (after DISPLAY: the services it starts for the window managers, KWin's
    # kglobalaccel, need the display): the accessibility bus is found through it, programs on it
    # are read out of process as a screen reader reads them, and KWin, xfconfd (xfwm4's settings)
    # and dconf (Metacity's and Mutter's) answer on it.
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
    ready="--wm"
    names=""
    # Each window manager as its desktop starts it, with its own compositor on or off.
    case "$wm" in
    openbox)
        openbox --sm-disable >>"$log" 2>&1 &
        ;;
    kwin)
        # KWin's OpenGL compositor on Mesa's software OpenGL: it refuses llvmpipe unless told.
        if [ "$compositor" = own ]; then compose=O2; else compose=N; fi
        env KWIN_COMPOSE=$compose kwin_x11 >>"$log" 2>&1 &
        # Its compositing switch (/Compositor) and its shortcuts' service.
        names="org.kde.KWin org.kde.kglobalaccel"
        ;;
    mutter)
        # Without the session type, Mutter 43 stops: "Unsupported session type".
        env XDG_SESSION_TYPE=x11 mutter --x11 --sm-disable >>"$log" 2>&1 &
        ;;
    metacity)
        if [ "$compositor" = own ]; then compose=xrender; else compose=none; fi
        metacity --sm-disable --compositor=$compose >>"$log" 2>&1 &
        ;;
    xfwm4)
        # Compositing on or off in its own setting, where Xfce's settings switch it (started with
        # --compositor=off, the setting can no longer switch it on).
        if [ "$compositor" = own ]; then compose=true; else compose=false; fi
        xfconf-query -c xfwm4 -p /general/use_compositing --create -t bool -s $compose >>"$log" 2>&1
        xfwm4 --sm-client-disable >>"$log" 2>&1 &
        ;;
    icewm)
        icewm >>"$log" 2>&1 &
        ;;
    fluxbox)
        # Its style's wallpaper would be set by fbsetbg, which finds no program for it here and
        # opens a message window over the screen: the root stays as it is.
        mkdir -p "$home/.fluxbox" && printf 'background: unset\n' >"$home/.fluxbox/overlay"
        fluxbox >>"$log" 2>&1 &
        ;;
    *)
        echo "run-test.sh: no window manager $wm" >&2
        exit 1
        ;;
    esac
    pids="$pids $!"
    case "$compositor" in
    picom | xcompmgr)
        if [ "$compositor" = picom ]; then
            picom --backend xrender >>"$log" 2>&1 &
        else
            xcompmgr >>"$log" 2>&1 &
        fi
        pids="$pids $!"
        # The test may stop it and start another (stopCompositor() in tests/desktop).
        ZELVO_DESKTOP_COMPOSITOR_PID=$!
        export ZELVO_DESKTOP_COMPOSITOR_PID
        ready="$ready --compositor"
        ;;
    own)
        ready="$ready --compositor"
        ;;
    *)
        ready="$ready --no-compositor"
        ;;
    esac
    case "$wm" in
    icewm | fluxbox)
        # Their own panel holds the tray.
        ready="$ready --tray"
        ;;
    *)
        if [ "${ZELVO_DESKTOP_TRAY:-}" != none ]; then
            trayer --edge top --align right --widthtype pixel --width 160 --height 32 --SetDockType true \
                --expand false >>"$log" 2>&1 &
            pids="$pids $!"
            ready="$ready --tray"
        fi
        ;;
    esac
    for name in $names; do
        if ! gdbus wait --session --timeout 30 "$name" >>"$log" 2>&1; then
            echo "run-test.sh: $name did not come on the session bus:" >&2
            cat "$log" >&2
            exit 1
        fi
    done
    if ! "$ZELVO_DESKTOP_READY" $ready --timeout-ms 30000; then
        echo "run-test.sh: the test desktop did not come up:" >&2
        cat "$log" >&2
        exit 1
    fi
fi
"$@"
