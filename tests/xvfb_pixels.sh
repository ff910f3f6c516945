#!/usr/bin/env bash
# The window shows the back buffer exactly: under Xvfb, the pictures of a title pass and of
# several battle passes (turned cursors, explosions, HUD) as the X server shows them equal,
# every pixel, what the same passes drew.
set -euo pipefail
build=$1 source=$2
dir=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

# A free display number.
display=""
for n in $(seq 191 240); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || { echo "no free X display number"; exit 1; }
Xvfb "$display" -noreset -screen 0 800x600x24 >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

mkdir -p "$dir/game/Data"
cp -r "$source/game/image" "$source/game/sound" "$dir/game/"
cd "$dir/game"
SDL_AUDIODRIVER=dummy "$build/tests/window-pixels" "$source/tests/replays/full_game.txt" 30,430,470,520,700
echo ok
