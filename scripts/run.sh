#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts `Zelvo Kivra` (extra arguments go to it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVO_BUILD_TESTS=OFF
cmake --build build --parallel "$(nproc)"
exec "build/bin/Zelvo Kivra" "$@"
