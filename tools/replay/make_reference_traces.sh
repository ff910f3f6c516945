#!/usr/bin/env bash
# Rewrites the reference traces tests/replays/NAME.trace.gz from the scripts tests/replays/NAME.txt,
# each replayed from an empty Data/ in a fresh copy of the game folder. Run it only to accept a
# change of behaviour that is meant, and commit the new references with that change.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$source/build}" && pwd)
replay=$build/tools/stonestomp-replay
[[ -x "$replay" ]] || { echo "no $replay: build the target stonestomp-replay first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for script in "$source"/tests/replays/*.txt; do
  name=$(basename "$script" .txt)
  rm -rf "$work/game"
  mkdir -p "$work/game/Data"
  ln -s "$source/game/image" "$source/game/sound" "$work/game/"
  (cd "$work/game" && "$replay" "$script" --trace "$work/$name.trace")
  # -n leaves out the name and time, so the same trace always gives the same bytes.
  gzip -n -9 -c "$work/$name.trace" > "$source/tests/replays/$name.trace.gz"
  echo "tests/replays/$name.trace.gz: $(wc -l < "$work/$name.trace") frames"
done
