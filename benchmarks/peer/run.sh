#!/usr/bin/env bash
# Compares btor2-bmc with yosys-smtbmc (on Z3) on the Verilog designs here,
# each with an assertion that first fails at a known step. Yosys turns every
# design into BTOR2 for btor2-bmc and into SMT-LIB 2 for yosys-smtbmc; both
# must report the known step, the witness of btor2-bmc must pass the
# independent checker on the Yosys-made model, and hyperfine times both.
# Writes docs/peer.md (figures and machine) and docs/peer.json (raw times).
#
#   benchmarks/peer/run.sh     # builds in build-peer/; BUILD=DIR for another,
#                              # RUNS=N for N timed runs each (default 10),
#                              # JOBS=N build jobs (default: all cores)
#
# Not part of the test suite: it is a measurement.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/deps
need_packages "${BUILD_PACKAGES[@]}" yosys z3 hyperfine python3

build=${BUILD:-build-peer}
runs=${RUNS:-10}
cmake --preset checker -B "$build" >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target btor2-bmc >/dev/null
bmc=$build/bin/btor2-bmc
out=$build/peer
rm -rf "$out"
mkdir -p "$out" docs

# Design, its bound, and the step at which its assertion first fails.
designs=(
  "counter 50 40"
  "fifo 20 9"
  "alu 20 3"
  "wide 40 24"
)

fail() {
  echo "peer: $*" >&2
  exit 1
}

for entry in "${designs[@]}"; do
  read -r name bound depth <<<"$entry"
  src=benchmarks/peer/$name.v
  model=$out/$name.btor2
  smt=$out/$name.smt2
  yosys -q -p "read_verilog -formal $src; prep -top $name; write_btor $model"
  yosys -q -p \
    "read_verilog -formal $src; prep -top $name; write_smt2 -wires $smt"

  # btor2-bmc checks steps 0..bound; yosys-smtbmc -t counts steps, so it
  # gets one more to cover the same runs. It stops at the first failing step.
  bmc_cmd="$bmc --bound=$bound $model"
  smtbmc_cmd="yosys-smtbmc -s z3 -t $((bound + 1)) $smt"

  status=0
  $bmc_cmd --witness="$out/$name.wit" >"$out/$name.trace" || status=$?
  [ "$status" -eq 0 ] || fail "$name: btor2-bmc exited with $status"
  bmc_depth=$(sed -n 's/^bad property b[0-9]* fails at step \([0-9]*\)$/\1/p' \
    "$out/$name.trace")
  /usr/bin/python3 test/tools/check-witness.py --trace="$out/$name.trace" \
    "$model" "$out/$name.wit" >/dev/null ||
    fail "$name: the witness of btor2-bmc is refused"

  status=0
  $smtbmc_cmd >"$out/$name.smtbmc" || status=$?
  grep -q 'BMC failed!' "$out/$name.smtbmc" ||
    fail "$name: yosys-smtbmc found no failure (exit $status)"
  smtbmc_depth=$(sed -n 's/.*Checking assertions in step \([0-9]*\)\..*/\1/p' \
    "$out/$name.smtbmc" | tail -n 1)

  [ "$bmc_depth" = "$depth" ] ||
    fail "$name: btor2-bmc fails at step $bmc_depth, expected $depth"
  [ "$smtbmc_depth" = "$depth" ] ||
    fail "$name: yosys-smtbmc fails at step $smtbmc_depth, expected $depth"
  echo "$name: both fail at step $depth"
  echo "$name $bound $depth $bmc_depth $smtbmc_depth" >>"$out/depths"

  # yosys-smtbmc exits with 1 on a failed assertion; both statuses were
  # checked above, so hyperfine ignores them.
  hyperfine --warmup 1 --runs "$runs" -i --style basic \
    --export-json "$out/$name.json" \
    -n btor2-bmc "$bmc_cmd" -n yosys-smtbmc "$smtbmc_cmd"
done

/usr/bin/python3 benchmarks/peer/report.py "$out" docs/peer.md docs/peer.json \
  "RUNS=$runs benchmarks/peer/run.sh"
echo "Wrote docs/peer.md and docs/peer.json"
