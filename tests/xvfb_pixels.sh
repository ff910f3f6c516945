#!/usr/bin/env bash
# The window shows the back buffer exactly: under Xvfb, the pictures of a title pass and of
# several battle passes (turned cursors, explosions, HUD) as the X server shows them equal,
# every pixel, what the same passes drew.
set -euo pipefail
build=$1 source=$2
source "$source/tests/support/scratch.bash"

source "$source/tests/support/xvfb.bash"
start_xvfb 191 240

mkdir -p "$dir/game/Data"
cp -r "$source/game/image" "$source/game/sound" "$dir/game/"
cd "$dir/game"
SDL_AUDIODRIVER=dummy "$build/tests/window-pixels" "$source/tests/replays/full_game.txt" 30,430,470,520,700
echo ok
