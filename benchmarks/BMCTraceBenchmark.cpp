//===- BMCTraceBenchmark.cpp - Where the time of a trace goes -------------===//
///
/// \file
/// Measures printing per value line and the store operations, each beside
/// the floor that the same work has without the class and beside what a
/// checker would write instead, in one binary and one run so that their
/// ratios can be read directly.
///
/// Printing (print/<variant>/<stream>/<width>) runs over a trace of 2000
/// steps by 32 signals whose values live in client memory as 64-bit words.
/// The variants are:
///   class          BMCTrace::printTextTrace;
///   floor          the same decode, toString into a 40-char small vector
///                  and writes, as a plain loop over the client's arrays;
///   string         a std::string per line from llvm::toString;
///   ostringstream  one std::ostringstream with std::hex for the whole
///                  trace, then one write of its text;
///   snprintf       one snprintf per line with %llx (and %016llx for the
///                  lower words of wide values) into a line buffer;
///   fmt            fmt::format_to into one fmt::memory_buffer, then one
///                  write;
///   hand           a hand-written word-wise hex formatter, written to the
///                  stream in the same pieces as the class;
///   toString       the digit formatting alone, of already decoded values;
///   memcpy         a copy of the same output bytes.
/// The ostringstream, snprintf, fmt and hand variants read the client's
/// words directly, as a checker that prints without the runtime would, with
/// no APInt in between. Every variant that prints is checked once, before
/// timing, to write the class's bytes exactly.
///
/// The store operations each get a fresh trace per iteration, built and
/// destroyed outside the timed region (manual timing), so every iteration
/// measures the same work on the same trace.
///
/// Every benchmark sets the counter "ops", the operations (value lines,
/// calls, new steps) that one iteration performs, so that a time or an
/// instruction count per iteration can be turned into one per operation.
/// Heap blocks are counted on passes of their own, outside the timing.
///
//===----------------------------------------------------------------------===//

