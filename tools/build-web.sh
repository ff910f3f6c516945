#!/usr/bin/env bash
# Builds the game as a web page, and the replay tool for node, with Debian's emscripten.
#
#   tools/build-web.sh [BUILD_DIR]      default build-web/
#
# The page ends up in BUILD_DIR/site/: index.html, stonestomp.js, stonestomp.wasm and
# stonestomp.data (the packed pictures and sounds), touch.js (the touch controls), sw.js (the
# service worker, stamped with the build's files), manifest.webmanifest and icons/, each with a
# precompressed .gz beside it for static hosts. The replay tool is BUILD_DIR/tools/stonestomp-replay.js (run it with node).
# SDL2 and SDL2_mixer come from tools/build-sdl-web.sh's cached prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-web}
jobs=${STONESTOMP_JOBS:-$(nproc)}

prefix=$(bash tools/build-sdl-web.sh)
# Emscripten's JS optimiser finds Debian's acorn here; pkg-config sees the prefix's .pc files alone,
# never the machine's own SDL.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
unset PKG_CONFIG_PATH

emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSTONESTOMP_TESTS=OFF \
  -DSTONESTOMP_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target stonestomp stonestomp-replay

site=$build/site
rm -rf "$site"
mkdir -p "$site"
cp web/index.html web/touch.js web/sw.js web/manifest.webmanifest "$build"/stonestomp.js "$build"/stonestomp.wasm \
  "$build"/stonestomp.data "$site"/
mkdir -p "$site"/icons
cp web/icons/icon-192.png web/icons/icon-512.png "$site"/icons/
# The service worker names this build's files and their hashes: a new build is a new version.
python3 tools/stamp_web_worker.py "$site"
find "$site" -type f ! -name '*.gz' -exec gzip -9 -n -k {} \;
echo "build-web: the page is in $site/ ($(find "$site" -name '*.gz' -print0 | du -cb --files0-from=- | tail -1 | cut -f1) bytes gzipped)"
