//===- TinyBMC.cpp - A small bounded model checker on Z3 ------------------===//
///
/// \file
/// A bounded model checker for one built-in word-level design, the way a
/// real checker uses the trace runtime. The design has an input bit en, a
/// 16-bit counter count that en increments, and a 200-bit accumulator acc
/// that rotates and mixes in the counter at every step:
///
///   count' = count + en
///   acc'   = rotl(acc, 5) ^ (count * 0x9e37) ^ (count << 150)
///
/// The checker unrolls the transition relation step by step as bit-vector
/// constraints and asks Z3 for a run that violates the chosen safety
/// property at the last step. On a counterexample it keeps the model's
/// values in its own state arrays (64-bit words per step and signal),
/// records their addresses in a BMCTrace and prints it on standard output.
///
/// Exit status: 0 when a whole counterexample was printed, 1 when the
/// property holds up to the bound, 2 on bad arguments, 3 when the solver
/// gave up or the trace could not be printed whole.
///
//===----------------------------------------------------------------------===//

#include "norvex/bmc/BMCTrace.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/raw_ostream.h"
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>
#include <z3++.h>

using namespace llvm;

namespace {

enum class Property { CountBelow3, AccTopByte, CountNoWrap };

cl::OptionCategory Category("tiny-bmc options");

cl::opt<unsigned> Bound("bound",
                        cl::desc("Check runs of steps 0 up to this step "
                                 "(default 10)"),
                        cl::init(10), cl::cat(Category));

cl::opt<Property> PropertyOpt(
    "property", cl::desc("The safety property to check:"),
    cl::values(clEnumValN(Property::CountBelow3, "count",
                          "count never reaches 3 (fails at step 3)"),
               clEnumValN(Property::AccTopByte, "acc",
                          "the top byte of acc never reads 0xa5 while en is "
                          "set (the solver finds the step)"),
               clEnumValN(Property::CountNoWrap, "nowrap",
                          "count never reaches 0xffff (holds up to any bound "
                          "below 65535)")),
    cl::init(Property::CountBelow3), cl::cat(Category));

cl::opt<bool> Timing("time",
                     cl::desc("Report solver and printing time on standard "
                              "error"),
                     cl::cat(Category));

/// The declared signals of the design, in trace order.
struct SignalDecl {
  const char *Name;
  unsigned Width;
};
const SignalDecl Signals[] = {{"en", 1}, {"count", 16}, {"acc", 200}};
enum { En, Count, Acc, NumSignals };

/// One step's state variables, indexed like Signals.
using State = std::vector<z3::expr>;

State makeState(z3::context &C, unsigned Step) {
  State S;
  for (const SignalDecl &D : Signals)
    S.push_back(C.bv_const(
        (std::string(D.Name) + "@" + std::to_string(Step)).c_str(), D.Width));
  return S;
}

z3::expr initial(z3::context &C, const State &S) {
  // acc starts with its top bit set:
  // 0x8badf00d0123456789abcdef0123456789abcdeffedcba9876.
  z3::expr Acc0 = C.bv_val("876782081174518707988371859794031910075134769622"
                           "551872837750",
                           200);
  return S[Count] == C.bv_val(0, 16) && S[Acc] == Acc0;
}

z3::expr transition(z3::context &C, const State &Cur, const State &Next) {
  z3::expr Rotated = z3::shl(Cur[Acc], 5) | z3::lshr(Cur[Acc], 195);
  z3::expr Mixed = z3::zext(Cur[Count] * C.bv_val(0x9e37, 16), 184) ^
                   z3::shl(z3::zext(Cur[Count], 184), 150);
  return Next[Count] == Cur[Count] + z3::zext(Cur[En], 15) &&
         Next[Acc] == (Rotated ^ Mixed);
}

z3::expr holds(z3::context &C, const State &S) {
  switch (PropertyOpt) {
  case Property::CountBelow3:
    return S[Count] != C.bv_val(3, 16);
  case Property::AccTopByte:
    return !(S[En] == C.bv_val(1, 1) &&
             S[Acc].extract(199, 192) == C.bv_val(0xa5, 8));
  case Property::CountNoWrap:
    return S[Count] != C.bv_val(0xffff, 16);
  }
  return C.bool_val(true);
}

/// The checker's state arrays: per signal, the values of every step as
/// 64-bit words, lowest word first.
struct StateArrays {
  std::vector<uint64_t> Words[NumSignals];

