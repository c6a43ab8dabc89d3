//===- BMCTrace.cpp - Counterexample trace store and printer --------------===//
///
/// \file
/// Implements BMCTrace: the step table of recorded value handles and the
/// plain-text printer. The library is built without exception handling;
/// what the standard containers raise passes through to the caller.
///
//===----------------------------------------------------------------------===//

#include "norvex/bmc/BMCTrace.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/Sequence.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/Compiler.h"
#include "llvm/Support/raw_ostream.h"

using namespace norvex::bmc;

namespace {
using Row = std::vector<std::optional<const void *>>;
} // namespace

BMCTrace::BMCTrace(llvm::StringRef Name) : name(Name.data(), Name.size()) {}

uint64_t BMCTrace::addSignal(llvm::StringRef Name, unsigned Width) {
  std::string Copy;
  if (Name.data())
    Copy.assign(Name.data(), Name.size());
  signals.push_back(Signal{std::move(Copy), Width});
  for (Row &R : steps)
    R.resize(signals.size());
  return signals.size() - 1;
}

void BMCTrace::ensureStep(uint64_t Step) {
  if (Step < steps.size())
    return;
  // One row past the largest index cannot be counted, so ask for the largest
  // count instead: the table then refuses it like any other step beyond its
  // maximum size.
  uint64_t Missing = Step == UINT64_MAX ? UINT64_MAX : Step - steps.size() + 1;
  // Refuse before the prototype exists: without exception handling here, a
  // live prototype would not be released on the way out.
  if (Missing > steps.max_size() - steps.size()) {
    steps.insert(steps.end(), Missing, Row());
    return;
  }
  // One range insertion of copies: unlike the fill form, it makes no extra
  // temporary copy of the prototype, so growing costs the prototype plus one
  // row per new step.
  Row Prototype(signals.size());
  auto Copies = llvm::map_range(llvm::seq<uint64_t>(0, Missing),
                                [&Prototype](uint64_t) { return Prototype; });
  steps.insert(steps.end(), Copies.begin(), Copies.end());
}

/// The growth path of record, kept out of line so that recording into an
/// existing step stays a bounds test and a store.
static LLVM_ATTRIBUTE_NOINLINE void recordIntoNewStep(BMCTrace &Trace,
                                                      uint64_t Step,
                                                      uint64_t SignalIndex,
                                                      const void *Value) {
  if (SignalIndex >= Trace.signals.size())
    return;
  Trace.ensureStep(Step);
  Trace.steps[Step][SignalIndex] = Value;
}

void BMCTrace::record(uint64_t Step, uint64_t SignalIndex, const void *Value) {
  if (LLVM_UNLIKELY(Step >= steps.size()))
    return recordIntoNewStep(*this, Step, SignalIndex, Value);
  // Every row holds one slot per signal, so its length is the signal count.
  Row &Slots = steps[Step];
  if (SignalIndex < Slots.size())
    Slots[SignalIndex] = Value;
}

std::optional<const void *> BMCTrace::lookup(uint64_t Step,
                                             uint64_t SignalIndex) const {
  if (Step >= steps.size() || SignalIndex >= signals.size())
    return std::nullopt;
  return steps[Step][SignalIndex];
}

bool BMCTrace::printTextTrace(
    llvm::raw_ostream &OS,
    llvm::function_ref<std::optional<llvm::APInt>(const void *, unsigned)>
        Decode) const {
  OS << "counterexample for " << llvm::StringRef(name) << ":\n";
  uint64_t NumSteps = steps.size();
  for (uint64_t K = 0; K != NumSteps; ++K) {
    OS << "cycle " << static_cast<unsigned long>(K) << ":\n";
    const Row &Slots = steps[K];
    for (size_t I = 0, E = signals.size(); I != E; ++I) {
      if (!Slots[I])
        return false;
      const Signal &S = signals[I];
      std::optional<llvm::APInt> Value = Decode(*Slots[I], S.width);
      if (!Value || Value->getBitWidth() != S.width)
        return false;
      llvm::SmallVector<char, 40> Digits;
      Value->toString(Digits, /*Radix=*/16, /*Signed=*/false,
                      /*formatAsCLiteral=*/false, /*UpperCase=*/false,
                      /*InsertSeparators=*/false);
      OS << "  " << llvm::StringRef(S.name) << " = 0x"
         << llvm::StringRef(Digits.data(), Digits.size()) << '\n';
    }
  }
  return true;
}
