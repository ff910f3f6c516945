#!/usr/bin/env bash
# A throw-away PostgreSQL for the board: a cluster in a temporary folder on a free port of 127.0.0.1.
#   board-postgres.sh run COMMAND...   start one, run COMMAND with STONESTOMP_DB set, stop and remove it
#   board-postgres.sh start            start one; prints its folder and its postgresql:// address
#   board-postgres.sh stop|halt|resume FOLDER   stop and remove it / stop it, keeping it / start it again
# Needs Debian's postgresql package. As root the server runs as the postgres user (it refuses root).
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[[ -x "$bin/initdb" ]] || { echo "board-postgres.sh: no PostgreSQL server (apt-get install postgresql)" >&2; exit 1; }

as_owner() {
  if [[ $(id -u) == 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return; fi
  done
  echo "board-postgres.sh: no free port found" >&2
  exit 1
}

pg_start() {  # FOLDER: start the cluster there on the port it was made with
  as_owner "$bin/pg_ctl" -D "$1/data" -l "$1/log" -w -t 30 \
    -o "-p $(cat "$1/port") -k $1 -c listen_addresses=127.0.0.1" start >/dev/null
}

start() {
  local dir port
  dir=$(mktemp -d "${TMPDIR:-/tmp}/stonestomp-pg.XXXXXX")
  chmod 755 "$dir"
  [[ $(id -u) == 0 ]] && chown postgres: "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -A trust -U board -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
  for _ in 1 2 3; do
    port=$(free_port)
    echo "$port" | as_owner tee "$dir/port" >/dev/null
    if pg_start "$dir"; then
      echo "$dir postgresql://board@127.0.0.1:$port/postgres"
      return
    fi
  done
  cat "$dir/log" >&2 || true
  rm -rf "$dir"
  exit 1
}

halt() {
  [[ -f "$1/port" && -d "$1/data" ]] || { echo "board-postgres.sh: $1 is not a throw-away cluster" >&2; exit 1; }
  as_owner "$bin/pg_ctl" -D "$1/data" -m fast -w stop >/dev/null 2>&1 || true
}

case "${1:-}" in
  start) start ;;
  stop) halt "$2"; rm -rf "$2" ;;
  halt) halt "$2" ;;
  resume) pg_start "$2" ;;
  run)
    shift
    read -r dir url < <(start) || true
    [[ -n "${url:-}" ]] || exit 1
    trap 'halt "$dir"; rm -rf "$dir"' EXIT
    trap 'exit 143' INT TERM HUP  # through the EXIT trap: the cluster is removed however this ends
    echo "board-postgres.sh: a throw-away PostgreSQL at $url" >&2
    STONESTOMP_DB=$url "$@"
    ;;
  *) sed -n '2,6p' "$0" >&2; exit 2 ;;
esac
