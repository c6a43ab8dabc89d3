//===- BMCTraceBenchmark.cpp - Where the time of a trace goes -------------===//
///
/// \file
/// Measures printing per value line and the store operations, each beside
/// the floor that the same work has without the class, in one binary and
/// one run so that their ratios can be read directly.
///
/// Printing (print/<variant>/<stream>/<width>) runs over a trace of 2000
/// steps by 32 signals whose values live in client memory as 64-bit words.
/// The variants are:
///   class    BMCTrace::printTextTrace;
///   floor    the same decode, toString into a 40-char small vector and
///            writes, as a plain loop over the client's arrays;
///   string   a std::string per line from llvm::toString and concatenation;
///   toString the digit formatting alone, of already decoded values;
///   memcpy   a copy of the same output bytes (the physical floor).
///
/// Counters: lines/s, bytes/s and heap blocks per line (allocs/line); for
/// the class, also those taken by decode and by toString per line, and the
/// rest, which is the digit buffer's.
///
//===----------------------------------------------------------------------===//

#include "FlatStore.h"
#include "HeapCounter.h"
#include "norvex/bmc/BMCTrace.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/Compiler.h"
#include "llvm/Support/raw_ostream.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace norvex::bmc;
using llvm::APInt;
using norvex::testing::HeapCounter;

namespace {

constexpr unsigned NumSteps = 2000;
constexpr unsigned NumSignals = 32;
using Decoder = std::optional<APInt>(const void *, unsigned);

/// The client's side of a trace: every value as 64-bit words, step-major,
/// with the top bit of each value set so that it prints all its digits.
struct Client {
  unsigned Width;
  unsigned WordsPerValue;
  std::vector<std::string> Names;
  std::vector<uint64_t> Words;
  BMCTrace Trace{"bench"};
  /// Heap blocks taken inside decode since the last reset.
  static inline unsigned long DecodeAllocations = 0;

  explicit Client(unsigned Width)
      : Width(Width), WordsPerValue(APInt::getNumWords(Width)) {
    std::mt19937_64 Random(Width);
    Words.resize(size_t(NumSteps) * NumSignals * WordsPerValue);
    for (uint64_t &W : Words)
      W = Random();
    for (unsigned I = 0; I != NumSignals; ++I) {
      Names.push_back("signal_" + std::to_string(I));
      Trace.addSignal(Names.back(), Width);
    }
    for (unsigned K = 0; K != NumSteps; ++K)
      for (unsigned I = 0; I != NumSignals; ++I) {
        uint64_t *V = value(K, I);
        // Clear the bits above the width, then set the top one.
        APInt Value(Width, llvm::ArrayRef<uint64_t>(V, WordsPerValue));
        Value.setBit(Width - 1);
        std::memcpy(V, Value.getRawData(), WordsPerValue * 8);
        Trace.record(K, I, V);
      }
  }

  uint64_t *value(unsigned Step, unsigned Signal) {
    return &Words[(size_t(Step) * NumSignals + Signal) * WordsPerValue];
  }

  static std::optional<APInt> decode(const void *Handle, unsigned Width) {
    HeapCounter Counter;
    APInt V(Width,
            llvm::ArrayRef<uint64_t>(static_cast<const uint64_t *>(Handle),
                                     APInt::getNumWords(Width)));
    DecodeAllocations += Counter.allocations();
    return V;
  }

