#!/usr/bin/env bash
# Builds the game in build-play/ (Release, without tests, apart from test.sh's build/) and starts it
# from its game folder.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DSTONESTOMP_TESTS=OFF -DSTONESTOMP_BENCHMARKS=OFF
cmake --build build-play -j"$(nproc)" --target stonestomp
cd game
exec ../build-play/stonestomp
