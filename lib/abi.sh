#!/usr/bin/env bash
# Checks the binary interface of libNORVEXBMCRuntime.so against the committed
# description lib/NORVEXBMCRuntime.abi, or rewrites that description.
#
# Usage: lib/abi.sh           build, compare, exit 1 on any difference
#        lib/abi.sh --update  build and rewrite lib/NORVEXBMCRuntime.abi
#
# The runtime is built with debug information in build-abi/ (the abi preset
# of CMakePresets.json) and read with libabigail. abidiff compares the types semantically: a change to the
# exported functions and their signatures, to any type they reach (the
# layout of BMCTrace and BMCTrace::Signal, of the standard and LLVM types
# in them), an exported symbol added or removed, a changed soname or a
# changed list of needed libraries all fail. Source paths are mapped to the
# tree's root and locations are left out, so the description does not depend
# on where the tree is checked out.
#
# A deliberate interface change is the one reason to run --update: commit
# the rewritten description together with the change.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/deps
need_packages "${BUILD_PACKAGES[@]}" abigail-tools

update=false
case ${1-} in
'') ;;
--update) update=true ;;
*)
  echo "usage: lib/abi.sh [--update]" >&2
  exit 2
  ;;
esac

baseline=lib/NORVEXBMCRuntime.abi
build=build-abi
library=$build/lib/libNORVEXBMCRuntime.so

cmake --preset abi >/dev/null
cmake --build --preset abi -j"${JOBS:-$(nproc)}" >/dev/null

# The description of the library just built, written to $1.
describe() {
  abidw --no-corpus-path --no-comp-dir-path --no-show-locs --out-file "$1" \
    "$library"
  # Without debug information abidw describes the symbols alone, and abidiff
  # then finds no type change at all.
  if ! grep -q '<abi-instr ' "$1"; then
    echo "abi: $library has no debug information" >&2
    exit 1
  fi
}

if $update; then
  describe "$baseline"
  echo "abi: rewrote $baseline from $library"
  exit 0
fi

current=$(mktemp)
trap 'rm -f "$current"' EXIT
describe "$current"

# abidiff's status is a bit set (1 error, 2 usage, 4 change, 8 incompatible
# change); any of them fails. It reports a changed soname, but not a changed
# list of needed libraries: the lines before the symbols, which hold both,
# are compared as text.
status=0
abidiff --no-show-locs "$baseline" "$current" || status=$?
elf_header() { sed '/<elf-function-symbols>/,$d' "$1"; }
if ! diff -u <(elf_header "$baseline") <(elf_header "$current") >&2; then
  echo "abi: the soname or the needed libraries changed" >&2
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "abi: $library differs from $baseline." >&2
  echo "abi: if the change is deliberate, run lib/abi.sh --update and" \
    "commit $baseline with it." >&2
  exit 1
fi
echo "abi: $library matches $baseline"
