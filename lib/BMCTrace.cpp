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
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/Compiler.h"
#include "llvm/Support/raw_ostream.h"
#include <algorithm>
#include <iterator>

using namespace norvex::bmc;

namespace {
using Row = std::vector<std::optional<const void *>>;
} // namespace

BMCTrace::BMCTrace(llvm::StringRef Name) : name(Name.data(), Name.size()) {}

/// Makes sure \p V can hold \p N elements without reallocating, growing its
/// capacity geometrically so that adding one element at a time stays linear.
/// On failure \p V is left as it was.
template <typename T> static void reserveFor(std::vector<T> &V, size_t N) {
  if (V.capacity() >= N)
    return;
  size_t Max = V.max_size();
  size_t Doubled = V.capacity() > Max / 2 ? Max : 2 * V.capacity();
  V.reserve(std::max(N, Doubled));
}

// Every operation that changes the trace first does all that can fail
// (reserving, copying the name, building rows), then commits with steps that
// cannot: moves and appends into capacity already reserved. An exception
// thus leaves the trace exactly as it was before the call.

uint64_t BMCTrace::addSignal(llvm::StringRef Name, unsigned Width) {
  size_t NewCount = signals.size() + 1;
  // A row reserved but not yet extended is equal to what it was, so a
  // failure part way through this loop changes nothing that can be seen.
  for (Row &R : steps)
    reserveFor(R, NewCount);
  reserveFor(signals, NewCount);
  std::string Copy;
  if (Name.data())
    Copy.assign(Name.data(), Name.size());

  signals.push_back(Signal{std::move(Copy), Width});
  for (Row &R : steps)
    R.emplace_back();
  return signals.size() - 1;
}

void BMCTrace::ensureStep(uint64_t Step) {
  if (Step < steps.size())
    return;
  // One row past the largest index cannot be counted, so ask for the largest
  // count instead: the table then refuses it like any other step beyond its
  // maximum size, before anything is allocated.
  uint64_t Missing = Step == UINT64_MAX ? UINT64_MAX : Step - steps.size() + 1;
  if (Missing > steps.max_size() - steps.size()) {
    steps.insert(steps.end(), Missing, Row());
    return;
  }
  size_t NewSize = steps.size() + Missing;
  reserveFor(steps, NewSize);
  size_t NumSlots = signals.size();
  // Rows without slots own no memory and are made in place.
  if (NumSlots == 0) {
    steps.resize(NewSize);
    return;
  }
  // The common case of recording step by step: one new row.
  if (Missing == 1) {
    Row NewRow(NumSlots);
    steps.push_back(std::move(NewRow));
    return;
  }
  // Build every new row before the table sees any of them; the moves into
  // the reserved table cannot fail.
  std::vector<Row> NewRows;
  NewRows.reserve(Missing);
  for (uint64_t K = 0; K != Missing; ++K)
    NewRows.emplace_back(NumSlots);
  steps.insert(steps.end(), std::make_move_iterator(NewRows.begin()),
               std::make_move_iterator(NewRows.end()));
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
