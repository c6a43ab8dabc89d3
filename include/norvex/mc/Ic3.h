//===- Ic3.h - IC3 on the bit-level system ----------------------*- C++ -*-===//
///
/// \file
/// IC3 and the certificate of its proofs.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_MC_IC3_H
#define NORVEX_MC_IC3_H

#include "norvex/mc/Engine.h"
#include "norvex/mc/Proof.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"
#include <memory>
#include <string>
#include <utility>

namespace norvex {
namespace mc {

/// The techniques of IC3, each of which may be turned off; every one is on
/// by default.
struct Ic3Options {
  /// Lift each state found into the cube of the latches that force its
  /// successor (or the bad property), rather than block the whole state.
  bool Lift = true;
  /// Drop the literals of a blocked cube one at a time while it stays
  /// blocked.
  bool Generalise = true;
  /// Add each clause at the highest level it is blocked at.
  bool Push = true;
  /// The counterexamples to generalisation blocked one level down per
  /// dropped literal, 0 for none.
  unsigned CtgTries = 0;
  /// Try to drop first the literals of the latches that the fewest recent
  /// clauses hold, rather than in the order of the latches.
  bool Activity = true;
  /// Once the cube of an obligation is blocked below the top level, block
  /// it again one level up.
  bool Requeue = true;
};

/// IC3's proof: an inductive invariant, of NumClauses clauses found at
/// frame Frame, and the certificate that checks it.
class Ic3Proof final : public Proof {
public:
  Ic3Proof(unsigned NumClauses, unsigned Frame, std::string Certificate)
      : NumClauses(NumClauses), Frame(Frame),
        Certificate(std::move(Certificate)) {}

  unsigned NumClauses = 0;
  unsigned Frame = 0;
  /// A BTOR2 model, the states of the model in their order as free states,
  /// its inputs in their order and then a 1-bit input "first" (present when
  /// some init reads inputs or states, or belongs to a state without a
  /// next value), with the invariant as the output "invariant". Its one bad
  /// property holds at step 0 exactly where the invariant fails one of:
  /// it holds on the initial states (first set); with it, every constraint
  /// and, when first is set, every init, it holds again after one step
  /// (first clear) and no bad property holds.
  std::string Certificate;

  Algorithm getAlgorithm() const override { return Algorithm::Ic3; }
  /// Prints "IC3, invariant of N clauses, frame K".
  void print(llvm::raw_ostream &OS) const override;
  std::string describe() const override { return "a proof by IC3"; }
  std::string getSummary() const override {
    return "IC3 at frame " + std::to_string(Frame);
  }
  llvm::StringRef getCertificate() const override { return Certificate; }
  /// IC3 decides its frames on CaDiCaL of its own.
  bool isDecidedByBackends() const override { return false; }
  /// Checks the certificate (checkCertificate).
  llvm::Expected<std::string>
  confirm(const BackendsFor &MakeBackends) const override;
};

/// Creates IC3 on the bit-level system of \p M (a latch per bit of every
/// state with a next value): frames of clauses over the latches, refined
/// until a bad state is reached or two frames are equal. It answers
/// Proved, with Depth the frame whose clauses are inductive, only after
/// the certificate has been found to hold by bounded model checking on
/// fresh bit-level backends, with an Ic3Proof. A
/// counterexample of depth D is searched again by bounded model checking on
/// \p MakeBackend up to D, so it is a shortest one. Its frames stop at
/// \p Bound, their clauses moved up once more for a proof: NoneUpToBound
/// means that they reached it, and D is never past it. Arrays too large to
/// split give Unknown. \p Techniques says which of IC3's own it uses.
std::unique_ptr<Engine> createIc3(const btor2::Model &M,
                                  BackendFactory MakeBackend,
                                  const EngineOptions &Opts,
                                  const Ic3Options &Techniques = {});

/// Checks \p Certificate (as Ic3Proof::Certificate describes it) by bounded
/// model checking at step 0 on the backends that \p MakeBackends makes for the
/// parsed certificate. Returns the empty string when it holds; otherwise
/// what failed.
llvm::Expected<std::string> checkCertificate(llvm::StringRef Certificate,
                                             const BackendsFor &MakeBackends);

} // namespace mc
} // namespace norvex

#endif // NORVEX_MC_IC3_H
