#!/usr/bin/env bash
# The store screenshots in package/screenshots/ are what the game draws today: the replay tool
# makes them again from their script and each one must match byte for byte.
set -euo pipefail
build=$1 source=$2
bash "$source/tools/make_screenshots.sh" --check "$build"