  /// The whole text, as the class prints it.
  std::string text() {
    std::string Out;
    llvm::raw_string_ostream OS(Out);
    Trace.printTextTrace(OS, decode);
    return Out;
  }
};

/// The floor under the class: the same calls, without it.
LLVM_ATTRIBUTE_NOINLINE bool printFloor(Client &C, llvm::raw_ostream &OS,
                                        llvm::function_ref<Decoder> Decode) {
  OS << "counterexample for bench:\n";
  for (unsigned K = 0; K != NumSteps; ++K) {
    OS << "cycle " << static_cast<unsigned long>(K) << ":\n";
    for (unsigned I = 0; I != NumSignals; ++I) {
      std::optional<APInt> V = Decode(C.value(K, I), C.Width);
      if (!V || V->getBitWidth() != C.Width)
        return false;
      llvm::SmallVector<char, 40> Digits;
      V->toString(Digits, 16, false, false, false, false);
      OS << "  " << llvm::StringRef(C.Names[I]) << " = 0x"
         << llvm::StringRef(Digits.data(), Digits.size()) << '\n';
    }
  }
  return true;
}

/// What a client in a hurry writes: one string per line.
LLVM_ATTRIBUTE_NOINLINE bool printStrings(Client &C, llvm::raw_ostream &OS,
                                          llvm::function_ref<Decoder> Decode) {
  OS << "counterexample for " + std::string("bench") + ":\n";
  for (unsigned K = 0; K != NumSteps; ++K) {
    OS << "cycle " + std::to_string(K) + ":\n";
    for (unsigned I = 0; I != NumSignals; ++I) {
      std::optional<APInt> V = Decode(C.value(K, I), C.Width);
      if (!V || V->getBitWidth() != C.Width)
        return false;
      OS << "  " + C.Names[I] + " = 0x" +
                llvm::toString(*V, 16, false, false, false) + "\n";
    }
  }
  return true;
}

/// The timed loop of a benchmark, out of line so that an instruction
/// counter can collect it alone: run under
///   valgrind --tool=callgrind --toggle-collect='*timeIterations*'
template <typename Fn>
LLVM_ATTRIBUTE_NOINLINE void timeIterations(benchmark::State &State, Fn &Once) {
  for (auto _ : State)
    Once();
}

enum class Variant { Class, Floor, String, ToString, Memcpy };
enum class Stream { Null, Vector, File };

const char *name(Variant V) {
  const char *Names[] = {"class", "floor", "string", "toString", "memcpy"};
  return Names[int(V)];
}
const char *name(Stream S) {
  const char *Names[] = {"null", "svector", "fd"};
  return Names[int(S)];
}

/// A stream of the given kind, for text of about \p Size bytes.
struct Sink {
  llvm::SmallString<0> Buffer;
  std::unique_ptr<llvm::raw_ostream> OS;

