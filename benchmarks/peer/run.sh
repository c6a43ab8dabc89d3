#!/usr/bin/env bash
# Times btor2-bmc beside btormc, the BTOR2 reference bounded model checker,
# on shared BTOR2 models and on the Verilog designs here, and beside
# yosys-smtbmc (on Z3) and ABC's bmc3 on the designs. Yosys turns each design
# into BTOR2, SMT-LIB 2 and AIGER. Every tool must give the expected verdict
# and depth, every btor2-bmc witness must pass test/tools/check-witness.py
# (and btorsim, if given); then hyperfine times them, start-up is timed on a
# one-state model, and growth with the bound at N, 2N and 4N on three models.
# If btor2-bmc has --prove, its proofs on the designs whose assertion holds
# are timed beside ABC's pdr. Models with memories (SHARED_MODELS/arrays/)
# join when btor2-bmc reads arrays. Writes docs/peer.md; the raw data stays
# in the output folder.
#
#   benchmarks/peer/run.sh --btormc=/path/to/btormc --models=/path/to/btor2
#
# Options, as arguments or in the environment:
#   --btormc=FILE, BTORMC=FILE
#                       the btormc binary (required)
#   --models=DIR, SHARED_MODELS=DIR
#                       the folder of the shared BTOR2 models (required)
#   --btorsim=FILE, BTORSIM=FILE
#                       btorsim, to check every witness a second time
# and in the environment only:
#   BMC=FILE            time this btor2-bmc binary instead of building one
#   ENGINES="sat z3"    time btor2-bmc once per --engine value; unset or
#                       empty, the tool's default engine without the option
#   ARRAYS=1|0          add SHARED_MODELS/arrays/ (files, bounds and
#                       expected results from its README) to the models, or
#                       leave them out; by default they join when btor2-bmc
#                       does not refuse arrays
#   RUNS=N              timed runs per command (default 5), after a warm-up
#   TIMEOUT=S           limit of each answer-checking run of btor2-bmc
#                       (default 300); running out of it stops the script
#   PEER_TIMEOUT=S      the same for the peers (default 60); a peer out of
#                       time is reported so and not timed
#   BUILD=DIR           build folder of btor2-bmc (default build-peer);
#                       JOBS=N build jobs (default 4)
#   REPORT=FILE         where the report goes (default docs/peer.md)
#
# Not part of the test suite: it is a measurement.
set -euo pipefail
# A failure inside $(...) stops the script too.
shopt -s inherit_errexit

for arg in "$@"; do
  case $arg in
  --btormc=*) BTORMC=${arg#*=} ;;
  --btorsim=*) BTORSIM=${arg#*=} ;;
  --models=*) SHARED_MODELS=${arg#*=} ;;
  *)
    echo "peer: unknown argument $arg (see the head of $0)" >&2
    exit 1
    ;;
  esac
done
# Paths given relative to where the script was started.
for var in BTORMC BTORSIM SHARED_MODELS BMC; do
  [ -z "${!var:-}" ] || declare "$var=$(realpath -m "${!var}")"
done
cd "$(dirname "$0")/../.."
root=$PWD
. .ci/deps
need_packages "${BUILD_PACKAGES[@]}" yosys z3 berkeley-abc hyperfine python3

fail() {
  echo "peer: $*" >&2
  exit 1
}

runs=${RUNS:-5}
timeout=${TIMEOUT:-300}
peer_timeout=${PEER_TIMEOUT:-60}
build=${BUILD:-build-peer}
report=${REPORT:-docs/peer.md}
out=$build/peer
[[ $runs =~ ^[1-9][0-9]*$ ]] || fail "RUNS must be a positive number"

# The peers are given by path; the project builds none of them.
[ -n "${BTORMC:-}" ] ||
  fail "set BTORMC to the btormc binary"
[ -x "$BTORMC" ] || fail "BTORMC=$BTORMC is not an executable"
[ -z "${BTORSIM:-}" ] || [ -x "$BTORSIM" ] ||
  fail "BTORSIM=$BTORSIM is not an executable"
[ -n "${SHARED_MODELS:-}" ] ||
  fail "set SHARED_MODELS to the folder of the shared BTOR2 models"
