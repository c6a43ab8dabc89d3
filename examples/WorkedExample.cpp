//===- WorkedExample.cpp - The smallest client of the trace runtime -------===//
///
/// \file
/// Records a two-step counterexample of an enable bit and a 16-bit counter
/// and prints it to standard output. The values live in the client's own
/// memory as 64-bit words; the trace holds only their addresses. It
/// includes nothing but the runtime's header and the stream it prints to.
///
/// Exits 0 when the whole trace was printed, 1 otherwise.
///
//===----------------------------------------------------------------------===//

#include "norvex/bmc/BMCTrace.h"
#include "llvm/Support/raw_ostream.h"

int main() {
  // The checker's state: one word per step and signal.
  const uint64_t En[] = {1, 1};
  const uint64_t Count[] = {0, 171};

  norvex::bmc::BMCTrace Trace("top");
  uint64_t EnIndex = Trace.addSignal("en", 1);
  uint64_t CountIndex = Trace.addSignal("count", 16);
  for (uint64_t Step = 0; Step != 2; ++Step) {
    Trace.record(Step, EnIndex, &En[Step]);
    Trace.record(Step, CountIndex, &Count[Step]);
  }

  auto Decode = [](const void *Handle,
                   unsigned Width) -> std::optional<llvm::APInt> {
    auto *Words = static_cast<const uint64_t *>(Handle);
    return llvm::APInt(Width, llvm::APInt::getNumWords(Width), Words);
  };
  return Trace.printTextTrace(llvm::outs(), Decode) ? 0 : 1;
}
