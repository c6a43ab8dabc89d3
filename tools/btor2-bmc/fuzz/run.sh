#!/usr/bin/env bash
# Runs the reader's fuzzer for a bounded time from the seed corpus in this
# folder and the bundled models, and fails on any finding. New inputs go to
# a scratch corpus, not to the seeds; a crashing input is kept as
# build-fuzz/crash-*.
#
# Usage: tools/btor2-bmc/fuzz/run.sh <fuzzer binary> <seconds> [flags...]
set -euo pipefail
fuzzer=$1
seconds=$2
shift 2
seeds=$(dirname "$0")/corpus
models=$(dirname "$0")/../models
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts=$(dirname "$fuzzer")/../
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
  -rss_limit_mb=2048 -max_len=4096 -artifact_prefix="$artifacts" "$@" \
  "$scratch" "$seeds" "$models"
