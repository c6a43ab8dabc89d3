//===- Proof.h - What an algorithm's proof rests on -------------*- C++ -*-===//
///
/// \file
/// A proof that no bad property can hold at any step, as the algorithm that
/// found it leaves it: what it says, the certificate it may write, and how
/// to decide it again on backends of another solver. Each algorithm that
/// proves has its own kind of proof; the driver needs to know none of them.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_PROOF_H
#define NORVEX_MC_PROOF_H

#include "norvex/mc/Algorithm.h"
#include "norvex/mc/BackendFactory.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/raw_ostream.h"
#include <string>

namespace norvex {
namespace mc {

/// A proof that no bad property of a model can hold at any step.
class Proof {
public:
  virtual ~Proof();

  /// The algorithm that found it.
  virtual Algorithm getAlgorithm() const = 0;

  /// Prints what it rests on, as "k-induction, k=4".
  virtual void print(llvm::raw_ostream &OS) const = 0;

  /// Returns what the proof is, as "a proof by k-induction".
  virtual std::string describe() const = 0;

  /// Returns where the algorithm found it, as "k-induction at k=4".
  virtual std::string getSummary() const = 0;

  /// Returns its certificate, a BTOR2 model that any checker confirms at
  /// bound 0, or the empty string when the algorithm gives none.
  virtual llvm::StringRef getCertificate() const { return {}; }

  /// Returns true when the backends of the run's solver decided it, so that
  /// deciding it again on the same solver adds nothing.
  virtual bool isDecidedByBackends() const = 0;

  /// Decides the proof again on the backends \p MakeBackends makes. Returns
  /// the empty string when it holds, else what failed.
  virtual llvm::Expected<std::string>
  confirm(const BackendsFor &MakeBackends) const = 0;
};

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_PROOF_H
