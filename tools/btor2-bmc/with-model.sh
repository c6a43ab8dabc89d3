#!/usr/bin/env bash
# Runs btor2-bmc with the given arguments, adding the bundled model
# tools/btor2-bmc/models/accumulator.btor2 when none of them names a model.
# An argument names the model unless it is an option or the value of one:
# the options that take a value are read from the tool's --help (--bound=<N>
# and the like), and their value may follow after a space or an equals sign;
# after "--" every argument is a model. run.sh runs the tool through it.
#
# Usage: tools/btor2-bmc/with-model.sh TOOL [ARGUMENT...]
set -euo pipefail
[ $# -ge 1 ] || {
  sed -n '2,9p' "$0" >&2
  exit 2
}
tool=$1
shift
model=$(cd "$(dirname "$0")" && pwd)/models/accumulator.btor2

mapfile -t value_options < <("$tool" --help |
  sed -n 's/^ *-\{1,2\}\([a-z-]*\)=<.*/\1/p')

takes_value() { # <argument>
  local name
  for name in "${value_options[@]}"; do
    [[ $1 == "--$name" || $1 == "-$name" ]] && return 0
  done
  return 1
}

has_model() {
  local value_next=false positional=false arg
  for arg; do
    if $positional; then
      return 0
    elif $value_next; then
      value_next=false
    elif [[ $arg == -- ]]; then
      positional=true
    elif [[ $arg == -* ]]; then
      ! takes_value "$arg" || value_next=true
    else
      return 0
    fi
  done
  return 1
}

if has_model "$@"; then
  exec "$tool" "$@"
fi
exec "$tool" "$@" "$model"
