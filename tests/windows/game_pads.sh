#!/usr/bin/env bash
# Gamepads on Windows: the gamepad test, built for Windows, runs under Wine with SDL's virtual game
# controller: a whole game played with a pad replays to the same score, a pad pulled out while
# charging holds nothing, and the mapping file and SDL_GAMECONTROLLERCONFIG are read.
set -euo pipefail
source "$(dirname "$0")/common.sh"
dir=$1
mkdir -p "$dir"
# The build folder was configured by the zip's build, perhaps before googletest was installed.
cmake -S "$SOURCE" -B "$WIN_BUILD" >/dev/null
cmake --build "$WIN_BUILD" -j"$(nproc)" --target test_game_pads >/dev/null
cp "$WIN_BUILD"/windows/{test_game_pads.exe,SDL2.dll,SDL2_mixer.dll} "$dir/"
cd "$dir"
wine_run 300 ./test_game_pads.exe --gtest_brief=1
