//===- Properties.h - The bad properties a run checks -----------*- C++ -*-===//
///
/// \file
/// Which bad properties of a model a run checks (--property), how a found
/// one is set aside so that the search goes on with the others
/// (--keep-going), and what the run found of each.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_PROPERTIES_H
#define NORVEX_TOOLS_BTOR2_BMC_PROPERTIES_H

#include "norvex/btor2/Model.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/raw_ostream.h"
#include <string>
#include <vector>

namespace norvex::bmc {

/// What a run found of one bad property.
struct PropertyStatus {
  enum Kind {
    /// Not checked: --property left it out.
    Unchecked,
    /// A counterexample at step Depth.
    Fails,
    /// No run of steps 0 to Depth reaches it.
    NoneUpToBound,
    /// It can hold at no step; Detail says by what proof.
    Proved,
    /// No answer; Detail says why.
    Unknown,
    /// The search stopped at another property's counterexample at step
    /// Depth, which Detail names: none up to the step before.
    Skipped,
  };
  Kind Status = Unchecked;
  unsigned Depth = 0;
  std::string Detail;
  /// For Proved: the algorithm of the proof, as --algorithm names it.
  std::string Algorithm;
};

/// Returns for each bad property of \p M whether \p Names selects it, by
/// its symbol or as "bN"; every one when \p Names is empty. A name that is
/// none of them is an error that names those there are.
llvm::Expected<std::vector<bool>>
selectProperties(const btor2::Model &M, llvm::ArrayRef<std::string> Names);

/// Sets bad property \p Bad of \p M aside: it becomes a constant false, so
/// that no engine reaches it; its position, and the others', stay.
void setAside(btor2::Model &M, unsigned Bad);

/// Prints one line per checked property, "NAME: STATUS", after a
/// "summary:" line.
void printSummary(llvm::raw_ostream &OS, const btor2::Model &M,
                  llvm::ArrayRef<PropertyStatus> Statuses);

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_PROPERTIES_H
