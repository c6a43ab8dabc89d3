#!/usr/bin/env bash
# Builds everything and runs the whole test suite, in these phases:
#
#   unit      the normal build in build/: every CTest test, the examples, the
#             installed package and each benchmark once
#   abi       the runtime built with debug information in build-abi/ and
#             compared with lib/NORVEXBMCRuntime.abi by libabigail; after a
#             deliberate interface change, lib/abi.sh --update rewrites it
#   sanitize  the libraries and unit tests built with AddressSanitizer and
#             UBSan in build-sanitize/, and their tests
#   tsan      the libraries and unit tests built with ThreadSanitizer in
#             build-tsan/, and their tests: threads sharing one trace and
#             threads with a trace each
#   memcheck  the unit tests of build/ under valgrind memcheck, those of
#             the runtime and those of the checker's libraries
#   fuzz      the differential fuzzer and the BTOR2 reader's fuzzer, built
#             with clang in build-fuzz/, each for FUZZ_SECONDS seconds
#             (default 60) from its seed corpus
#   coverage  the whole suite in an unoptimized build with coverage, and the
#             coverage of the runtime, lib/Btor2 and lib/MC by it, and of
#             the runtime by the fuzzer's seed corpus
#
# With arguments, runs only the phases named, in order: ./test.sh unit fuzz
set -euo pipefail
cd "$(dirname "$0")"
. .ci/deps

jobs=${JOBS:-$(nproc)}
phases=("$@")
all_phases=(unit abi sanitize tsan memcheck fuzz coverage)
[ ${#phases[@]} -gt 0 ] || phases=("${all_phases[@]}")

# The configurations are the presets of CMakePresets.json.
configure_and_build() { # <preset>
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$jobs"
}

phase_unit() {
  configure_and_build default
  ctest --preset default -j"$jobs"
}

phase_abi() {
  lib/abi.sh
}

phase_sanitize() {
  configure_and_build sanitize
  ctest --preset sanitize -j"$jobs"
}

phase_tsan() {
  configure_and_build tsan
  ctest --preset tsan -j"$jobs"
}

phase_memcheck() {
  configure_and_build default
  utils/memcheck.sh build/bin
}

phase_coverage() {
  JOBS=$jobs utils/coverage.sh
}

phase_fuzz() {
  configure_and_build fuzz
  unittests/fuzz/run.sh build-fuzz/bin/BMCTraceFuzzer "${FUZZ_SECONDS:-60}"
  tools/btor2-bmc/fuzz/run.sh build-fuzz/bin/Btor2ReaderFuzzer \
    "${FUZZ_SECONDS:-60}"
}

# Everything the chosen phases need, asked for at once.
packages=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}")
for phase in "${phases[@]}"; do
  case $phase in
  unit | sanitize) ;;
  abi) packages+=(abigail-tools) ;;
  memcheck) packages+=(valgrind) ;;
  tsan) packages+=(libtsan2) ;;
  fuzz) packages+=("clang-$LLVM_MAJOR" "libclang-rt-$LLVM_MAJOR-dev") ;;
  coverage)
    packages+=("clang-$LLVM_MAJOR" "libclang-rt-$LLVM_MAJOR-dev"
      "llvm-$LLVM_MAJOR")
    ;;
  *)
    echo "unknown phase '$phase'; phases: ${all_phases[*]}" >&2
    exit 2
    ;;
  esac
done
need_packages "${packages[@]}"

for phase in "${phases[@]}"; do
  echo "=== $phase"
  "phase_$phase"
done
echo "=== passed: ${phases[*]}"
