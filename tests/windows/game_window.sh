#!/usr/bin/env bash
# The Windows game under Wine in Xvfb, played as a player would: the window appears with its
# caption, clicks skip the intro and start a game, the battle matches the Linux replay tool's
# picture of the same moment in its static regions, the pointer is read outside the window,
# Escape ends the game with status 0, and Data/ holds the two files. The recording of the game
# (STONESTOMP_RECORD) is written with plain "\n" line ends.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/../support/xvfb.bash"  # click
dir=$1
mkdir -p "$dir"
game_pid=""
trap '[[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true' EXIT
fail() { echo "$1"; [[ -n ${KEEP_SHOTS:-} ]] && cp "$dir"/*.png "$KEEP_SHOTS"/ 2>/dev/null; exit 1; }

# The same moments drawn by the Linux replay tool: the title after a skip, the first frames of play.
fresh_linux_game "$dir/replay"
cat > "$dir/script.txt" <<'SCRIPT'
5 320 240 0
1 320 240 1
30 320 240 0
1 120 212 1
400 100 100 0
SCRIPT
(cd "$dir/replay" && "$LINUX_REPLAY" ../script.txt --shots 30,430 --shot-dir ..)
convert "$dir/frame-000030.bmp" "$dir/want_title.png"
convert "$dir/frame-000430.bmp" "$dir/want_battle.png"

fresh_windows_game "$dir/game"
(cd "$dir/game" && STONESTOMP_RECORD=played.txt exec timeout -k 5 120 wine ./stonestomp.exe) &
game_pid=$!
window=$(timeout 60 xdotool search --sync --name '^StoneStomp$' | head -n1 || true)
[[ -n $window ]] || fail "no window with the caption StoneStomp"
read -r left top < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {print x, $4}')
echo "window $window at $left,$top: $(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')"

shot() {  # the window's 640x480 client area as PNG
  import -window "$window" "$dir/$1.png"
  convert "$dir/$1.png" -crop 640x480+0+0 +repage "$dir/$1.png"
}
differing() {  # picture, wanted, geometry: pixels that differ by more than a little
  convert "$dir/$1.png" -crop "$3" +repage "$dir/a.png"
  convert "$dir/$2.png" -crop "$3" +repage "$dir/b.png"
  local n
  n=$(compare -metric AE -fuzz 3% "$dir/a.png" "$dir/b.png" null: 2>&1 || true)
  echo "${n%%.*}"
}
press() {  # a key held for a few frames
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
}

sleep 2
click "$window" 320 240 0.2
sleep 1.5
shot title
logo=$(differing title want_title 460x100+180+60)
score=$(differing title want_title 176x26+443+389)
echo "title: logo differs in $logo pixels, best score in $score"
[[ $logo -lt 200 && $score -lt 50 ]] || fail "the window does not show the title"

# The pointer above and left of the window: the game reads it there (SDL alone would still give
# the last position inside) and confines it to the window's corner, moving the real pointer.
xdotool mousemove $((left - 70)) $((top - 50))
sleep 0.5
read -r px py < <(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
[[ $px -eq $left && $py -eq $top ]] ||
  fail "the pointer left outside at $((left - 70)),$((top - 50)) stands at $px,$py, not at the window's corner"
echo "the pointer outside the window was read and confined to the corner"

click "$window" 120 212 0.2
xdotool mousemove --window "$window" 100 100
sleep 7
shot battle
gauge=$(differing battle want_battle 300x30+336+358)
logo=$(differing battle want_title 460x100+180+60)
echo "battle: gauge differs in $gauge pixels; the title's logo area differs in $logo"
[[ $gauge -lt 200 && $logo -gt 1000 ]] || fail "the window does not show the battle"

xdotool windowfocus --sync "$window" || true
press Escape
status=0
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
wait "$game_pid" || status=$?
game_pid=""
[[ $status -eq 0 ]] || fail "the game ended with status $status after Escape, expected 0"
echo "Escape ended the game with status 0"

[[ $(ls "$dir/game/Data") == $'KeyConfig.dat\nScore.dat' ]] || fail "Data/ holds: $(ls "$dir/game/Data")"
grep -q $'\r' "$dir/game/played.txt" && fail "the recording has CR LF line ends"
tail -n 1 "$dir/game/played.txt" | grep -q ' esc$' || fail "the recording does not end with Escape"
echo "Data/ holds the two files; the recording has plain line ends"
