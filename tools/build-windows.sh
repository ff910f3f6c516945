#!/usr/bin/env bash
# Builds the Windows x86-64 game with mingw-w64 and packs it as a zip and as an installer
# (StoneStomp-<version>-setup.exe beside the zip, made with NSIS); prints the zip's path.
#
#   tools/build-windows.sh [BUILD_DIR]      (default build-windows)
#
# SDL2 and SDL2_mixer come from tools/build-sdl-mingw.sh (built once, then cached). The build
# folder's windows/ holds stonestomp.exe, stonestomp-replay.exe and SDL's DLLs, ready to run.
# Installs the Debian packages it needs (mingw-w64, cmake, nsis) if missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")
jobs=${STONESTOMP_JOBS:-$(nproc)}

bash "$root/tools/install-missing.sh" --no-recommends nsis >&2
prefix=$(bash "$root/tools/build-sdl-mingw.sh")
# A build configured against another SDL prefix starts afresh: pkg-config's answers are cached.
if [[ -f $build/CMakeCache.txt ]] && ! grep -qxF "STONESTOMP_SDL_PREFIX:UNINITIALIZED=$prefix" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DSTONESTOMP_SDL_PREFIX="$prefix" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTONESTOMP_TESTS=OFF -DSTONESTOMP_BENCHMARKS=OFF >&2
cmake --build "$build" -j"$jobs" >&2
(cd "$build" && cpack -G ZIP >&2)
cmake --build "$build" --target stonestomp_installer >&2
zip=$(ls "$build"/StoneStomp-*-windows-x64.zip)
echo "$zip"
