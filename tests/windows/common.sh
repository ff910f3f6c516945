# Shared by the Windows tests: fresh game folders and time-limited Wine runs. Sourced, not run.
# run.sh exports WIN_GAME (the unpacked zip), WIN_BUILD (its build folder), LINUX_REPLAY, SOURCE,
# WINEPREFIX and DISPLAY.

# A copy of the unpacked game with an empty Data/, at $1.
fresh_windows_game() {
  mkdir -p "$1"
  cp -r "$WIN_GAME"/. "$1/"
  rm -rf "$1/Data"
  mkdir "$1/Data"
}

# The same pictures and sounds for the Linux replay tool, at $1.
fresh_linux_game() {
  mkdir -p "$1/Data"
  cp -r "$SOURCE/game/image" "$SOURCE/game/sound" "$1/"
}

# wine with a time limit: a Wine that hangs fails the test instead of the whole run.
wine_run() {  # seconds, program, arguments...
  local limit=$1
  shift
  timeout -k 5 "$limit" wine "$@"
}

# The test's verdict on failure; a test may define its own after sourcing this.
fail() { echo "$1"; exit 1; }
