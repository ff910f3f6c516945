#!/usr/bin/env bash
# The real game in a real X window under Xvfb, played as a player would: the title shows, clicks
# skip the intro and start a game, the battle shows, and closing the window ends it with status 0.
# The screenshots are compared with what the replay tool draws for the same moments.
set -euo pipefail
build=$1 source=$2
source "$source/tests/support/scratch.bash"
[[ -n "${KEEP_SHOTS:-}" ]] && trap 'cp "$dir"/*.png "$KEEP_SHOTS"/; cleanup' EXIT
convert=/usr/bin/convert

source "$source/tests/support/xvfb.bash"
start_xvfb 90 140

mkdir "$dir/game" "$dir/replay"
cp -r "$source/game/image" "$source/game/sound" "$dir/game/"
mkdir "$dir/game/Data"
cp -r "$dir/game/image" "$dir/game/sound" "$dir/replay/"
mkdir "$dir/replay/Data"

# The same moments drawn by the replay tool: the title after a skip, and the first frames of play.
cat > "$dir/script.txt" <<'SCRIPT'
5 320 240 0
1 320 240 1
30 320 240 0
1 120 212 1
400 100 100 0
SCRIPT
(cd "$dir/replay" && "$build/tools/stonestomp-replay" "$dir/script.txt" --shots 30,430 --shot-dir "$dir")
$convert "$dir/frame-000030.bmp" "$dir/want_title.png"
$convert "$dir/frame-000430.bmp" "$dir/want_battle.png"

(cd "$dir/game" && SDL_AUDIODRIVER=dummy exec "$build/stonestomp") &
game_pid=$!
window=$(timeout 20 xdotool search --sync --name '^StoneStomp$' | head -n1)
[[ -n "$window" ]] || { echo "no StoneStomp window"; exit 1; }

shot() {  # the window's 640x480 client area as PNG
  import -window "$window" "$dir/$1.png"
  $convert "$dir/$1.png" -crop 640x480+0+0 +repage "$dir/$1.png"
}
# Pixels that differ by more than a little in a region of the two pictures.
differing() {  # picture, wanted, geometry
  $convert "$dir/$1.png" -crop "$3" +repage "$dir/a.png"
  $convert "$dir/$2.png" -crop "$3" +repage "$dir/b.png"
  local n
  n=$(compare -metric AE -fuzz 3% "$dir/a.png" "$dir/b.png" null: 2>&1 || true)
  echo "${n%%.*}"
}


sleep 1
click "$window" 320 240
sleep 1.5
shot title
# The logo and the best score stand still once the intro is skipped.
logo=$(differing title want_title 460x100+180+60)
score=$(differing title want_title 176x26+443+389)
echo "title: logo differs in $logo pixels, score in $score"
[[ $logo -lt 200 && $score -lt 50 ]] || { echo "the window does not show the title"; exit 1; }

click "$window" 120 212
xdotool mousemove --window "$window" 100 100
sleep 7
# The start sequence takes about 7 s at the game's pace; a loaded machine (a sanitized build beside
# other tests) may take longer, so look again for a while before giving up.
for _ in $(seq 15); do
  shot battle
  # The HP gauge's frame above the needle and the digits stands still in play.
  gauge=$(differing battle want_battle 300x30+336+358)
  logo=$(differing battle want_title 460x100+180+60)
  [[ $gauge -lt 200 && $logo -gt 1000 ]] && break
  sleep 1
done
echo "battle: gauge differs in $gauge pixels; the title's logo area differs in $logo"
[[ $gauge -lt 200 && $logo -gt 1000 ]] || { echo "the window does not show the battle"; exit 1; }

"$build/tests/close-window" "$window"
status=0
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
wait "$game_pid" || status=$?
game_pid=""
[[ $status -eq 0 ]] || { echo "the game ended with status $status"; exit 1; }
echo ok
