#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (what CI runs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export LC_ALL=C.UTF-8 QTWEBENGINE_DISABLE_SANDBOX=1
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVO_BUILD_TESTS=ON
cmake --build build --parallel "$jobs"
# One X server for the whole run: most tests are offscreen, the OpenGL ones (libmpv rendering,
# real windows) draw on it with Mesa's software renderer. One test per core: the heavy ones (libmpv,
# OpenGL, WebEngine) count as the cores they use (PROCESSORS), so the same line suits 2 cores and 8.
# Every test has its own TIMEOUT; --timeout only caps one that has none. -noreset: by default the
# server resets whenever its last client leaves, and a test connecting meanwhile is refused.
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
  ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300
