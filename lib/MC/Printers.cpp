//===- Printers.cpp - Counterexamples as text -----------------------------===//
///
/// \file
/// The trace goes through the runtime: one signal per input and state in
/// file order, one handle per step and signal pointing into the run. The
/// witness follows the BTOR2 witness format that btorsim reads.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Printers.h"
#include "norvex/bmc/BMCTrace.h"
#include "norvex/mc/Replay.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/ConvertUTF.h"
#include <optional>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// Whether \p Symbol is one token to every witness reader: printable ASCII
/// without spaces. Other symbols are left out; a witness needs none.
bool isWitnessToken(StringRef Symbol) {
  return all_of(Symbol, [](char C) { return C > ' ' && C < 0x7f; });
}

void writeAssignment(raw_ostream &OS, const Node &N, const APInt &Value) {
  OS << N.Position << ' ';
  for (unsigned Bit = N.Width; Bit != 0; --Bit)
    OS << (Value[Bit - 1] ? '1' : '0');
  if (!N.Symbol.empty() && isWitnessToken(N.Symbol))
    OS << ' ' << N.Symbol;
  OS << '\n';
}

} // namespace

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
  for (unsigned Index : M.Signals)
    Trace.addSignal(escapeText(signalName(M.Nodes[Index])),
                    M.Nodes[Index].Width);
  // Every step is printed, also in a model without inputs and states.
  Trace.ensureStep(Run.getNumSteps() - 1);
  for (unsigned Step = 0; Step != Run.getNumSteps(); ++Step)
    for (auto [Signal, Index] : enumerate(M.Signals))
      Trace.record(Step, Signal, &Run.of(M.Nodes[Index], Step));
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
          writeAssignment(OS, M.Nodes[S.Node],
                          Run.States[Step][M.Nodes[S.Node].Position]);
    }
    OS << '@' << Step << '\n';
    for (unsigned Index : M.Inputs)
      writeAssignment(OS, M.Nodes[Index],
                      Run.Inputs[Step][M.Nodes[Index].Position]);
  }
  OS << ".\n";
}
