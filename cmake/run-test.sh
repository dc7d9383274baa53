#!/bin/sh
# Runs one test in a fresh home folder of its own: tests that run in parallel never share
# preferences, databases or caches, and a re-run never sees what an earlier run left.
# With ZELVO_OWN_DISPLAY set, the test gets an X server of its own (a test that reads what the X
# server shows would otherwise read other tests' windows mapped over its own on the shared one).
home="$1"; shift
rm -rf "$home" && mkdir -p "$home/run" "$home/.config" "$home/.local/share" "$home/.cache" && chmod 700 "$home/run"
if [ -z "${ZELVO_OWN_DISPLAY:-}" ]; then
    exec "$@"
fi
fifo="$home/run/displayfd"
mkfifo "$fifo" || exit 1
# Xvfb picks a free display number itself and writes it once it takes connections.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >"$home/run/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT INT TERM
read -r display <"$fifo"
if [ -z "$display" ]; then
    echo "run-test.sh: the test's own X server did not start:" >&2
    cat "$home/run/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$display" "$@"
