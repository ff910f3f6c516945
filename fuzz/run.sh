#!/usr/bin/env bash
# Builds the libFuzzer targets (score file, key file, settings file, replay script parser, the kit's picture
# loader) with clang++-14 (fuzzer, address and undefined-behaviour checks) and runs each for the
# given number of seconds on its seed corpus in fuzz/corpus/<target>/.
#
#   fuzz/run.sh [seconds] [build-dir] [libFuzzer options...]
#   fuzz/run.sh 20                      # the short run the test suite does
#   fuzz/run.sh 0 build/fuzz -runs=2000000   # a fixed number of inputs each, no time limit
#
# New inputs go to <build-dir>/<target>-found/, crashes to <build-dir>/artifacts/; the seed
# corpora in the repository are only read. Exits non-zero when any target fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
seconds=${1:-20}
out=${2:-$source_dir/build/fuzz}
shift $(( $# < 2 ? $# : 2 ))
extra=("$@")
cxx=${CXX_FUZZ:-clang++-14}
command -v "$cxx" >/dev/null || { echo "fuzz: $cxx not found (Debian: clang-14 libclang-rt-14-dev)"; exit 1; }
mkdir -p "$out/artifacts"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -Wall -Wextra -I"$source_dir")
declare -A sources=(
  [score_file]="save/score_file.cpp save/data_file.cpp platform/system/file_open.cpp platform/system/replace_file_posix.cpp save/data_lock.cpp platform/system/data_lock_posix.cpp"
  [key_config]="save/key_config.cpp save/data_file.cpp platform/system/file_open.cpp platform/system/replace_file_posix.cpp save/data_lock.cpp platform/system/data_lock_posix.cpp"
  [replay_script]="save/replay_script.cpp"
  [settings_file]="save/settings_file.cpp save/key_config.cpp save/data_file.cpp platform/system/file_open.cpp platform/system/replace_file_posix.cpp save/data_lock.cpp platform/system/data_lock_posix.cpp"
  [picture_loader]="platform/*/*.cpp"
)
# The picture loader runs the whole kit (scripted, headless) over SDL.
declare -A libraries=(
  [picture_loader]="$(pkg-config --cflags --libs sdl2 SDL2_mixer)"
)

status=0
for target in score_file key_config replay_script settings_file picture_loader; do
  binary=$out/${target}_fuzzer
  files=("$here/${target}_fuzzer.cpp")
  for f in ${sources[$target]}; do
    for file in "$source_dir"/$f; do
      # The Windows files build only for Windows, the page's host and lock only for the browser.
      [[ $file == *_win32.cpp || $file == *_web.cpp || $file == */platform/hosts/web.cpp ]] || files+=("$file")
    done
  done
  # shellcheck disable=SC2086  # the flags are words
  "$cxx" "${flags[@]}" "${files[@]}" ${libraries[$target]:-} -o "$binary"
  mkdir -p "$out/$target-found"
  options=(-artifact_prefix="$out/artifacts/$target-" -print_final_stats=1)
  (( seconds > 0 )) && options+=(-max_total_time="$seconds")
  echo "== $target"
  if ! "$binary" "${options[@]}" "${extra[@]}" "$out/$target-found" "$here/corpus/$target" 2>"$out/$target.log"; then
    echo "fuzz: $target failed; see $out/$target.log and $out/artifacts/"
    tail -n 30 "$out/$target.log"
    status=1
  fi
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|Done)" "$out/$target.log" || true
done
exit $status
