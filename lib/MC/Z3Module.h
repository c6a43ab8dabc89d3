//===- Z3Module.h - The table of functions of the Z3 module -----*- C++ -*-===//
///
/// \file
/// Everything on Z3 lives in a module of its own, libNORVEXMCZ3.so, which
/// the checker opens only when Z3 is used, so that a run without it neither
/// loads libz3 nor creates a context. The module has one C entry point,
/// which returns this table; the loader (Z3Loader.cpp) and the module are
/// built from the same sources and check the version before anything else.
///
/// The tool links LLVM Support and the checker's libraries statically and
/// exports its LLVM and checker symbols, to which the module's references
/// bind: the module holds neither, so one copy of each serves the process.
/// The C++ library is shared by the tool, the module and libz3.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_Z3MODULE_H
#define NORVEX_MC_Z3MODULE_H

#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
#include "llvm/Support/Compiler.h"
#include "llvm/Support/Error.h"
#include <memory>
#include <string>

namespace norvex {
namespace mc {

/// The functions the module provides. A change to this table or to a type
/// it uses changes Version.
struct Z3Module {
  static constexpr unsigned Version = 3;

  unsigned ModuleVersion;
  llvm::Expected<std::unique_ptr<Backend>> (*CreateBackend)(
      const btor2::Model &M, Start From, const EngineOptions &Opts);
  llvm::Expected<std::string> (*Check)(const btor2::Model &M,
                                       const Run &Replayed, unsigned Bad);
};

} // namespace mc
} // namespace norvex

/// The module's file name, found by the tool's run path.
#define NORVEX_MC_Z3_MODULE_FILE "libNORVEXMCZ3.so"
/// The name of the module's entry point.
#define NORVEX_MC_Z3_ENTRY "norvex_mc_z3_module"

/// Returns the module's table; the one symbol the module exports.
extern "C" LLVM_ATTRIBUTE_VISIBILITY_DEFAULT const norvex::mc::Z3Module *
norvex_mc_z3_module();

#endif // NORVEX_MC_Z3MODULE_H