  Sink(Stream S, size_t Size) {
    std::error_code EC;
    switch (S) {
    case Stream::Null:
      OS = std::make_unique<llvm::raw_null_ostream>();
      break;
    case Stream::Vector:
      Buffer.reserve(Size);
      OS = std::make_unique<llvm::raw_svector_ostream>(Buffer);
      break;
    case Stream::File:
      OS = std::make_unique<llvm::raw_fd_ostream>("/dev/null", EC);
      break;
    }
    // Buffered streams allocate their buffer on the first write: let them,
    // before anything is counted or timed.
    if (S != Stream::Vector) {
      *OS << ' ';
      OS->flush();
    }
  }
  /// Makes room for the next print without giving memory back.
  void rewind() {
    if (!Buffer.empty())
      Buffer.clear();
  }
};

void printLines(benchmark::State &State, Variant V, Stream S, unsigned Width) {
  Client C(Width);
  std::string Expected = C.text();
  Sink Out(S, Expected.size());
  // Decoded values for the toString variant, and the text for memcpy.
  std::vector<APInt> Decoded;
  if (V == Variant::ToString)
    for (unsigned K = 0; K != NumSteps; ++K)
      for (unsigned I = 0; I != NumSignals; ++I)
        Decoded.push_back(*Client::decode(C.value(K, I), Width));
  std::vector<char> Copy(V == Variant::Memcpy ? Expected.size() : 0);

  // The floor and string variants must print what the class prints.
  if (V == Variant::Floor || V == Variant::String) {
    std::string Text;
    llvm::raw_string_ostream OS(Text);
    (V == Variant::Floor ? printFloor : printStrings)(C, OS, Client::decode);
    OS.flush();
    if (Text != Expected)
      State.SkipWithError("the variant's text differs from the class's");
  }

  auto PrintOnce = [&] {
    Out.rewind();
    switch (V) {
    case Variant::Class:
      benchmark::DoNotOptimize(C.Trace.printTextTrace(*Out.OS, Client::decode));
      break;
    case Variant::Floor:
      benchmark::DoNotOptimize(printFloor(C, *Out.OS, Client::decode));
      break;
    case Variant::String:
      benchmark::DoNotOptimize(printStrings(C, *Out.OS, Client::decode));
      break;
    case Variant::ToString:
      for (const APInt &A : Decoded) {
        llvm::SmallVector<char, 40> Digits;
        A.toString(Digits, 16, false, false, false, false);
        benchmark::DoNotOptimize(Digits.data());
      }
      break;
    case Variant::Memcpy:
      std::memcpy(Copy.data(), Expected.data(), Expected.size());
      benchmark::DoNotOptimize(Copy.data());
      benchmark::ClobberMemory();
      break;
    }
  };

  // Heap blocks are counted on one pass of their own, outside the timing.
  constexpr double LinesPerPass = double(NumSteps) * NumSignals;
  Client::DecodeAllocations = 0;
  HeapCounter Counter;
  PrintOnce();
  double AllocsPerLine = double(Counter.allocations()) / LinesPerPass;
  double DecodePerLine = double(Client::DecodeAllocations) / LinesPerPass;

  timeIterations(State, PrintOnce);

  double Lines = double(State.iterations()) * LinesPerPass;
  State.counters["lines/s"] =
      benchmark::Counter(Lines, benchmark::Counter::kIsRate);
  State.SetBytesProcessed(int64_t(State.iterations() * Expected.size()));
  State.counters["allocs/line"] = AllocsPerLine;
  if (V != Variant::Class)
    return;

  // Who takes the blocks of a line: decode, toString's working copy, and
  // the digit buffer, which is what remains.
  APInt Sample = *Client::decode(C.value(0, 0), Width);
  llvm::SmallVector<char, 40> Big;
  Big.reserve(256);
  HeapCounter Format;
  Sample.toString(Big, 16, false, false, false, false);
  double FormatPerLine = double(Format.allocations());
  State.counters["decode_allocs/line"] = DecodePerLine;
  State.counters["toString_allocs/line"] = FormatPerLine;
  State.counters["buffer_allocs/line"] =
      AllocsPerLine - DecodePerLine - FormatPerLine;
}

//===----------------------------------------------------------------------===//
// The store
//===----------------------------------------------------------------------===//

using norvex::bench::flatLookup;
using norvex::bench::flatRecord;
using norvex::bench::Slot;

BMCTrace filledTrace(unsigned Steps) {
  BMCTrace T("bench");
  for (unsigned I = 0; I != NumSignals; ++I)
    T.addSignal("s", 8);
  T.ensureStep(Steps - 1);
  return T;
}

/// Runs \p OnSlot on every slot of 1000 steps by 32 signals per iteration,
/// through the same timed loop for the class and for the flat floor; the
/// heap blocks of one pass are counted on a pass of their own.
template <typename Fn> void everySlot(benchmark::State &State, Fn OnSlot) {
  auto Pass = [&] {
    for (uint64_t K = 0; K != 1000; ++K)
      for (uint64_t I = 0; I != NumSignals; ++I)
        OnSlot(K, I);
  };
  HeapCounter Counter;
  Pass();
  State.counters["allocs"] = double(Counter.allocations());
  timeIterations(State, Pass);
  State.SetItemsProcessed(State.iterations() * 1000 * NumSignals);
}

int RecordedValue;

void recordExisting(benchmark::State &State) {
  BMCTrace T = filledTrace(1000);
  everySlot(State,
            [&](uint64_t K, uint64_t I) { T.record(K, I, &RecordedValue); });
}

void recordFlat(benchmark::State &State) {
  std::vector<Slot> Slots(1000 * NumSignals);
  everySlot(State, [&](uint64_t K, uint64_t I) {
    flatRecord(Slots.data(), NumSignals, K, I, &RecordedValue);
  });
}

void lookupExisting(benchmark::State &State) {
  BMCTrace T = filledTrace(1000);
  everySlot(State, [&](uint64_t K, uint64_t I) {
    benchmark::DoNotOptimize(T.lookup(K, I));
  });
}

void lookupFlat(benchmark::State &State) {
  std::vector<Slot> Slots(1000 * NumSignals);
  everySlot(State, [&](uint64_t K, uint64_t I) {
    benchmark::DoNotOptimize(flatLookup(Slots.data(), NumSignals, K, I));
  });
}

/// Grows a trace of 32 signals to range(0) steps, in one call or one step
/// at a time; reports heap blocks per call beyond one per new row.
void growSteps(benchmark::State &State, bool OneCall) {
  const uint64_t Steps = State.range(0);
  unsigned long Allocations = 0, Calls = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto T = std::make_unique<BMCTrace>(filledTrace(1));
    State.ResumeTiming();
    HeapCounter Counter;
    if (OneCall) {
      T->ensureStep(Steps - 1);
      ++Calls;
    } else {
      for (uint64_t K = 1; K != Steps; ++K)
        T->ensureStep(K);
      Calls += Steps - 1;
    }
    Allocations += Counter.allocations();
    State.PauseTiming();
    T.reset();
    State.ResumeTiming();
  }
  double NewRows = double(State.iterations()) * (Steps - 1);
  State.SetItemsProcessed(int64_t(NewRows));
  // One prototype per call plus one row per step is the budget; what is
  // left over is the table's own growth.
  State.counters["allocs/call"] = double(Allocations) / double(Calls);
  State.counters["beyond_budget/call"] =
      (double(Allocations) - NewRows - double(Calls)) / double(Calls);
}

