//===- HeaderClient.cpp - A client that includes only the public header ---===//
///
/// \file
/// Builds, decodes and prints a trace with nothing included but the runtime's
/// header and the stream it prints to: the header must make complete every
/// type a client constructs or returns, the decoded APInt included. Compiled
/// into the unit tests, which check what it prints.
///
//===----------------------------------------------------------------------===//

#include "norvex/bmc/BMCTrace.h"
#include "llvm/Support/raw_ostream.h"

namespace norvex {
namespace testing {

/// Prints a two-step trace of a 1-bit and a 100-bit signal, decoded from
/// 64-bit words by a lambda; returns what printTextTrace returned.
bool printFromHeaderOnlyClient(llvm::raw_ostream &OS) {
  static const uint64_t Bit[] = {1, 0};
  static const uint64_t Wide[][2] = {{0x0123456789abcdef, 0xf}, {0, 0}};

  bmc::BMCTrace Trace("client");
  uint64_t BitIndex = Trace.addSignal("bit", 1);
  uint64_t WideIndex = Trace.addSignal("wide", 100);
  for (uint64_t Step = 0; Step != 2; ++Step) {
    Trace.record(Step, BitIndex, &Bit[Step]);
    Trace.record(Step, WideIndex, Wide[Step]);
  }
  auto Decode = [](const void *Handle,
                   unsigned Width) -> std::optional<llvm::APInt> {
    auto *Words = static_cast<const uint64_t *>(Handle);
    llvm::APInt Value(Width, llvm::APInt::getNumWords(Width), Words);
    return Value;
  };
  return Trace.printTextTrace(OS, Decode);
}

} // namespace testing
} // namespace norvex
