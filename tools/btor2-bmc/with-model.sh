#!/usr/bin/env bash
# Runs btor2-bmc with the given arguments and, when none of them names a
# model, the bundled model tools/btor2-bmc/models/accumulator.btor2: the
# tool itself reads the command line (its hidden --default-model), so every
# option syntax it takes works here too. run.sh runs the tool through it.
#
# Usage: tools/btor2-bmc/with-model.sh TOOL [ARGUMENT...]
set -euo pipefail
[ $# -ge 1 ] || {
  sed -n '2,7p' "$0" >&2
  exit 2
}
tool=$1
shift
model=$(cd "$(dirname "$0")" && pwd)/models/accumulator.btor2
exec "$tool" --default-model="$model" "$@"
