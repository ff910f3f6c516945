#!/usr/bin/env bash
# Makes the game's pictures (game/image), sounds (game/sound) and icons (package/icons) from the
# generator in tools/art, and review sheets in tools/out. Installs the Debian packages it needs if missing.
# Usage: tools/make_assets.sh [images|sounds|icons]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(python3 sox lame)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

# Debian's own Python, not whatever python3 comes first on PATH.
exec /usr/bin/python3 tools/art/make_assets.py "$@"
