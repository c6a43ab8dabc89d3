//===- FrameBuilder.h - The order in which a frame is built -----*- C++ -*-===//
///
/// \file
/// Every unrolling, on either solver, builds a frame the same way: first
/// the values that read no state of the frame, so that an init value that
/// reads none can be the state's term itself; then each state, from the
/// next value of the frame before, its init value, or fresh; then the
/// values that read states; last the equations of the init values that
/// read states. buildFrame is that order, over a builder that makes the
/// terms of its own solver. Nothing outside the model's cone of influence
/// is made, unless the caller asks for the whole model.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_CORE_FRAMEBUILDER_H
#define NORVEX_MC_CORE_FRAMEBUILDER_H

#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"

namespace norvex {
namespace mc {

/// Where the value of a state comes from in one frame.
enum class StateSource {
  /// The next value of the frame before.
  Next,
  /// Its init value, which reads no state: the very term.
  Init,
  /// A fresh value: an input-like state, or any state of a free start.
  Fresh,
  /// A fresh value, made equal to its init value, which reads states, once
  /// the frame's terms exist.
  InitEquation,
};

/// Returns where the value of state \p S comes from at frame \p K of an
/// unrolling that starts as \p From.
inline StateSource getStateSource(const btor2::Model &M,
                                  const btor2::StateInfo &S, unsigned K,
                                  Start From) {
  if (K)
    return S.Next ? StateSource::Next : StateSource::Fresh;
  if (From == Start::Free || !S.Init)
    return StateSource::Fresh;
  return M.ReadsState[S.Init->Node] ? StateSource::InitEquation
                                    : StateSource::Init;
}

/// Makes the terms of frame \p K of \p M in the order above. \p B has:
///   void makeValue(unsigned Node): a value node other than a state;
///   bool makeState(const StateInfo &S, unsigned Position, StateSource Src):
///     returns, for InitEquation, whether the init equation is still
///     needed (a builder may have made the state its init value's term);
///   void equateInit(const StateInfo &S): the init equations, in the order
///     of the states.
/// With \p WholeModel, the nodes outside the cone of influence are made too.
template <typename Builder>
void buildFrame(const btor2::Model &M, unsigned K, Start From, Builder &B,
                bool WholeModel = false) {
  auto MakeValues = [&](bool OfStates) {
    for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I) {
      const btor2::Node &N = M.Nodes[I];
      if (N.isValue() && N.Kind != btor2::Op::State &&
          M.ReadsState[I] == OfStates && (WholeModel || M.InCone[I]))
        B.makeValue(I);
    }
  };
  MakeValues(/*OfStates=*/false);
  llvm::SmallVector<const btor2::StateInfo *, 8> Equations;
  for (auto [Position, S] : llvm::enumerate(M.States)) {
    if (!WholeModel && !M.InCone[S.Node])
      continue;
    StateSource Source = getStateSource(M, S, K, From);
    if (B.makeState(S, Position, Source) && Source == StateSource::InitEquation)
      Equations.push_back(&S);
  }
  MakeValues(/*OfStates=*/true);
  for (const btor2::StateInfo *S : Equations)
    B.equateInit(*S);
}

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_CORE_FRAMEBUILDER_H
