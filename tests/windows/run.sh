#!/usr/bin/env bash
# The Windows build, tested under Wine: builds the zip and the installer (SDL cached), unpacks the
# zip, and runs every Windows test in this folder against them, beside the Linux replay tool.
#
#   bash tests/windows/run.sh [LINUX_BUILD]     (default build; the Linux replay tool is built there)
#   WINDOWS_TESTS="installer" bash tests/windows/run.sh    runs only the named tests
#
# Installs what it needs (mingw-w64, Wine, Xvfb, xdotool, ImageMagick). Every Wine call has a
# time limit; the Wine prefix and the X display are private to the run and removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux_build=$(realpath -m "${1:-$root/build}")
started=$(date +%s)

bash "$root/tools/install-missing.sh" --no-recommends \
  wine64 wine xvfb xauth xdotool x11-utils imagemagick cmake pkg-config libsdl2-dev libsdl2-mixer-dev nsis binutils googletest

zip=$(bash "$root/tools/build-windows.sh")
built=$(date +%s)
echo "windows: built $(basename "$zip") in $((built - started)) s"

# The Linux replay tool the Windows traces are held against.
[[ -f $linux_build/CMakeCache.txt ]] ||
  cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTONESTOMP_TESTS=OFF -DSTONESTOMP_BENCHMARKS=OFF
cmake --build "$linux_build" -j"$(nproc)" --target stonestomp-replay
export LINUX_REPLAY=$linux_build/tools/stonestomp-replay

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  WINEPREFIX=$work/wineprefix timeout 20 wineserver -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$work" && cmake -E tar xf "$zip")
export WIN_GAME=$(ls -d "$work"/StoneStomp-*-windows-x64)
export WIN_BUILD=$(dirname "$zip")
export WIN_INSTALLER=$(ls "$WIN_BUILD"/StoneStomp-*-setup.exe)
export SOURCE=$root

# Wine quietly, in a prefix of its own; no Mono or Gecko (their installers would ask on screen).
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
env -u DISPLAY timeout -k 10 180 wineboot -i >/dev/null 2>&1 || { echo "wineboot failed or hung"; exit 1; }
timeout 60 wineserver -w || true
echo "windows: Wine prefix ready in $(($(date +%s) - built)) s"

source "$root/tests/support/xvfb.bash"
start_xvfb 150 199

failed=()
for t in ${WINDOWS_TESTS:-replay_traces data_files start_failure game_window installer two_games game_pads}; do
  t0=$(date +%s)
  if timeout -k 10 600 bash "$root/tests/windows/$t.sh" "$work/$t"; then
    echo "windows: $t passed ($(($(date +%s) - t0)) s)"
  else
    echo "windows: $t FAILED ($(($(date +%s) - t0)) s)"
    failed+=("$t")
  fi
done
echo "windows: all done in $(($(date +%s) - started)) s"
[[ ${#failed[@]} -eq 0 ]] || { echo "windows: failed: ${failed[*]}"; exit 1; }
