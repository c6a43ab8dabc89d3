//===- Vcd.h - Counterexamples as VCD waveforms -----------------*- C++ -*-===//
///
/// \file
/// Writes a replayed run as a Value Change Dump (IEEE 1364), the file that
/// waveform viewers open. The writer works on waveform signals, a name and a
/// value per step each, so that every kind of signal the trace prints (the
/// inputs and states, and cells of a memory) reaches the file the same way.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_VCD_H
#define NORVEX_MC_VCD_H

#include "norvex/btor2/Model.h"
#include "norvex/mc/Engine.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"
#include <string>
#include <vector>

namespace norvex {
namespace mc {

/// One signal of a waveform with its value at every step of a run.
struct WaveSignal {
  enum VarKind {
    /// Chosen afresh at every step: a VCD wire.
    Input,
    /// Held from one step to the next: a VCD reg.
    State,
    /// Computed from the inputs and states of its step: a VCD wire.
    Output,
    /// A clock whose active edge starts every step: a 1-bit VCD wire that
    /// is 1 in the first half of each step and 0 in the second. It has no
    /// values.
    RisingClock,
    /// The same with a falling edge: 0, then 1.
    FallingClock,
  };
  /// The name as the text trace prints it.
  std::string Name;
  VarKind Kind;
  unsigned Width;
  /// One value per step, each Width bits wide.
  std::vector<llvm::APInt> Values;

  bool isClock() const { return Kind == RisingClock || Kind == FallingClock; }
};

/// Returns the signals of \p Run, a replayed run, that the text trace
/// prints, in its order and named as it names them: every bit-vector input
/// and state of \p M in file order, then the outputs of Model::Outputs,
/// then each cell that the run reads or writes of an array input or state
/// (`mem[0x3]`), in index order. The clocks, which the trace leaves out,
/// are among the inputs.
std::vector<WaveSignal> getWaveSignals(const btor2::Model &M, const Run &Run);

/// Splits \p Name into the scopes and the variable of its hierarchy. Dots
/// separate the parts (`cpu.alu.carry`); a leading backslash, which Yosys
/// writes before public names (`\cpu.alu.carry`), is dropped. A name with an
/// empty part or one of Yosys's internal names, which start with `$` and
/// hold file names with dots, stays one part.
llvm::SmallVector<llvm::StringRef, 4> splitHierarchy(llvm::StringRef Name);

/// Writes \p Signals over \p NumSteps steps as a VCD file whose top scope is
/// \p Top: one variable per signal in the scopes of its name, one time unit
/// per step (`#K` for step K, and `#NumSteps` where the last step ends), the
/// values of step 0 under `$dumpvars` and later only the values that
/// change. With a clock among the signals, each step takes two time units
/// instead: step K starts at `#2K` with the clock's active edge and the
/// step's values, the clock turns back at `#2K+1`, and the last step ends
/// at `#2NumSteps`. A byte of a name that VCD cannot hold (white space, a
/// control character, anything outside printable ASCII, a dot, a leading `$`,
/// the backslash) is written as `\HH`, the byte in hex. Without signals the
/// file holds the top scope alone, which GTKWave does not load: it has nothing
/// to show.
void writeVcd(llvm::raw_ostream &OS, llvm::StringRef Top,
              llvm::ArrayRef<WaveSignal> Signals, unsigned NumSteps);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_VCD_H
