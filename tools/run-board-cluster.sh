#!/usr/bin/env bash
# The board on many processes for a local try: a throw-away PostgreSQL, two web processes on
# 127.0.0.1:8081 and :8082 and three verification workers, all stopped (and the database removed)
# by Ctrl-C. Builds build-board/ first, as tools/run-board.sh does.
#
#   tools/run-board-cluster.sh [WEB_PROCESSES] [WORKERS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
webs=${1:-2}
workers=${2:-3}

if [[ -z "${STONESTOMP_DB:-}" ]]; then
  bash "$root/tools/install-deps.sh"
  cmake -S "$root" -B "$root/build-board" -DCMAKE_BUILD_TYPE=Release -DSTONESTOMP_TESTS=OFF \
        -DSTONESTOMP_BENCHMARKS=OFF >/dev/null
  cmake --build "$root/build-board" -j"$(nproc)" --target stonestomp-board stonestomp-replay
  exec bash "$root/tools/board-postgres.sh" run bash "$0" "$webs" "$workers"
fi

board="$root/build-board/board/stonestomp-board"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait' EXIT INT TERM
for ((i = 1; i <= webs; i++)); do
  "$board" --serve --db "$STONESTOMP_DB" --listen "127.0.0.1:$((8080 + i))" &
  pids+=($!)
done
for ((i = 1; i <= workers; i++)); do
  "$board" --verify --workers 1 --db "$STONESTOMP_DB" --game "$root/game" &
  pids+=($!)
done
echo "run-board-cluster.sh: $webs web process(es) from http://127.0.0.1:8081/, $workers worker(s); Ctrl-C stops all" >&2
wait
