#!/usr/bin/env bash
# Runs the fuzzer for a bounded time from the seed corpus in this folder and
# fails on any finding. New inputs go to a scratch corpus, not to the seeds;
# a crashing input is kept as build-fuzz/crash-* for a regression test.
#
# Usage: unittests/fuzz/run.sh <fuzzer binary> <seconds> [libFuzzer flags...]
set -euo pipefail
fuzzer=$1
seconds=$2
shift 2
seeds=$(dirname "$0")/corpus
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts=$(dirname "$fuzzer")/../
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$artifacts" "$@" "$scratch" "$seeds"
