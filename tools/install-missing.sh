#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing (as root, or with sudo). Its
# messages go to standard error, so a caller's own output stays its own.
#
#   tools/install-missing.sh [--no-recommends] PACKAGE...
set -euo pipefail
recommends=()
if [[ ${1:-} == --no-recommends ]]; then
  recommends=(--no-install-recommends)
  shift
fi
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "Installing: ${missing[*]}" >&2
# Another install (a test running beside this one) may hold the lock for a while.
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -q >&2
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -q "${recommends[@]}" "${missing[@]}" >&2
