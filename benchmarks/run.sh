#!/usr/bin/env bash
# Runs the benchmark suite and writes docs/benchmarks.json (raw results),
# docs/benchmarks.md (figures and ratios), docs/benchmarks.png (plot) and
# docs/callgrind.md (instructions per value line, class and floor).
# Extra arguments go to the benchmark binary, e.g. --benchmark_filter=print.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/deps
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" python3-matplotlib \
  valgrind
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target BMCTraceBenchmark >/dev/null
mkdir -p docs
build/bin/BMCTraceBenchmark --benchmark_repetitions=3 \
  --benchmark_out=docs/benchmarks.json --benchmark_out_format=json "$@"
/usr/bin/python3 benchmarks/report.py docs/benchmarks.json docs
/usr/bin/python3 benchmarks/callgrind.py build/bin/BMCTraceBenchmark \
  docs/callgrind.md
echo "Wrote docs/benchmarks.md, docs/benchmarks.png and docs/callgrind.md"
