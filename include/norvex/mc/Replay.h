//===- Replay.h - Recompute a run from its free values ----------*- C++ -*-===//
///
/// \file
/// Replays an engine's counterexample with the concrete evaluator alone:
/// from the inputs and the free state values the engine chose, every other
/// value is computed again, and every init, constraint and the bad property
/// are checked. The replayed run, not the engine's, is what gets printed.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_REPLAY_H
#define NORVEX_MC_REPLAY_H

#include "norvex/btor2/Model.h"
#include "norvex/mc/Engine.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/StringRef.h"
#include <string>

namespace norvex {
namespace mc {

/// Re-runs \p M on the inputs and free states of \p Cex. Fills \p Replayed
/// and returns the empty string when every init and constraint holds, the
/// bad property holds at the last step and every input and state equals the
/// engine's value; otherwise returns what disagreed first.
std::string replay(const btor2::Model &M, const Counterexample &Cex,
                   Run &Replayed);

/// Returns the name under which input, state or output \p N is printed:
/// its symbol, or input<ID>, state<ID> and output<ID> after its node id.
std::string signalName(const btor2::Node &N);

/// Says that \p N at \p Step is \p Simulated by simulation but \p Other by
/// \p Source, for instance "in the engine's run".
std::string describeMismatch(const btor2::Node &N, unsigned Step,
                             const llvm::APInt &Simulated,
                             const llvm::APInt &Other, llvm::StringRef Source);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_REPLAY_H
