//===- Z3Engine.cpp - Bounded model checking on Z3 ------------------------===//
///
/// \file
/// The engine of the Z3 solver: bounded model checking on the Z3 backend,
/// with the bit-level backend to turn to where Z3's answer cannot be
/// believed. That is a solve whose model breaks the query however Z3 is
/// asked again (the backend says so), or a counterexample that fails the
/// replay by the concrete evaluator. The bit-level search then starts again
/// from step 0, so that its counterexample is a shortest one, and its
/// answer carries a note that says whose it is.
///
//===----------------------------------------------------------------------===//

#include "Z3Backend.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Replay.h"
#include "norvex/mc/Z3.h"
#include <memory>
#include <string>

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

class Z3Bmc final : public Engine {
public:
  Z3Bmc(const Model &M, const EngineOptions &Opts, const Z3Options &Z3,
        SatOptions Sat);

  Expected<CheckResult> check(unsigned Bound) override;

private:
  const Model &M;
  EngineOptions Opts;
  /// The options of the bit-level backend turned to.
  SatOptions Sat;
  /// Why a solve of the Z3 backend gave up on a model that breaks the
  /// query, once one did.
  std::shared_ptr<std::string> BrokenModel;
  std::unique_ptr<Engine> OnZ3;
  /// The search on the bit-level backend, once Z3's answer was refused.
  std::unique_ptr<Engine> OnBits;
  /// Why it was refused.
  std::string Refused;

  /// Returns why \p R, an answer of OnZ3, is not to be believed, or the
  /// empty string.
  std::string whyRefused(const CheckResult &R) const;
};

Z3Bmc::Z3Bmc(const Model &M, const EngineOptions &Opts, const Z3Options &Z3,
             SatOptions Sat)
    : M(M), Opts(Opts), Sat(std::move(Sat)),
      BrokenModel(std::make_shared<std::string>()) {
  OnZ3 = createBmc(
      M,
      [&M, Opts, Z3, Broken = BrokenModel](Start From) {
        return createZ3Backend(M, From, Opts, Z3, Broken);
      },
      Opts);
}

std::string Z3Bmc::whyRefused(const CheckResult &R) const {
  std::string AtStep = "at step " + std::to_string(R.Depth) + ", ";
  if (R.Answer == CheckResult::Unknown && !BrokenModel->empty())
    return AtStep + *BrokenModel;
  if (R.Answer != CheckResult::Found)
    return "";
  Run Replayed;
  std::string Failure = replay(M, *R.Cex, Replayed);
  if (Failure.empty())
    return "";
  return AtStep + "Z3's run fails the replay: " + Failure;
}

Expected<CheckResult> Z3Bmc::check(unsigned Bound) {
  if (!OnBits) {
    Expected<CheckResult> R = OnZ3->check(Bound);
    if (!R)
      return R.takeError();
    Refused = whyRefused(*R);
    if (Refused.empty())
      return R;
    OnBits = createBmc(
        M,
        [&M = M, Opts = Opts, Sat = Sat](Start From) {
          return createSatBackend(M, From, Opts, Sat);
        },
        Opts);
  }
  Expected<CheckResult> R = OnBits->check(Bound);
  if (!R)
    return R.takeError();
  if (R->Answer == CheckResult::Unknown) {
    R->Reason = Refused +
                "; the bit-level solver, asked instead, gave no "
                "answer: " +
                R->Reason;
    return R;
  }
  R->Note = Refused + "; the answer is the bit-level solver's, which "
                      "searched again from step 0";
  return R;
}

} // namespace

Expected<std::unique_ptr<Engine>>
norvex::mc::createZ3Engine(const Model &M, const EngineOptions &Opts,
                           const Z3Options &Z3, const SatOptions &Sat) {
  return std::make_unique<Z3Bmc>(M, Opts, Z3, Sat);
}
