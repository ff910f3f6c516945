#!/usr/bin/env bash
# The settings screen by SDL's virtual pad alone in a real X window: the pad test's game (Start
# opens the screen mid-battle, the D-pad sets the volumes and a key binds the left arm, Start
# closes it; the recording replays to the same distance) with the window on Xvfb.
set -euo pipefail
build=$1 source=$2
source "$source/tests/support/scratch.bash"

source "$source/tests/support/xvfb.bash"
start_xvfb 441 490

cd "$dir"
SDL_VIDEODRIVER=x11 "$build/tests/test_settings_pad" --gtest_filter='SettingsPad.*'
echo ok
