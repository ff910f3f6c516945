# Shell helpers for the install tests: a check that the game's window shows its pictures (start
# the display with xvfb.bash's start_xvfb first). Sourced, not run.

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
