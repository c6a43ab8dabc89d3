//===- Z3Loader.cpp - Opening the Z3 module on first use ------------------===//
///
/// \file
/// The Z3 engine, backend and check as the rest of the checker sees them:
/// each opens libNORVEXMCZ3.so on its first call, from the library folder
/// beside the executable's folder, and calls through the module's table. A
/// module or libz3 that cannot be loaded is an error of the call, not of the
/// process.
///
//===----------------------------------------------------------------------===//

#include "Z3Module.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Z3.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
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

/// The module's path: `../lib` from the executable's folder, as the run path
/// says, or the bare file name if the executable cannot be found. The path
/// is made here rather than left to dlopen, since a sanitizer's dlopen
/// interceptor calls from its own library, whose run path is not ours.
std::string getModulePath() {
  std::string Exe = sys::fs::getMainExecutable(
      nullptr, reinterpret_cast<void *>(&getModulePath));
  if (Exe.empty())
    return NORVEX_MC_Z3_MODULE_FILE;
  SmallString<256> Path(sys::path::parent_path(sys::path::parent_path(Exe)));
  sys::path::append(Path, "lib", NORVEX_MC_Z3_MODULE_FILE);
  if (!sys::fs::exists(Path))
    return NORVEX_MC_Z3_MODULE_FILE;
  return std::string(Path);
}

Loaded open() {
  // The module stays loaded: Z3 keeps global state.
  void *Handle = dlopen(getModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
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
      M, [&M, Opts](Start From) { return createZ3Backend(M, From, Opts); },
      Opts);
}