[ -d "$SHARED_MODELS" ] || fail "SHARED_MODELS=$SHARED_MODELS is no folder"
BTORMC=$(realpath "$BTORMC")
SHARED_MODELS=$(realpath "$SHARED_MODELS")
[ -z "${BTORSIM:-}" ] || BTORSIM=$(realpath "$BTORSIM")

if [ -n "${BMC:-}" ]; then
  [ -x "$BMC" ] || fail "BMC=$BMC is not an executable"
  bmc=$BMC
  built="given as $BMC"
else
  cmake --preset run -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"${JOBS:-4}" --target btor2-bmc >/dev/null
  bmc=$root/$build/bin/btor2-bmc
  built=tree
fi
rm -rf "$out"
mkdir -p "$out/models" "$out/runs" "$out/times" "$(dirname "$report")"
out=$(realpath "$out")
cut -d' ' -f1-3 /proc/loadavg >"$out/load.txt"

# Each engine as a name for the tables and the arguments that select it.
engine_names=()
engine_args=()
if [ -z "${ENGINES:-}" ]; then
  engine_names=(btor2-bmc)
  engine_args=("")
else
  "$bmc" --help | grep -q -- '--engine' ||
    fail "ENGINES=\"$ENGINES\" asked, but btor2-bmc has no --engine option"
  for e in $ENGINES; do
    engine_names+=("btor2-bmc:$e")
    engine_args+=("--engine=$e")
  done
fi

# Models: kind (btor2: a file; verilog: a design here), name, bound, and the
# expected answer: the step of the shortest counterexample, or "none".
models=(
  "btor2 $SHARED_MODELS/count2.btor2 20 7"
  "btor2 $SHARED_MODELS/count4.btor2 20 15"
  "btor2 $SHARED_MODELS/factorial4even.btor2 20 14"
  "btor2 $SHARED_MODELS/noninitstate.btor2 20 1"
  "btor2 $SHARED_MODELS/recount4.btor2 20 15"
  "btor2 $SHARED_MODELS/twocount2.btor2 20 6"
  "btor2 $SHARED_MODELS/twocount2c.btor2 20 6"
  "btor2 $SHARED_MODELS/twocount32.btor2 20 6"
  "btor2 $SHARED_MODELS/ponylink-slaveTXlen-sat.btor2 20 none"
  "verilog counter 50 40"
  "verilog fifo 20 9"
  "verilog alu 20 3"
  "verilog wide 40 24"
  "verilog mul64 4 2"
  "verilog mac 12 12"
  "verilog macsafe 24 none"
  "verilog shifters 12 12"
  "verilog cpu 20 3"
  "verilog fifo32 40 33"
  "verilog prescaler 50 47"
  "verilog gray 40 none"
  "verilog pipe 20 none"
  "verilog modcount 20 none"
  "verilog fifo32ok 40 none"
  "verilog twin 20 none"
)
# Growth with the bound: a model of the list above and its bound N, timed at
# N, 2N and 4N; it must have no counterexample up to 4N.
growth=("macsafe 12" "gray 20" "ponylink-slaveTXlen-sat 10")
# Proofs: designs of the list above whose assertion holds, and the bound up
# to which btor2-bmc --prove may search for a proof.
proofs=("gray 40" "pipe 40" "modcount 40" "fifo32ok 40" "twin 260")
# The one-state model for start-up.
startup=benchmarks/peer/one-state.btor2

# Models with memories: their README has a table of file, source, bound and
# expected result. Unless asked for or against, they join when btor2-bmc
# does not refuse the first of them; arrays.txt says what became of them.
readme=$SHARED_MODELS/arrays/README.md
array_models() {
  grep -E '^\| [^ ]+\.btor2? \|' "$readme" | cut -d'|' -f2 | tr -d ' '
}
arrays=${ARRAYS:-auto}
case $arrays in
1)
  [ -f "$readme" ] || fail "ARRAYS=1 but there is no $readme"
  echo "included" >"$out/arrays.txt"
  ;;
