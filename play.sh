#!/usr/bin/env bash
# Builds the game and starts it from its game folder.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSTONESTOMP_TESTS=OFF -DSTONESTOMP_BENCHMARKS=OFF
cmake --build build -j"$(nproc)" --target stonestomp
cd game
exec ../build/stonestomp
