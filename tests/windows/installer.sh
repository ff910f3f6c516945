#!/usr/bin/env bash
# The installer under Wine, as a script would use it: /S installs silently into Program Files with
# a Start menu entry and an uninstaller; the game started from the shortcut's target (and its
# working folder) opens its window, ends with Escape and keeps Data\ in %APPDATA%\StoneStomp\;
# the installed replay tool verifies the best run from any folder; the silent uninstaller removes
# every file it installed, the entry and its registry key, and leaves the player's best.
set -euo pipefail
source "$(dirname "$0")/common.sh"
dir=$1
mkdir -p "$dir"
game_pid=""
trap '[[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true' EXIT
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\StoneStomp'
unix() { winepath -u "$1" 2>/dev/null; }

wine_run 120 "$WIN_INSTALLER" /S || fail "the silent install failed or hung"
timeout 60 wineserver -w || true
programs=$(unix 'C:\Program Files')
install=$programs/StoneStomp
link=$(unix 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs')/StoneStomp.lnk
[[ -f $install/bin/stonestomp.exe && -f $install/Uninstall.exe ]] || fail "nothing in $install"
[[ -f $link ]] || fail "no Start menu entry at $link"
(cd "$install" && find . -type f | sort) > "$dir/installed"
echo "installed $(wc -l < "$dir/installed") files in $install"
for want in ./bin/stonestomp.exe ./bin/stonestomp-replay.exe ./bin/SDL2.dll ./bin/SDL2_mixer.dll \
            ./share/stonestomp/image/00_g_golem.bmp ./share/stonestomp/sound/01_bgm_game.mp3 ./licenses/StoneStomp.txt; do
  grep -qxF "$want" "$dir/installed" || fail "the installer did not install $want"
done
[[ $(cd "$install/share/stonestomp/image" && ls | wc -l) -eq $(ls "$SOURCE/game/image" | wc -l) ]] || fail "pictures missing"
[[ $(cd "$install/share/stonestomp/sound" && ls | wc -l) -eq $(ls "$SOURCE/game/sound" | wc -l) ]] || fail "sounds missing"
wine reg query "$key" /v QuietUninstallString 2>/dev/null | grep -qF 'Uninstall.exe" /S' || fail "no uninstall entry in $key"
version=$(sed -n 's/^project(StoneStomp VERSION \([0-9.]*\).*/\1/p' "$SOURCE/CMakeLists.txt")
wine reg query "$key" /v DisplayVersion 2>/dev/null | grep -q "$version" || fail "the entry does not say version $version"

# The shortcut's target and working folder, as Windows keeps them in the link.
target=$(strings -a "$link" | grep -io '^C:\\.*\\stonestomp\.exe$' | head -n1 || true)
workdir=$(strings -a -e l "$link" | grep -io 'C:\\.*\\bin$' | head -n1 || true)
[[ -n $target && -n $workdir ]] || fail "cannot read the shortcut's target and working folder"
echo "the shortcut starts $target in $workdir"
[[ $(unix "$target") == "$install/bin/stonestomp.exe" ]] || fail "the shortcut points elsewhere: $target"

appdata=$(unix "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")
[[ -n $appdata && -d $appdata ]] || fail "no %APPDATA% folder"
rm -rf "$appdata/StoneStomp"
(cd "$(unix "$workdir")" && exec timeout -k 5 120 wine "$target") &
game_pid=$!
window=$(timeout 60 xdotool search --sync --name '^StoneStomp$' | head -n1 || true)
[[ -n $window ]] || fail "the installed game shows no window"
sleep 2
xdotool windowfocus --sync "$window" || true
xdotool keydown Escape; sleep 0.3; xdotool keyup Escape
status=0
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
wait "$game_pid" || status=$?
game_pid=""
[[ $status -eq 0 ]] || fail "the installed game ended with status $status after Escape"
[[ $(ls "$appdata/StoneStomp/Data" 2>/dev/null) == $'KeyConfig.dat\nSave.lock\nScore.dat' ]] ||
  fail "%APPDATA%\\StoneStomp\\Data holds: $(ls "$appdata/StoneStomp/Data" 2>&1)"
(cd "$install" && find . -type f | sort) | cmp -s - "$dir/installed" || fail "the game wrote into Program Files"
echo "the installed game keeps Data\\ in %APPDATA%\\StoneStomp\\"

# The installed replay tool, from a folder with no pictures: a game against a best of zero keeps
# its run, which the tool then verifies.
mkdir -p "$dir/replay/Data"
printf '\0\0\0\0' > "$dir/replay/Data/Score.dat"
cp "$SOURCE/package/screenshots/game.txt" "$dir/replay/"
(cd "$dir/replay" && wine_run 300 "$install/bin/stonestomp-replay.exe" game.txt) || fail "the installed replay tool's game"
(cd "$dir/replay" && wine_run 300 "$install/bin/stonestomp-replay.exe" --verify Data/BestRun.txt) |
  grep -q '^verified: ' || fail "the installed replay tool does not verify the best run"

# A best of the player's, then the silent uninstall (it copies itself away and returns at once).
printf '\x4e\x61\xbc\x00' > "$appdata/StoneStomp/Data/Score.dat"
wine_run 120 "$install/Uninstall.exe" /S || fail "the silent uninstall failed or hung"
timeout 60 wineserver -w || true
for _ in $(seq 100); do [[ -e $install ]] || break; sleep 0.2; done
left=$(cd "$programs" && find StoneStomp 2>/dev/null || true)
[[ -z $left ]] || fail "left in Program Files: $left"
[[ ! -e $link ]] || fail "the Start menu entry is left"
if wine reg query "$key" >/dev/null 2>&1; then fail "the registry key $key is left"; fi
[[ "$(od -An -tx1 "$appdata/StoneStomp/Data/Score.dat" | tr -d ' \n')" == 4e61bc00 ]] ||
  fail "the player's best did not survive the uninstall"
echo "uninstalled every file; the player's best stays"
