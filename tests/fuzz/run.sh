#!/usr/bin/env bash
# Builds the fuzz target and runs it from the committed seeds:
#   bash tests/fuzz/run.sh [RUNS]     (default 2000000)
# What libFuzzer finds goes to build-fuzz/corpus, and a failing input to
# build-fuzz/artifacts/, so that the seeds in tests/fuzz/corpus stay as
# committed.
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${1:-2000000}
cmake --preset fuzz
cmake --build --preset fuzz
mkdir -p build-fuzz/corpus build-fuzz/artifacts
# libFuzzer adds what it finds to the first folder it is given.
build-fuzz/tests/fuzz/digit_sum_step_fuzz -runs="$runs" -max_len=4096 \
  -artifact_prefix=build-fuzz/artifacts/ build-fuzz/corpus tests/fuzz/corpus
