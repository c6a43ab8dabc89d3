//===- Results.h - What a run found, for a CI to read -----------*- C++ -*-===//
///
/// \file
/// The result of each bad property of a run, and the writers of the --json
/// and --junit files that report them. The driver records the answer of its
/// search in a RunResults; the files are written at the end of the run, from
/// its exit status: an answer's results as they were recorded, and a run
/// that ends without an answer (ExitUnknown) with every property unknown and
/// the error that ended it.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_RESULTS_H
#define NORVEX_TOOLS_BTOR2_BMC_RESULTS_H

#include "Properties.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"
#include <optional>
#include <string>
#include <vector>

namespace norvex {
namespace btor2 {
struct Model;
} // namespace btor2
namespace mc {
struct CheckResult;
} // namespace mc

namespace bmc {

/// What a run found for one bad property.
struct PropertyResult {
  enum StatusKind {
    /// A counterexample ends at step Depth.
    Failed,
    /// No run of steps 0 to Depth reaches it.
    Passed,
    /// No run reaches it at any step; Depth is the K of k-induction or
    /// IC3's frame.
    Proved,
    /// No answer: Reason says why, and Depth, where set, is the last step
    /// up to which no run reaches it.
    Unknown,
  };

  /// How the verdict names it: its symbol and "(bN)", or bN alone.
  std::string Name;
  /// Its index, "bN", as the witness names it.
  std::string Id;
  StatusKind Status = Unknown;
  std::optional<unsigned> Depth;
  /// The algorithm that answered: --algorithm's name, or for a proof the
  /// one that found it ("k-induction", "ic3").
  std::string Algorithm;
  std::string Reason;
  /// For Unknown: the search stopped at another property's counterexample,
  /// before this one reached the bound.
  bool Skipped = false;
  /// The seconds the search that answered took.
  double Seconds = 0;
};

/// What a run found, and what it was run on.
struct RunResults {
  /// The tool's version, the model as messages name it, the trace's name,
  /// the bound and --algorithm's name.
  std::string Version, Model, Top, Algorithm;
  unsigned Bound = 0;
  /// Whether the run may prove (--prove, or an algorithm that proves).
  bool Proves = false;
  /// One per bad property, in the model's order; none until an answer is
  /// recorded.
  std::vector<PropertyResult> Properties;

  /// Records what the run found of each property of \p M that it checked,
  /// \p Statuses, its searches having taken \p Seconds. With none up to the
  /// bound where a proof was asked for, a property is unknown.
  void record(const btor2::Model &M, llvm::ArrayRef<PropertyStatus> Statuses,
              double Seconds);
};

/// Returns SymbiYosys's name of the result that exit status \p Status gives
/// (PASS, FAIL, UNKNOWN or ERROR); \p Proves makes "no counterexample up to
/// the bound" UNKNOWN, as it is where a proof was asked for.
llvm::StringRef getVerdict(int Status, bool Proves);

/// Writes \p R as a JSON object for a run that ends with exit status
/// \p Status: the tool, the model, the verdict and, per property, its name,
/// status, depth, algorithm and time, and for an unknown one the reason and
/// whether it was skipped.
void writeJsonResults(llvm::raw_ostream &OS, const RunResults &R, int Status);

/// Writes \p R as JUnit XML for a run that ends with exit status \p Status:
/// one test suite, the model, with one test case per property, a failure for
/// a counterexample, an error for no answer, and skipped for a property that
/// the search left before the bound. A run without an answer and without
/// properties has one test case, the model's, with the error.
void writeJUnitResults(llvm::raw_ostream &OS, const RunResults &R, int Status);

} // namespace bmc
} // namespace norvex

#endif // NORVEX_TOOLS_BTOR2_BMC_RESULTS_H
