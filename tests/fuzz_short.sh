#!/usr/bin/env bash
# A short libFuzzer run of each target (score file, key file, replay script parser, the kit's
# picture loader): 20 seconds each with address and undefined-behaviour checks. Any crash fails
# the test.
set -euo pipefail
build=$1 source=$2
bash "$source/fuzz/run.sh" "${FUZZ_SECONDS:-20}" "$build/fuzz"
