#!/usr/bin/env bash
# The installed game: installed with DESTDIR and moved elsewhere, it reads its pictures and sounds
# from beside its executable and keeps Data/ in the player's folder (HOME, XDG_DATA_HOME or
# --data-dir), never in the installed tree; portable mode is unchanged; the desktop entry,
# metainfo and manual page pass their checkers; the TGZ archive unpacks and runs anywhere.
set -euo pipefail
build=$1 source=$2
dir=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
source "$source/tests/support/xvfb.bash"
source "$source/tests/support/window_check.bash"
fail() { echo "FAIL: $*"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
keys=" 07 00 00 00 c8 00 00 00 cd 00 00 00 d0 00 00 00 cb 00 00 00 2c 00 00 00 2d 00 00 00 2a 00 00 00 "
bytes() { od -An -tx1 -v "$1" | tr -s ' \n' ' '; }

# Data files as a first start leaves them, in a folder that is readable by its owner only.
check_data() {  # folder holding Data/, what for
  [[ "$(bytes "$1/Data/KeyConfig.dat")" == "$keys" ]] || fail "$2: KeyConfig.dat"
  [[ "$(bytes "$1/Data/Score.dat")" == " c0 c6 2d 00 " ]] || fail "$2: Score.dat"
  [[ $(stat -c %a "$1/Data") == 700 && $(stat -c %a "$1") == 700 ]] || fail "$2: folders not 0700"
}
# env's arguments and the game: three seconds with dummy drivers, then SIGTERM; it must end with 0.
run_game() {
  local status=0
  timeout --preserve-status -s TERM 3 env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy env "$@" || status=$?
  [[ $status -eq 0 ]] || fail "$* ended with status $status"
}

DESTDIR="$dir/stage" cmake --install "$build" --prefix /opt/stonestomp >/dev/null
mv "$dir/stage/opt/stonestomp" "$dir/moved"
tree=$dir/moved game=$dir/moved/bin/stonestomp

# What is installed: the game and its data, nothing else.
[[ "$(ls "$tree/bin")" == stonestomp ]] || fail "bin/ holds: $(ls "$tree/bin")"
diff <(ls "$source/game/image") <(ls "$tree/share/stonestomp/image") || fail "pictures"
diff <(ls "$source/game/sound") <(ls "$tree/share/stonestomp/sound") || fail "sounds"
for size in 16 22 24 32 48 64 128 256; do
  file "$tree/share/icons/hicolor/${size}x$size/apps/stonestomp.png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" \
    || fail "icon $size"
done
desktop-file-validate "$tree/share/applications/stonestomp.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$tree"/share/metainfo/*.metainfo.xml || fail "metainfo"
grep -q "content_rating type=\"oars" "$tree"/share/metainfo/*.metainfo.xml || fail "no content rating"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$tree/share/man/man6/stonestomp.6" 2>&1 >/dev/null)
[[ -z "$warnings" ]] || fail "manual page: $warnings"
grep -q "StoneStomp $version" "$tree/share/man/man6/stonestomp.6" || fail "manual page version"

[[ "$("$game" --version)" == "stonestomp $version" ]] || fail "--version says $("$game" --version)"
# A bad option: one line and a hint, status 2, and no window (no display is needed to say so).
status=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" --bogus 2>&1) || status=$?
[[ $status -eq 2 ]] || fail "--bogus: status $status"
[[ "$out" == $'stonestomp: unknown option \'--bogus\'\nTry \'stonestomp --help\' for the options.' ]] || fail "--bogus said: $out"

snapshot() { (cd "$tree" && find . -printf '%p %s %T@ %m\n' | sort); }
snapshot > "$dir/before"

# Installed mode from any working folder, HOME alone: ~/.local/share/stonestomp/Data.
mkdir -p "$dir/home" "$dir/work/deep"
cd "$dir/work/deep"
run_game -u XDG_DATA_HOME HOME="$dir/home" STONESTOMP_RECORD=run.txt "$game"
check_data "$dir/home/.local/share/stonestomp" "HOME"
[[ -s run.txt ]] || fail "a relative STONESTOMP_RECORD is not kept in the starting folder"
rm run.txt
[[ -z "$(ls -A)" ]] || fail "the working folder got: $(ls -A)"
help=$(env -u XDG_DATA_HOME HOME="$dir/home" "$game" --help)
grep -q "mode                installed" <<<"$help" || fail "--help does not say installed mode"
grep -qF "$dir/home/.local/share/stonestomp/Data/" <<<"$help" || fail "--help does not say where Data/ is"

# XDG_DATA_HOME, when set, instead of HOME; started from the root folder this time.
mkdir "$dir/home2"
(cd / && run_game HOME="$dir/home2" XDG_DATA_HOME="$dir/xdg" "$game")
check_data "$dir/xdg/stonestomp" "XDG_DATA_HOME"
[[ -z "$(ls -A "$dir/home2")" ]] || fail "HOME was written with XDG_DATA_HOME set"

# --data-dir, relative to the starting folder, over both.
run_game HOME="$dir/home2" XDG_DATA_HOME="$dir/xdg2" "$game" --data-dir saves
check_data "$dir/work/deep/saves" "--data-dir"
[[ ! -e "$dir/xdg2" ]] || fail "XDG_DATA_HOME was written with --data-dir"
rm -r saves

# The pictures really come from the moved tree: the title shows them in a real window.
start_xvfb 141 190
shows_pictures env -u XDG_DATA_HOME HOME="$dir/home" "$game" || fail "installed game in a window"

snapshot > "$dir/after"
diff "$dir/before" "$dir/after" || fail "the installed tree changed"

# Portable mode as always: a game folder keeps its own Data/, or none; HOME is not touched.
mkdir -p "$dir/game/Data" "$dir/home3"
cp -r "$source/game/image" "$source/game/sound" "$dir/game/"
cd "$dir/game"
run_game HOME="$dir/home3" "$game"
[[ "$(bytes Data/Score.dat)" == " c0 c6 2d 00 " && "$(bytes Data/KeyConfig.dat)" == "$keys" ]] || fail "portable Data/"
rm -r Data
run_game HOME="$dir/home3" "$game"
[[ ! -e Data && -z "$(ls -A "$dir/home3")" ]] || fail "portable mode without Data/ wrote files"

# The archive: relative names only; unpacked anywhere, it runs as the moved tree does.
(cd "$build" && cpack -G TGZ -B "$dir/tgz" >/dev/null)
archive=$(ls "$dir"/tgz/stonestomp-"$version"-*.tar.gz)
if tar -tzf "$archive" | grep -E '^/|(^|/)\.\.(/|$)'; then fail "absolute or parent names in the archive"; fi
mkdir "$dir/unpacked" "$dir/home4"
tar -xzf "$archive" -C "$dir/unpacked"
cd "$dir/work"
run_game -u XDG_DATA_HOME HOME="$dir/home4" "$dir"/unpacked/*/bin/stonestomp
check_data "$dir/home4/.local/share/stonestomp" "archive"
echo ok
