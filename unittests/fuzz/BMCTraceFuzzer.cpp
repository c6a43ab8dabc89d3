//===- BMCTraceFuzzer.cpp - Differential fuzzer of BMCTrace ---------------===//
///
/// \file
/// Reads the input as a program of operations on two traces: construction
/// with arbitrary name bytes, addSignal with widths 0 to 300, ensureStep,
/// record with indices in range, just out of range and huge, lookup, copy,
/// move and printTextTrace. Every result is checked against a reference
/// model kept here, and every print against a text oracle built from that
/// model alone: the same bytes, the same result, the same decode calls in
/// the same order. Any difference aborts.
///
/// The decoder answers from a pool of client values made from the input:
/// some decode exactly, some to all ones (up to 300 bits), some to nothing
/// and some to a value of the wrong width.
///
//===----------------------------------------------------------------------===//

#include "norvex/bmc/BMCTrace.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/Support/raw_ostream.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using llvm::APInt;
using norvex::bmc::BMCTrace;

namespace {

/// Bounds that keep one input fast; indices beyond the table's maximum size
/// are tried separately, as they allocate nothing.
constexpr uint64_t MaxSteps = 300;
constexpr unsigned MaxSignals = 24;
constexpr uint64_t Huge = std::numeric_limits<uint64_t>::max();

[[noreturn]] void fail(const char *What) {
  std::fprintf(stderr, "BMCTraceFuzzer: %s\n", What);
  std::abort();
}

void check(bool Holds, const char *What) {
  if (!Holds)
    fail(What);
}

/// A value in the client's memory, as the decoder reads it.
struct ClientValue {
  enum Kind : uint8_t { Exact, AllOnes, Nothing, WrongWidth, NumKinds };
  Kind K;
  int Delta;                   // For WrongWidth: added to the width, not 0.
  std::vector<uint64_t> Words; // For Exact: the bits, lowest word first.
};

using Call = std::pair<const void *, unsigned>;

/// The decoder under test: a null handle decodes as zero.
std::optional<APInt> decode(const void *Handle, unsigned Width) {
  if (!Handle)
    return APInt::getZero(Width);
  const ClientValue &V = *static_cast<const ClientValue *>(Handle);
  switch (V.K) {
  case ClientValue::Exact:
    if (Width == 0)
      return APInt::getZeroWidth();
    return APInt(Width, llvm::ArrayRef<uint64_t>(V.Words));
  case ClientValue::AllOnes:
    return APInt::getAllOnes(Width);
  case ClientValue::Nothing:
    return std::nullopt;
  case ClientValue::WrongWidth:
    return APInt::getZero(unsigned(int(Width) + V.Delta));
  case ClientValue::NumKinds:
    break;
  }
  return std::nullopt;
}

/// Lower-case hexadecimal of the low \p Width bits of \p Words, without
/// leading zeros; written here from scratch, as the oracle's own.
std::string hexDigits(const std::vector<uint64_t> &Words, unsigned Width,
                      bool AllOnes) {
  std::string Digits;
  for (unsigned Nibble = (Width + 3) / 4; Nibble-- > 0;) {
    unsigned Value = 0;
    for (unsigned B = 0; B != 4; ++B) {
      unsigned Bit = Nibble * 4 + B;
      bool Set =
          Bit < Width && (AllOnes || (Bit / 64 < Words.size() &&
                                      (Words[Bit / 64] >> (Bit % 64)) & 1));
      Value |= unsigned(Set) << B;
    }
    if (Value == 0 && Digits.empty())
      continue;
    Digits += "0123456789abcdef"[Value];
  }
  return Digits.empty() ? "0" : Digits;
}

/// The reference model of one trace.
struct Model {
  std::string Name;
  std::vector<std::pair<std::string, unsigned>> Signals;
  uint64_t NumSteps = 0;
  std::map<std::pair<uint64_t, uint64_t>, const void *> Slots;

  std::optional<const void *> lookup(uint64_t Step, uint64_t Signal) const {
    if (Step >= NumSteps || Signal >= Signals.size())
      return std::nullopt;
    auto It = Slots.find({Step, Signal});
    if (It == Slots.end())
      return std::nullopt;
    return It->second;
  }

