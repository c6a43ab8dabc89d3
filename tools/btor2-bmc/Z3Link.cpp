//===- Z3Link.cpp - How btor2-bmc and btor2-bmc-z3 reach Z3 ---------------===//
///
/// \file
/// Calls Z3 where the executable links it, and otherwise fails, or runs the
/// executable that does.
///
//===----------------------------------------------------------------------===//

#include "Z3Link.h"
#if NORVEX_BMC_LINKS_Z3
#include "norvex/mc/Z3.h"
#else
#include "ExitStatus.h"
#include "Messages.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/Twine.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>
#endif

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace norvex::bmc {

#if NORVEX_BMC_LINKS_Z3
Expected<std::unique_ptr<Backend>>
createZ3BackendHere(const Model &M, Start From, const EngineOptions &Opts,
                    const Z3Options &Settings) {
  return createZ3Backend(M, From, Opts, Settings);
}

Expected<std::unique_ptr<Engine>> createZ3EngineHere(const Model &M,
                                                     const EngineOptions &Opts,
                                                     const Z3Options &Z3,
                                                     const SatOptions &Sat) {
  return createZ3Engine(M, Opts, Z3, Sat);
}

Expected<std::string> checkWithZ3Here(const Model &M, const Run &Replayed,
                                      unsigned Bad) {
  return checkWithZ3(M, Replayed, Bad);
}
#else
// Runs that use Z3 were handed to the Z3 tool before they got here.
static Error noZ3() {
  return createStringError(std::errc::operation_not_supported,
                           "Z3 runs in " NORVEX_BMC_Z3_TOOL);
}

Expected<std::unique_ptr<Backend>> createZ3BackendHere(const Model &, Start,
                                                       const EngineOptions &,
                                                       const Z3Options &) {
  return noZ3();
}

Expected<std::unique_ptr<Engine>> createZ3EngineHere(const Model &,
                                                     const EngineOptions &,
                                                     const Z3Options &,
                                                     const SatOptions &) {
  return noZ3();
}

Expected<std::string> checkWithZ3Here(const Model &, const Run &, unsigned) {
  return noZ3();
}

int handOverToZ3(char **Argv) {
  std::string Exe = sys::fs::getMainExecutable(
      Argv[0], reinterpret_cast<void *>(&handOverToZ3));
  SmallString<256> Tool(sys::path::parent_path(Exe));
  sys::path::append(Tool, NORVEX_BMC_Z3_TOOL);
  outs().flush();
  errs().flush();
  ::execv(Tool.c_str(), Argv);
  error("cannot load Z3: cannot run '" + Twine(Tool) +
        "': " + std::strerror(errno));
  return ExitUnknown;
}
#endif

} // namespace norvex::bmc
