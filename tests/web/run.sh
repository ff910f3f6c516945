#!/usr/bin/env bash
# The browser build's tests: builds the page and the node replay tool (SDL from its cached
# prefix), compares the node replays with the Linux ones, then drives the served page in Debian's
# headless Chromium, with a mouse and as a phone by touch. Installs what it needs (emscripten, chromium, puppeteer-core from npm).
#
#   tests/web/run.sh [LINUX_BUILD_DIR]     default build/ (its replay tool is built if missing)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
linux_build=${1:-build}
jobs=${STONESTOMP_JOBS:-$(nproc)}
started=$(date +%s)
stamp() { echo "web: $1 ($(( $(date +%s) - started )) s)"; }

# Debian's packages, as tools/install-deps.sh installs the others; npm fetches puppeteer-core over
# https (ca-certificates). A node that came with its own npm (not Debian's) is kept as it is.
need=(chromium emscripten python3 curl ca-certificates)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
bash tools/install-missing.sh "${need[@]}"

timeout 3600 bash tools/build-web.sh build-web
stamp "page and node replay tool built"
if [[ ! -x $linux_build/tools/stonestomp-replay ]]; then
  cmake -S . -B "$linux_build" -DSTONESTOMP_TESTS=OFF -DSTONESTOMP_BENCHMARKS=OFF >/dev/null
  cmake --build "$linux_build" -j"$jobs" --target stonestomp-replay
fi
replay=$root/$linux_build/tools/stonestomp-replay
[[ $linux_build == /* ]] && replay=$linux_build/tools/stonestomp-replay

work=$(mktemp -d)
server=""
phone_server=""
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null || true
  [[ -n $phone_server ]] && kill "$phone_server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

bash tests/web/replay_traces.sh "$replay" "$root/build-web/tools/stonestomp-replay.js" "$root"
stamp "node replays equal the Linux ones"

mkdir -p "$work/out"
(cd tests/web && timeout 600 npm ci --no-audit --no-fund --loglevel=error)
stamp "puppeteer-core installed"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
bash tools/serve_web.sh build-web/site "$port" 2>/dev/null &
server=$!
for _ in $(seq 50); do
  curl -sf "http://127.0.0.1:$port/" >/dev/null && break
  sleep 0.2
done
status=0
timeout 900 node tests/web/page_test.mjs "http://127.0.0.1:$port/" "$replay" "$root" "$work/out" || status=$?
mkdir -p build-web/page-test
cp "$work"/out/* build-web/page-test/ 2>/dev/null || true
stamp "page test done (pictures and timings in build-web/page-test/)"
# The phone: touch play, the manifest, offline play and an update, on a copy of the site that the
# test changes (without the .gz copies, so what it changes is what is served).
cp -r build-web/site "$work/site"
find "$work/site" -name '*.gz' -delete
phone_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
bash tools/serve_web.sh "$work/site" "$phone_port" 2>/dev/null &
phone_server=$!
for _ in $(seq 50); do
  curl -sf "http://127.0.0.1:$phone_port/" >/dev/null && break
  sleep 0.2
done
timeout 900 node tests/web/touch_test.mjs "http://127.0.0.1:$phone_port/" "$work/site" "$replay" "$root" "$work/out" || status=$?
cp "$work"/out/touch-* build-web/page-test/ 2>/dev/null || true
stamp "touch test done"
# The board's page, where the board is built (Linux, with its libraries), with the game's page
# served at /play/.
board=${replay%/tools/stonestomp-replay}/board/stonestomp-board
if [[ -x $board ]]; then
  timeout 480 node tests/web/board_page_test.mjs "$board" "$replay" "$root" build-web/site || status=$?
  stamp "board page test done"
  timeout 360 node tests/web/board_look_test.mjs "$board" "$replay" "$root" || status=$?
  stamp "board look test done"
fi
exit $status
