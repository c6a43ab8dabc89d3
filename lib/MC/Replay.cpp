//===- Replay.cpp - Recompute a run from its free values ------------------===//
///
/// \file
/// The replay walks the steps in order with the concrete evaluator: inputs
/// and free states come from the engine's run, every state with a next
/// value is computed from the step before, and the result is compared with
/// what the engine said.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Replay.h"
#include "norvex/btor2/Eval.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallString.h"
#include <utility>
#include <vector>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

std::string hex(const APInt &V) {
  SmallString<32> Digits;
  V.toString(Digits, 16, /*Signed=*/false, /*formatAsCLiteral=*/true);
  return std::string(Digits);
}

std::string differs(const Node &N, unsigned Step, const APInt &Replayed,
                    const APInt &Engine) {
  return signalName(N) + " at step " + std::to_string(Step) + " is " +
         hex(Replayed) + " by simulation but " + hex(Engine) +
         " in the engine's run";
}

} // namespace

std::string norvex::mc::signalName(const Node &N) {
  if (!N.Symbol.empty())
    return N.Symbol;
  return (N.Kind == Op::Input ? "input" : "state") + std::to_string(N.Id);
}

std::string norvex::mc::replay(const Model &M, const Counterexample &Cex,
                               Run &Replayed) {
  const Run &Engine = Cex.Values;
  unsigned K = Cex.Step;
  std::vector<APInt> Values(M.Nodes.size()), Previous(M.Nodes.size());
  Replayed = Run();
  Replayed.resize(K + 1);
  for (unsigned Step = 0; Step <= K; ++Step) {
    for (unsigned Index : M.Inputs)
      Values[Index] = Engine.of(M.Nodes[Index], Step);
    for (const StateInfo &S : M.States) {
      const Node &N = M.Nodes[S.Node];
      Values[S.Node] = !Step || !S.Next ? Engine.of(N, Step)
                                        : operandValue(*S.Next, Previous);
    }
    evaluateStep(M, Values);

    if (Step == 0)
      for (const StateInfo &S : M.States)
        if (S.Init && Values[S.Node] != operandValue(*S.Init, Values))
          return "state " + signalName(M.Nodes[S.Node]) +
                 " at step 0 differs from its init value";
    for (auto [Position, C] : enumerate(M.Constraints))
      if (!operandValue(C, Values).isOne())
        return "constraint " + std::to_string(Position) + " fails at step " +
               std::to_string(Step);

    for (unsigned Index : M.Inputs)
      Replayed.Inputs[Step].push_back(Values[Index]);
    for (const StateInfo &S : M.States)
      Replayed.States[Step].push_back(Values[S.Node]);
    for (unsigned Index : M.Signals) {
      const Node &N = M.Nodes[Index];
      if (Values[Index] != Engine.of(N, Step))
        return differs(N, Step, Values[Index], Engine.of(N, Step));
    }
    std::swap(Values, Previous);
  }
  if (!operandValue(M.Bads[Cex.Bad], Previous).isOne())
    return "bad property b" + std::to_string(Cex.Bad) + " is 0 at step " +
           std::to_string(K);
  return "";
}
