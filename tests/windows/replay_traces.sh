#!/usr/bin/env bash
# Cross-system determinism: the Windows replay tool under Wine plays every committed whole-game
# script, and each trace equals the Linux replay tool's byte for byte (same floats, same random
# numbers, same frames, "\n" line ends); pictures of chosen frames are the same bytes too.
set -euo pipefail
source "$(dirname "$0")/common.sh"
dir=$1
mkdir -p "$dir"
status=0
for script in "$SOURCE"/tests/replays/*.txt; do
  name=$(basename "$script" .txt)
  rm -rf "$dir/linux" "$dir/windows"
  fresh_linux_game "$dir/linux"
  fresh_windows_game "$dir/windows"
  cp "$script" "$dir/$name.txt"
  shots=()
  [[ $name == full_game ]] && shots=(--shots 300,1200 --shot-dir shots) && mkdir "$dir/linux/shots" "$dir/windows/shots"
  (cd "$dir/linux" && "$LINUX_REPLAY" "../$name.txt" --trace "../$name.linux.trace" "${shots[@]}") ||
    { echo "$name: the Linux replay failed"; status=1; continue; }
  (cd "$dir/windows" && wine_run 300 ./stonestomp-replay.exe "../$name.txt" --trace "../$name.windows.trace" "${shots[@]}") ||
    { echo "$name: the Windows replay failed or hung"; status=1; continue; }
  if cmp -s "$dir/$name.linux.trace" "$dir/$name.windows.trace"; then
    echo "$name: $(wc -l < "$dir/$name.linux.trace") frames, traces identical"
  else
    echo "$name: the traces differ; first differing line (< Linux, > Windows):"
    diff "$dir/$name.linux.trace" "$dir/$name.windows.trace" | head -n 4 | cut -c1-400
    status=1
  fi
  for shot in "$dir"/linux/shots/*.bmp; do
    [[ -f $shot ]] || continue
    if cmp -s "$shot" "$dir/windows/shots/$(basename "$shot")"; then
      echo "$name: $(basename "$shot") identical"
    else
      echo "$name: $(basename "$shot") differs"
      status=1
    fi
  done
  if ! cmp -s "$dir/linux/Data/Score.dat" "$dir/windows/Data/Score.dat"; then
    echo "$name: the two Score.dat files differ"
    status=1
  fi
done
exit $status
