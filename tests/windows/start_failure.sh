#!/usr/bin/env bash
# A GUI program's standard error is not seen: when the game cannot start, Windows shows why in a
# message box titled StoneStomp, and the game ends with status 1 once it is closed.
set -euo pipefail
source "$(dirname "$0")/common.sh"
dir=$1
fresh_windows_game "$dir/game"
status_file=$dir/status
(cd "$dir/game" && status=0 && { SDL_VIDEODRIVER=no-such-driver SDL_AUDIODRIVER=dummy wine_run 60 ./stonestomp.exe \
                                    2>/dev/null || status=$?; } && echo $status > "$status_file") &
box=$(timeout 30 xdotool search --sync --name '^StoneStomp$' | head -n1 || true)
[[ -n $box ]] || { echo "no message box"; exit 1; }
geometry=$(xdotool getwindowgeometry "$box" | awk '/Geometry/ {print $2}')
echo "message box $geometry"
xdotool windowfocus --sync "$box"
xdotool keydown Return; sleep 0.2; xdotool keyup Return
for _ in $(seq 100); do [[ -s $status_file ]] && break; sleep 0.1; done
wait
status=$(cat "$status_file" 2>/dev/null || echo none)
[[ $status == 1 ]] || { echo "the game ended with status $status, expected 1"; exit 1; }
