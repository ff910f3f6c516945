#!/usr/bin/env bash
# Builds everything and runs every test: once as built for play, then the Windows build under
# Wine and the browser build, once more under AddressSanitizer and UndefinedBehaviorSanitizer
# (which includes the twenty-game soak).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh --tests
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTONESTOMP_TESTS=ON -DSTONESTOMP_BENCHMARKS=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 900)

# The Windows build under Wine, held against build/'s replay tool.
bash tests/windows/run.sh build

# The browser build: node replays held against build/'s replay tool, then the page in Chromium.
bash tests/web/run.sh build

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTONESTOMP_SANITIZE=ON \
      -DSTONESTOMP_TESTS=ON -DSTONESTOMP_BENCHMARKS=OFF
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
# The fuzzers carry their own sanitizers and ran in the first pass.
(cd build-asan && ctest --output-on-failure -j"$jobs" --timeout 1800 -E fuzz_short)
