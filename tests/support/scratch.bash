# Sourced by the real-window tests after they set build and source: a scratch folder ($dir), and
# an end that stops what they started (game_pid, wm_pid, xvfb_pid, each when set) and removes it.
dir=$(mktemp -d)
xvfb_pid="" wm_pid="" game_pid=""

# Also used on its own, to start again on another screen.
stop_display() {
  if [[ -n "$game_pid" ]]; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  game_pid="" wm_pid="" xvfb_pid=""
}

cleanup() {
  stop_display
  rm -rf "$dir"
}
trap cleanup EXIT
