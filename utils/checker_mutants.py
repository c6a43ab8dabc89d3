# The mutants of the model checker for utils/mutants.py
# --subject=checker: each is one small edit of the replay, the engines, the
# reader, the evaluator, the printers or the Z3 backend that makes the tool
# wrong (or its safety net blind), which the whole suite, unit and lit
# tests, must catch.

# file: {name: (what the fault is, text replaced, replacement)}
MUTANTS = {
    "lib/MC/Outputs/Replay.cpp": {
        "replay-output-unnegated": (
            "a negated output is printed with its operand's value",
            "push_back(operandValue(O.Value, Values));",
            "push_back(Values[O.Value.Node]);"),
        "replay-skips-constraints": (
            "the replay no longer checks constraints",
            "if (!operandValue(C, Values).isOne())",
            "if (false)"),
        "replay-skips-inits": (
            "the replay no longer checks init values",
            "if (S.Init && !initHolds(M, S, Values, Arrays))",
            "if (false)"),
        "replay-skips-states": (
            "the replay stops comparing state and input values",
            "if (Values[Index] != Engine.of(N, Step))",
            "if (false)"),
        "replay-skips-arrays": (
            "the replay stops comparing arrays",
            "if (Arrays[Index] != Engine.arrayOf(N, Step))",
            "if (false)"),
        "replay-skips-bad": (
            "the replay does not check that the bad property holds",
            "if (!operandValue(M.Bads[Cex.Bad], Previous).isOne())",
            "if (false)"),
        "replay-free-next": (
            "the replay takes the engine's value of a state with a next",
            "bool Free = !Step || !S.Next;",
            "bool Free = true;"),
    },
    "lib/MC/Engines/KInduction.cpp": {
        "step-unknown-proves": (
            "k-induction counts a step the solver gave up on as proved",
            "if (*Holds != SolveResult::Unsat)",
            "if (*Holds == SolveResult::Sat)"),
        "proof-before-base": (
            "k-induction claims a proof without the base case at K",
            "    Expected<CheckResult> Covered = Base->check(K);\n"
            "    if (!Covered || Covered->Answer != CheckResult::NoneUpToBound)",
            "    Expected<CheckResult> Covered = Base->check(K ? K - 1 : 0);\n"
            "    if (!Covered || Covered->Answer != CheckResult::NoneUpToBound)"),
        "check-base-short": (
            "--check re-decides the base case one step short of K",
            "Expected<CheckResult> Covered = createBmc(M, MakeBackend)->check(K);",
            "Expected<CheckResult> Covered =\n"
            "      createBmc(M, MakeBackend)->check(K ? K - 1 : 0);"),
        "step-bad-before-kept": (
            "the step lets a bad property hold before its last frame",
            "  if (Error Err = B->addClause({-*BadBefore}))\n    return Err;\n",
            ""),
        "step-no-constraints": (
            "the step drops the constraints",
            "  if (Error Err = B->addClause({*Constraints}))\n    return Err;\n"
            "  if (Frame == 0)",
            "  if (Frame == 0)"),
        "no-run-unchecked": (
            "a vacuous proof is confirmed without asking for a run to K",
            "  case SolveResult::Sat:\n    return \"a run reaches step \"",
            "  case SolveResult::Sat:\n    return \"\";\n    return \"a run reaches step \""),
        "path-reads-bound-only": (
            "the step reads its runs for equal frames at the bound alone",
            "  bool Read = Last || K >= NextRead;",
            "  bool Read = Last;"),
        "path-reads-skip-bound": (
            "the step may leave the runs of the bound unread",
            "  bool Read = Last || K >= NextRead;",
            "  bool Read = K >= NextRead;"),
        "path-reads-skip-after-equal": (
            "a depth whose runs had equal frames lets the next ones go unread",
            "NextRead = K + (FoundEqual || !Spread ? 1 : std::max(1u, K / Spread));",
            "NextRead = K + (!Spread ? 1 : std::max(1u, K / Spread));"),
        "path-frames-never-equal": (
            "no two frames of a run are found equal",
            "      if (!*Equal)\n        continue;",
            "      if (true)\n        continue;"),
        "path-frames-arrays-apart": (
            "frames with arrays are never found equal",
            "    Expected<ArrayValue> InA = B->getArrayValue(A, Node);",
            "    return false;\n    Expected<ArrayValue> InA = B->getArrayValue(A, Node);"),
        "base-beside-short": (
            "k-induction takes a base case three steps short from the search "
            "beside it",
            "  return Refuted() > K;",
            "  return Refuted() + 3 > K;"),
        "base-beside-never-own": (
            "k-induction in a portfolio never decides a base case itself",
            "    if (!refutedBeside(K)) {",
            "    if (!Opts.BaseCase && !refutedBeside(K)) {"),
    },
    "lib/MC/Ic3/Frames.cpp": {
        "ic3-core-drops-reset": (
            "a generalised cube may meet the initial states",
            "  if (meetsReset(Core))\n    for (unsigned L : C)",
            "  if (false)\n    for (unsigned L : C)"),
        "ic3-propagate-unchecked": (
            "propagation moves a clause up without asking whether it holds",
            "      if (Main->solve(Assumptions) != 20)\n        continue;\n"
            "      llvm::erase_if",
            "      (void)Main->solve(Assumptions);\n      llvm::erase_if"),
    },
    "lib/MC/Ic3/Ic3.cpp": {
        "ic3-reset-ignored": (
            "the first frame forgets the initial values",
            "      addClauseTo(Main->getSolver(),\n"
            "                  {-Act[0], R == Reset::One ? Current[I] "
            ": -Current[I]});",
            "      (void)R;"),
        "ic3-invariant-short": (
            "the invariant leaves out the frame it was found at",
            "for (unsigned I = Level + 1, E = Levels.size(); I != E; ++I)",
            "for (unsigned I = Level + 2, E = Levels.size(); I < E; ++I)"),
        "ic3-step0-vacuous": (
            "IC3 calls every model with no counterexample at step 0 "
            "vacuously proved",
            "  if (First->NoRunAt) {",
            "  if (true) {"),
        "ic3-cex-short": (
            "bounded model checking confirms a counterexample of IC3 one step "
            "short of its depth",
            "createBmc(M, MakeBackend, Opts)->check(Depth);",
            "createBmc(M, MakeBackend, Opts)->check(Depth ? Depth - 1 : 0);"),
        "ic3-cex-at-frame": (
            "a counterexample is searched up to the frame it was found at, "
            "not its depth",
            "return counterexample(std::max(K, Depth));",
            "return counterexample(K);"),
        "ic3-past-bound": (
            "IC3 reports a counterexample one frame past the bound",
            "    if (K > Bound)\n      return NoneUpToBound();\n    for (;;) {",
            "    if (K > Bound + 1)\n      return NoneUpToBound();\n    for (;;) {"),
    },
    "lib/MC/Ic3/Block.cpp": {
        "ic3-requeue-past-bound": (
            "an obligation blocked below the top is blocked again one level "
            "up even when a run through it is longer than the bound",
            "At < getTop() && At + 1 + O.Depth <= FrameBound)",
            "At < getTop())"),
        "ic3-cex-depth-short": (
            "a predecessor not blocked at level 1 gives a counterexample no "
            "deeper than its obligation",
            "      CexDepth = O.Depth + 1;\n",
            ""),
    },
    "lib/MC/Ic3/Solver.cpp": {
        "ic3-timeout-unnoted": (
            "a query of IC3 that runs out of time is taken for an answer",
            "  int R = S.solve();\n  GaveUp = !R;\n",
            "  int R = S.solve();\n"),
    },
    "lib/MC/Sat/WordKnownBits.cpp": {
        "bound-sum-low": (
            "the bound of a sum is one below the sum of its operands' bounds",
            "return Overflow ? APInt::getAllOnes(W) : Sum;",
            "return Overflow ? APInt::getAllOnes(W) : Sum - 1;"),
        "bound-ite-first": (
            "the bound of a choice is its first arm's",
            "    return APIntOps::umax(Arg(1), Arg(2));",
            "    return Arg(1);"),
        "bound-slice-low": (
            "a slice's bound ignores the bits above it",
            "return Shifted.getActiveBits() <= W ? Shifted.trunc(W)",
            "return true ? Shifted.trunc(W)"),
    },
    "lib/MC/Sat/WordRewrites.cpp": {
        "udiv-pow2-shift-short": (
            "a quotient by 2^k shifts by k - 1",
            "makeExtension(Op::Uext, makeSlice(A, W - 1, *K), W)",
            "makeExtension(Op::Uext, makeSlice(A, W - 1, *K ? *K - 1 : 0), W)"),
        "urem-pow2-bit-more": (
            "a remainder by 2^k keeps k + 1 bits",
            "makeExtension(Op::Uext, makeSlice(A, *K - 1, 0), W)",
            "makeExtension(Op::Uext, makeSlice(A, *K, 0), W)"),
        "sdiv-by-zero-sign": (
            "a signed quotient by zero swaps its two results",
            "Ite(makeSlice(A, W - 1, W - 1), makeConstant(APInt(W, 1)), ones(W))",
            "Ite(makeSlice(A, W - 1, W - 1), ones(W), makeConstant(APInt(W, 1)))"),
        "sra-wide-zero": (
            "an arithmetic shift by the width or more gives zero",
            "    return Set(N.Kind == Op::Sra\n",
            "    return Set(false\n"),
        "mul-ones-not": (
            "a product by all ones is the complement, not the negation",
            "    if (getValue(B).isAllOnes())\n"
            "      return Set(make(getOperatorNode(Op::Neg, W), {A}));\n"
            "    if (auto [X, C] = splitConstant(A, Op::Mul); C)",
            "    if (getValue(B).isAllOnes())\n"
            "      return Set(make(getOperatorNode(Op::Not, W), {A}));\n"
            "    if (auto [X, C] = splitConstant(A, Op::Mul); C)"),
        "ite-negated-unswapped": (
            "a choice on a negated condition keeps its arms",
            "Result = make(N, {Cond ^ 1, Else, Then}, MayMoveIntoSum);",
            "Result = make(N, {Cond ^ 1, Then, Else}, MayMoveIntoSum);"),
    },
    "lib/MC/Sat/BitBlaster.cpp": {
        "divider-shared-across-signs": (
            "a signed and an unsigned division of the same operands share "
            "one divider",
            "DivisionKey Key{Signed, Bits(A.begin(), A.end())",
            "DivisionKey Key{false, Bits(A.begin(), A.end())"),
    },
    "lib/MC/Sat/ArrayEliminator.cpp": {
        "cells-write-unguarded": (
            "a write to the cells of an array ignores its enable",
            "AigLit Hit = G.makeAnd(Enable, equalBits(W.Index, Index));",
            "AigLit Hit = equalBits(W.Index, Index);"),
        "cells-read-swapped": (
            "a read through the cells takes the other half at each index bit",
            "G.makeIte(Bit, Level[Cell + 1][I], Level[Cell][I])",
            "G.makeIte(Bit, Level[Cell][I], Level[Cell + 1][I])"),
        "cells-guard-inverted": (
            "a guarded write to the cells takes the other arm's condition",
            "Aig::negateIf(T.Condition, !Chosen)",
            "Aig::negateIf(T.Condition, Chosen)"),
    },
    "lib/MC/Sat/ArrayRefinement.cpp": {
        "pending-write-unguarded": (
            "a pending read, once made, takes a write whatever its enable",
            "Path.push_back({G.makeAnd(Enable, equalBits(W.Index, Index)),",
            "Path.push_back({equalBits(W.Index, Index),"),
        "pending-choice-swapped": (
            "a pending read, once made, takes the other arm below a write",
            ": G.makeIte(Step.Condition, Step.Other[I], Value[I]);",
            ": G.makeIte(Step.Condition, Value[I], Step.Other[I]);"),
        "pending-other-arm-wrong": (
            "the arm of an ite that the model does not choose is read from "
            "the chosen one",
            "Path.push_back({C, readLater(Then ? Right : Left, Index), Then});",
            "Path.push_back({C, readLater(Then ? Left : Right, Index), Then});"),
        "pending-never-checked": (
            "a model is taken whatever its pending reads hold",
            "if (Values.termValue(P.Term).read(At) == Values.valueOf(P.Element))",
            "if (true)"),
    },
    "lib/MC/Sat/SatBackend.cpp": {
        "known-zero-as-one": (
            "a bit that the words know to be zero is made one in its circuit",
            "    if (K.Zero[I])\n      Out[I] = Aig::False;",
            "    if (K.Zero[I])\n      Out[I] = Aig::True;"),
        "known-bits-shifted": (
            "the known bits of a word are put one bit up in its circuit",
            "  for (unsigned I = 0, E = Out.size(); I != E; ++I)\n    if (K.Zero[I])",
            "  for (unsigned I = 1, E = Out.size(); I != E; ++I)\n"
            "    if (K.Zero[I - 1])"),
        "max-nodes-ignored": (
            "a backend for small circuits solves a graph of any size",
            "  if (Settings.MaxNodes && G.getNumNodes() > Settings.MaxNodes) {",
            "  if (false) {"),
    },
    "lib/MC/Sat/SmallArrays.cpp": {
        "split-read-off-by-one": (
            "a read of a split array gives the element after the index",
            "{isIndex(A, Index, K), E[K], Value}",
            "{isIndex(A, Index, K - 1), E[K], Value}"),
        "split-write-everywhere": (
            "a write to a split array writes every element",
            "{isIndex(N, Index, K), Value, E[K]}",
            "{W.constant(1, 1), Value, E[K]}"),
        "split-eq-first-only": (
            "arrays compare equal when their first elements do",
            "    for (unsigned K = 0; K != A.size(); ++K)\n"
            "      Same.push_back",
            "    for (unsigned K = 0; K != 1; ++K)\n"
            "      Same.push_back"),
        "split-init-first-only": (
            "a bit-vector init of an array gives only its first element",
            "    for (unsigned K = 0; K != States.size(); ++K) {",
            "    for (unsigned K = 0; K != 1; ++K) {"),
    },
    "lib/MC/Ic3/Certificate.cpp": {
        "certificate-element-zero": (
            "the certificate reads every array latch at element 0",
            "{Word, W.constant(N.IndexWidth, L.Element)}",
            "{Word, W.constant(N.IndexWidth, 0)}"),
    },
    "lib/MC/Engines/Bmc.cpp": {
        "bmc-first-bad": (
            "the search names the first bad property, not the one that holds",
            "    if (*Holds)\n      return I;",
            "    if (!*Holds)\n      return I;"),
        "bmc-bad-not-refuted": (
            "a refuted step stays open: the later steps are still right",
            "      if (Error Err = B->addClause({-*AnyBad}))\n        return Err;\n",
            "      if (Error Err = B->addClause({-*AnyBad}))\n        return Err;\n"
            "    if (Error Err = B->addClause({*AnyBad}))\n      return Err;\n"),
        "bmc-settled-as-found": (
            "a step whose bad properties fold to false is taken as found",
            "Settled ? SolveResult::Unsat : B->solve({*Query});",
            "Settled ? SolveResult::Sat : B->solve({*Query});"),
        "bmc-settled-when-true": (
            "a step whose bad property folds to true is taken as settled",
            "    bool Settled = *Query == -B->getTrue();",
            "    bool Settled = *Query == -B->getTrue() || *Query == B->getTrue();"),
        "bmc-no-run-early": (
            "a step whose constraints fold to false is taken as a step with runs",
            "    if (*Constraints == -B->getTrue()) {",
            "    if (false) {"),
        "fill-skips-init": (
            "a state outside the cone keeps 0 at step 0 for its init value",
            "        if (M.InCone[S.Node] || !S.Init)",
            "        if (true)"),
        "fill-free-next": (
            "a state outside the cone is taken as free after step 0",
            "          M.States[N.Position].Next) {",
            "          false) {"),
        "bmc-publishes-ahead": (
            "the search says it has refuted three steps more than it has",
            "      To->Refuted.store(Step + 1, std::memory_order_release);",
            "      To->Refuted.store(Step + 3, std::memory_order_release);"),
    },
    "lib/Btor2/Model.cpp": {
        "cone-skips-next": (
            "the cone leaves out what the next values of its states read",
            "    if (S.Next)\n      Reach(S.Next->Node);",
            "    (void)S;"),
        "cone-init-reads-state": (
            "a state whose init reads states may lie outside the cone",
            "    if (S.Init && M.ReadsState[S.Init->Node])\n      Reach(S.Node);",
            ""),
        "cone-skips-constraints": (
            "the cone leaves out what only the constraints read",
            "  for (Operand O : M.Constraints)\n    Reach(O.Node);",
            ""),
    },
    "lib/MC/Outputs/Printers.cpp": {
        "trace-prints-clocks": (
            "the trace prints a Verilog design's clock as an input",
            "if (!M.Nodes[Index].isArray() && !M.findClock(Index)) {",
            "if (!M.Nodes[Index].isArray()) {"),
        "escape-no-del": (
            "DEL is written raw into the trace",
            "if (Byte < 0x20 || Byte == 0x7f)",
            "if (Byte < 0x20)"),
        "escape-no-c1": (
            "a C1 control is written raw into the trace",
            "CodePoint <= 0x9f)",
            "CodePoint < 0x80)"),
        "witness-symbol-del": (
            "a symbol with DEL is written into the witness",
            "return all_of(Symbol, [](char C) { return C > ' ' && C < 0x7f; });",
            "return all_of(Symbol, [](char C) { return C > ' '; });"),
        "witness-bits-reversed": (
            "a witness value is written least significant bit first",
            "    OS << (Value[Bit - 1] ? '1' : '0');\n}",
            "    OS << (Value[Value.getBitWidth() - Bit] ? '1' : '0');\n}"),
    },
    "lib/MC/Outputs/Vcd.cpp": {
        "vcd-clock-stuck": (
            "a clock of the waveform stays high through each step",
            "bool High = FirstHalf == (S.Kind == WaveSignal::RisingClock);",
            "bool High = S.Kind == WaveSignal::RisingClock;"),
        "vcd-dot-raw": (
            "a dot in a name reaches the VCD raw",
            "C != '\\\\' && C != '.' &&",
            "C != '\\\\' &&"),
        "vcd-value-short": (
            "a VCD vector value loses its top bit",
            "for (unsigned Bit = std::max(Value.getActiveBits(), 1u); Bit != 0; --Bit)",
            "for (unsigned Bit = std::max(Value.getActiveBits(), 1u) - 1; Bit != 0;\n       --Bit)"),
    },
    "lib/Btor2/Reader.cpp": {
        "reader-output-names-nothing": (
            "an output line no longer names the unnamed state it gives",
            "      Named.Symbol = N.Symbol;",
            "      ;"),
        "reader-two-nexts": (
            "two next (or init) lines for one state are accepted",
            "  if (Slot)\n    return error(\"expected one '\"",
            "  if (false)\n    return error(\"expected one '\""),
        "reader-constd-wide-negative": (
            "constd -9 is accepted in 4 bits",
            "Negative ? (Magnitude - 1).getActiveBits() < N.Width",
            "Negative ? (Magnitude - 1).getActiveBits() <= N.Width"),
        "reader-crlf": (
            "CRLF line endings are refused",
            "  Line.consume_back(\"\\r\");\n",
            ""),
    },
    "lib/MC/Sat/RunValues.cpp": {
        "free-sub-left": (
            "the input under a difference it starts is taken as under one it ends",
            "return Position == 0 ? Result + Other : Other - Result;",
            "return Other - Result;"),
        "free-slice-unshifted": (
            "the bits of a slice go to the bottom of the word sliced",
            "return Result.zext(Width).shl(N.Lower);",
            "return Result.zext(Width);"),
        "free-eq-any": (
            "an input under an equality takes the other side whatever its value",
            "return Result.isOne() == (N.Kind == Op::Eq) ? Other : ~Other;",
            "return Other;"),
        "free-neg-same": (
            "the input under a negation takes the negation's value",
            "    return -Result;",
            "    return Result;"),
    },
    "lib/MC/Sat/SatFreeWords.cpp": {
        "free-read-twice": (
            "a word read twice is taken as free",
            "if (Q.isFree(Arg) && Q.Uses[Arg] == 1 &&",
            "if (Q.isFree(Arg) &&"),
        "free-blasted": (
            "a word the constraints already read is taken as free",
            "        return !Blasted.isBlasted(WordGraph::getIndex(W)) &&\n",
            "        return true &&\n"),
    },
    "lib/MC/Sat/SatBackend.h": {
        "free-bad-real": (
            "which bad property holds is read off the circuit the query left out",
            "    if (!QueryBads.empty() && Frame == QueryFrame)",
            "    if (false)"),
    },
    "lib/Btor2/Eval.cpp": {
        "eval-udiv-zero": (
            "udiv by zero gives zero, not all ones",
            "return B.isZero() ? APInt::getAllOnes(A.getBitWidth()) : A.udiv(B);",
            "return B.isZero() ? APInt::getZero(A.getBitWidth()) : A.udiv(B);"),
        "eval-urem-zero": (
            "urem by zero gives zero, not the dividend",
            "return B.isZero() ? A : A.urem(B);",
            "return B.isZero() ? APInt::getZero(A.getBitWidth()) : A.urem(B);"),
        "eval-srem-sign": (
            "srem takes the divisor's sign",
            "  return NegA ? -R : R;",
            "  return NegB ? -R : R;"),
        "eval-smod-zero": (
            "smod moves a zero remainder",
            "if (U.isZero() || NegA == NegB)",
            "if (NegA == NegB)"),
        "eval-shift-over": (
            "a left shift by the width or more leaves the value",
            "return N ? A.shl(*N) : APInt::getZero(W);",
            "return N ? A.shl(*N) : A;"),
        "eval-sra-over": (
            "an arithmetic shift by the width or more fills with zeros",
            "return A.isNegative() ? APInt::getAllOnes(W) : APInt::getZero(W);",
            "return APInt::getZero(W);"),
    },
    "lib/MC/Engines/Portfolio.cpp": {
        "race-bound-no-answer": (
            "in a race, reaching the bound stops no other engine",
            "                 (How.Race && R->Answer == CheckResult::NoneUpToBound));",
            "                 false);"),
        "race-reason-first": (
            "in a race without an answer, the earlier of two engines that got "
            "as far gives the reason",
            "(!Furthest || (*Results[I])->Depth >= (*Results[*Furthest])->Depth)",
            "(!Furthest || (*Results[I])->Depth > (*Results[*Furthest])->Depth)"),
        "giving-up-engine-kept": (
            "an engine that gives up keeps its memory until the others end",
            "    Engines[I].reset();\n", ""),
        "start-together-short": (
            "every engine starts at once with a core idle for all but one",
            "How.IdleCores() >= Others)",
            "How.IdleCores() + 1 >= Others)"),
        "start-together-never": (
            "the engines never start at once, idle cores or not",
            "  if (Others && How.IdleCores && How.IdleCores() >= Others)",
            "  if (false)"),
    },
    "lib/MC/Z3/Z3Backend.cpp": {
        "z3-model-believed": (
            "a model of Z3's that breaks the query is taken as it is",
            "OnBrokenModel == BrokenModels::Believe || modelHolds(Assumed))",
            "true)"),
        "z3-not-restated": (
            "a model that breaks the query gives up at once",
            "OnBrokenModel != BrokenModels::Restate || !stateEqualitiesByCells()",
            "true"),
        "z3-cells-distinct-as-equal": (
            "a disequality of arrays is restated as their equality",
            "E.decl().decl_kind() == Z3_OP_EQ ? Same : !Same",
            "Same"),
    },
    "lib/MC/Z3/Z3Engine.cpp": {
        "z3-fallback-unnoted": (
            "an answer of the bit-level solver in place of Z3 says nothing",
            "R->Note = Refused + ",
            "R->Reason = Refused + "),
        "z3-run-not-replayed": (
            "Z3's counterexample is not replayed before it is believed",
            "std::string Failure = replay(M, *R.Cex, Replayed);",
            "std::string Failure;"),
    },
    "lib/MC/Engines/Check.cpp": {
        "race-steps-twice": (
            "in a race, both engines report every step",
            "        if (R.Step < Steps->Next)\n          return;\n", ""),
    },
    "tools/btor2-bmc/CheckRun.cpp": {
        "stdin-model-overwritten": (
            "an output may be the file that a model on standard input is",
            "  if (modelIsStdin() ? !Files.checkNotStandardInput()",
            "  if (modelIsStdin() ? false"),
    },
    "tools/btor2-bmc/Outputs.cpp": {
        "commit-not-taken-back": (
            "a failed rename leaves the files replaced before it replaced",
            "      if (Done->undo())", "      if (false)"),
        "results-left-without-answer": (
            "a run without an answer leaves the results as they were",
            "  if (Status == ExitUnknown) {\n    commitNoAnswer(/*Again=*/false);",
            "  if (Status == ExitUnknown) {"),
    },
    "tools/btor2-bmc/Results.cpp": {
        "others-none-up-to-k": (
            "the properties beside a counterexample at K are said to have "
            "none up to K",
            "        P.Depth = S.Depth - 1;", "        P.Depth = S.Depth;"),
    },
    "tools/btor2-bmc/OutputFile.cpp": {
        "named-at-close": (
            "the unnamed temporary file is named when it is complete, before "
            "the search",
            "  }\n  return Error::success();\n}\n\nError OutputFile::stage() {",
            "  }\n  return stage();\n}\n\nError OutputFile::stage() {"),
    },
    "tools/btor2-bmc/Verilog.cpp": {
        "verilog-no-wire-names": (
            "an anyconst register keeps its state<ID> name",
            "      Named.Symbol = N.Symbol;",
            "      ;"),
        "verilog-clock-read": (
            "an input that the model reads is taken for a clock",
            "M.Nodes[*Index].Kind != Op::Input || M.InCone[*Index] ||",
            "M.Nodes[*Index].Kind != Op::Input ||"),
    },
    "lib/MC/Memories/Abstraction.cpp": {
        "memory-bad-unguarded": (
            "a bad property of the abstraction holds at any cells",
            "      Holds.push_back(\n          W.apply(\"eq\", 1, {operand(Read.Args[1]), CellIndex[G.Cell]}));",
            "      (void)Read;"),
        "memory-write-ignored": (
            "a read through a write never sees the value written",
            "    return W.apply(\"ite\", N.Width, {Hit, operand(N.Args[2]), Inner});",
            "    return Inner;"),
        "memory-cell-moves": (
            "a cell's index is free at every step",
            "    W.line();\n    OS << \"next \" << IndexSort << ' ' << CellIndex[C] << ' ' << CellIndex[C]\n       << '\\n';",
            ""),
        "memory-cell-no-init": (
            "a cell starts free",
            "      if (!Init.isArray() || Init.Kind != Op::Input) {",
            "      if (false) {"),
    },
    "lib/MC/Memories/Certificate.cpp": {
        "memory-certificate-free-instance": (
            "the certificate excludes bad states at free cells",
            "      if (O.Kind == Origin::State || It == IndexOf.end())",
            "      if (true)"),
    },
    "lib/MC/Memories/MemoryEngine.cpp": {
        "memory-spurious-kept": (
            "a counterexample of the abstraction is not searched again",
            "  Expected<CheckResult> Real = createBmc(M, MakeBackend, Opts)->check(Depth);\n  if (!Real || Real->Answer != CheckResult::NoneUpToBound)\n    return Real;",
            "  Expected<CheckResult> Real = Inner->check(Depth);\n  if (!Real || Real->Answer != CheckResult::NoneUpToBound)\n    return Real;"),
    },
}
