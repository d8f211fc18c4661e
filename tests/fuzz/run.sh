#!/usr/bin/env bash
# Builds the fuzz target and runs it from the committed seeds, RUNS times
# in all (default 2000000), shared among a job for each CPU the process may
# use (at most 4), which share what they find. What libFuzzer finds goes to
# build-fuzz/corpus, and a failing input to build-fuzz/artifacts/, so that
# the seeds in tests/fuzz/corpus stay as committed; each job's log goes to
# build-fuzz/jobs/, and libFuzzer prints the log of a job that fails, and
# fails with it.
#   bash tests/fuzz/run.sh [RUNS]
set -euo pipefail
here=${BASH_SOURCE[0]%/*}
[[ ${BASH_SOURCE[0]} == */* ]] || here=.
source "$here/../../.ci/lib.sh"
usage_check "bash tests/fuzz/run.sh [RUNS]" -- "$@"
[ $# -le 1 ] || usage_error
[[ ${1:-1} =~ ^[0-9]+$ ]] || usage_error "RUNS is a number, not '$1'"
cd "$here/../.."

runs=${1:-2000000}
cmake --preset fuzz
cmake --build --preset fuzz
mkdir -p build-fuzz/corpus build-fuzz/artifacts build-fuzz/jobs
# At most 4 jobs: each takes a few hundred MB.
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
per_job=$(((runs + jobs - 1) / jobs))
# libFuzzer adds what it finds to the first folder it is given, and writes
# its jobs' logs (fuzz-JOB.log) where it runs. Each job is a shell command
# it makes of its own arguments joined by spaces, so every path it is
# given is relative, from build-fuzz/jobs, and holds no space whatever the
# checkout's path does.
cd build-fuzz/jobs
../tests/fuzz/digit_sum_step_fuzz -runs="$per_job" -jobs="$jobs" \
  -workers="$jobs" -max_len=4096 -artifact_prefix=../artifacts/ ../corpus \
  ../../tests/fuzz/corpus
