# Sourced by the real-window tests: starts Xvfb on a free display number and waits until it
# answers. Sets DISPLAY and xvfb_pid (the caller's cleanup kills it).
start_xvfb() {  # first and last display number to try
  local n display=""
  for n in $(seq "$1" "$2"); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=":$n"; break; fi
  done
  [[ -n "$display" ]] || { echo "no free X display number"; exit 1; }
  # -noreset: otherwise the server resets when its last client leaves, losing pointer moves.
  Xvfb "$display" -noreset -screen 0 800x600x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Xvfb did not start on $display"
  exit 1
}
