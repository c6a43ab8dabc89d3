#!/usr/bin/env bash
# Builds everything in build/, then runs the BTOR2 model checker btor2-bmc.
# With no model among the arguments it checks the bundled model
# tools/btor2-bmc/models/accumulator.btor2, whose shortest counterexample
# holds a 200-bit value. Arguments go to the checker:
#   ./run.sh MODEL.btor2 --bound=N --witness=FILE   (see ./run.sh --help)
set -euo pipefail
cd "$(dirname "$0")"
. .ci/deps
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

args=("$@")
has_model=false
for arg in "$@"; do
  [[ $arg == -* ]] || has_model=true
done
$has_model || args+=(tools/btor2-bmc/models/accumulator.btor2)
exec build/bin/btor2-bmc "${args[@]}"
