#!/bin/sh
# Runs one test in a fresh home folder of its own: tests that run in parallel never share
# preferences, databases or caches, and a re-run never sees what an earlier run left.
home="$1"; shift
rm -rf "$home" && mkdir -p "$home/run" "$home/.config" "$home/.local/share" "$home/.cache" && chmod 700 "$home/run"
exec "$@"
