#!/usr/bin/env bash
# Runs the benchmark suite and writes the raw results to
# $BUILD_DIR/benchmarks.json, then from them docs/benchmarks.md (figures,
# ratios and their spread), docs/benchmarks.png (plot) and docs/callgrind.md
# (instructions per value line and per store operation), then times
# btor2-bmc on the models of benchmarks/hostile into docs/hostile.md.
#
# BUILD_DIR (default build) is the build folder to use; REPETITIONS (default
# 10) how often each benchmark runs, interleaved at random with the others;
# JOBS (default all cores) the build's jobs.
# Extra arguments go to the benchmark binary, e.g. --benchmark_filter=print.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/deps
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" python3-matplotlib \
  valgrind
build=${BUILD_DIR:-build}
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target BMCTraceBenchmark \
  btor2-bmc >/dev/null
raw=$build/benchmarks.json
mkdir -p docs
"$build/bin/BMCTraceBenchmark" --benchmark_repetitions="${REPETITIONS:-10}" \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
  --benchmark_out="$raw" --benchmark_out_format=json "$@"
counts=$(mktemp)
trap 'rm -f "$counts"' EXIT
/usr/bin/python3 benchmarks/callgrind.py "$build/bin/BMCTraceBenchmark" \
  docs/callgrind.md "$counts"
/usr/bin/python3 benchmarks/report.py "$raw" docs "$counts"
/usr/bin/python3 benchmarks/hostile/run.py "$build/bin/btor2-bmc" \
  --runs="${REPETITIONS:-10}" --out=docs/hostile.md >/dev/null
echo "Wrote $raw, docs/benchmarks.md, docs/benchmarks.png, docs/callgrind.md" \
  "and docs/hostile.md"
