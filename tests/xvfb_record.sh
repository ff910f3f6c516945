#!/usr/bin/env bash
# Games played in a real X window with quick mouse motion (several moves per frame), presses and
# releases, recorded with STONESTOMP_RECORD from a best score of 0: replaying each recording
# headless with the replay tool saves the very best score the played game saved, and the best
# run the game kept verifies. Two games in the window as it opens on an 800x600 screen (1x),
# one in a 3x window on a larger screen, the pointer read through the scale.
set -euo pipefail
build=$1 source=$2
source "$source/tests/support/scratch.bash"

source "$source/tests/support/xvfb.bash"
start_xvfb 141 190


# One burst of about a third of a second: the pointer jumps every 4 ms to a random spot on the
# screen, often outside the window, while buttons go down and up (down more often than not:
# charging fists costs HP, so the game ends sooner). Middle presses (dashes) only in
# the game that asks for them; xdotool's buttons: 1 left, 2 middle, 3 right.
burst() {  # window left, window top, dash: 0 or 1, window scale
  local left=$1 top=$2 dash=$3 scale=$4 args=() i
  for ((i = 0; i < 80; i++)); do
    args+=(mousemove $((left + (RANDOM % 760 - 60) * scale)) $((top + (RANDOM % 560 - 40) * scale)) sleep 0.004)
    case $((RANDOM % 24)) in
      0|1) args+=(mousedown 1) ;;
      2) args+=(mouseup 1) ;;
      3|4) args+=(mousedown 3) ;;
      5) args+=(mouseup 3) ;;
      6) ((dash)) && args+=(mousedown 2) ;;
      7) args+=(mouseup 2) ;;
    esac
  done
  xdotool "${args[@]}"
}


play() {  # name, random seed, dash: 0 or 1, window scale (the option --scale N; none for 1)
  local name=$1 seed=$2 dash=$3 scale=${4:-1} window left top options=()
  [[ -n "${4:-}" ]] && options=(--scale "$4")
  game_folder "$dir/$name"
  (cd "$dir/$name" && SDL_AUDIODRIVER=dummy STONESTOMP_RECORD="$dir/$name.txt" exec "$build/stonestomp" "${options[@]}") &
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --name '^StoneStomp$' | head -n1)
  [[ -n "$window" ]] || { echo "$name: no StoneStomp window"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  left=$X top=$Y
  sleep 1
  click "$window" $((320 * scale)) $((240 * scale))  # skips the intro
  sleep 1
  click "$window" $((120 * scale + scale / 2)) $((212 * scale + scale / 2))  # Start
  sleep 6                  # the leaving animation and the start sequence
  RANDOM=$seed
  # Play until the game over writes the new best, or give up after about three minutes.
  for _ in $(seq 400); do
    [[ $(score_of "$dir/$name") != 0 ]] && break
    burst "$left" "$top" "$dash" "$scale"
  done
  xdotool mouseup 1 mouseup 2 mouseup 3
  sleep 1
  "$build/tests/close-window" "$window"
  local status=0
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$game_pid" || status=$?
  game_pid=""
  [[ $status -eq 0 ]] || { echo "$name: the game ended with status $status"; exit 1; }

  local played replayed
  played=$(score_of "$dir/$name")
  [[ $played != 0 ]] || { echo "$name: the game never ended, no best score was saved"; exit 1; }
  game_folder "$dir/$name-replay"
  (cd "$dir/$name-replay" && "$build/tools/stonestomp-replay" "$dir/$name.txt")
  replayed=$(score_of "$dir/$name-replay")
  echo "$name: $(grep -vc '^#' "$dir/$name.txt") recorded lines; best saved $played, replayed $replayed"
  if [[ $played != "$replayed" ]]; then
    [[ -n "${KEEP_RECORDINGS:-}" ]] && cp "$dir/$name.txt" "$KEEP_RECORDINGS/"
    echo "$name: the replayed recording saves a different best score"
    exit 1
  fi
  # The new best came with the run that set it, and that run alone replays to it.
  [[ -f $dir/$name/Data/BestRun.txt ]] || { echo "$name: no best run was kept"; exit 1; }
  (cd "$dir/$name-replay" && "$build/tools/stonestomp-replay" --verify "$dir/$name/Data/BestRun.txt") || {
    echo "$name: the best run the game wrote does not verify"; exit 1; }
}

play punches 11 0
play dashes 23 1
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
start_xvfb 141 190 2560x1600x24
play scaled 37 1 3
echo ok