0) echo "left out (ARRAYS=0)" >"$out/arrays.txt" ;;
auto)
  if [ ! -f "$readme" ]; then
    arrays=0
    echo "left out: there is no $readme" >"$out/arrays.txt"
  else
    probe=$SHARED_MODELS/arrays/$(array_models | head -n 1)
    status=0
    "$bmc" --bound=0 "$probe" >/dev/null 2>"$out/runs/arrays-probe.err" ||
      status=$?
    if [ "$status" -eq 2 ] &&
      grep -q 'arrays are not supported' "$out/runs/arrays-probe.err"; then
      arrays=0
      echo "left out: btor2-bmc refuses them" \
        "($(sed "s|$SHARED_MODELS/||" "$out/runs/arrays-probe.err"))" \
        >"$out/arrays.txt"
    else
      arrays=1
      echo "included" >"$out/arrays.txt"
    fi
  fi
  ;;
*) fail "ARRAYS must be 1, 0 or unset" ;;
esac
if [ "$arrays" = 1 ]; then
  while IFS='|' read -r _ file _ bound result _; do
    file=${file// /}
    bound=${bound// /}
    case $result in
    *"ends at step"*) expected=${result##*step } ;;
    *"none up to"*) expected=none ;;
    *) fail "cannot read the expected result of $file in $readme" ;;
    esac
    models+=("array $SHARED_MODELS/arrays/$file $bound ${expected// /}")
  done < <(grep -E '^\| [^ ]+\.btor2? \|' "$readme")
fi

# --- Answers ------------------------------------------------------------
#
# Each check_* function runs one tool with a time limit and prints its
# answer: the failing step, or "none"; a peer may also be out of time
# ("timeout"). Anything else stops the script. The answers are read by
# benchmarks/common.py, as the Python scripts read them.

read_answer() { # TOOL STATUS FILE
  /usr/bin/python3 benchmarks/common.py answer "$@"
}

run_limited() { # LOG COMMAND...: runs COMMAND, stdout to LOG, prints status
  local log=$1 status=0
  shift
  timeout "$timeout" "$@" >"$log" 2>"$log.err" || status=$?
  [ "$status" -ne 124 ] || fail "$* ran out of its $timeout s"
  echo "$status"
}

peer_limited() { # LOG COMMAND...: the same for a peer; 124 when out of time
  local log=$1 status=0
  shift
  timeout "$peer_timeout" "$@" >"$log" 2>"$log.err" || status=$?
  echo "$status"
}

check_bmc() { # NAME MODEL BOUND ENGINE-INDEX
  local name=$1 model=$2 bound=$3 i=$4 status answer
  local base=$out/runs/$name.${engine_names[$i]#btor2-bmc:}
  # shellcheck disable=SC2086
  status=$(run_limited "$base.trace" "$bmc" ${engine_args[$i]} --time \
    --bound="$bound" --witness="$base.wit" "$model")
  answer=$(read_answer btor2-bmc "$status" "$base.trace")
  case $answer in
  none) ;;
  [0-9]*)
    /usr/bin/python3 test/tools/check-witness.py --trace="$base.trace" \
      "$model" "$base.wit" >/dev/null ||
      fail "$name: check-witness.py refuses the witness of" \
        "${engine_names[$i]} ($base.wit)"
    if [ -n "${BTORSIM:-}" ]; then
      "$BTORSIM" -c "$model" "$base.wit" >"$base.btorsim" 2>&1 ||
        fail "$name: btorsim refuses the witness of ${engine_names[$i]}"
    fi
    ;;
  *) fail "$name: ${engine_names[$i]} exited with $status:" \
    "$(cat "$base.trace.err")" ;;
  esac
  echo "$answer"
}

check_btormc() { # NAME MODEL BOUND
  local name=$1 model=$2 bound=$3 status answer
  local base=$out/runs/$name.btormc
  status=$(peer_limited "$base.wit" "$BTORMC" -kmax "$bound" "$model")
  if [ "$status" -eq 124 ]; then
    echo timeout
    return
  fi
  [ "$status" -eq 0 ] ||
    fail "$name: btormc exited with $status: $(cat "$base.wit.err")"
  answer=$(read_answer btormc "$status" "$base.wit")
  case $answer in
  none) ;;
  [0-9]*)
    if [ -n "${BTORSIM:-}" ]; then
      "$BTORSIM" -c "$model" "$base.wit" >"$base.btorsim" 2>&1 ||
        fail "$name: btorsim refuses the witness of btormc"
    fi
    ;;
  *) fail "$name: btormc printed neither nothing nor a witness ($base.wit)" ;;
  esac
  echo "$answer"
}

