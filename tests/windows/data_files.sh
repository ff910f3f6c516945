#!/usr/bin/env bash
# The data files under Wine: a new best replaces an existing Score.dat; the best run each system
# keeps verifies with the other's replay tool; each system reads the files the other wrote and
# plays the same game from them; a folder and a trace with non-ASCII names work (UTF-8 paths).
set -euo pipefail
source "$(dirname "$0")/common.sh"
dir=$1
mkdir -p "$dir"
cp "$SOURCE/tests/replays/full_game.txt" "$dir/game.txt"
bytes() { od -An -tx1 -v "$1" | tr -s ' \n' ' '; }

# A best of 1 stands in Data/ before the game; the game's score beats it and must replace it.
fresh_linux_game "$dir/linux"
fresh_windows_game "$dir/windows"
printf '\001\000\000\000' > "$dir/linux/Data/Score.dat"
printf '\001\000\000\000' > "$dir/windows/Data/Score.dat"
(cd "$dir/linux" && "$LINUX_REPLAY" ../game.txt --trace ../linux.trace)
(cd "$dir/windows" && wine_run 300 ./stonestomp-replay.exe ../game.txt --trace ../windows.trace) ||
  fail "the Windows replay failed or hung"
old=" 01 00 00 00 "
linux=$(bytes "$dir/linux/Data/Score.dat")
windows=$(bytes "$dir/windows/Data/Score.dat")
[[ $linux != "$old" ]] || fail "Linux kept the old best"
[[ $windows == "$linux" ]] || fail "Score.dat on Windows holds$windows, on Linux$linux (the old one was$old)"
echo "a new best replaced Score.dat:$windows"
[[ $(ls "$dir/windows/Data") == $'BestRun.txt\nKeyConfig.dat\nSave.lock\nScore.dat' ]] || fail "Data/ holds: $(ls "$dir/windows/Data")"
cmp -s "$dir/linux/Data/KeyConfig.dat" "$dir/windows/Data/KeyConfig.dat" || fail "the KeyConfig.dat files differ"
cmp -s "$dir/linux.trace" "$dir/windows.trace" || fail "the traces from a stored best of 1 differ"

# The best run each system kept verifies with the other system's replay tool, and the two files
# are the same bytes ("\n" line ends) apart from the day they were written.
cmp -s <(grep -v '^# date:' "$dir/linux/Data/BestRun.txt") <(grep -v '^# date:' "$dir/windows/Data/BestRun.txt") ||
  fail "the two BestRun.txt files differ"
cp "$dir/windows/Data/BestRun.txt" "$dir/windows-best.txt"
cp "$dir/linux/Data/BestRun.txt" "$dir/linux-best.txt"
(cd "$dir/linux" && "$LINUX_REPLAY" --verify ../windows-best.txt) || fail "Linux does not verify the Windows best run"
(cd "$dir/windows" && wine_run 300 ./stonestomp-replay.exe --verify ../linux-best.txt) ||
  fail "Windows does not verify the Linux best run"

# Each system starts from the other's files: the same title with the same best, the same game.
mv "$dir/linux/Data" "$dir/from-linux"
mv "$dir/windows/Data" "$dir/linux/Data"
mv "$dir/from-linux" "$dir/windows/Data"
(cd "$dir/linux" && "$LINUX_REPLAY" ../game.txt --trace ../linux2.trace)
(cd "$dir/windows" && wine_run 300 ./stonestomp-replay.exe ../game.txt --trace ../windows2.trace) ||
  fail "the Windows replay from Linux's files failed or hung"
cmp -s "$dir/linux2.trace" "$dir/windows2.trace" || fail "the games played from each other's files differ"
echo "each system read the other's Data/ and played the same game"

# UTF-8 names: the game folder and the trace. LANG tells Wine how Linux names are encoded.
utf8=$dir/Spiel-ünï-石
fresh_windows_game "$utf8"
printf '\001\000\000\000' > "$utf8/Data/Score.dat"
cp "$dir/game.txt" "$utf8/wëg-石.txt"
(cd "$utf8" && LANG=C.UTF-8 wine_run 300 ./stonestomp-replay.exe "wëg-石.txt" --trace "tràce-石.txt") ||
  fail "the replay in a non-ASCII folder failed or hung"
[[ -f "$utf8/tràce-石.txt" ]] || fail "no trace under its UTF-8 name; the folder holds: $(ls "$utf8")"
cmp -s "$dir/linux.trace" "$utf8/tràce-石.txt" || fail "the trace written under a UTF-8 name differs"
[[ $(bytes "$utf8/Data/Score.dat") == "$linux" ]] || fail "the best was not saved in the non-ASCII folder"
echo "UTF-8 folder, script and trace names work"
