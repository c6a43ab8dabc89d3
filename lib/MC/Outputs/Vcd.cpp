//===- Vcd.cpp - Counterexamples as VCD waveforms -------------------------===//
///
/// \file
/// The signals are gathered into a tree of scopes, kept in the order in
/// which each scope and variable first appears, and written as the VCD
/// declarations; then come the values, step by step, each variable under an
/// identifier code of printable ASCII. A clock is written at every step,
/// in both halves.
///
//===----------------------------------------------------------------------===//

#include "norvex/mc/Vcd.h"
#include "norvex/mc/Printers.h"
#include "norvex/mc/Replay.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringMap.h"
#include <memory>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// A scope of the VCD file: its variables and subscopes in the order in
/// which they first appear.
struct Scope {
  std::string Name;
  /// Each entry is a subscope (IsScope) or a signal, by index.
  struct Entry {
    bool IsScope;
    unsigned Index;
  };
  std::vector<Entry> Entries;
  std::vector<std::unique_ptr<Scope>> Scopes;
  StringMap<unsigned> ScopeIndex;

  Scope &getScope(StringRef Sub) {
    auto [It, Inserted] = ScopeIndex.try_emplace(Sub, Scopes.size());
    if (Inserted) {
      Entries.push_back({true, It->second});
      Scopes.push_back(std::make_unique<Scope>());
      Scopes.back()->Name = Sub.str();
    }
    return *Scopes[It->second];
  }
};

/// Writes \p Name with the bytes VCD cannot hold escaped: besides those
/// outside printable ASCII, a leading `$` (which starts a keyword), a dot
/// (which viewers take for a scope separator) and the backslash itself.
void writeName(raw_ostream &OS, StringRef Name) {
  for (auto [I, C] : enumerate(Name.bytes())) {
    if (C > ' ' && C < 0x7f && C != '\\' && C != '.' && (C != '$' || I != 0))
      OS << C;
    else
      OS << '\\' << hexdigit(C >> 4) << hexdigit(C & 0xf);
  }
}

/// Returns the identifier code of variable \p Index: its digits in base 94,
/// least significant first, each a printable ASCII character.
std::string identifierCode(unsigned Index) {
  std::string Code;
  do {
    Code += static_cast<char>('!' + Index % 94);
    Index /= 94;
  } while (Index != 0);
  return Code;
}

void writeValue(raw_ostream &OS, const APInt &Value, StringRef Code) {
  if (Value.getBitWidth() == 1) {
    OS << (Value.isOne() ? '1' : '0') << Code << '\n';
    return;
  }
  OS << 'b';
  for (unsigned Bit = std::max(Value.getActiveBits(), 1u); Bit != 0; --Bit)
    OS << (Value[Bit - 1] ? '1' : '0');
  OS << ' ' << Code << '\n';
}

class VcdWriter {
public:
  VcdWriter(raw_ostream &OS, ArrayRef<WaveSignal> Signals)
      : OS(OS), Signals(Signals) {
    for (unsigned I = 0; I != Signals.size(); ++I)
      Codes.push_back(identifierCode(I));
  }

  void writeDeclarations(StringRef Top) {
    Scope Root;
    Root.Name = Top.str();
    Leaves.resize(Signals.size());
    for (auto [I, S] : enumerate(Signals)) {
      SmallVector<StringRef, 4> Parts = splitHierarchy(S.Name);
      Scope *Parent = &Root;
      for (StringRef Part : ArrayRef(Parts).drop_back())
        Parent = &Parent->getScope(Part);
      Leaves[I] = Parts.back();
      Parent->Entries.push_back({false, static_cast<unsigned>(I)});
    }
    OS << "$timescale 1ns $end\n";
    writeScope(Root);
    OS << "$enddefinitions $end\n";
  }

  void writeChanges(unsigned NumSteps) {
    bool Clocked =
        any_of(Signals, [](const WaveSignal &S) { return S.isClock(); });
    unsigned TimesPerStep = Clocked ? 2 : 1;
    for (unsigned Step = 0; Step != NumSteps; ++Step) {
      OS << '#' << Step * TimesPerStep << '\n';
      if (Step == 0)
        OS << "$dumpvars\n";
      for (auto [I, S] : enumerate(Signals)) {
        if (S.isClock())
          writeClock(S, I, /*FirstHalf=*/true);
        else if (Step == 0 || S.Values[Step] != S.Values[Step - 1])
          writeValue(OS, S.Values[Step], Codes[I]);
      }
      if (Step == 0)
        OS << "$end\n";
      if (!Clocked)
        continue;
      OS << '#' << Step * TimesPerStep + 1 << '\n';
      for (auto [I, S] : enumerate(Signals))
        if (S.isClock())
          writeClock(S, I, /*FirstHalf=*/false);
    }
    OS << '#' << NumSteps * TimesPerStep << '\n';
  }

private:
  /// Writes clock \p S, signal \p I, in the first or the second half of a
  /// step: 1 then 0 for a rising edge, 0 then 1 for a falling one.
  void writeClock(const WaveSignal &S, unsigned I, bool FirstHalf) {
    bool High = FirstHalf == (S.Kind == WaveSignal::RisingClock);
    OS << (High ? '1' : '0') << Codes[I] << '\n';
  }

