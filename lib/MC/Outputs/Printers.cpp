//===- Printers.cpp - Counterexamples as text -----------------------------===//
///
/// \file
/// The trace goes through the runtime: one signal per bit-vector input and
/// state in file order (clocks left out), then one per output of
/// Model::Outputs, then one per cell that the run reads or writes of each
/// array input and state, and one handle per step and signal pointing into
/// the run. The witness follows the BTOR2 witness format that btorsim
/// reads, an array as its default ("[*]") and the cells that differ.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Printers.h"
#include "norvex/bmc/BMCTrace.h"
#include "norvex/mc/Replay.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/ConvertUTF.h"
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// Whether \p Symbol is one token to every witness reader: printable ASCII
/// without spaces. Other symbols are left out; a witness needs none.
bool isWitnessToken(StringRef Symbol) {
  return all_of(Symbol, [](char C) { return C > ' ' && C < 0x7f; });
}

void writeBits(raw_ostream &OS, const APInt &Value) {
  for (unsigned Bit = Value.getBitWidth(); Bit != 0; --Bit)
    OS << (Value[Bit - 1] ? '1' : '0');
}

void writeAssignment(raw_ostream &OS, const Node &N, const APInt &Value) {
  OS << N.Position << ' ';
  writeBits(OS, Value);
  if (!N.Symbol.empty() && isWitnessToken(N.Symbol))
    OS << ' ' << N.Symbol;
  OS << '\n';
}

void writeArray(raw_ostream &OS, const Node &N, const ArrayValue &Value) {
  OS << N.Position << " [*] ";
  writeBits(OS, Value.getDefault());
  OS << '\n';
  for (const auto &[Index, Element] : Value.getCells()) {
    OS << N.Position << " [";
    writeBits(OS, Index);
    OS << "] ";
    writeBits(OS, Element);
    OS << '\n';
  }
}

/// Writes the value of input or state \p N at \p Step of \p Run.
void writeSignal(raw_ostream &OS, const Node &N, const Run &Run,
                 unsigned Step) {
  if (N.isArray())
    writeArray(OS, N, Run.arrayOf(N, Step));
  else
    writeAssignment(OS, N, Run.of(N, Step));
}

} // namespace

std::string norvex::mc::cellName(const Node &N, const APInt &Index) {
  SmallString<32> Digits;
  Index.toString(Digits, 16, /*Signed=*/false, /*formatAsCLiteral=*/true,
                 /*UpperCase=*/false);
  return signalName(N) + "[" + std::string(Digits) + "]";
}

std::string norvex::mc::escapeText(StringRef Text) {
  std::string Result;
  Result.reserve(Text.size());
  auto Escape = [&Result](unsigned char Byte) {
    Result += "\\x";
    Result += hexdigit(Byte >> 4, /*LowerCase=*/true);
    Result += hexdigit(Byte & 15, /*LowerCase=*/true);
  };
  const UTF8 *Begin = reinterpret_cast<const UTF8 *>(Text.begin());
  const UTF8 *End = reinterpret_cast<const UTF8 *>(Text.end());
  while (Begin != End) {
    unsigned char Byte = *Begin;
    if (Byte < 0x80) {
      if (Byte < 0x20 || Byte == 0x7f)
        Escape(Byte);
      else if (Byte == '\\')
        Result += "\\\\";
      else
        Result += char(Byte);
      ++Begin;
      continue;
    }
    const UTF8 *Next = Begin;
    UTF32 CodePoint;
    if (convertUTF8Sequence(&Next, End, &CodePoint, strictConversion) !=
            conversionOK ||
        CodePoint <= 0x9f) {
      Escape(Byte);
      ++Begin;
      continue;
    }
    Result.append(reinterpret_cast<const char *>(Begin), Next - Begin);
    Begin = Next;
  }
  return Result;
}

bool norvex::mc::printTrace(raw_ostream &OS, StringRef Name, const Model &M,
                            const Run &Run) {
  norvex::bmc::BMCTrace Trace(Name);
  std::vector<unsigned> Bits;
  for (unsigned Index : M.Signals)
    if (!M.Nodes[Index].isArray() && !M.findClock(Index)) {
      Trace.addSignal(escapeText(signalName(M.Nodes[Index])),
                      M.Nodes[Index].Width);
      Bits.push_back(Index);
    }
  // The outputs, after the inputs and states.
  for (const OutputInfo &O : M.Outputs)
    Trace.addSignal(escapeText(signalName(M.Nodes[O.Node])),
                    M.Nodes[O.Value.Node].Width);
  unsigned FirstCell = Bits.size() + M.Outputs.size();
  // The cells: one signal each, with the array's value at every step.
  std::vector<std::pair<unsigned, const APInt *>> Cells;
  for (unsigned Index : M.Signals) {
    auto It = Run.Cells.find(Index);
    if (It == Run.Cells.end())
      continue;
    for (const APInt &Cell : It->second) {
      Trace.addSignal(escapeText(cellName(M.Nodes[Index], Cell)),
                      M.Nodes[Index].Width);
      Cells.emplace_back(Index, &Cell);
    }
  }
  // Every step is printed, also in a model without inputs and states.
  Trace.ensureStep(Run.getNumSteps() - 1);
  for (unsigned Step = 0; Step != Run.getNumSteps(); ++Step) {
    for (auto [Signal, Index] : enumerate(Bits))
      Trace.record(Step, Signal, &Run.of(M.Nodes[Index], Step));
    for (unsigned Output = 0; Output != M.Outputs.size(); ++Output)
      Trace.record(Step, Bits.size() + Output, &Run.Outputs[Step][Output]);
    for (auto [Offset, Cell] : enumerate(Cells))
      Trace.record(Step, FirstCell + Offset,
                   &Run.arrayOf(M.Nodes[Cell.first], Step).read(*Cell.second));
  }
  return Trace.printTextTrace(
      OS, [](const void *Handle, unsigned) -> std::optional<APInt> {
        return *static_cast<const APInt *>(Handle);
      });
}

void norvex::mc::writeWitness(raw_ostream &OS, const Model &M, const Run &Run,
                              unsigned Bad) {
  bool AnyWithoutNext =
      any_of(M.States, [](const StateInfo &S) { return !S.Next; });
  OS << "sat\nb" << Bad << '\n';
  for (unsigned Step = 0; Step != Run.getNumSteps(); ++Step) {
    if (Step == 0 || AnyWithoutNext) {
      OS << '#' << Step << '\n';
      for (const StateInfo &S : M.States)
        if (Step == 0 ? !S.Init : !S.Next)
          writeSignal(OS, M.Nodes[S.Node], Run, Step);
    }
    OS << '@' << Step << '\n';
    for (unsigned Index : M.Inputs)
      writeSignal(OS, M.Nodes[Index], Run, Step);
  }
  OS << ".\n";
}
