# Shell helpers for the install tests: a private Xvfb display, and a check that the game's window
# shows its pictures. Sourced, not run.

# Starts Xvfb on a free display and exports DISPLAY; the caller kills $xvfb_pid.
start_xvfb() {
  local n
  DISPLAY=""
  for n in $(seq 141 190); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then DISPLAY=":$n"; break; fi
  done
  [[ -n "$DISPLAY" ]] || { echo "no free X display number"; return 1; }
  Xvfb "$DISPLAY" -noreset -screen 0 800x600x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Xvfb did not start"; return 1
}

# shows_pictures COMMAND...: runs the game in the current folder, waits for its window, counts
# the colours of the title after two seconds (one colour when no picture loaded, dozens when
# they did), ends the game with SIGTERM and fails unless it showed pictures and ended with 0.
shows_pictures() {
  local pid window colours status=0 shot
  shot=$(mktemp --suffix=.png)
  SDL_AUDIODRIVER=dummy "$@" &
  pid=$!
  window=$(timeout 20 xdotool search --sync --name '^StoneStomp$' | head -n1)
  if [[ -z "$window" ]]; then kill "$pid" 2>/dev/null; echo "no StoneStomp window"; return 1; fi
  sleep 2
  import -window "$window" "$shot"
  colours=$(convert "$shot" -format %k info:)
  rm -f "$shot"
  kill -TERM "$pid"
  wait "$pid" || status=$?
  echo "the window showed $colours colours; the game ended with status $status"
  [[ $colours -ge 20 && $status -eq 0 ]]
}
