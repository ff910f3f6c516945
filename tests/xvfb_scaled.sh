#!/usr/bin/env bash
# The scaled and full-screen window under Xvfb with a window manager: the window shows the back
# buffer enlarged by whole pixels and centred on black (every pixel, the border too) at scales 1,
# 2 and 3 and in full screen; a 1920x1080 screen gets a 2x window by default; F11 and Alt+Enter
# switch full screen and back; the pointer is read through the scale and the border (unclamped)
# and the game's warps land back on the same pixel.
set -euo pipefail
build=$1 source=$2
source "$source/tests/support/scratch.bash"

source "$source/tests/support/xvfb.bash"
mkdir -p "$dir/game/Data"
cp -r "$source/game/image" "$source/game/sound" "$dir/game/"
cd "$dir/game"
export SDL_AUDIODRIVER=dummy
script=$source/tests/replays/full_game.txt
failed=0

pixels() {  # window-pixels arguments...
  "$build/tests/window-pixels" "$@" "$script" 30,470 || { echo "FAILED: window-pixels $*"; failed=1; }
}

# window-pointer's lines against the wanted ones.
pointer() {  # "options" "step -> wanted" ...
  local options=$1 got want
  shift
  local steps=()
  for line in "$@"; do steps+=("${line%% -> *}"); done
  # shellcheck disable=SC2086
  got=$("$build/tests/window-pointer" $options "${steps[@]}") || { echo "FAILED: window-pointer $options"; failed=1; }
  want=$(printf '%s\n' "$@")
  if [[ "$got" != "$want" ]]; then
    echo "FAILED: the pointer at $options:"
    diff <(echo "$want") <(echo "$got") || true
    failed=1
  fi
}

size_of() {  # window id -> WxH of its client area
  xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

wait_size() {  # window id, wanted WxH: true once the window has that size
  local size=""
  for _ in $(seq 50); do
    size=$(size_of "$1")
    [[ "$size" == "$2" ]] && return 0
    sleep 0.1
  done
  echo "FAILED: the window is $size, not $2"
  failed=1
}

# A 1920x1080 desktop: 2x by default, full screen 2x centred with a 320 and 60 pixel border.
start_xvfb 241 290 1920x1080x24
start_window_manager
pixels --size 1280x960
pixels --scale 1 --size 640x480
pixels --fullscreen --size 1920x1080

# Window 1400x1000 at scale 2: the picture at 60,20.
pointer "--scale 2 --resize 1400x1000" \
  "0,0 -> -30,-10" "59,19 -> -1,-1" "60,20 -> 0,0" "61,21 -> 0,0" "62,22 -> 1,1" \
  "1339,979 -> 639,479" "1340,980 -> 640,480" "1399,999 -> 669,489" \
  "-40,-30 -> -50,-25" "1500,990 -> 720,485" \
  "warp:0,0 -> 61,21" "warp:639,479 -> 1339,979" "warp:100,50 -> 261,121"

# The game itself: F11, F11 again, Alt+Enter.
SDL_AUDIODRIVER=dummy "$build/stonestomp" &
game_pid=$!
window=$(timeout 20 xdotool search --sync --name '^StoneStomp$' | head -n1)
[[ -n "$window" ]] || { echo "no StoneStomp window"; exit 1; }
wait_size "$window" 1280x960
xdotool windowfocus --sync "$window" key F11
wait_size "$window" 1920x1080
xdotool key F11
wait_size "$window" 1280x960
xdotool key alt+Return
wait_size "$window" 1920x1080
stop_display

# A 2560x1600 desktop for the 3x window (1920x1440).
start_xvfb 241 290 2560x1600x24
start_window_manager
pixels --scale 3 --size 1920x1440
# Window 2000x1480 at scale 3: the picture at 40,20.
pointer "--scale 3 --resize 2000x1480" \
  "0,0 -> -14,-7" "39,19 -> -1,-1" "40,20 -> 0,0" "42,22 -> 0,0" "43,23 -> 1,1" \
  "1959,1459 -> 639,479" "1960,1460 -> 640,480" \
  "-40,-30 -> -27,-17" "2100,1500 -> 686,493" \
  "warp:0,0 -> 41,21" "warp:639,479 -> 1958,1458" "warp:100,50 -> 341,171"
stop_display

[[ $failed -eq 0 ]] && echo ok
exit $failed