check_smtbmc() { # NAME SMT2 BOUND
  local name=$1 base=$out/runs/$1.smtbmc status answer
  # yosys-smtbmc -t counts steps, so bound N takes N+1.
  status=$(peer_limited "$base.log" yosys-smtbmc -s z3 -t $(($3 + 1)) "$2")
  if [ "$status" -eq 124 ]; then
    echo timeout
    return
  fi
  answer=$(read_answer yosys-smtbmc "$status" "$base.log")
  [ "$answer" != undecided ] ||
    fail "$name: yosys-smtbmc exited with $status and no answer ($base.log)"
  echo "$answer"
}

abc_script() { # AIG BOUND: bmc3 -F n checks frames 0..n-1.
  echo "read_aiger $1; fold; logic; undc; strash; zero; bmc3 -F $(($2 + 1));" \
    "print_status"
}

abc_pdr_script() { # AIG
  echo "read_aiger $1; fold; logic; undc; strash; zero; pdr; print_status"
}

check_abc() { # NAME AIG BOUND
  local name=$1 base=$out/runs/$1.abc status answer
  status=$(peer_limited "$base.log" berkeley-abc -c "$(abc_script "$2" "$3")")
  if [ "$status" -eq 124 ]; then
    echo timeout
    return
  fi
  # bmc3 stops early, with none, when it has seen every reachable state.
  answer=$(read_answer abc "$status" "$base.log")
  case $answer in
  none | [0-9]*) echo "$answer" ;;
  *) fail "$name: ABC exited with $status and no answer ($base.log)" ;;
  esac
}

# Writes MODEL.btor2, MODEL.smt2 and MODEL.aig from the design NAME; the
# AIGER flow keeps ABC from three wrong answers (see docs/peer.md).
prepare_design() { # NAME
  local name=$1 src=benchmarks/peer/$1.v m=$out/models/$1
  [ -f "$src" ] || fail "no design $src"
  yosys -q -p "read_verilog -formal $src; prep -top $name;
    write_btor $m.btor2" || fail "$name: Yosys cannot write BTOR2"
  yosys -q -p "read_verilog -formal $src; prep -top $name;
    write_smt2 -wires $m.smt2" || fail "$name: Yosys cannot write SMT-LIB 2"
  yosys -q -p "read_verilog -formal $src; prep -top $name; flatten;
    delete -output o:*; memory_map; opt_clean; async2sync;
    setundef -undriven -anyseq; techmap; opt -fast -keepdc; dffunmap;
    abc -g AND -fast; opt_clean; write_aiger $m.aig" ||
    fail "$name: Yosys cannot write AIGER"
}

# Runs hyperfine without a shell. Exit statuses were checked before (btor2-bmc
# exits with 1 when there is no counterexample, yosys-smtbmc when there is
# one), so it ignores them; its output goes to a log.
timed() { # NAME HYPERFINE-ARGUMENTS...
  local log=$out/times/$1.hyperfine
  shift
  hyperfine -N -i --style basic "$@" >"$log" 2>&1 ||
    fail "hyperfine failed: $(tail -n 3 "$log")"
}

# --- The models ---------------------------------------------------------

