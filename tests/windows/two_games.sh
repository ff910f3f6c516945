#!/usr/bin/env bash
# Two games under Wine in one folder at once: the worse one, paced in a window, has read the stored
# best when its battle began; the better one, headless, ends and saves meanwhile; the worse one ends
# later. The better best survives with its run, which verifies on Linux.
set -euo pipefail
source "$(dirname "$0")/common.sh"
dir=$1
mkdir -p "$dir"
watch_pid=""
trap '[[ -n $watch_pid ]] && kill "$watch_pid" 2>/dev/null || true' EXIT
number() { od -An -tu4 "$1" | tr -d ' '; }

# The worse game is full_game.txt; the better one walks 400 passes more before its first punch.
cp "$SOURCE/tests/replays/full_game.txt" "$dir/worse.txt"
sed 's/^320 400 200 0$/320 400 200 0\n400 400 200 0/' "$dir/worse.txt" > "$dir/better.txt"

# What each reaches alone, from a stored best of 0, by the Linux replay tool.
for name in worse better; do
  fresh_linux_game "$dir/alone-$name"
  printf '\0\0\0\0' > "$dir/alone-$name/Data/Score.dat"
  (cd "$dir/alone-$name" && "$LINUX_REPLAY" "../$name.txt")
done
worse=$(number "$dir/alone-worse/Data/Score.dat")
better=$(number "$dir/alone-better/Data/Score.dat")
(( better > worse && worse > 0 )) || fail "the two games reach $better and $worse"

fresh_windows_game "$dir/game"
printf '\0\0\0\0' > "$dir/game/Data/Score.dat"
(cd "$dir/game" && exec timeout -k 5 120 wine ./stonestomp-replay.exe ../worse.txt --watch --trace ../worse.trace) &
watch_pid=$!
# Its battle has begun (and read the best of 0) once the trace shows a battle pass.
for _ in $(seq 600); do
  grep -q '"mode":"battle"' "$dir/worse.trace" 2>/dev/null && break
  sleep 0.1
done
grep -q '"mode":"battle"' "$dir/worse.trace" 2>/dev/null || fail "the paced game never reached its battle"
(cd "$dir/game" && wine_run 120 ./stonestomp-replay.exe ../better.txt) || fail "the better game failed or hung"
[[ $(number "$dir/game/Data/Score.dat") == "$better" ]] || fail "the better game stored $(number "$dir/game/Data/Score.dat"), not $better"
grep -q '"phase":2' "$dir/worse.trace" && fail "the paced game was over before the better one saved: no race"
wait "$watch_pid" || fail "the paced game failed or hung"
watch_pid=""
# Wine is let go of the paced game's window before the next test looks for windows of that name.
timeout 60 wineserver -w || true

first=$(grep -m1 '"mode":"battle"' "$dir/worse.trace")
[[ $first == *'"bestScore":0,'* ]] || fail "the paced game did not begin from the best of 0: ${first:0:400}"
[[ $(number "$dir/game/Data/Score.dat") == "$better" ]] || fail "the worse game ($worse) stored over the better best ($better)"
grep -qx "# distance: $((better / 100)).$(printf '%02d' $((better % 100))) m" "$dir/game/Data/BestRun.txt" ||
  fail "the best run is not the better game's"
cp "$dir/game/Data/BestRun.txt" "$dir/best.txt"
(cd "$dir/alone-worse" && "$LINUX_REPLAY" --verify ../best.txt) || fail "the best run does not verify on Linux"
echo "the better best ($better) survived the worse game ($worse) ending later"
