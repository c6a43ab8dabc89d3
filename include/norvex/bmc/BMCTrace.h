//===- norvex/bmc/BMCTrace.h - Counterexample trace store -------*- C++ -*-===//
///
/// \file
/// Declares BMCTrace, the in-memory form of one counterexample found by a
/// bounded model checker, and its plain-text printer.
///
/// A trace holds a name, a list of signals (each a name and a bit width) and
/// a step table with one value slot per step and signal. A slot holds an
/// opaque handle into the client's memory; the trace never looks behind it.
/// At printing time the client's decoding callback turns each handle into an
/// llvm::APInt, which is written in hexadecimal:
///
/// \code
///   counterexample for top:
///   cycle 0:
///     en = 0x1
///     count = 0x0
/// \endcode
///
/// The class has no base, no virtual function and no members beyond the
/// three below, so its layout is part of the library's binary interface.
/// Nothing is shared between traces and nothing is locked: distinct traces
/// may be used from distinct threads at once, and calls that only read a
/// trace (lookup, printTextTrace, each to a stream of its own and with a
/// callback that may run concurrently) may overlap each other; a call that
/// changes a trace must not overlap any other call on the same trace.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_BMC_BMCTRACE_H
#define NORVEX_BMC_BMCTRACE_H

#include "llvm/ADT/APInt.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/StringRef.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace llvm {
class raw_ostream;
} // namespace llvm

namespace norvex {
namespace bmc {

/// One counterexample: named signals of fixed bit widths and, for every step
/// from 0 to the last one recorded, one value slot per signal.
///
/// The members are public so that a client can read the trace's shape
/// (`steps.size()`, `signals[I].width`) without an accessor. Change them only
/// through the member functions: every row of \c steps must keep exactly
/// `signals.size()` slots, which printTextTrace relies on.
///
/// Copying a trace copies the names and both tables, and the handles as plain
/// pointer values.
///
/// Every operation gives the strong guarantee: when it raises
/// std::bad_alloc, or std::length_error for a size beyond a container's
/// maximum, the trace is exactly as it was before the call, so lookup and
/// printTextTrace go on working on everything recorded so far. The library is
/// built without exception handling, so blocks that its own frames hold when
/// an exception passes are not given back. None are for the constructor,
/// addSignal, and an ensureStep or record that creates one step; an
/// ensureStep or record that creates several steps loses the temporary table
/// and the rows it had built; printTextTrace loses the value decoded for the
/// line being written and the temporaries of APInt's formatting.
class __attribute__((visibility("default"))) BMCTrace {
public:
  /// A declared signal.
  struct Signal {
    /// The signal's name as declared; any bytes, zero bytes included.
    std::string name;
    /// The declared bit width, handed to the decoding callback and compared
    /// with the width of the value it returns.
    unsigned width;
  };

  /// The trace's name, copied at construction.
  std::string name;
  /// The declared signals; a signal's position is its signal index.
  std::vector<Signal> signals;
  /// The step table: row K holds the slots of step K, and slot I of a row
  /// belongs to signal I. An empty slot means nothing was recorded there.
  std::vector<std::vector<std::optional<const void *>>> steps;

  /// Creates a trace with no signals and no steps, copying \p Name byte for
  /// byte. A null \p Name with length 0 gives an empty name; a null \p Name
  /// with a non-zero length raises std::logic_error ("basic_string:
  /// construction from null is not valid") before anything is allocated.
  explicit BMCTrace(llvm::StringRef Name);

  /// Declares a signal and returns its index: 0 for the first call on a
  /// trace, then 1, 2 and so on. Names and widths are not checked: a repeated
  /// name gets a new index, and width 0 is stored as 0. A null \p Name gives
  /// an empty name whatever its length.
  ///
  /// Every existing step gains an empty slot for the new signal, so this
  /// takes time linear in the step count. The signal list and the rows grow
  /// their capacity geometrically: declaring signals one by one costs
  /// amortized constant work per row and signal.
  uint64_t addSignal(llvm::StringRef Name, unsigned Width);

  /// Makes sure step \p Step exists, appending rows of empty slots for it and
  /// for every missing step below it in one insertion.
  ///
  /// Returns at once, allocating nothing, when the step already exists.
  /// Otherwise it allocates one row of `signals.size()` slots per new step
  /// and, when it creates more than one, a temporary table that holds the
  /// new rows until all are built (no slots and no allocation per row while
  /// no signal is declared). A full step table grows geometrically, so
  /// recording step by step takes amortized constant time per step.
  ///
  /// A step at or beyond the step table's maximum size, the largest 64-bit
  /// index included, raises std::length_error from the table and leaves the
  /// trace unchanged.
  void ensureStep(uint64_t Step);

  /// Stores \p Value in the slot of step \p Step and signal \p SignalIndex,
  /// replacing whatever was recorded there before. A null \p Value is a
  /// recorded value, unlike an empty slot.
  ///
  /// A missing step is created first, as by ensureStep(Step), with the same
  /// std::length_error for a step beyond the table's maximum size. On an
  /// existing step this is a bounds test and a store, and allocates nothing.
  ///
  /// A \p SignalIndex at or above `signals.size()` has no effect at all: no
  /// step is created and nothing is written.
  void record(uint64_t Step, uint64_t SignalIndex, const void *Value);

  /// Returns the slot of step \p Step and signal \p SignalIndex: the recorded
  /// handle (a null one included), or an empty optional when nothing was
  /// recorded there or either index is out of range. Never creates a step;
  /// takes constant time and allocates nothing.
  std::optional<const void *> lookup(uint64_t Step, uint64_t SignalIndex) const;

  /// Writes the trace to \p OS as text and returns true when the whole trace
  /// was written:
  ///
  ///   "counterexample for " name ":\n"
  ///   then per step K:   "cycle " K ":\n"
  ///   then per signal:   "  " signal-name " = 0x" hex-digits "\n"
  ///
  /// The digits are lower-case, unsigned and without leading zeros (a zero
  /// value prints as 0). Names are written as stored, without quoting.
  ///
  /// For each filled slot, in the order of the text, \p Decode is called with
  /// the recorded handle and the signal's declared width; it must return the
  /// value as an APInt of exactly that width, or an empty optional.
  ///
  /// Printing stops and returns false, before any byte of the failing value
  /// line, at the first slot that is empty, that \p Decode cannot decode, or
  /// whose decoded width differs from the declared one. What was written stays
  /// on the stream; \p Decode is not called again.
  ///
  /// The stream is neither flushed nor asked about errors: a write error stays
  /// with the stream and does not change the result. The trace is not changed
  /// and may be printed any number of times.
  ///
  /// Nothing is allocated for values up to 64 bits wide. Wider values
  /// allocate inside APInt (in \p Decode and in formatting); the printer's own
  /// digit buffer holds 40 digits inline and goes to the heap, for that line
  /// only, for values of 2^160 and above.
  bool printTextTrace(
      llvm::raw_ostream &OS,
      llvm::function_ref<std::optional<llvm::APInt>(const void *, unsigned)>
          Decode) const;
};

} // namespace bmc
} // namespace norvex

#endif // NORVEX_BMC_BMCTRACE_H
