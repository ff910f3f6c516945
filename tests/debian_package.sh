#!/usr/bin/env bash
# The Debian package: built by cpack, installed with dpkg -i, the installed game starts in a real
# window with its pictures and keeps the player's best score in their folder; dpkg -r removes
# every file of the package and leaves the best score, which a reinstalled game still reads.
# Needs root (CI runs as root); skipped (77) otherwise, for a sanitized build, or when a
# stonestomp package is already installed, which it would replace.
set -euo pipefail
build=$1 source=$2
[[ $(id -u) -eq 0 ]] || { echo "skipped: needs root to install a package"; exit 77; }
grep -q '^STONESTOMP_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && { echo "skipped: sanitized build"; exit 77; }
if dpkg-query -W -f='${Status}' stonestomp 2>/dev/null | grep -q "ok installed"; then
  echo "skipped: a stonestomp package is installed already"; exit 77
fi
dir=$(mktemp -d)
xvfb_pid="" installed=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n "$installed" ]] && dpkg -r stonestomp >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT
source "$source/tests/support/xvfb.bash"
source "$source/tests/support/window_check.bash"
fail() { echo "FAIL: $*"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# dpkg waits for no one: retry while another installer holds its lock.
dpkg_locked() {  # dpkg arguments
  local out
  for _ in $(seq 120); do
    if out=$(dpkg "$@" 2>&1); then return 0; fi
    grep -q "lock" <<<"$out" || { echo "$out"; return 1; }
    sleep 1
  done
  echo "$out"; return 1
}

(cd "$build" && cpack -G DEB -B "$dir/pkg" >/dev/null)
deb=$dir/pkg/stonestomp_${version}_$(dpkg --print-architecture).deb
[[ -f "$deb" ]] || fail "no $deb"

# The control fields: the version, a maintainer, a description and the SDL2 runtime packages.
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == stonestomp && "$(field Version)" == "$version" ]] || fail "package $(field Package) $(field Version)"
[[ -n "$(field Maintainer)" && -n "$(field Description)" ]] || fail "no maintainer or description"
depends=$(field Depends)
for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
echo "Depends: $depends"
# Only the game and its data.
others=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -vE '^\./(usr/?|usr/bin/?|usr/bin/stonestomp|usr/share/?)$' \
         | grep -vE '^\./usr/share/(stonestomp|applications|metainfo|man|icons)(/|$)' || true)
[[ -z "$others" ]] || fail "unexpected files: $others"

dpkg_locked -i "$deb" >/dev/null || fail "dpkg -i"
installed=1
dpkg -L stonestomp > "$dir/files"
for want in /usr/bin/stonestomp /usr/share/stonestomp/image/00_g_golem.bmp /usr/share/stonestomp/sound/01_bgm_game.mp3 \
            /usr/share/applications/stonestomp.desktop /usr/share/man/man6/stonestomp.6 \
            /usr/share/icons/hicolor/48x48/apps/stonestomp.png; do
  grep -qx "$want" "$dir/files" || fail "dpkg -L lacks $want"
done
grep -q '^/usr/share/metainfo/.*\.metainfo\.xml$' "$dir/files" || fail "dpkg -L lacks the metainfo"
[[ "$(/usr/bin/stonestomp --version)" == "stonestomp $version" ]] || fail "--version: $(/usr/bin/stonestomp --version)"

# A short start in a real window, from a folder that is not a game folder.
mkdir -p "$dir/home" "$dir/work"
cd "$dir/work"
start_xvfb 141 190
shows_pictures env -u XDG_DATA_HOME HOME="$dir/home" /usr/bin/stonestomp || fail "the installed game in a window"
score=$dir/home/.local/share/stonestomp/Data/Score.dat
[[ -f "$score" && -z "$(ls -A)" ]] || fail "the files are not in the player's folder"

# A best score of the player's (what a new record writes: four bytes), then remove the package.
printf '\x4e\x61\xbc\x00' > "$score"   # 12345678
dpkg_locked -r stonestomp >/dev/null || fail "dpkg -r"
installed=""
if dpkg-query -W -f='${Status}' stonestomp 2>/dev/null | grep -q "ok installed"; then fail "still installed"; fi
while read -r path; do
  [[ -d "$path" ]] && continue   # shared folders (/usr/share/...) stay
  [[ ! -e "$path" ]] || fail "$path is left behind"
done < "$dir/files"
[[ ! -e /usr/share/stonestomp ]] || fail "/usr/share/stonestomp is left behind"

# Reinstalled, the game reads the best score as the player left it and does not rewrite it.
dpkg_locked -i "$deb" >/dev/null || fail "dpkg -i again"
installed=1
status=0
timeout --preserve-status -s TERM 3 env -u XDG_DATA_HOME HOME="$dir/home" SDL_VIDEODRIVER=dummy \
  SDL_AUDIODRIVER=dummy /usr/bin/stonestomp || status=$?
[[ $status -eq 0 ]] || fail "the reinstalled game ended with status $status"
[[ "$(od -An -tx1 "$score" | tr -d ' \n')" == 4e61bc00 ]] || fail "the best score did not survive: $(od -An -tx1 "$score")"
dpkg_locked -r stonestomp >/dev/null || fail "dpkg -r at the end"
installed=""
echo ok