#include "FlatStore.h"
#include "HeapCounter.h"
#include "norvex/bmc/BMCTrace.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/ADT/bit.h"
#include "llvm/Support/Compiler.h"
#include "llvm/Support/raw_ostream.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>
#include <iomanip>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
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
  /// Heap blocks taken inside countingDecode since the last reset.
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

  /// The decoding callback of the timed passes.
  static std::optional<APInt> decode(const void *Handle, unsigned Width) {
    return APInt(Width,
                 llvm::ArrayRef<uint64_t>(static_cast<const uint64_t *>(Handle),
                                          APInt::getNumWords(Width)));
  }

  /// decode, counting the heap blocks it takes; for the untimed pass only.
  static std::optional<APInt> countingDecode(const void *Handle,
                                             unsigned Width) {
    HeapCounter Counter;
    std::optional<APInt> V = decode(Handle, Width);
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

/// The index of the most significant non-zero word of \p Words, or 0 when
/// the value is zero.
unsigned topWord(const uint64_t *Words, unsigned NumWords) {
  unsigned Top = NumWords - 1;
  while (Top != 0 && Words[Top] == 0)
    --Top;
  return Top;
}

/// One std::ostringstream for the whole trace, then one write of its text.
LLVM_ATTRIBUTE_NOINLINE void printOStream(Client &C, std::ostringstream &SS,
                                          llvm::raw_ostream &OS) {
  // Emptied from a string that it copies, so that it keeps its capacity.
  static const std::string Empty;
  SS.str(Empty);
  SS << std::setfill('0') << "counterexample for bench:\n";
  for (unsigned K = 0; K != NumSteps; ++K) {
    SS << "cycle " << std::dec << K << ":\n" << std::hex;
    for (unsigned I = 0; I != NumSignals; ++I) {
      const uint64_t *W = C.value(K, I);
      unsigned Top = topWord(W, C.WordsPerValue);
      SS << "  " << C.Names[I] << " = 0x" << W[Top];
      for (unsigned J = Top; J-- != 0;)
        SS << std::setw(16) << W[J];
      SS << '\n';
    }
  }
  std::string_view Text = SS.view();
  OS.write(Text.data(), Text.size());
}

/// One snprintf per line into a line buffer, then a write of the line.
LLVM_ATTRIBUTE_NOINLINE void printSnprintf(Client &C, llvm::raw_ostream &OS) {
  char Line[512];
  OS << "counterexample for bench:\n";
  for (unsigned K = 0; K != NumSteps; ++K) {
    int Length = std::snprintf(Line, sizeof(Line), "cycle %u:\n", K);
    OS.write(Line, Length);
    for (unsigned I = 0; I != NumSignals; ++I) {
      const uint64_t *W = C.value(K, I);
      unsigned Top = topWord(W, C.WordsPerValue);
      const std::string &Name = C.Names[I];
      Length =
          std::snprintf(Line, sizeof(Line), "  %.*s = 0x%llx", int(Name.size()),
                        Name.data(), static_cast<unsigned long long>(W[Top]));
      for (unsigned J = Top; J-- != 0;)
        Length += std::snprintf(Line + Length, sizeof(Line) - Length, "%016llx",
                                static_cast<unsigned long long>(W[J]));
      Line[Length++] = '\n';
      OS.write(Line, Length);
    }
  }
}

/// fmt::format_to into one memory buffer for the whole trace, then one
/// write of it.
LLVM_ATTRIBUTE_NOINLINE void printFmt(Client &C, fmt::memory_buffer &Buffer,
                                      llvm::raw_ostream &OS) {
  Buffer.clear();
  auto Out = std::back_inserter(Buffer);
  fmt::format_to(Out, "counterexample for bench:\n");
  for (unsigned K = 0; K != NumSteps; ++K) {
    fmt::format_to(Out, "cycle {}:\n", K);
    for (unsigned I = 0; I != NumSignals; ++I) {
      const uint64_t *W = C.value(K, I);
      unsigned Top = topWord(W, C.WordsPerValue);
      fmt::format_to(Out, "  {} = 0x{:x}", C.Names[I], W[Top]);
      for (unsigned J = Top; J-- != 0;)
        fmt::format_to(Out, "{:016x}", W[J]);
      Buffer.push_back('\n');
    }
  }
  OS.write(Buffer.data(), Buffer.size());
}

/// Writes the hexadecimal digits of the \p NumWords words at \p Words, most
/// significant first and without leading zeros, to \p Out; returns the end.
char *formatHex(const uint64_t *Words, unsigned NumWords, char *Out) {
  static constexpr char Digits[] = "0123456789abcdef";
  unsigned Top = topWord(Words, NumWords);
  uint64_t V = Words[Top];
  unsigned Count = V == 0 ? 1 : (64 - llvm::countl_zero(V) + 3) / 4;
  for (unsigned D = Count; D-- != 0; V >>= 4)
    Out[D] = Digits[V & 15];
  Out += Count;
  for (unsigned J = Top; J-- != 0; Out += 16) {
    V = Words[J];
    for (unsigned D = 16; D-- != 0; V >>= 4)
      Out[D] = Digits[V & 15];
  }
  return Out;
}

/// The hand-written formatter, written to the stream as the class writes.
LLVM_ATTRIBUTE_NOINLINE void printHand(Client &C, llvm::raw_ostream &OS) {
  OS << "counterexample for bench:\n";
  for (unsigned K = 0; K != NumSteps; ++K) {
    OS << "cycle " << static_cast<unsigned long>(K) << ":\n";
    for (unsigned I = 0; I != NumSignals; ++I) {
      char Digits[256];
      char *End = formatHex(C.value(K, I), C.WordsPerValue, Digits);
      OS << "  " << llvm::StringRef(C.Names[I]) << " = 0x"
         << llvm::StringRef(Digits, End - Digits) << '\n';
    }
  }
}

/// The timed loop of a benchmark, out of line so that an instruction
/// counter can collect it alone: run under
///   valgrind --tool=callgrind --toggle-collect='*timeIterations*'
template <typename Fn>
LLVM_ATTRIBUTE_NOINLINE void timeIterations(benchmark::State &State, Fn &Once) {
  for (auto _ : State)
    Once();
}

/// The hand-timed part of an iteration, out of line for the same reason as
/// timeIterations: --toggle-collect='*runMeasured*'. The two never nest.
template <typename Fn> LLVM_ATTRIBUTE_NOINLINE void runMeasured(Fn &Work) {
  Work();
}

/// Runs \p Work once between two readings of the clock and returns the
/// seconds it took, for benchmarks with manual timing.
template <typename Fn> double timeOnce(Fn &&Work) {
  auto Start = std::chrono::steady_clock::now();
  runMeasured(Work);
  auto End = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(End - Start).count();
}

enum class Variant {
  Class,
  Floor,
  String,
  OStream,
  Snprintf,
  Fmt,
  Hand,
  ToString,
  Memcpy
};
enum class Stream { Null, Vector, File };

const char *name(Variant V) {
  const char *Names[] = {"class",         "floor",    "string",
                         "ostringstream", "snprintf", "fmt",
                         "hand",          "toString", "memcpy"};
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

/// The working memory of the variants that format into a buffer of their
/// own, kept across passes as a client would keep it.
struct Scratch {
  std::ostringstream SS;
  fmt::memory_buffer Buffer;
};

/// Prints the whole trace of \p C with the printing variant \p V.
bool printWith(Variant V, Client &C, llvm::raw_ostream &OS,
               llvm::function_ref<Decoder> Decode, Scratch &S) {
  switch (V) {
  case Variant::Class:
    return C.Trace.printTextTrace(OS, Decode);
  case Variant::Floor:
    return printFloor(C, OS, Decode);
  case Variant::String:
    return printStrings(C, OS, Decode);
  case Variant::OStream:
    printOStream(C, S.SS, OS);
    return true;
  case Variant::Snprintf:
    printSnprintf(C, OS);
    return true;
  case Variant::Fmt:
    printFmt(C, S.Buffer, OS);
    return true;
  case Variant::Hand:
    printHand(C, OS);
    return true;
  case Variant::ToString:
  case Variant::Memcpy:
    break;
  }
  return false;
}

bool printsText(Variant V) {
  return V != Variant::ToString && V != Variant::Memcpy;
}

void printLines(benchmark::State &State, Variant V, Stream S, unsigned Width) {
  Client C(Width);
  std::string Expected = C.text();
  Sink Out(S, Expected.size());
  Scratch Work;
  // Decoded values for the toString variant, and the text for memcpy.
  std::vector<APInt> Decoded;
  if (V == Variant::ToString)
    for (unsigned K = 0; K != NumSteps; ++K)
      for (unsigned I = 0; I != NumSignals; ++I)
        Decoded.push_back(*Client::decode(C.value(K, I), Width));
  std::vector<char> Copy(V == Variant::Memcpy ? Expected.size() : 0);

  // Every variant that prints must write what the class writes.
  if (printsText(V)) {
    std::string Text;
    llvm::raw_string_ostream OS(Text);
    bool Whole = printWith(V, C, OS, Client::decode, Work);
    OS.flush();
    if (!Whole || Text != Expected) {
      State.SkipWithError("the variant's text differs from the class's");
      return;
    }
  }

  auto PrintOnce = [&](llvm::function_ref<Decoder> Decode) {
    Out.rewind();
    switch (V) {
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
    default:
      benchmark::DoNotOptimize(printWith(V, C, *Out.OS, Decode, Work));
      break;
    }
  };
  auto TimedOnce = [&] { PrintOnce(Client::decode); };

  // One pass to bring every buffer to its size, then one to count the heap
  // blocks of a pass, with the counting callback; neither is timed.
  constexpr double LinesPerPass = double(NumSteps) * NumSignals;
  TimedOnce();
  Client::DecodeAllocations = 0;
  HeapCounter Counter;
  PrintOnce(Client::countingDecode);
  double AllocsPerLine = double(Counter.allocations()) / LinesPerPass;
  double DecodePerLine = double(Client::DecodeAllocations) / LinesPerPass;

  timeIterations(State, TimedOnce);

  State.counters["ops"] = LinesPerPass;
  State.counters["lines/s"] = benchmark::Counter(
      double(State.iterations()) * LinesPerPass, benchmark::Counter::kIsRate);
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

/// A trace of 32 signals and \p Steps steps of empty slots.
BMCTrace filledTrace(uint64_t Steps) {
  BMCTrace T("bench");
  for (unsigned I = 0; I != NumSignals; ++I)
    T.addSignal("s", 8);
  if (Steps != 0)
    T.ensureStep(Steps - 1);
  return T;
}

/// Runs \p OnSlot on every slot of 1000 steps by 32 signals per iteration,
/// through the same timed loop for the class and for the flat floor; the
/// heap blocks of one pass are counted on a pass of their own.
template <typename Fn> void everySlot(benchmark::State &State, Fn OnSlot) {
  constexpr uint64_t Steps = 1000;
  auto Pass = [&] {
    for (uint64_t K = 0; K != Steps; ++K)
      for (uint64_t I = 0; I != NumSignals; ++I)
        OnSlot(K, I);
  };
  HeapCounter Counter;
  Pass();
  State.counters["allocs"] = double(Counter.allocations());
  timeIterations(State, Pass);
  State.counters["ops"] = double(Steps * NumSignals);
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

/// Records every slot of range(0) steps into a trace of 32 signals and no
/// steps, step by step as a checker does: the first record of each step
/// creates it.
void recordNewSteps(benchmark::State &State) {
  const uint64_t Steps = State.range(0);
  unsigned long Allocations = 0;
  for (auto _ : State) {
    BMCTrace T = filledTrace(0);
    HeapCounter Counter;
    State.SetIterationTime(timeOnce([&] {
      for (uint64_t K = 0; K != Steps; ++K)
        for (uint64_t I = 0; I != NumSignals; ++I)
          T.record(K, I, &RecordedValue);
    }));
    Allocations += Counter.allocations();
  }
  State.counters["ops"] = double(Steps * NumSignals);
  State.counters["allocs/step"] =
      double(Allocations) / (double(State.iterations()) * Steps);
}

/// Grows a trace of 32 signals and one step to range(0) steps, in one call
/// or one step at a time; reports heap blocks per call, and those beyond
/// one per new row.
void growSteps(benchmark::State &State, bool OneCall) {
  const uint64_t Steps = State.range(0);
  unsigned long Allocations = 0;
  for (auto _ : State) {
    BMCTrace T = filledTrace(1);
    HeapCounter Counter;
    State.SetIterationTime(timeOnce([&] {
      if (OneCall) {
        T.ensureStep(Steps - 1);
        return;
      }
      for (uint64_t K = 1; K != Steps; ++K)
        T.ensureStep(K);
    }));
    Allocations += Counter.allocations();
  }
  double Calls = double(State.iterations()) * (OneCall ? 1 : Steps - 1);
  double NewRows = double(State.iterations()) * (Steps - 1);
  State.counters["ops"] = double(Steps - 1);
  State.counters["allocs/call"] = double(Allocations) / Calls;
  State.counters["beyond_rows/call"] = (double(Allocations) - NewRows) / Calls;
}

/// Grows a trace without signals step by step: rows without slots take no
/// memory, so what is left is the table's own amortized growth.
void growStepsEmpty(benchmark::State &State) {
  const uint64_t Steps = State.range(0);
  unsigned long Allocations = 0;
  for (auto _ : State) {
    BMCTrace T("bench");
    HeapCounter Counter;
    State.SetIterationTime(timeOnce([&] {
      for (uint64_t K = 0; K != Steps; ++K)
        T.ensureStep(K);
    }));
    Allocations += Counter.allocations();
  }
  State.counters["ops"] = double(Steps);
  State.counters["allocs/call"] =
      double(Allocations) / (double(State.iterations()) * Steps);
}

/// How many traces of \p Steps steps one addSignal iteration works on: a
/// batch of about 32000 rows, so that a call on a small trace is not
/// lost in the clock's own cost.
uint64_t addSignalBatch(uint64_t Steps) {
  return Steps == 0 ? 1024 : std::clamp<uint64_t>(32000 / Steps, 1, 1024);
}

/// One addSignal on each of a batch of fresh traces of 32 signals and
/// range(0) steps: linear in the step count.
void addSignal(benchmark::State &State) {
  const uint64_t Steps = State.range(0);
  const uint64_t Batch = addSignalBatch(Steps);
  unsigned long Allocations = 0;
  for (auto _ : State) {
    std::vector<BMCTrace> Traces;
    Traces.reserve(Batch);
    for (uint64_t B = 0; B != Batch; ++B)
      Traces.push_back(filledTrace(Steps));
    HeapCounter Counter;
    State.SetIterationTime(timeOnce([&] {
      for (BMCTrace &T : Traces)
        T.addSignal("late", 8);
    }));
    Allocations += Counter.allocations();
  }
  State.counters["ops"] = double(Batch);
  State.counters["allocs/call"] =
      double(Allocations) / (double(State.iterations()) * Batch);
}

/// Destroys a trace of range(0) steps by 32 signals.
void destroyTrace(benchmark::State &State) {
  for (auto _ : State) {
    std::optional<BMCTrace> T = filledTrace(State.range(0));
    State.SetIterationTime(timeOnce([&] { T.reset(); }));
  }
  State.counters["ops"] = 1;
}

double minimum(const std::vector<double> &V) {
  return *std::min_element(V.begin(), V.end());
}
double maximum(const std::vector<double> &V) {
  return *std::max_element(V.begin(), V.end());
}

/// Adds the spread of the repetitions to the mean, median, stddev and cv
/// that the library reports.
benchmark::internal::Benchmark *withSpread(benchmark::internal::Benchmark *B) {
  return B->ComputeStatistics("min", minimum)
      ->ComputeStatistics("max", maximum);
}

void registerAll() {
  for (unsigned Width : {1u, 16u, 64u, 128u, 200u})
    for (Stream S : {Stream::Null, Stream::Vector, Stream::File})
      for (Variant V : {Variant::Class, Variant::Floor, Variant::String,
                        Variant::OStream, Variant::Snprintf, Variant::Fmt,
                        Variant::Hand, Variant::ToString, Variant::Memcpy}) {
        std::string Name = std::string("print/") + name(V) + "/" + name(S) +
                           "/" + std::to_string(Width);
        withSpread(
            benchmark::RegisterBenchmark(Name.c_str(), printLines, V, S, Width))
            ->Unit(benchmark::kMicrosecond);
      }

  withSpread(
      benchmark::RegisterBenchmark("store/record/class", recordExisting));
  withSpread(benchmark::RegisterBenchmark("store/record/flat", recordFlat));
  withSpread(
      benchmark::RegisterBenchmark("store/lookup/class", lookupExisting));
  withSpread(benchmark::RegisterBenchmark("store/lookup/flat", lookupFlat));
  withSpread(
      benchmark::RegisterBenchmark("store/record/step-by-step", recordNewSteps))
      ->Arg(1000)
      ->Arg(100000)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  for (bool OneCall : {true, false})
    withSpread(
        benchmark::RegisterBenchmark(OneCall ? "store/ensureStep/one-call"
                                             : "store/ensureStep/step-by-step",
                                     growSteps, OneCall))
        ->RangeMultiplier(10)
        ->Range(1000, 1000000)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  withSpread(benchmark::RegisterBenchmark("store/ensureStep/no-signals",
                                          growStepsEmpty))
      ->Arg(1000)
      ->Arg(1000000)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  withSpread(benchmark::RegisterBenchmark("store/addSignal", addSignal))
      ->Arg(0)
      ->Arg(1000)
      ->Arg(10000)
      ->Arg(100000)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  withSpread(benchmark::RegisterBenchmark("store/destroy", destroyTrace))
      ->Arg(1000)
      ->Arg(100000)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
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
