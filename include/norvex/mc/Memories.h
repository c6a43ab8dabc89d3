//===- Memories.h - Proofs over abstracted memories -------------*- C++ -*-===//
///
/// \file
/// An engine that proves a model with memories on a model of its own in
/// which every array is abstracted: a few tracked cells per array state,
/// each at an address chosen once and kept, and every other read a fresh
/// value. The abstraction has every run of the model, so a proof of it is a
/// proof of the model, and its bad properties hold only where the reads
/// they make are at tracked cells, which keeps every counterexample of the
/// model. A counterexample of the abstraction is searched again on the
/// model by bounded model checking: found, it is the answer; not found, the
/// engine runs on the model itself, with every cell of its memories (split
/// into words by IC3 where they are small enough).
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_MEMORIES_H
#define NORVEX_MC_MEMORIES_H

#include "norvex/btor2/Model.h"
#include "norvex/mc/BackendFactory.h"
#include "norvex/mc/Engine.h"
#include "norvex/mc/EngineOptions.h"
#include "llvm/Support/Error.h"
#include <functional>
#include <memory>

namespace norvex {
namespace mc {

/// Which models an engine proves over abstracted memories.
enum class AbstractMemories {
  /// None: the engine runs on the model itself.
  Never,
  /// Those whose arrays are too large to split into words (see
  /// SmallArrays.h).
  Large,
  /// Every model with an array in its cone of influence.
  Always,
};

/// Which engines prove over abstracted memories.
struct MemoryOptions {
  AbstractMemories Ic3 = AbstractMemories::Always;
  AbstractMemories KInduction = AbstractMemories::Large;
};

/// Makes an engine for a model, which outlives it.
using EngineFor = std::function<llvm::Expected<std::unique_ptr<Engine>>(
    const btor2::Model &)>;

/// Creates the engine that \p MakeEngine makes, run on the abstraction of
/// \p M's memories when \p When asks for it (see the file comment), with
/// counterexamples of the abstraction searched again on \p M by bounded
/// model checking on \p MakeBackend. A proof of the abstraction by IC3
/// carries a certificate over \p M's own states and arrays (see
/// writeMemoryCertificate), checked by bounded model checking on fresh
/// bit-level backends before it is returned.
/// Without an array in \p M's cone of influence, or when \p When does not
/// take \p M, it is \p MakeEngine's engine on \p M itself.
llvm::Expected<std::unique_ptr<Engine>>
createMemoryAbstraction(const btor2::Model &M, AbstractMemories When,
                        EngineFor MakeEngine, BackendFactory MakeBackend,
                        const EngineOptions &Opts);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_MEMORIES_H