/// Growing a trace without signals takes no row memory; what is left is the
/// table's own amortized growth.
void growStepsEmpty(benchmark::State &State) {
  const uint64_t Steps = State.range(0);
  unsigned long Allocations = 0;
  for (auto _ : State) {
    BMCTrace T("bench");
    HeapCounter Counter;
    for (uint64_t K = 0; K != Steps; ++K)
      T.ensureStep(K);
    Allocations += Counter.allocations();
  }
  State.SetItemsProcessed(State.iterations() * Steps);
  State.counters["allocs/call"] =
      double(Allocations) / (double(State.iterations()) * Steps);
}

/// addSignal on a trace of range(0) steps: linear in the step count.
void addSignal(benchmark::State &State) {
  BMCTrace T = filledTrace(State.range(0));
  for (auto _ : State)
    T.addSignal("late", 8);
  State.SetComplexityN(State.range(0));
}

void destroyTrace(benchmark::State &State) {
  for (auto _ : State) {
    State.PauseTiming();
    auto T = std::make_unique<BMCTrace>(filledTrace(State.range(0)));
    State.ResumeTiming();
    T.reset();
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void registerAll() {
  for (unsigned Width : {1u, 16u, 64u, 128u, 200u})
    for (Stream S : {Stream::Null, Stream::Vector, Stream::File})
      for (Variant V : {Variant::Class, Variant::Floor, Variant::String,
                        Variant::ToString, Variant::Memcpy}) {
        std::string Name = std::string("print/") + name(V) + "/" + name(S) +
                           "/" + std::to_string(Width);
        benchmark::RegisterBenchmark(Name.c_str(), printLines, V, S, Width)
            ->Unit(benchmark::kMicrosecond);
      }

  benchmark::RegisterBenchmark("store/record/class", recordExisting);
  benchmark::RegisterBenchmark("store/record/flat", recordFlat);
  benchmark::RegisterBenchmark("store/lookup/class", lookupExisting);
  benchmark::RegisterBenchmark("store/lookup/flat", lookupFlat);
  benchmark::RegisterBenchmark("store/ensureStep/one-call", growSteps, true)
      ->RangeMultiplier(10)
      ->Range(1000, 1000000)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("store/ensureStep/step-by-step", growSteps,
                               false)
      ->RangeMultiplier(10)
      ->Range(1000, 1000000)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("store/ensureStep/no-signals", growStepsEmpty)
      ->Arg(1000000)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("store/addSignal", addSignal)
      ->RangeMultiplier(10)
      ->Range(1000, 100000)
      ->Complexity(benchmark::oN)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("store/destroy", destroyTrace)
      ->Arg(100000)
      ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int Argc, char **Argv) {
  registerAll();
  benchmark::Initialize(&Argc, Argv);
  if (benchmark::ReportUnrecognizedArguments(Argc, Argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
