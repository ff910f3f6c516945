#!/usr/bin/env bash
# Keyboard play in a real X window, no mouse button pressed: the arrow keys bring the pointer to
# Start, Z skips the intro and starts, Z and X charge and punch, Left Shift dashes, until the game
# over saves a best score; the recording replays headless to that very score. Then a game started
# with --bind dash=C holds the middle button while C is down, and not while Left Shift is.
set -euo pipefail
build=$1 source=$2
source "$source/tests/support/scratch.bash"

source "$source/tests/support/xvfb.bash"
start_xvfb 291 340

source "$source/tests/support/key_play.bash"
# A whole game by keys alone.
game_folder "$dir/keys"
start keys
hold z 0.15  # skips the intro
sleep 1
move_to 120 212
hold z 0.15  # Start
sleep 6      # the leaving animation and the start sequence
for round in $(seq 60); do
  [[ $(score_of "$dir/keys") != 0 ]] && break
  hold Right 0.3
  hold z 0.5           # the rear arm charges, then punches
  hold Left 0.2
  hold x 0.5           # the front arm
  hold Shift_L 0.2     # a dash
  ((round % 2)) && hold Down 0.2 || hold Up 0.2
  sleep 0.3
done
sleep 1
finish keys
played=$(score_of "$dir/keys")
[[ $played != 0 ]] || { echo "keys: the game never ended, no best score was saved"; exit 1; }
for bit in 1 2 4; do
  (($(passes_with "$dir/keys.txt" $bit) > 0)) || { echo "keys: the recording never holds button $bit"; exit 1; }
done
game_folder "$dir/keys-replay"
(cd "$dir/keys-replay" && "$build/tools/stonestomp-replay" "$dir/keys.txt")
replayed=$(score_of "$dir/keys-replay")
echo "keys: $(grep -vc '^#' "$dir/keys.txt") recorded lines; best saved $played, replayed $replayed"
[[ $played == "$replayed" ]] || { echo "keys: the replayed recording saves a different best score"; exit 1; }

# The dash moved to C: the file keeps the other six codes, and only C holds the middle button.
game_folder "$dir/bound"
start bound --bind dash=C
expected=$(printf '%d ' 7 200 205 208 203 44 45 46)
[[ $(od -An -td4 -v "$dir/bound/Data/KeyConfig.dat" | xargs) == "${expected% }" ]] || {
  echo "bound: Data/KeyConfig.dat holds $(od -An -td4 -v "$dir/bound/Data/KeyConfig.dat" | xargs)"; exit 1; }
hold Shift_L 2.0
sleep 0.3
hold c 0.5
sleep 0.3
finish bound
# About 31 passes for C; Left Shift's 2 s would add about 125 more.
middle=$(passes_with "$dir/bound.txt" 4)
echo "bound: $middle passes with the middle button (C held 0.5 s after Left Shift 2 s)"
((middle >= 5 && middle <= 70)) || { echo "bound: the middle button was held for $middle passes"; exit 1; }
echo ok
