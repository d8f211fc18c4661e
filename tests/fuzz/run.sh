#!/usr/bin/env bash
# Builds the fuzz target and runs it from the committed seeds, RUNS times
# (default 2000000). What libFuzzer finds goes to build-fuzz/corpus, and a
# failing input to build-fuzz/artifacts/, so that the seeds in
# tests/fuzz/corpus stay as committed.
#   bash tests/fuzz/run.sh [RUNS]
set -euo pipefail
source "$(dirname "$0")/../../.ci/lib/usage.sh"
usage_check "bash tests/fuzz/run.sh [RUNS]" -- "$@"
[ $# -le 1 ] || usage_error
[[ ${1:-1} =~ ^[0-9]+$ ]] || usage_error "RUNS is a number, not '$1'"
cd "$(dirname "$0")/../.."

runs=${1:-2000000}
cmake --preset fuzz
cmake --build --preset fuzz
mkdir -p build-fuzz/corpus build-fuzz/artifacts
# libFuzzer adds what it finds to the first folder it is given.
build-fuzz/tests/fuzz/digit_sum_step_fuzz -runs="$runs" -max_len=4096 \
  -artifact_prefix=build-fuzz/artifacts/ build-fuzz/corpus tests/fuzz/corpus
