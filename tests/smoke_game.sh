#!/usr/bin/env bash
# The real executable in a fresh game folder with SDL's dummy video and audio: it starts, runs,
# stops cleanly on SIGTERM (SDL turns it into a window close) and leaves its two data files; a
# recording it cannot write is said on standard error, and the game plays on; a key binding it
# cannot store ends it before its window opens.
set -euo pipefail
build=$1 source=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -r "$source/game/image" "$source/game/sound" "$dir/"
mkdir "$dir/Data"
cd "$dir"

status=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --preserve-status -s TERM 3 "$build/stonestomp" || status=$?
[[ $status -eq 0 ]] || { echo "exit status $status, expected 0"; exit 1; }

keys=$(od -An -tx1 -v Data/KeyConfig.dat | tr -s ' \n' ' ')
want=" 07 00 00 00 c8 00 00 00 cd 00 00 00 d0 00 00 00 cb 00 00 00 2c 00 00 00 2d 00 00 00 2a 00 00 00 "
[[ "$keys" == "$want" ]] || { echo "KeyConfig.dat holds:$keys"; exit 1; }
score=$(od -An -tx1 -v Data/Score.dat | tr -s ' \n' ' ')
[[ "$score" == " c0 c6 2d 00 " ]] || { echo "Score.dat holds:$score"; exit 1; }

# A recording asked for where none can be written: said once, and the game still runs and stops cleanly.
for target in "$dir/no such folder/rec.txt" /dev/full; do
  status=0
  out=$(STONESTOMP_RECORD=$target SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout --preserve-status -s TERM 2 "$build/stonestomp" 2>&1) || status=$?
  [[ $status -eq 0 ]] || { echo "recording to $target: exit status $status, expected 0"; exit 1; }
  [[ $(grep -cF "stonestomp: cannot record to $target" <<<"$out") -eq 1 ]] || { echo "recording to $target: said: $out"; exit 1; }
done

# A key binding that cannot be stored (a file in Data/'s place) is said, and no window opens.
mkdir "$dir/nodata" && cp -r image sound "$dir/nodata/" && touch "$dir/nodata/Data"
status=0
out=$(cd "$dir/nodata" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=none timeout 10 \
      "$build/stonestomp" --bind dash=C 2>&1) || status=$?
[[ $status -eq 1 && $out == "stonestomp: cannot store the key binding in Data/KeyConfig.dat" ]] || {
  echo "binding without Data/: status $status, said: $out"; exit 1; }

# Without a display and without an explicit video driver the game says why and fails.
status=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 10 "$build/stonestomp" 2>&1) || status=$?
[[ $status -ne 0 && $status -ne 124 ]] || { echo "no display: exit status $status, expected a failure"; exit 1; }
[[ $(grep -c "stonestomp: cannot start" <<<"$out") -eq 1 ]] || { echo "no display: said: $out"; exit 1; }
echo "ok"