printf 'model\tkind\tbound\texpected\ttool\tanswer\n' >"$out/answers.tsv"
for entry in "${models[@]}"; do
  read -r kind src bound expected <<<"$entry"
  if [ "$kind" = verilog ]; then
    name=$src
    prepare_design "$name"
    model=$out/models/$name.btor2
  else
    name=$(basename "$src")
    name=${name%.*}
    model=$src
    [ -f "$model" ] || fail "no model $model"
  fi

  names=()
  commands=()
  answers=()
  for i in "${!engine_names[@]}"; do
    names+=("${engine_names[$i]}")
    commands+=("$bmc ${engine_args[$i]:+${engine_args[$i]} }--bound=$bound $model")
    answers+=("$(check_bmc "$name" "$model" "$bound" "$i")")
  done
  names+=(btormc)
  commands+=("$BTORMC -kmax $bound $model")
  answers+=("$(check_btormc "$name" "$model" "$bound")")
  if [ "$kind" = verilog ]; then
    smt=$out/models/$name.smt2
    aig=$out/models/$name.aig
    names+=(yosys-smtbmc abc-bmc3)
    commands+=("yosys-smtbmc -s z3 -t $((bound + 1)) $smt")
    commands+=("berkeley-abc -c \"$(abc_script "$aig" "$bound")\"")
    answers+=("$(check_smtbmc "$name" "$smt" "$bound")")
    answers+=("$(check_abc "$name" "$aig" "$bound")")
  fi

  args=()
  for i in "${!names[@]}"; do
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$kind" "$bound" "$expected" \
      "${names[$i]}" "${answers[$i]}" >>"$out/answers.tsv"
    # A peer out of time is not timed; btor2-bmc never runs out of time.
    [ "${answers[$i]}" = timeout ] || args+=(-n "${names[$i]}" "${commands[$i]}")
    [ "${answers[$i]}" = "$expected" ] || [ "${answers[$i]}" = timeout ] ||
      fail "$name: ${names[$i]} answers '${answers[$i]}', expected" \
        "'$expected' (logs in $out/runs)"
  done
  echo "$name: answers ${answers[*]}, expected $expected"

  timed "$name" --warmup 1 --runs "$runs" \
    --export-json "$out/times/$name.json" "${args[@]}"
done

# --- Start-up -----------------------------------------------------------

args=()
for i in "${!engine_names[@]}"; do
  args+=(-n "${engine_names[$i]}"
    "$bmc ${engine_args[$i]:+${engine_args[$i]} }--bound=1 $startup")
done
# The process alone: loading btor2-bmc and its libraries; and what its
# libraries cost on their own: a process that loads only the C library, an
# empty C++ program, and the same linked to the LLVM Support btor2-bmc loads.
args+=(-n "btor2-bmc --version" "$bmc --version")
args+=(-n true /bin/true)
mkdir -p "$out/probes"
echo 'int main() { return 0; }' >"$out/probes/empty.cpp"
g++ -O2 -o "$out/probes/cxx" "$out/probes/empty.cpp" -Wl,--no-as-needed \
  -lstdc++
args+=(-n "empty C++ program" "$out/probes/cxx")
# A static btor2-bmc loads no LLVM Support, and ldd fails on it.
support=$( (ldd "$bmc" 2>/dev/null || true) |
  awk '$1 ~ /^libLLVMSupport/ { print $3 }')
if [ -n "$support" ]; then
  g++ -O2 -o "$out/probes/cxx-support" "$out/probes/empty.cpp" \
    -Wl,--no-as-needed "$support" -Wl,-rpath,"$(dirname "$support")"
  args+=(-n "empty C++ program with LLVM Support" "$out/probes/cxx-support")
fi
args+=(-n btormc "$BTORMC -kmax 1 $startup")
# ABC doing nothing, for the proofs on small designs.
args+=(-n "berkeley-abc -c time" "berkeley-abc -c time")
timed start-up --warmup 3 --runs $((runs * 6)) \
  --export-json "$out/startup.json" "${args[@]}"
echo "start-up timed"

# --- Growth with the bound ----------------------------------------------

printf 'model\tbound\tfile\n' >"$out/growth.tsv"
for entry in "${growth[@]}"; do
  read -r name n <<<"$entry"
  model=$out/models/$name.btor2
  [ -f "$model" ] || model=$SHARED_MODELS/$name.btor2
  [ -f "$model" ] || fail "growth: no model $name"
  for i in "${!engine_names[@]}"; do
    answer=$(check_bmc "$name.x4" "$model" $((4 * n)) "$i")
    [ "$answer" = none ] ||
      fail "growth: ${engine_names[$i]} finds a counterexample in $name" \
        "at step $answer, before bound $((4 * n))"
  done
  answer=$(check_btormc "$name.x4" "$model" $((4 * n)))
  [ "$answer" = none ] ||
    fail "growth: btormc answers $answer on $name at bound $((4 * n))"
  for k in $n $((2 * n)) $((4 * n)); do
    args=()
    for i in "${!engine_names[@]}"; do
      args+=(-n "${engine_names[$i]}"
        "$bmc ${engine_args[$i]:+${engine_args[$i]} }--bound=$k $model")
    done
    args+=(-n btormc "$BTORMC -kmax $k $model")
    timed "$name.$k" --warmup 1 --runs "$runs" \
      --export-json "$out/times/growth.$name.$k.json" "${args[@]}"
    printf '%s\t%s\t%s\n' "$name" "$k" "growth.$name.$k.json" \
      >>"$out/growth.tsv"
  done
  echo "$name: growth timed"
