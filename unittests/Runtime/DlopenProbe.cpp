//===- DlopenProbe.cpp - Load the runtime the way a plugin host would -----===//
///
/// \file
/// Usage: DlopenProbe <path of libNORVEXBMCRuntime.so> <its folder>
///
/// Opens the runtime with dlopen, checks that the loader found LLVM Support
/// in the runtime's own folder through its run path, closes it, and checks
/// that it stays loaded. Exits 0 when all holds; otherwise says why on
/// standard error. Links nothing but the C library, so that nothing is
/// loaded before the runtime asks for it.
///
//===----------------------------------------------------------------------===//

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>

namespace {

/// Returns the path the loader used for the loaded object whose file name is
/// \p FileName, or an empty string.
std::string loadedPath(const char *FileName) {
  struct Search {
    const char *FileName;
    std::string Path;
  } S{FileName, {}};
  dl_iterate_phdr(
      [](dl_phdr_info *Info, size_t, void *Data) {
        auto *S = static_cast<Search *>(Data);
        const char *Slash = std::strrchr(Info->dlpi_name, '/');
        if (Slash && std::strcmp(Slash + 1, S->FileName) == 0) {
          S->Path = Info->dlpi_name;
          return 1;
        }
        return 0;
      },
      &S);
  return S.Path;
}

int fail(const char *What, const char *Detail = "") {
  std::fprintf(stderr, "DlopenProbe: %s%s\n", What, Detail);
  return 1;
}

} // namespace

int main(int Argc, char **Argv) {
  if (Argc != 3)
    return fail("usage: DlopenProbe <runtime path> <its folder>");
  if (!loadedPath("libLLVMSupport.so").empty())
    return fail("LLVM Support is loaded before the runtime");

  void *Handle = dlopen(Argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!Handle)
    return fail("dlopen failed: ", dlerror());
  // norvex::bmc::BMCTrace::BMCTrace(llvm::StringRef)
  if (!dlsym(Handle, "_ZN6norvex3bmc8BMCTraceC1EN4llvm9StringRefE"))
    return fail("the constructor is not exported");

  // The loader names it by the expanded run path entry, $ORIGIN/../lib.
  std::string Support = loadedPath("libLLVMSupport.so");
  std::string Expected = std::string(Argv[2]) + "/libLLVMSupport.so";
  char *Real = realpath(Support.c_str(), nullptr);
  char *RealExpected = realpath(Expected.c_str(), nullptr);
  bool Same = Real && RealExpected && std::strcmp(Real, RealExpected) == 0;
  std::free(Real);
  std::free(RealExpected);
  if (!Same)
    return fail("LLVM Support was loaded from elsewhere: ", Support.c_str());

  if (dlclose(Handle) != 0)
    return fail("dlclose failed: ", dlerror());
  if (!dlopen(Argv[1], RTLD_NOW | RTLD_NOLOAD))
    return fail("the runtime was unloaded by dlclose");
  if (loadedPath("libNORVEXBMCRuntime.so").empty())
    return fail("the runtime is missing from the loaded objects");
  return 0;
}
