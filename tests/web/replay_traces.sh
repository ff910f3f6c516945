#!/usr/bin/env bash
# The replay tool built for the browser's machine (wasm under node) plays every committed
# whole-game script exactly as the Linux build does: traces and pictures equal byte for byte.
#
#   tests/web/replay_traces.sh LINUX_REPLAY NODE_REPLAY_JS SOURCE_DIR
set -euo pipefail
linux=$1 wasm=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for script in "$source"/tests/replays/*.txt; do
  name=$(basename "$script" .txt)
  # Pictures at a few passes of the game and at its last one (the tool refuses any past the script).
  mkdir -p "$work/$name-count"
  (cd "$work/$name-count" && ln -s "$source/game/image" "$source/game/sound" . && mkdir Data &&
    timeout 300 "$linux" "$script" --trace trace.txt >/dev/null)
  passes=$(wc -l < "$work/$name-count/trace.txt")
  shots=""
  for n in 2 300 1200 1800; do
    if (( n < passes )); then shots+="$n,"; fi
  done
  shots+=$passes
  for side in linux wasm; do
    dir=$work/$name-$side
    mkdir -p "$dir/Data" "$dir/shots"
    ln -s "$source/game/image" "$source/game/sound" "$dir/"
    if [[ $side == linux ]]; then
      (cd "$dir" && timeout 300 "$linux" "$script" --trace trace.txt --shots $shots --shot-dir shots)
    else
      (cd "$dir" && timeout 600 node --no-experimental-fetch "$wasm" "$script" --trace trace.txt --shots $shots \
        --shot-dir shots)
    fi
  done
  a=$work/$name-linux b=$work/$name-wasm
  if ! cmp -s "$a/trace.txt" "$b/trace.txt"; then
    echo "FAIL $name: traces differ"
    diff <(cat -n "$a/trace.txt") <(cat -n "$b/trace.txt") | head -n 6 || true
    status=1
    continue
  fi
  if [[ $(ls "$a/shots") != "$(ls "$b/shots")" ]]; then
    echo "FAIL $name: the pictures taken differ: $(ls "$a/shots" | tr '\n' ' ') / $(ls "$b/shots" | tr '\n' ' ')"
    status=1
  fi
  for f in "$a"/shots/*; do
    cmp -s "$f" "$b/shots/$(basename "$f")" || { echo "FAIL $name: picture $(basename "$f") differs"; status=1; }
  done
  [[ -s $a/trace.txt ]] || { echo "FAIL $name: empty trace"; status=1; }
  if [[ $status -eq 0 ]]; then echo "ok $name: $(wc -l < "$a/trace.txt") passes, traces and pictures equal"; fi
done
exit $status
