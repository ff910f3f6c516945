#!/usr/bin/env bash
# Installs the Debian packages a build needs (and, with --tests, those the tests need) if missing.
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-mixer-dev)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev xvfb xauth xdotool x11-apps x11-utils
             imagemagick valgrind clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
