# Sourced by the real-window tests: starts Xvfb on a free display number and waits until it
# answers. Sets DISPLAY and xvfb_pid (the caller's cleanup kills it).
start_xvfb() {  # first and last display number to try, and the screen (800x600x24 unless given)
  local n
  for n in $(seq "$1" "$2"); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    # -noreset: otherwise the server resets when its last client leaves, losing pointer moves.
    Xvfb ":$n" -noreset -screen 0 "${3:-800x600x24}" >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      # A server that answers but is not ours (another test took the number first) is passed by.
      kill -0 "$xvfb_pid" 2>/dev/null || continue 2
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    echo "Xvfb did not start on :$n"
    exit 1
  done
  echo "no free X display number"
  exit 1
}

# A window manager on that display, for what only one does (full screen, resizing): sets wm_pid
# (the caller's cleanup kills it) and waits until it has taken the screen.
start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  echo "the window manager did not start"
  exit 1
}

# A click on the window: held for a few frames, as a press and release inside one frame is never seen.
click() {  # window, x, y in the window, and the seconds held (0.1 unless given)
  xdotool mousemove --window "$1" "$2" "$3" mousedown 1
  sleep "${4:-0.1}"
  xdotool mouseup 1
}

# A game folder under $source's pictures and sounds whose score file holds a best of 0, so any
# finished game saves its score.
game_folder() {
  mkdir -p "$1/Data"
  cp -r "$source/game/image" "$source/game/sound" "$1/"
  printf '\0\0\0\0' > "$1/Data/Score.dat"
}
score_of() { od -An -tu4 -v "$1/Data/Score.dat" | tr -d ' \n'; }
