//===- Z3.h - The engine and the second opinion on Z3 -----------*- C++ -*-===//
///
/// \file
/// What the checker asks of Z3: an engine on its SMT core, and a check of a
/// counterexample on the unfolded model, where Z3 rather than the concrete
/// evaluator computes every operator.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_Z3_H
#define NORVEX_MC_Z3_H

#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
#include <memory>
#include <string>

namespace norvex {
namespace mc {

/// Creates the engine that unrolls \p M into Z3's incremental SMT core:
/// bounded model checking, whose counterexample the concrete evaluator has
/// replayed before it is returned. Where Z3's model breaks a query however
/// it is asked again, or its run fails the replay, the engine searches again
/// from step 0 to the same bound on the bit-level backend and answers with
/// that engine's answer, which CheckResult::Note then says. \p Z3 and
/// \p Sat are the options of the two backends.
llvm::Expected<std::unique_ptr<Engine>>
createZ3Engine(const btor2::Model &M, const EngineOptions &Opts,
               const Z3Options &Z3 = {}, const SatOptions &Sat = {});

/// Builds steps 0 to the last step of \p Replayed in Z3 without folding and
/// evaluates them on its inputs and free states. Returns the empty string
/// when every input and state agrees, every init and constraint holds and
/// bad property \p Bad holds at the last step; otherwise what disagreed.
llvm::Expected<std::string> checkWithZ3(const btor2::Model &M,
                                        const Run &Replayed, unsigned Bad);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_Z3_H
