#!/usr/bin/env bash
# Measures the store operations of the library at an earlier commit against
# those of the working tree, with the working tree's benchmark sources on
# both sides, and writes the result into docs/benchmarks.md (its last
# section, which benchmarks/run.sh keeps).
#
# Usage: benchmarks/compare.sh BEFORE_COMMIT [ROUNDS]
#
# The earlier library is checked out as a git worktree in WORKTREE (default
# /tmp/bench-BEFORE_COMMIT) and built there; BUILD_DIR (default build) is the
# build folder of the working tree, JOBS (default all cores) the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || {
  sed -n '2,12p' "$0" >&2
  exit 2
}
before=$1
tree=${WORKTREE:-/tmp/bench-$before}
build=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}

[ -d "$tree" ] || git worktree add --detach "$tree" "$before"
cp benchmarks/BMCTraceBenchmark.cpp benchmarks/FlatStore.h \
  benchmarks/FlatStore.cpp benchmarks/CMakeLists.txt "$tree/benchmarks/"
for dir in "$tree/build-bench" "$build"; do
  src=$([ "$dir" = "$build" ] && echo . || echo "$tree")
  cmake -S "$src" -B "$dir" >/dev/null
  cmake --build "$dir" -j"$jobs" --target BMCTraceBenchmark >/dev/null
done
/usr/bin/python3 benchmarks/compare.py \
  "$tree/build-bench/bin/BMCTraceBenchmark" "$build/bin/BMCTraceBenchmark" \
  "$(git rev-parse --short "$before")" \
  "$(git rev-parse --short HEAD) (runtime sources as of $(git log -1 \
    --format=%h -- lib/BMCTrace.cpp include))" \
  docs/benchmarks.md "${2:-10}"
