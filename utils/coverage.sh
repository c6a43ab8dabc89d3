#!/usr/bin/env bash
# Measures line and branch coverage of the runtime (lib/BMCTrace.cpp) and of
# the checker's libraries (lib/Btor2 and lib/MC): by the whole test suite,
# unit and lit tests (gcc --coverage and gcov, in build-coverage/), and of
# the runtime by the fuzzer's seed corpus too (clang source coverage and
# llvm-cov, in build-fuzz-coverage/). The tests run in that unoptimized build
# too, and must pass.
#
# Usage: utils/coverage.sh [corpus folder, default unittests/fuzz/corpus]
# JOBS (default: the number of cores) bounds the parallel builds and tests.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/deps
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" \
  "clang-$LLVM_MAJOR" "libclang-rt-$LLVM_MAJOR-dev" "llvm-$LLVM_MAJOR"
corpus=${1:-unittests/fuzz/corpus}
jobs=${JOBS:-$(nproc)}

echo "=== the test suite (gcov)"
# The coverage preset counts atomically: the threads test would otherwise
# lose counts.
cmake --preset coverage >/dev/null
cmake --build --preset coverage -j"$jobs" >/dev/null
find build-coverage -name '*.gcda' -delete
ctest --preset coverage -j"$jobs" >/dev/null
objects=build-coverage/lib/CMakeFiles/NORVEXBMCRuntime.dir
(cd "$objects" && gcov -b -n BMCTrace.cpp.gcda) |
  grep -A4 "lib/BMCTrace.cpp'"
echo "--- the checker's libraries"
python3 utils/gcov-summary.py build-coverage lib/Btor2 lib/MC

echo "=== fuzzer corpus $corpus (llvm-cov)"
cmake --preset fuzz-coverage >/dev/null
cmake --build --preset fuzz-coverage -j"$jobs" >/dev/null
profile=build-fuzz-coverage/fuzz.profraw
LLVM_PROFILE_FILE=$profile build-fuzz-coverage/bin/BMCTraceFuzzer -runs=0 \
  "$corpus" >/dev/null 2>&1
"llvm-profdata-$LLVM_MAJOR" merge -o build-fuzz-coverage/fuzz.profdata "$profile"
"llvm-cov-$LLVM_MAJOR" report build-fuzz-coverage/bin/BMCTraceFuzzer \
  -instr-profile=build-fuzz-coverage/fuzz.profdata -show-branch-summary \
  "$PWD/lib/BMCTrace.cpp"
