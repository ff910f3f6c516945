# Sourced by the real-window tests that play by keys (after xvfb.bash and scratch.bash): the game
# started recorded and ended by Escape, keys held, the pointer brought somewhere by the arrow keys,
# and what a recording holds. Uses $build and $dir.
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

start() {  # name, options...: the game in $dir/NAME (see game_folder), recorded to $dir/NAME.txt;
  # sets window, left, top
  local name=$1
  shift
  (cd "$dir/$name" && SDL_AUDIODRIVER=dummy STONESTOMP_RECORD="$dir/$name.txt" exec "$build/stonestomp" "$@") &
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --name '^StoneStomp$' | head -n1)
  [[ -n "$window" ]] || { echo "$name: no StoneStomp window"; exit 1; }
  xdotool windowfocus --sync "$window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  left=$X top=$Y
  sleep 1
}

finish() {  # name: Escape ends the game with status 0
  hold Escape 0.2  # held for frames: a press and release inside one frame is never seen
  local status=0
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && { echo "$1: Escape did not end the game"; exit 1; }
  wait "$game_pid" || status=$?
  game_pid=""
  [[ $status -eq 0 ]] || { echo "$1: the game ended with status $status"; exit 1; }
}

# The pointer the keys move is warped there, so the desktop's pointer shows where it stands.
pointer() {
  eval "$(xdotool getmouselocation --shell)"
  px=$((X - left)) py=$((Y - top))
}

move_to() {  # x, y in the window: arrow taps, longer while far away
  local tx=$1 ty=$2 dx dy key secs
  for _ in $(seq 200); do
    pointer
    dx=$((tx - px)) dy=$((ty - py))
    if ((dx * dx > 36)); then
      key=$( ((dx > 0)) && echo Right || echo Left)
      secs=$( ((dx * dx > 6400)) && echo 0.2 || echo 0.02)
    elif ((dy * dy > 36)); then
      key=$( ((dy > 0)) && echo Down || echo Up)
      secs=$( ((dy * dy > 6400)) && echo 0.2 || echo 0.02)
    else
      return 0
    fi
    hold "$key" "$secs"
    sleep 0.05
  done
  echo "the arrow keys never brought the pointer to $tx,$ty (it is at $px,$py)"
  exit 1
}

# Each recorded run of passes holding this button mask bit, summed.
passes_with() {  # recording, bit
  awk -v bit="$2" '!/^#/ && int($4 / bit) % 2 == 1 { n += $1 } END { print n + 0 }' "$1"
}
