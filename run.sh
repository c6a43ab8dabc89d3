#!/usr/bin/env bash
# Builds the libraries and the BTOR2 model checker btor2-bmc in build/ (the
# package preset: no tests, examples or benchmarks), then runs btor2-bmc.
# Arguments go to the checker, options before or after the model:
#   ./run.sh MODEL.btor2 --bound=N --witness=FILE   (see ./run.sh --help)
# With no model among them it checks the bundled model
# tools/btor2-bmc/models/accumulator.btor2, whose shortest counterexample
# holds a 200-bit value.
set -euo pipefail
cd "$(dirname "$0")"
. .ci/deps
need_packages "${BUILD_PACKAGES[@]}"
cmake --preset package >/dev/null
cmake --build --preset package -j"${JOBS:-$(nproc)}" >/dev/null

tool=build/bin/btor2-bmc
# The options that take a value, as the tool's help lists them (--bound=<N>):
# given as "--bound 2", the argument after such an option is its value.
mapfile -t value_options < <("$tool" --help | sed -n 's/^ *-\{1,2\}\([a-z-]*\)=<.*/\1/p')

takes_value() { # <argument>
  local name
  for name in "${value_options[@]}"; do
    [[ $1 == "--$name" || $1 == "-$name" ]] && return 0
  done
  return 1
}

# Whether the arguments name a model: an existing file that ends in .btor2
# or .btor, wherever it stands, or any argument that is neither an option
# nor an option's value.
has_model() {
  local value_next=false
  while [ $# -gt 0 ]; do
    if [[ -f $1 && ($1 == *.btor2 || $1 == *.btor) ]]; then
      return 0
    elif $value_next; then
      value_next=false
    elif [[ $1 == -- ]]; then
      [ $# -gt 1 ]
      return
    elif [[ $1 == -* ]]; then
      ! takes_value "$1" || value_next=true
    else
      return 0
    fi
    shift
  done
  return 1
}

args=("$@")
has_model "$@" || args+=(tools/btor2-bmc/models/accumulator.btor2)
exec "$tool" "${args[@]}"
