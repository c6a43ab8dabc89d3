//===- DlopenClient.cpp - Load the runtime into a process using libLLVM ---===//
///
/// \file
/// Usage: DlopenClient <path of libNORVEXBMCRuntime.so>
///
/// A host that links the whole-LLVM shared library and opens the runtime as
/// a plug-in would: with dlopen, calling its exported operations through the
/// addresses dlsym gives. Prints the worked example's trace to llvm::outs()
/// and exits 0 when the runtime printed all of it; otherwise says why on
/// standard error and exits 1.
///
//===----------------------------------------------------------------------===//

#include "norvex/bmc/BMCTrace.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <optional>

using norvex::bmc::BMCTrace;

namespace {

// The exported operations as plain functions: the Itanium C++ ABI passes
// `this` as the first argument.
using ConstructFn = void (*)(BMCTrace *, llvm::StringRef);
using AddSignalFn = uint64_t (*)(BMCTrace *, llvm::StringRef, unsigned);
using RecordFn = void (*)(BMCTrace *, uint64_t, uint64_t, const void *);
using DecodeFn =
    llvm::function_ref<std::optional<llvm::APInt>(const void *, unsigned)>;
using PrintFn = bool (*)(const BMCTrace *, llvm::raw_ostream &, DecodeFn);

struct Runtime {
  ConstructFn Construct;
  AddSignalFn AddSignal;
  RecordFn Record;
  PrintFn Print;
};

template <typename FnT> bool lookUp(void *Handle, const char *Name, FnT &Fn) {
  Fn = reinterpret_cast<FnT>(dlsym(Handle, Name));
  if (!Fn)
    std::fprintf(stderr, "DlopenClient: %s is not exported\n", Name);
  return Fn != nullptr;
}

bool lookUpRuntime(void *Handle, Runtime &R) {
  return lookUp(Handle, "_ZN6norvex3bmc8BMCTraceC1EN4llvm9StringRefE",
                R.Construct) &&
         lookUp(Handle, "_ZN6norvex3bmc8BMCTrace9addSignalEN4llvm9StringRefEj",
                R.AddSignal) &&
         lookUp(Handle, "_ZN6norvex3bmc8BMCTrace6recordEmmPKv", R.Record) &&
         lookUp(Handle,
                "_ZNK6norvex3bmc8BMCTrace14printTextTraceERN4llvm11raw_"
                "ostreamENS2_12function_refIFSt8optionalINS2_5APIntEEPKvjEEE",
                R.Print);
}

/// The worked example, through \p R.
bool printWorkedExample(const Runtime &R) {
  const uint64_t En[] = {1, 1};
  const uint64_t Count[] = {0, 171};

  alignas(BMCTrace) unsigned char Storage[sizeof(BMCTrace)];
  auto *Trace = reinterpret_cast<BMCTrace *>(Storage);
  R.Construct(Trace, "top");
  uint64_t EnIndex = R.AddSignal(Trace, "en", 1);
  uint64_t CountIndex = R.AddSignal(Trace, "count", 16);
  for (uint64_t Step = 0; Step != 2; ++Step) {
    R.Record(Trace, Step, EnIndex, &En[Step]);
    R.Record(Trace, Step, CountIndex, &Count[Step]);
  }
  auto Decode = [](const void *Handle,
                   unsigned Width) -> std::optional<llvm::APInt> {
    auto *Words = static_cast<const uint64_t *>(Handle);
    return llvm::APInt(Width,
                       llvm::ArrayRef(Words, llvm::APInt::getNumWords(Width)));
  };
  bool Whole = R.Print(Trace, llvm::outs(), Decode);
  Trace->~BMCTrace();
  return Whole;
}

} // namespace

int main(int Argc, char **Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: DlopenClient <runtime path>\n");
    return 1;
  }
  void *Handle = dlopen(Argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!Handle) {
    std::fprintf(stderr, "DlopenClient: dlopen failed: %s\n", dlerror());
    return 1;
  }
  Runtime R;
  if (!lookUpRuntime(Handle, R))
    return 1;
  return printWorkedExample(R) ? 0 : 1;
}
