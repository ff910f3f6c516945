#!/usr/bin/env bash
# The store screenshots (package/screenshots/*.png, 1280x960): made by the replay tool from
# package/screenshots/game.txt at chosen passes, played against a best of zero so that the game
# ends in a new record. Rewrites the pictures that differ and fails when any did, so a change to
# what the game draws is seen; with --check it only compares and writes nothing in the tree.
#
#   tools/make_screenshots.sh [--check] [BUILD_DIR]     (default build; needs its stonestomp-replay)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [[ ${1:-} == --check ]]; then check=1; shift; fi
build=$(realpath -m "${1:-$root/build}")
replay=$build/tools/stonestomp-replay
[[ -x $replay ]] || { echo "make_screenshots: no $replay (build the stonestomp-replay target)" >&2; exit 2; }
shots=$root/package/screenshots

# name:pass; the metainfo's screenshots, in its order.
pictures=(title:3246 battle:1400 record:2500)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game/Data" "$work/out"
cp -r "$root/game/image" "$root/game/sound" "$work/game/"
printf '\0\0\0\0' > "$work/game/Data/Score.dat"
passes=$(printf '%s\n' "${pictures[@]}" | cut -d: -f2 | paste -sd,)
(cd "$work/game" && "$replay" "$shots/game.txt" --shots "$passes" --shot-dir "$work/out" --shot-format png --shot-scale 2)

changed=()
for picture in "${pictures[@]}"; do
  name=${picture%%:*} pass=${picture##*:}
  made=$work/out/$(printf 'frame-%06d.png' "$pass")
  if ! cmp -s "$made" "$shots/$name.png"; then
    changed+=("$name.png")
    [[ $check -eq 1 ]] || cp "$made" "$shots/$name.png"
  fi
done
if [[ ${#changed[@]} -gt 0 ]]; then
  if [[ $check -eq 1 ]]; then
    echo "make_screenshots: the game no longer draws ${changed[*]} (run tools/make_screenshots.sh)" >&2
  else
    echo "make_screenshots: rewrote ${changed[*]} in package/screenshots/; look at them and commit them" >&2
  fi
  exit 1
fi
echo "make_screenshots: package/screenshots/ is what the game draws"