  static unsigned wordsPerValue(unsigned Signal) {
    return APInt::getNumWords(Signals[Signal].Width);
  }
  const uint64_t *value(unsigned Signal, unsigned Step) const {
    return &Words[Signal][Step * wordsPerValue(Signal)];
  }
};

StateArrays readModel(const z3::model &M, const std::vector<State> &Run) {
  StateArrays A;
  for (const State &S : Run) {
    for (unsigned I = 0; I != NumSignals; ++I) {
      z3::expr V = M.eval(S[I], /*model_completion=*/true);
      APInt Value(Signals[I].Width, Z3_get_numeral_string(V.ctx(), V), 10);
      A.Words[I].insert(A.Words[I].end(), Value.getRawData(),
                        Value.getRawData() + Value.getNumWords());
    }
  }
  return A;
}

std::optional<APInt> decode(const void *Handle, unsigned Width) {
  auto *Words = static_cast<const uint64_t *>(Handle);
  return APInt(Width, ArrayRef<uint64_t>(Words, APInt::getNumWords(Width)));
}

double millisecondsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now() - Start)
      .count();
}

} // namespace

int main(int Argc, char **Argv) {
  cl::HideUnrelatedOptions(Category);
  cl::SetVersionPrinter([](raw_ostream &OS) { OS << "tiny-bmc 0.1.0\n"; });
  if (!cl::ParseCommandLineOptions(
          Argc, Argv,
          "tiny-bmc: bounded model checking of a built-in design with Z3\n\n"
          "  Inputs: en (1 bit). State: count (16 bits), acc (200 bits).\n"
          "  count' = count + en;\n"
          "  acc' = rotl(acc, 5) ^ (count * 0x9e37) ^ (count << 150), "
          "count * 0x9e37 in 16 bits.\n\n"
          "  Prints the first counterexample found, shortest first, and "
          "exits 0;\n"
          "  exits 1 when the property holds up to the bound, 2 on bad "
          "arguments,\n"
          "  3 when the solver gives up.\n",
          &errs()))
    return 2;

  z3::context C;
  z3::solver Solver(C);
  std::vector<State> Run = {makeState(C, 0)};
  Solver.add(initial(C, Run[0]));

  auto SolverStart = std::chrono::steady_clock::now();
  std::optional<z3::model> Model;
  for (unsigned K = 0; K <= Bound; ++K) {
    if (K) {
      Run.push_back(makeState(C, K));
      Solver.add(transition(C, Run[K - 1], Run[K]));
    }
    Solver.push();
    Solver.add(!holds(C, Run[K]));
    z3::check_result R = Solver.check();
    if (R == z3::sat) {
      Model = Solver.get_model();
      break;
    }
    if (R == z3::unknown) {
      errs() << "tiny-bmc: the solver gave up at step " << K << ": "
             << Solver.reason_unknown() << "\n";
      return 3;
    }
    Solver.pop();
  }
  double SolverMs = millisecondsSince(SolverStart);

  if (!Model) {
    outs() << "no counterexample up to bound " << Bound << "\n";
    if (Timing)
      errs() << format("solver: %.3f ms\n", SolverMs);
    return 1;
  }

  StateArrays Arrays = readModel(*Model, Run);
  norvex::bmc::BMCTrace Trace("top");
  for (const SignalDecl &D : Signals)
    Trace.addSignal(D.Name, D.Width);
  for (unsigned Step = 0; Step != Run.size(); ++Step)
    for (unsigned I = 0; I != NumSignals; ++I)
      Trace.record(Step, I, Arrays.value(I, Step));

  auto PrintStart = std::chrono::steady_clock::now();
  bool Whole = Trace.printTextTrace(outs(), decode);
  outs().flush();
  double PrintMs = millisecondsSince(PrintStart);
  if (Timing)
    errs() << format("solver: %.3f ms, printing: %.3f ms, steps: %zu\n",
                     SolverMs, PrintMs, Run.size());
  if (!Whole) {
    errs() << "tiny-bmc: the counterexample could not be printed whole\n";
    return 3;
  }
  return 0;
}
