#!/usr/bin/env bash
# The Debian package: built by cpack, lintian finds no error or warning in it, installed with
# dpkg -i the game starts in a real window with its pictures and keeps the player's best score in
# their folder, the replay tool plays and verifies a best run from any folder; dpkg -r removes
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

source "$source/tests/support/dpkg.bash"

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
# Only the game, the replay tool, their data and documents.
others=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -vE '^\./(usr/?|usr/games/?|usr/games/stonestomp(-replay)?|usr/share/?)$' \
         | grep -vE '^\./usr/share/(stonestomp|applications|metainfo|man|icons|doc)(/|$)' || true)
[[ -z "$others" ]] || fail "unexpected files: $others"

# Debian's own checker, every check shown; an error or a warning fails.
lintian_status=0
lintian --pedantic --display-experimental --info --fail-on error,warning "$deb" 2>/dev/null || lintian_status=$?
[[ $lintian_status -eq 0 ]] || fail "lintian (status $lintian_status)"

dpkg_locked -i "$deb" >/dev/null || fail "dpkg -i"
installed=1
dpkg -L stonestomp > "$dir/files"
for want in /usr/games/stonestomp /usr/games/stonestomp-replay /usr/share/stonestomp/image/00_g_golem.bmp \
            /usr/share/stonestomp/sound/01_bgm_game.mp3 /usr/share/applications/org.stonestomp.stonestomp.desktop \
            /usr/share/man/man6/stonestomp.6.gz /usr/share/man/man6/stonestomp-replay.6.gz \
            /usr/share/icons/hicolor/48x48/apps/org.stonestomp.stonestomp.png \
            /usr/share/doc/stonestomp/copyright /usr/share/doc/stonestomp/changelog.gz; do
  grep -qx "$want" "$dir/files" || fail "dpkg -L lacks $want"
done
grep -qx '/usr/share/metainfo/org.stonestomp.stonestomp.metainfo.xml' "$dir/files" || fail "dpkg -L lacks the metainfo"
[[ "$(/usr/games/stonestomp --version)" == "stonestomp $version" ]] || fail "--version: $(/usr/games/stonestomp --version)"
zcat /usr/share/doc/stonestomp/changelog.gz | head -n 1 | grep -qF "stonestomp ($version) " || fail "changelog"

# The installed replay tool, in folders with no pictures of their own: a game against a best of
# zero keeps its run, which the tool then verifies from elsewhere.
mkdir -p "$dir/replay/Data" "$dir/verify"
printf '\0\0\0\0' > "$dir/replay/Data/Score.dat"
(cd "$dir/replay" && /usr/games/stonestomp-replay "$source/package/screenshots/game.txt") || fail "the replay tool's game"
(cd "$dir/verify" && /usr/games/stonestomp-replay --verify "$dir/replay/Data/BestRun.txt") | grep -q "^verified: " \
  || fail "the replay tool does not verify the best run"
[[ -z "$(ls -A "$dir/verify")" ]] || fail "verifying wrote into the working folder"

# A short start in a real window, from a folder that is not a game folder.
mkdir -p "$dir/home" "$dir/work"
cd "$dir/work"
start_xvfb 141 190
shows_pictures env -u XDG_DATA_HOME HOME="$dir/home" /usr/games/stonestomp || fail "the installed game in a window"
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
  SDL_AUDIODRIVER=dummy /usr/games/stonestomp || status=$?
[[ $status -eq 0 ]] || fail "the reinstalled game ended with status $status"
[[ "$(od -An -tx1 "$score" | tr -d ' \n')" == 4e61bc00 ]] || fail "the best score did not survive: $(od -An -tx1 "$score")"
dpkg_locked -r stonestomp >/dev/null || fail "dpkg -r at the end"
installed=""
echo ok