done

# --- Proofs -------------------------------------------------------------
#
# btor2-bmc --prove answers "proved k=K" or "proved IC3, frame F", a step,
# or none; ABC's pdr "proved", a frame, or nothing. A counterexample on
# these designs is wrong.

check_prove() { # NAME MODEL BOUND ENGINE-INDEX
  local name=$1 model=$2 bound=$3 i=$4 status answer
  local base=$out/runs/$name.prove.${engine_names[$i]#btor2-bmc:}
  # shellcheck disable=SC2086
  status=$(run_limited "$base.log" "$bmc" ${engine_args[$i]} --prove \
    --bound="$bound" "$model")
  answer=$(read_answer btor2-bmc "$status" "$base.log")
  case $answer in
  "proved "* | none) echo "$answer" ;;
  proved) fail "$name: --prove exited with 4 without a proof line" ;;
  *) fail "$name: ${engine_names[$i]} --prove exited with $status" \
    "($base.log)" ;;
  esac
}

check_pdr() { # NAME AIG
  local name=$1 base=$out/runs/$1.pdr status answer
  status=$(peer_limited "$base.log" berkeley-abc -c "$(abc_pdr_script "$2")")
  if [ "$status" -eq 124 ]; then
    echo timeout
    return
  fi
  answer=$(read_answer abc "$status" "$base.log")
  case $answer in
  proved | undecided) echo "$answer" ;;
  *) fail "$name: pdr finds a counterexample ($base.log)" ;;
  esac
}

printf 'model\tbound\ttool\tanswer\n' >"$out/proofs.tsv"
if "$bmc" --help | grep -q -- '--prove'; then
  for entry in "${proofs[@]}"; do
    read -r name bound <<<"$entry"
    model=$out/models/$name.btor2
    aig=$out/models/$name.aig
    [ -f "$model" ] || fail "proofs: no design $name among the models"
    args=()
    for i in "${!engine_names[@]}"; do
      printf '%s\t%s\t%s\t%s\n' "$name" "$bound" "${engine_names[$i]}" \
        "$(check_prove "$name" "$model" "$bound" "$i")" >>"$out/proofs.tsv"
      args+=(-n "${engine_names[$i]}"
        "$bmc ${engine_args[$i]:+${engine_args[$i]} }--prove --bound=$bound $model")
    done
    answer=$(check_pdr "$name" "$aig")
    printf '%s\t%s\t%s\t%s\n' "$name" "$bound" abc-pdr "$answer" \
      >>"$out/proofs.tsv"
    [ "$answer" = timeout ] ||
      args+=(-n abc-pdr "berkeley-abc -c \"$(abc_pdr_script "$aig")\"")
    timed "prove.$name" --warmup 1 --runs "$runs" \
      --export-json "$out/times/prove.$name.json" "${args[@]}"
    echo "$name: proofs timed"
  done
else
  echo "btor2-bmc has no --prove: no proofs timed"
fi

command="RUNS=$runs"
[ -z "${ENGINES:-}" ] || command+=" ENGINES=\"$ENGINES\""
[ -z "${ARRAYS:-}" ] || command+=" ARRAYS=$ARRAYS"
command+=" benchmarks/peer/run.sh --btormc=BTORMC --models=SHARED_MODELS"
[ -z "${BTORSIM:-}" ] || command+=" --btorsim=BTORSIM"
/usr/bin/python3 benchmarks/peer/report.py --out="$out" --report="$report" \
  --command="$command" --bmc="$bmc" --built="$built" --btormc="$BTORMC" \
  --btorsim="${BTORSIM:-}" --peer-timeout="$peer_timeout" --engines="${engine_names[*]}"
echo "Wrote $report; raw data in $out"
