#!/usr/bin/env bash
# The pause in a real X window with a window manager: a battle runs, another window takes the focus
# for a known time, and meanwhile the picture stands still, dimmed under the word Paused, and no
# pass runs (the recording's passes against the time the game was in front); the game goes on when
# it has the focus back, and its recording replays. With --no-pause the battle runs on behind.
set -euo pipefail
build=$1 source=$2
source "$source/tests/support/scratch.bash"

source "$source/tests/support/xvfb.bash"
start_xvfb 341 390
start_window_manager
logo_pid=""
trap '[[ -n $logo_pid ]] && kill "$logo_pid" 2>/dev/null; cleanup' EXIT

now() { date +%s.%N; }
# The window's pixels, as a checksum and as the colour of one pixel.
picture() { import -window "$window" rgb:- 2>/dev/null | md5sum | cut -c1-32; }
pixel() { import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n1; }
passes_in() { awk '!/^#/ { n += $1 } END { print n + 0 }' "$1"; }

run() {  # name, options...: a recorded battle, 3 s behind another window; sets the figures below
  local name=$1
  shift
  mkdir -p "$dir/$name/Data"
  cp -r "$source/game/image" "$source/game/sound" "$dir/$name/"
  local began ended
  began=$(now)
  (cd "$dir/$name" && SDL_AUDIODRIVER=dummy STONESTOMP_RECORD="$dir/$name.txt" exec "$build/stonestomp" --scale 1 "$@") &
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --name '^StoneStomp$' | head -n1)
  [[ -n "$window" ]] || { echo "$name: no StoneStomp window"; exit 1; }
  xdotool windowactivate --sync "$window"
  sleep 1
  xdotool mousemove --window "$window" 320 240 click 1  # skips the intro
  sleep 1
  xdotool mousemove --window "$window" 120 212 click 1  # Start
  xdotool mousemove --window "$window" 320 240
  sleep 7  # the title leaves and the battle starts
  before=$(picture)
  # Another window, clear of the game's, takes the focus.
  xlogo -geometry 40x40+750+550 >/dev/null 2>&1 &
  logo_pid=$!
  for _ in $(seq 50); do
    [[ $(xdotool getactivewindow 2>/dev/null) != "$window" ]] && break
    sleep 0.1
  done
  [[ $(xdotool getactivewindow 2>/dev/null) != "$window" ]] || { echo "$name: the other window never took the focus"; exit 1; }
  local away_from away_to
  away_from=$(now)
  sleep 0.5
  away1=$(picture) corner=$(pixel 2 2) middle=$(pixel 217 240)
  sleep 2
  away2=$(picture)
  kill "$logo_pid"
  wait "$logo_pid" 2>/dev/null || true
  logo_pid=""
  xdotool windowactivate --sync "$window"
  away_to=$(now)
  sleep 1
  back=$(picture)
  sleep 0.5
  back2=$(picture)
  xdotool keydown Escape
  sleep 0.2
  xdotool keyup Escape
  wait "$game_pid"
  game_pid=""
  ended=$(now)
  away=$(awk -v a="$away_from" -v b="$away_to" 'BEGIN { printf "%.2f", b - a }')
  shown=$(awk -v a="$began" -v b="$ended" -v w="$away" 'BEGIN { printf "%.2f", b - a - w }')
  passes=$(passes_in "$dir/$name.txt")
  echo "$name: $passes passes in ${shown}s in front and ${away}s behind; $corner at the corner, $middle on the word's P while away"
  mkdir -p "$dir/$name-replay/Data"
  cp -r "$source/game/image" "$source/game/sound" "$dir/$name-replay/"
  (cd "$dir/$name-replay" && "$build/tools/stonestomp-replay" "$dir/$name.txt" --trace "$dir/$name.trace")
  [[ $(wc -l < "$dir/$name.trace") == "$passes" ]] || { echo "$name: the replay ran $(wc -l < "$dir/$name.trace") of $passes passes"; exit 1; }
}

run paused
[[ $away1 == "$away2" ]] || { echo "paused: the picture changed behind the other window"; exit 1; }
[[ $away1 != "$before" ]] || { echo "paused: the picture was not dimmed"; exit 1; }
[[ $middle == "#FFFFFF" ]] || { echo "paused: no word Paused in the middle ($middle)"; exit 1; }
[[ $back != "$back2" ]] || { echo "paused: the battle did not go on with the focus back"; exit 1; }
# At most one pass every 16 ms while in front (and none behind), with a little slack for the clock.
limit=$(awk -v s="$shown" 'BEGIN { printf "%d", s * 1000 / 16 * 1.05 + 5 }')
((passes <= limit)) || { echo "paused: $passes passes, more than the $limit the time in front allows"; exit 1; }

run running --no-pause
[[ $away1 != "$away2" ]] || { echo "--no-pause: the battle stood still behind the other window"; exit 1; }
echo ok