  void writeScope(const Scope &S) {
    OS << "$scope module ";
    writeName(OS, S.Name);
    OS << " $end\n";
    for (const Scope::Entry &E : S.Entries) {
      if (E.IsScope) {
        writeScope(*S.Scopes[E.Index]);
        continue;
      }
      const WaveSignal &Signal = Signals[E.Index];
      OS << "$var " << (Signal.Kind == WaveSignal::State ? "reg" : "wire")
         << ' ' << Signal.Width << ' ' << Codes[E.Index] << ' ';
      writeName(OS, Leaves[E.Index]);
      if (Signal.Width > 1)
        OS << " [" << Signal.Width - 1 << ":0]";
      OS << " $end\n";
    }
    OS << "$upscope $end\n";
  }

  raw_ostream &OS;
  ArrayRef<WaveSignal> Signals;
  std::vector<std::string> Codes;
  /// The last part of each signal's name, its variable's name.
  std::vector<StringRef> Leaves;
};

} // namespace

std::vector<WaveSignal> norvex::mc::getWaveSignals(const Model &M,
                                                   const Run &Run) {
  std::vector<WaveSignal> Signals;
  for (unsigned Index : M.Signals) {
    const Node &N = M.Nodes[Index];
    if (N.isArray())
      continue;
    if (const ClockInfo *Clock = M.findClock(Index)) {
      Signals.push_back(
          {signalName(N),
           Clock->Rising ? WaveSignal::RisingClock : WaveSignal::FallingClock,
           1,
           {}});
      continue;
    }
    WaveSignal S{signalName(N),
                 N.Kind == Op::Input ? WaveSignal::Input : WaveSignal::State,
                 N.Width,
                 {}};
    for (unsigned Step = 0; Step != Run.getNumSteps(); ++Step)
      S.Values.push_back(Run.of(N, Step));
    Signals.push_back(std::move(S));
  }
  for (auto [Position, O] : enumerate(M.Outputs)) {
    WaveSignal S{signalName(M.Nodes[O.Node]),
                 WaveSignal::Output,
                 M.Nodes[O.Value.Node].Width,
                 {}};
    for (unsigned Step = 0; Step != Run.getNumSteps(); ++Step)
      S.Values.push_back(Run.Outputs[Step][Position]);
    Signals.push_back(std::move(S));
  }
  // Then the cells that the run reads or writes of each array input and
  // state, in index order, each with the array's value at every step.
  for (unsigned Index : M.Signals) {
    auto It = Run.Cells.find(Index);
    if (It == Run.Cells.end())
      continue;
    const Node &N = M.Nodes[Index];
    for (const APInt &Cell : It->second) {
      WaveSignal S{cellName(N, Cell),
                   N.Kind == Op::Input ? WaveSignal::Input : WaveSignal::State,
                   N.Width,
                   {}};
      for (unsigned Step = 0; Step != Run.getNumSteps(); ++Step)
        S.Values.push_back(Run.arrayOf(N, Step).read(Cell));
      Signals.push_back(std::move(S));
    }
  }
  return Signals;
}

SmallVector<StringRef, 4> norvex::mc::splitHierarchy(StringRef Name) {
  if (Name.size() > 1)
    Name.consume_front("\\");
  SmallVector<StringRef, 4> Parts;
  if (Name.starts_with("$"))
    return {Name};
  Name.split(Parts, '.');
  if (any_of(Parts, [](StringRef P) { return P.empty(); }))
    return {Name};
  return Parts;
}

void norvex::mc::writeVcd(raw_ostream &OS, StringRef Top,
                          ArrayRef<WaveSignal> Signals, unsigned NumSteps) {
  VcdWriter Writer(OS, Signals);
  Writer.writeDeclarations(Top);
  Writer.writeChanges(NumSteps);
}
