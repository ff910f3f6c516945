#!/usr/bin/env bash
# The board's Debian package: built by cpack from the board component, lintian finds no error or
# warning, installed with dpkg -i it makes its user and starts nothing, systemd-analyze accepts its
# units, the board runs as its user on its configuration and answers /healthz, dpkg -r keeps the
# configuration and the store, dpkg -P removes both.
# Needs root (CI runs as root) and a build with the board; skipped (77) otherwise, for a sanitized
# build, or when a stonestomp-board package is already installed, which it would replace.
set -euo pipefail
build=$1 source=$2
[[ $(id -u) -eq 0 ]] || { echo "skipped: needs root to install a package"; exit 77; }
[[ -f "$build/CPackBoardConfig.cmake" && -x "$build/board/stonestomp-board" ]] || { echo "skipped: no board built"; exit 77; }
grep -q '^STONESTOMP_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && { echo "skipped: sanitized build"; exit 77; }
if dpkg-query -W -f='${Status}' stonestomp-board 2>/dev/null | grep -q "ok installed"; then
  echo "skipped: a stonestomp-board package is installed already"; exit 77
fi
state=/var/lib/stonestomp-board
[[ ! -e $state && ! -e /etc/stonestomp-board ]] || { echo "skipped: $state or /etc/stonestomp-board exists"; exit 77; }
dir=$(mktemp -d)
board_pid="" installed=""
cleanup() {
  [[ -n "$board_pid" ]] && kill "$board_pid" 2>/dev/null && wait "$board_pid" 2>/dev/null || true
  [[ -n "$installed" ]] && dpkg -P stonestomp-board >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

source "$source/tests/support/dpkg.bash"

(cd "$build" && cpack --config CPackBoardConfig.cmake -B "$dir/pkg" >/dev/null)
deb=$dir/pkg/stonestomp-board_${version}_$(dpkg --print-architecture).deb
[[ -f "$deb" ]] || fail "no $deb"
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == stonestomp-board && "$(field Version)" == "$version" ]] || fail "package $(field Package) $(field Version)"
for lib in systemd libpq5 libsqlite3-0; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$(field Depends)" || fail "Depends lacks $lib: $(field Depends)"
done
[[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" == /etc/stonestomp-board/board.conf ]] || fail "conffiles"
# Only the board's files: nothing of the game's package, nothing under /usr/games.
others=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -vE '^\./(etc|lib|lib/systemd|usr|usr/bin|usr/lib|usr/libexec|usr/share|usr/share/doc|usr/share/man)/?$' \
         | grep -vE '^\./(etc/stonestomp-board|lib/systemd/system|usr/bin/stonestomp-board|usr/libexec/stonestomp-board|usr/lib/sysusers\.d|usr/share/stonestomp-board|usr/share/doc/stonestomp-board|usr/share/man/man1)(/|$)' || true)
[[ -z "$others" ]] || fail "unexpected files: $others"

lintian_status=0
lintian --pedantic --display-experimental --info --fail-on error,warning "$deb" 2>/dev/null || lintian_status=$?
[[ $lintian_status -eq 0 ]] || fail "lintian (status $lintian_status)"

dpkg_locked -i "$deb" >/dev/null || fail "dpkg -i"
installed=1
id stonestomp-board >/dev/null || fail "no stonestomp-board user"
[[ ! -e $state ]] || fail "installing made $state (systemd makes it when a unit starts)"
# Nothing enabled: no unit is wanted by any target.
[[ -z "$(find /etc/systemd/system -name 'stonestomp-board*' 2>/dev/null)" ]] || fail "a unit was enabled"
units=(stonestomp-board-web@8081.service stonestomp-board-worker@9101.service)
systemd-analyze verify --man=no "${units[@]}" || fail "systemd-analyze verify"
for unit in "${units[@]}"; do
  exposure=$(systemd-analyze security --offline=true "$unit" 2>/dev/null | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
  echo "$unit: exposure $exposure"
  awk -v e="$exposure" 'BEGIN { exit !(e != "" && e + 0 < 2.0) }' || fail "$unit exposure $exposure"
done

# The web unit's command as systemd runs it: its user, its working folder (made as StateDirectory=
# makes it), the installed configuration, and a free port for %i.
install -d -o stonestomp-board -g stonestomp-board -m 0750 $state
command=$(sed -n 's/^ExecStart=//p' /lib/systemd/system/stonestomp-board-web@.service)
[[ "$command" == "/usr/bin/stonestomp-board --config /etc/stonestomp-board/board.conf --listen 127.0.0.1:%i" ]] \
  || fail "ExecStart: $command"
read -ra args <<<"${command//%i/0}"
(cd $state && exec setpriv --reuid=stonestomp-board --regid=stonestomp-board --init-groups "${args[@]}" \
  >"$dir/out" 2>"$dir/err") &
board_pid=$!
for _ in $(seq 100); do grep -q "listening on" "$dir/out" 2>/dev/null && break; sleep 0.1; done
url=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$dir/out") || fail "the board did not start: $(cat "$dir/err")"
health=$(curl -sS --max-time 10 "$url/healthz") || fail "/healthz"
grep -q '"status":"ok"' <<<"$health" && grep -q '"workers_alive":1' <<<"$health" || fail "/healthz: $health"
curl -sS --max-time 10 -o /dev/null -w '%{http_code}' "$url/metrics" | grep -qx 404 || fail "/metrics is public"
grep -q 'request .*route=/healthz status=200' "$dir/err" || fail "no log line for /healthz"
[[ "$(stat -c %U $state/board.sqlite)" == stonestomp-board ]] || fail "the store is not the board user's"
kill "$board_pid"; wait "$board_pid" || true; board_pid=""

# Removed: the program goes, the configuration and the store stay; purged: both go.
dpkg_locked -r stonestomp-board >/dev/null || fail "dpkg -r"
[[ ! -e /usr/bin/stonestomp-board && ! -e /lib/systemd/system/stonestomp-board-web@.service ]] || fail "files left by dpkg -r"
[[ -f /etc/stonestomp-board/board.conf && -f $state/board.sqlite ]] || fail "dpkg -r took the configuration or the store"
dpkg_locked -P stonestomp-board >/dev/null || fail "dpkg -P"
installed=""
[[ ! -e $state && ! -e /etc/stonestomp-board ]] || fail "dpkg -P left $state or /etc/stonestomp-board"
echo ok