  /// The text, result and decode calls that printing must give.
  bool print(std::string &Text, std::vector<Call> &Calls) const {
    Text = "counterexample for " + Name + ":\n";
    for (uint64_t K = 0; K != NumSteps; ++K) {
      Text += "cycle " + std::to_string(K) + ":\n";
      for (uint64_t I = 0; I != Signals.size(); ++I) {
        std::optional<const void *> Slot = lookup(K, I);
        if (!Slot)
          return false;
        unsigned Width = Signals[I].second;
        Calls.emplace_back(*Slot, Width);
        std::string Digits = "0";
        if (*Slot) {
          const ClientValue &V = *static_cast<const ClientValue *>(*Slot);
          if (V.K == ClientValue::Nothing || V.K == ClientValue::WrongWidth)
            return false;
          Digits = hexDigits(V.Words, Width, V.K == ClientValue::AllOnes);
        }
        Text += "  " + Signals[I].first + " = 0x" + Digits + "\n";
      }
    }
    return true;
  }
};

/// Checks everything the trace exposes against the model.
void compare(const BMCTrace &T, const Model &M) {
  check(T.name == M.Name, "trace name differs");
  check(T.signals.size() == M.Signals.size(), "signal count differs");
  for (size_t I = 0; I != M.Signals.size(); ++I) {
    check(T.signals[I].name == M.Signals[I].first, "signal name differs");
    check(T.signals[I].width == M.Signals[I].second, "signal width differs");
  }
  check(T.steps.size() == M.NumSteps, "step count differs");
  for (uint64_t K = 0; K != M.NumSteps; ++K) {
    check(T.steps[K].size() == M.Signals.size(), "row length differs");
    for (uint64_t I = 0; I != M.Signals.size(); ++I)
      check(T.steps[K][I] == M.lookup(K, I), "slot differs");
  }
}

/// Arbitrary name bytes, zero bytes included, or one of the null forms.
/// Returns the StringRef to pass; \p Storage keeps its bytes.
llvm::StringRef consumeName(FuzzedDataProvider &In, std::string &Storage) {
  switch (In.ConsumeIntegralInRange(0, 7)) {
  case 0:
    return llvm::StringRef(nullptr, 0);
  case 1:
    return llvm::StringRef(nullptr, In.ConsumeIntegralInRange<size_t>(1, 9));
  default:
    Storage = In.ConsumeRandomLengthString(64);
    return Storage;
  }
}

/// A step index: usually near the step count, sometimes huge.
uint64_t consumeStep(FuzzedDataProvider &In, const Model &M,
                     const BMCTrace &T) {
  switch (In.ConsumeIntegralInRange(0, 15)) {
  case 0:
    return Huge;
  case 1:
    return Huge - 1;
  case 2:
    return T.steps.max_size();
  case 3:
    return T.steps.max_size() + In.ConsumeIntegralInRange<uint64_t>(1, 9);
  case 4:
    return M.NumSteps;
  default: {
    uint64_t Step = In.ConsumeIntegralInRange<uint64_t>(0, M.NumSteps + 3);
    return Step < MaxSteps ? Step : MaxSteps - 1;
  }
  }
}

/// A signal index: usually in range, sometimes just beyond or huge.
uint64_t consumeSignal(FuzzedDataProvider &In, const Model &M) {
  switch (In.ConsumeIntegralInRange(0, 9)) {
  case 0:
    return Huge;
  case 1:
    return M.Signals.size();
  case 2:
    return M.Signals.size() + 1;
  default:
    return M.Signals.empty()
               ? 0
               : In.ConsumeIntegralInRange<uint64_t>(0, M.Signals.size() - 1);
  }
}

bool beyondTable(uint64_t Step, const BMCTrace &T) {
  return Step >= T.steps.max_size();
}

void growSteps(Model &M, uint64_t Step) {
  if (Step >= M.NumSteps)
    M.NumSteps = Step + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  FuzzedDataProvider In(Data, Size);

  // The client's values, at stable addresses.
  std::vector<ClientValue> Pool(In.ConsumeIntegralInRange(1, 6));
  for (ClientValue &V : Pool) {
    V.K = ClientValue::Kind(
        In.ConsumeIntegralInRange<uint8_t>(0, ClientValue::NumKinds - 1));
    V.Delta = In.ConsumeBool() ? In.ConsumeIntegralInRange(1, 200)
                               : -In.ConsumeIntegralInRange(1, 3);
    V.Words.resize(5);
    for (uint64_t &W : V.Words)
      W = In.ConsumeIntegral<uint64_t>();
  }
  auto consumeHandle = [&]() -> const void * {
    size_t Index = In.ConsumeIntegralInRange<size_t>(0, Pool.size());
    return Index == Pool.size() ? nullptr : &Pool[Index];
  };
  auto widthFits = [](const ClientValue *V, unsigned Width) {
    // A wrong width below zero cannot be made; such values decode exactly.
    return !V || V->K != ClientValue::WrongWidth || int(Width) + V->Delta >= 0;
  };

  std::optional<BMCTrace> Traces[2];
  Model Models[2];
  Traces[0].emplace("top");
  Models[0].Name = "top";
  Traces[1].emplace("");

  while (In.remaining_bytes() > 0) {
    unsigned Which = In.ConsumeBool();
    BMCTrace &T = *Traces[Which];
    Model &M = Models[Which];
    switch (In.ConsumeIntegralInRange(0, 9)) {
    case 0: { // constructor
      std::string Storage;
      llvm::StringRef Name = consumeName(In, Storage);
      if (!Name.data() && !Name.empty()) {
        bool Refused = false;
        try {
          BMCTrace Refusing(Name);
        } catch (const std::logic_error &E) {
          Refused = std::strcmp(E.what(), "basic_string: construction from "
                                          "null is not valid") == 0;
        }
        check(Refused, "a null name with a length was not refused");
        break;
      }
      Traces[Which].emplace(Name);
      M = Model();
      M.Name = Name.str();
      break;
    }
    case 1: { // addSignal
      if (M.Signals.size() == MaxSignals)
        break;
      std::string Storage;
      llvm::StringRef Name = consumeName(In, Storage);
      unsigned Width = In.ConsumeIntegralInRange(0, 300);
      uint64_t Index = T.addSignal(Name, Width);
      check(Index == M.Signals.size(), "addSignal returned a wrong index");
      M.Signals.emplace_back(Name.data() ? Name.str() : "", Width);
      break;
    }
    case 2: { // ensureStep
      uint64_t Step = consumeStep(In, M, T);
      if (beyondTable(Step, T)) {
        bool Raised = false;
        try {
          T.ensureStep(Step);
        } catch (const std::length_error &) {
          Raised = true;
        }
        check(Raised, "ensureStep beyond the table raised nothing");
        break;
      }
      T.ensureStep(Step);
      growSteps(M, Step);
      break;
    }
    case 3:
    case 4:
    case 5: { // record
      uint64_t Step = consumeStep(In, M, T);
      uint64_t Signal = consumeSignal(In, M);
      const void *Handle = consumeHandle();
      if (!widthFits(static_cast<const ClientValue *>(Handle),
                     Signal < M.Signals.size() ? M.Signals[Signal].second : 0))
        Handle = nullptr;
      if (Signal < M.Signals.size() && beyondTable(Step, T)) {
        bool Raised = false;
        try {
          T.record(Step, Signal, Handle);
        } catch (const std::length_error &) {
          Raised = true;
        }
        check(Raised, "record beyond the table raised nothing");
        break;
      }
      T.record(Step, Signal, Handle);
      if (Signal < M.Signals.size()) {
        growSteps(M, Step);
        M.Slots[{Step, Signal}] = Handle;
      }
      break;
    }
    case 6: { // lookup
      uint64_t Step = consumeStep(In, M, T);
      uint64_t Signal = consumeSignal(In, M);
      check(T.lookup(Step, Signal) == M.lookup(Step, Signal),
            "lookup differs from the model");
      break;
    }
    case 7: // copy
      Traces[!Which].emplace(T);
      Models[!Which] = M;
      break;
    case 8: // move, leaving the source as a fresh trace
      Traces[!Which].emplace(std::move(T));
      Models[!Which] = std::move(M);
      Traces[Which].emplace("");
      Models[Which] = Model();
      break;
    case 9: { // printTextTrace
      std::string Expected;
      std::vector<Call> ExpectedCalls;
      bool ExpectedResult = M.print(Expected, ExpectedCalls);
      std::string Text;
      std::vector<Call> Calls;
      llvm::raw_string_ostream OS(Text);
      bool Result = T.printTextTrace(OS, [&](const void *H, unsigned Width) {
        Calls.emplace_back(H, Width);
        return decode(H, Width);
      });
      OS.flush();
      check(Result == ExpectedResult, "print result differs from the oracle");
      check(Text == Expected, "printed text differs from the oracle");
      check(Calls == ExpectedCalls, "decode calls differ from the oracle");
      break;
    }
    }
    compare(*Traces[0], Models[0]);
    compare(*Traces[1], Models[1]);
  }
  return 0;
}
