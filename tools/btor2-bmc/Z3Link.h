//===- Z3Link.h - How btor2-bmc and btor2-bmc-z3 reach Z3 -------*- C++ -*-===//
///
/// \file
/// Z3's backend, engine and check as the executable being built reaches
/// them. btor2-bmc-z3 links Z3 (NORVEX_BMC_LINKS_Z3) and calls it; btor2-bmc
/// does not, and hands every run that asks for Z3 to btor2-bmc-z3 before
/// the search (handOverToZ3), so that its calls here only fail. The file
/// is compiled once per executable, with that executable's macros.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_Z3LINK_H
#define NORVEX_TOOLS_BTOR2_BMC_Z3LINK_H

#include "norvex/btor2/Model.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
#include "llvm/Support/Error.h"
#include <memory>
#include <string>

namespace norvex::bmc {

/// Creates Z3's backend on \p M from \p From, as mc::createZ3Backend does.
llvm::Expected<std::unique_ptr<mc::Backend>>
createZ3BackendHere(const btor2::Model &M, mc::Start From,
                    const mc::EngineOptions &Opts,
                    const mc::Z3Options &Settings);

/// Creates Z3's own bounded model checker on \p M, as mc::createZ3Engine
/// does.
llvm::Expected<std::unique_ptr<mc::Engine>>
createZ3EngineHere(const btor2::Model &M, const mc::EngineOptions &Opts,
                   const mc::Z3Options &Z3, const mc::SatOptions &Sat);

/// Has Z3 check \p Replayed, which must reach bad property \p Bad, on the
/// unfolded model, as mc::checkWithZ3 does.
llvm::Expected<std::string>
checkWithZ3Here(const btor2::Model &M, const mc::Run &Replayed, unsigned Bad);

#if !NORVEX_BMC_LINKS_Z3
/// Runs the Z3 tool beside this executable in place of this process, on the
/// same arguments \p Argv; returns only if it cannot, with the exit status
/// after a message.
int handOverToZ3(char **Argv);
#endif

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_Z3LINK_H
