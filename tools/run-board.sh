#!/usr/bin/env bash
# Builds the board and its verifier (build-board/) and starts it on the embedded store, with the
# game folder game/ to verify in. Options go to stonestomp-board (--help lists them).
#
#   tools/run-board.sh [--db sqlite:FILE] [--listen HOST:PORT] [--workers N] ...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build-board" -DCMAKE_BUILD_TYPE=Release -DSTONESTOMP_TESTS=OFF \
      -DSTONESTOMP_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build-board" -j"$(nproc)" --target stonestomp-board stonestomp-replay
exec "$root/build-board/board/stonestomp-board" --game "$root/game" "$@"
