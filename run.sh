#!/usr/bin/env bash
# Builds everything in build/, then runs the example model checker, which
# prints a solver-found counterexample through the runtime. Arguments go to
# the checker (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
. .ci/deps
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
exec build/bin/tiny-bmc "$@"
