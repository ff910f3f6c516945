#!/usr/bin/env bash
# Makes the game's pictures (game/image), sounds (game/sound) and icons (package/icons) from the
# generator in tools/art, and review sheets in tools/out. Installs the Debian packages it needs if missing.
# Usage: tools/make_assets.sh [images|sounds|icons]
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-missing.sh python3 sox lame

# Debian's own Python, not whatever python3 comes first on PATH.
exec /usr/bin/python3 tools/art/make_assets.py "$@"
