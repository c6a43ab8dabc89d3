//===- Z3Backend.h - What the Z3 module implements --------------*- C++ -*-===//
///
/// \file
/// The functions of the Z3 module behind its table, and the helpers its
/// files share. Only files of the module include this header.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_Z3BACKEND_H
#define NORVEX_MC_Z3BACKEND_H

#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
#include "llvm/ADT/APInt.h"
#include "llvm/Support/Error.h"
#include <memory>
#include <string>
#include <z3++.h>

namespace norvex {
namespace mc {

/// Creates the backend on Z3's incremental SMT core.
llvm::Expected<std::unique_ptr<Backend>>
createZ3BackendInModule(const btor2::Model &M, Start From,
                        const EngineOptions &Opts);

/// The check of a replayed run on the unfolded model; see checkWithZ3.
llvm::Expected<std::string>
checkWithZ3InModule(const btor2::Model &M, const Run &Replayed, unsigned Bad);

/// Returns Z3's error as an llvm::Error.
llvm::Error z3Error(const z3::exception &E);

/// Returns Z3's value of \p Term under \p Z3Model, completing the model for
/// constants it left free.
llvm::APInt evalInModel(z3::model &Z3Model, const z3::expr &Term,
                        unsigned Width);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_Z3BACKEND_H
