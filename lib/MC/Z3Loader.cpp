//===- Z3Loader.cpp - Opening the Z3 module on first use ------------------===//
///
/// \file
/// The Z3 engine, backend and check as the rest of the checker sees them:
/// each opens libNORVEXMCZ3.so on its first call, found by the tool's run
/// path, and calls through the module's table. A module or libz3 that
/// cannot be loaded is an error of the call, not of the process.
///
//===----------------------------------------------------------------------===//

#include "Z3Module.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Z3.h"
#include <dlfcn.h>
#include <string>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// The module's table, or why it could not be had.
struct Loaded {
  const Z3Module *Table = nullptr;
  std::string Failure;
};

Loaded open() {
  // dlopen is called from this executable's code, so the executable's run
  // path finds the module. The module stays loaded: Z3 keeps global state.
  void *Handle = dlopen(NORVEX_MC_Z3_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
  if (!Handle)
    return {nullptr, dlerror()};
  auto *Entry = reinterpret_cast<const Z3Module *(*)()>(
      dlsym(Handle, NORVEX_MC_Z3_ENTRY));
  if (!Entry)
    return {nullptr, std::string(NORVEX_MC_Z3_MODULE_FILE) + " has no " +
                         NORVEX_MC_Z3_ENTRY};
  const Z3Module *Table = Entry();
  if (Table->ModuleVersion != Z3Module::Version)
    return {nullptr, std::string(NORVEX_MC_Z3_MODULE_FILE) +
                         " is of another version of the checker"};
  return {Table, ""};
}

Expected<const Z3Module &> getModule() {
  static const Loaded L = open();
  if (!L.Table)
    return createStringError(std::errc::no_such_file_or_directory,
                             "cannot load Z3: %s", L.Failure.c_str());
  return *L.Table;
}

} // namespace

Expected<std::unique_ptr<Backend>>
norvex::mc::createZ3Backend(const Model &M, Start From,
                            const EngineOptions &Opts) {
  Expected<const Z3Module &> Z3 = getModule();
  if (!Z3)
    return Z3.takeError();
  return Z3->CreateBackend(M, From, Opts);
}

Expected<std::string>
norvex::mc::checkWithZ3(const Model &M, const Run &Replayed, unsigned Bad) {
  Expected<const Z3Module &> Z3 = getModule();
  if (!Z3)
    return Z3.takeError();
  return Z3->Check(M, Replayed, Bad);
}

Expected<std::unique_ptr<Engine>>
norvex::mc::createZ3Engine(const Model &M, const EngineOptions &Opts) {
  // The module is opened now, so that a missing one fails before a search.
  if (Expected<const Z3Module &> Z3 = getModule(); !Z3)
    return Z3.takeError();
  return createBmc(
      M, [&M, Opts](Start From) { return createZ3Backend(M, From, Opts); });
}
