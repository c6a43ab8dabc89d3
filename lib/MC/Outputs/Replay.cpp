//===- Replay.cpp - Recompute a run from its free values ------------------===//
///
/// \file
/// The replay walks the steps in order with the concrete evaluator: inputs
/// and free states come from the engine's run, every state with a next
/// value is computed from the step before, and the result is compared with
/// what the engine said. On the way it collects the cells of the arrays
/// that the run reads or writes, which the trace prints.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Replay.h"
#include "norvex/btor2/Eval.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallString.h"
#include <map>
#include <set>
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
  return describeMismatch(N, Step, Replayed, Engine, "in the engine's run");
}

/// Whether state \p S, which has an init, holds its init value at step 0.
bool initHolds(const Model &M, const StateInfo &S, ArrayRef<APInt> Values,
               ArrayRef<ArrayValue> Arrays) {
  const Node &N = M.Nodes[S.Node];
  if (!N.isArray())
    return Values[S.Node] == operandValue(*S.Init, Values);
  if (M.Nodes[S.Init->Node].isArray())
    return Arrays[S.Node] == Arrays[S.Init->Node];
  return Arrays[S.Node] ==
         ArrayValue(N.IndexWidth, operandValue(*S.Init, Values));
}

/// Collects the indices a run reads or writes, for each group of arrays
/// that one is made from another: a write and the array it writes to, an
/// ite and its two arrays, a state and its init and next arrays, and the
/// two sides of an equality. Every array input and state is printed with
/// the cells of its group.
class CellTracker {
public:
  explicit CellTracker(const Model &M) : M(M), Parent(M.Nodes.size()) {
    for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I)
      Parent[I] = I;
    for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I) {
      const Node &N = M.Nodes[I];
      if (N.Kind == Op::Write || (N.Kind == Op::Ite && N.isArray()))
        for (Operand O : N.Args)
          if (M.Nodes[O.Node].isArray())
            unite(I, O.Node);
      bool Links = N.Kind == Op::Init || N.Kind == Op::Next ||
                   ((N.Kind == Op::Eq || N.Kind == Op::Neq) &&
                    M.Nodes[N.Args[0].Node].isArray());
      if (Links && M.Nodes[N.Args[1].Node].isArray())
        unite(N.Args[0].Node, N.Args[1].Node);
    }
  }

  /// Adds the indices of the reads and writes of one step, evaluated.
  void addStep(ArrayRef<APInt> Values) {
    for (const Node &N : M.Nodes)
      if (N.Kind == Op::Read || N.Kind == Op::Write)
        Indices[find(N.Args[0].Node)].insert(operandValue(N.Args[1], Values));
  }

  /// Returns the indices of each array input and state.
  std::map<unsigned, std::vector<APInt>> take() {
    std::map<unsigned, std::vector<APInt>> Result;
    for (unsigned Index : M.Signals) {
      if (!M.Nodes[Index].isArray())
        continue;
      const IndexSet &Set = Indices[find(Index)];
      Result[Index].assign(Set.begin(), Set.end());
    }
    return Result;
  }

private:
  using IndexSet = std::set<APInt, ArrayValue::IndexLess>;
  const Model &M;
  std::vector<unsigned> Parent;
  std::map<unsigned, IndexSet> Indices;

  unsigned find(unsigned I) {
    while (Parent[I] != I)
      I = Parent[I] = Parent[Parent[I]];
    return I;
  }
  void unite(unsigned A, unsigned B) { Parent[find(A)] = find(B); }
};

} // namespace

std::string norvex::mc::signalName(const Node &N) {
  if (!N.Symbol.empty())
    return N.Symbol;
  const char *Kind = N.Kind == Op::Input    ? "input"
                     : N.Kind == Op::Output ? "output"
                                            : "state";
  return Kind + std::to_string(N.Id);
}

std::string norvex::mc::describeMismatch(const Node &N, unsigned Step,
                                         const APInt &Simulated,
                                         const APInt &Other, StringRef Source) {
  return signalName(N) + " at step " + std::to_string(Step) + " is " +
         hex(Simulated) + " by simulation but " + hex(Other) + " " +
         Source.str();
}

std::string norvex::mc::replay(const Model &M, const Counterexample &Cex,
                               Run &Replayed) {
  const Run &Engine = Cex.Values;
  unsigned K = Cex.Step;
  std::vector<APInt> Values(M.Nodes.size()), Previous(M.Nodes.size());
  bool HasArrays = M.hasArrays();
  std::vector<ArrayValue> Arrays(HasArrays ? M.Nodes.size() : 0),
      PreviousArrays(Arrays.size());
  CellTracker Cells(M);
  Replayed = Run();
  Replayed.resize(K + 1);
  for (unsigned Step = 0; Step <= K; ++Step) {
    for (unsigned Index : M.Inputs) {
      const Node &N = M.Nodes[Index];
      if (N.isArray())
        Arrays[Index] = Engine.arrayOf(N, Step);
      else
        Values[Index] = Engine.of(N, Step);
    }
    for (const StateInfo &S : M.States) {
      const Node &N = M.Nodes[S.Node];
      bool Free = !Step || !S.Next;
      if (N.isArray())
        Arrays[S.Node] =
            Free ? Engine.arrayOf(N, Step) : PreviousArrays[S.Next->Node];
      else
        Values[S.Node] =
            Free ? Engine.of(N, Step) : operandValue(*S.Next, Previous);
    }
    evaluateStep(M, Values, Arrays);
    if (HasArrays)
      Cells.addStep(Values);

    if (Step == 0)
      for (const StateInfo &S : M.States)
        if (S.Init && !initHolds(M, S, Values, Arrays))
          return "state " + signalName(M.Nodes[S.Node]) +
                 " at step 0 differs from its init value";
    for (auto [Position, C] : enumerate(M.Constraints))
      if (!operandValue(C, Values).isOne())
        return "constraint " + std::to_string(Position) + " fails at step " +
               std::to_string(Step);

    for (unsigned Index : M.Signals) {
      const Node &N = M.Nodes[Index];
      if (N.isArray()) {
        Replayed.append(N, Step, APInt(1, 0), Arrays[Index]);
        if (Arrays[Index] != Engine.arrayOf(N, Step))
          return signalName(N) + " at step " + std::to_string(Step) +
                 " differs between simulation and the engine's run";
        continue;
      }
      Replayed.append(N, Step, Values[Index]);
      if (Values[Index] != Engine.of(N, Step))
        return differs(N, Step, Values[Index], Engine.of(N, Step));
    }
    Replayed.Outputs.emplace_back();
    for (const OutputInfo &O : M.Outputs)
      Replayed.Outputs.back().push_back(operandValue(O.Value, Values));
    std::swap(Values, Previous);
    std::swap(Arrays, PreviousArrays);
  }
  if (!operandValue(M.Bads[Cex.Bad], Previous).isOne())
    return "bad property b" + std::to_string(Cex.Bad) + " is 0 at step " +
           std::to_string(K);
  Replayed.Cells = Cells.take();
  return "";
}
