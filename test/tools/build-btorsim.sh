#!/usr/bin/env bash
# Builds btorsim, the witness simulator of btor2tools, from a source archive
# into a cache outside the tree, once per archive, and prints the path of the
# binary. The tests use it as a second, independent judge of the witnesses
# btor2-bmc writes; none of its code goes into the project.
#   usage: build-btorsim.sh ARCHIVE [CACHE_DIR]   (default ~/.cache/norvex)
set -euo pipefail
archive=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cache=${2:-${XDG_CACHE_HOME:-$HOME/.cache}/norvex}
stamp=$(cksum <"$archive" | cut -d' ' -f1)
out=$cache/btorsim-$stamp
if [ ! -x "$out/bin/btorsim" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  tar -C "$tmp" -xzf "$archive"
  src=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)
  cmake -S "$src" -B "$tmp/build" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF >&2
  cmake --build "$tmp/build" -j4 --target btorsim >&2
  mkdir -p "$out/bin"
  cp "$(find "$tmp/build" -name btorsim -type f -perm -u+x | head -n1)" \
    "$out/bin/btorsim.tmp"
  mv "$out/bin/btorsim.tmp" "$out/bin/btorsim"
fi
echo "$out/bin/btorsim"
