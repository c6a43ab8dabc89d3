#!/usr/bin/env bash
# Builds the runtime and its examples in build/, then prints the example
# counterexample trace.
set -euo pipefail
cd "$(dirname "$0")"
. .ci/deps
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
exec build/bin/worked-example
