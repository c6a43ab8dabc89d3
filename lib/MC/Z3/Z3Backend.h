//===- Z3Backend.h - What the files on Z3 share -----------------*- C++ -*-===//
///
/// \file
/// The helpers that the files on Z3 share. Only they include this header,
/// and z3++.h, whose API reports errors by exception.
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

/// Returns Z3's error as an llvm::Error.
llvm::Error z3Error(const z3::exception &E);

/// Creates the backend on Z3, as createZ3Backend does; each time one of its
/// solves answers Unknown because Z3's model breaks the query however it is
/// asked again, \p BrokenModel, if not null, gets the reason.
llvm::Expected<std::unique_ptr<Backend>>
createZ3Backend(const btor2::Model &M, Start From, const EngineOptions &Opts,
                const Z3Options &Settings,
                std::shared_ptr<std::string> BrokenModel);

/// Returns Z3's value of \p Term under \p Z3Model, completing the model for
/// constants it left free.
llvm::APInt evalInModel(z3::model &Z3Model, const z3::expr &Term,
                        unsigned Width);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_Z3BACKEND_H
