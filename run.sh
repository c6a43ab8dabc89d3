#!/usr/bin/env bash
# Builds the libraries and the BTOR2 model checker btor2-bmc in build-run/
# (the run preset: no tests, examples or benchmarks, so only the build
# packages are needed), then runs btor2-bmc. Arguments go to the checker,
# options before or after the model, their values after a space or an "=":
#   ./run.sh MODEL.btor2 --bound N --witness=FILE   (see ./run.sh --help)
# With no model among them it checks the bundled model
# tools/btor2-bmc/models/accumulator.btor2, whose shortest counterexample
# holds a 200-bit value (tools/btor2-bmc/with-model.sh decides).
# The tool runs in the caller's folder, so relative paths in the arguments
# name files there.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
(
  cd "$root"
  . .ci/deps
  need_packages "${BUILD_PACKAGES[@]}"
  cmake --preset run >/dev/null
  cmake --build --preset run -j"${JOBS:-$(nproc)}" >/dev/null
)
exec "$root/tools/btor2-bmc/with-model.sh" "$root/build-run/bin/btor2-bmc" "$@"
