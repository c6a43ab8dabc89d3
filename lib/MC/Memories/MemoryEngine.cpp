//===- MemoryEngine.cpp - Proofs over abstracted memories -----------------===//
///
/// \file
/// The engine of norvex/mc/Memories.h: the engine asked for runs on the
/// abstraction of the memories (Abstraction.h); a proof of it holds for the
/// model, and one by IC3 gets a certificate over the model's arrays, checked
/// here by bounded model checking at step 0 on fresh bit-level backends; a
/// counterexample of it is searched again on the model by bounded model
/// checking up to its depth, and when there is none there, the engine runs
/// on the model itself.
///
//===----------------------------------------------------------------------===//

#include "Abstraction.h"
#include "Sat/SmallArrays.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Ic3.h"
#include "norvex/mc/Memories.h"

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

/// A proof of the abstraction, which holds for the model.
class AbstractionProof final : public Proof {
public:
  AbstractionProof(std::shared_ptr<const MemoryAbstraction> A,
                   std::shared_ptr<const Proof> Inner, std::string Certificate)
      : A(std::move(A)), Inner(std::move(Inner)),
        Certificate(std::move(Certificate)) {}

  Algorithm getAlgorithm() const override { return Inner->getAlgorithm(); }
  void print(raw_ostream &OS) const override {
    Inner->print(OS);
    size_t Cells = A->CellArrays.size();
    OS << ", memories abstracted to " << Cells
       << (Cells == 1 ? " cell" : " cells");
  }
  std::string describe() const override {
    return Inner->describe() + " over abstracted memories";
  }
  std::string getSummary() const override { return Inner->getSummary(); }
  StringRef getCertificate() const override { return Certificate; }
  bool isDecidedByBackends() const override {
    return Certificate.empty() && Inner->isDecidedByBackends();
  }
  /// The certificate over the model's arrays, or else the proof of the
  /// abstraction, which this object keeps.
  Expected<std::string>
  confirm(const BackendsFor &MakeBackends) const override {
    if (Certificate.empty())
      return Inner->confirm(MakeBackends);
    return checkCertificate(Certificate, MakeBackends);
  }

private:
  std::shared_ptr<const MemoryAbstraction> A;
  std::shared_ptr<const Proof> Inner;
  std::string Certificate;
};

class MemoryEngine final : public Engine {
public:
  MemoryEngine(const Model &M, EngineFor MakeEngine, BackendFactory MakeBackend,
               const EngineOptions &Opts)
      : M(M), MakeEngine(std::move(MakeEngine)),
        MakeBackend(std::move(MakeBackend)), Opts(Opts) {}

  Expected<CheckResult> check(unsigned Bound) override;

private:
  const Model &M;
  EngineFor MakeEngine;
  BackendFactory MakeBackend;
  EngineOptions Opts;
  std::shared_ptr<MemoryAbstraction> Abstract;
  std::unique_ptr<Engine> Inner;

  Expected<CheckResult> proved(CheckResult R);
  /// The answer once the abstraction has a counterexample at \p Depth.
  Expected<CheckResult> refuted(unsigned Depth, unsigned Bound);
};

/// The bits of the arrays of \p M's cone of influence, at most one more
/// than MaxSmallArrayBits.
uint64_t getConeArrayBits(const Model &M) {
  uint64_t Bits = 0;
  for (unsigned I : M.Signals) {
    const Node &N = M.Nodes[I];
    if (!N.isArray() || !M.InCone[I])
      continue;
    if (N.IndexWidth >= 32)
      return MaxSmallArrayBits + 1;
    Bits += (uint64_t(1) << N.IndexWidth) * N.Width;
    if (Bits > MaxSmallArrayBits)
      return MaxSmallArrayBits + 1;
  }
  return Bits;
}

bool hasConeArrays(const Model &M) {
  for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I)
    if (M.Nodes[I].isArray() && M.Nodes[I].isValue() && M.InCone[I])
      return true;
  return false;
}

} // namespace

Expected<CheckResult> MemoryEngine::proved(CheckResult R) {
  // No run of the abstraction reaches step K, so none of the model does.
  if (R.NoRunAt) {
    R.ProvedBy = createNoRunProof(M, *R.NoRunAt, R.ProvedBy->getAlgorithm());
    return R;
  }
  StringRef Own = R.ProvedBy->getCertificate();
  std::string Certificate;
  if (!Own.empty()) {
    Expected<std::string> Written = writeMemoryCertificate(M, *Abstract, Own);
    if (!Written)
      return Written.takeError();
    EngineOptions CheckOpts = Opts;
    Expected<std::string> Failure =
        checkCertificate(*Written, [CheckOpts](const Model &C) {
          return BackendFactory([&C, CheckOpts](Start From) {
            return createSatBackend(C, From, CheckOpts);
          });
        });
    if (!Failure)
      return Failure.takeError();
    if (!Failure->empty())
      return createStringError(std::errc::state_not_recoverable,
                               "the invariant over abstracted memories fails "
                               "its check: %s",
                               Failure->c_str());
    Certificate = std::move(*Written);
  }
  R.ProvedBy = std::make_shared<AbstractionProof>(Abstract, R.ProvedBy,
                                                  std::move(Certificate));
  return R;
}

Expected<CheckResult> MemoryEngine::refuted(unsigned Depth, unsigned Bound) {
  Expected<CheckResult> Real = createBmc(M, MakeBackend, Opts)->check(Depth);
  if (!Real || Real->Answer != CheckResult::NoneUpToBound)
    return Real;
  // The abstraction's counterexample is not the model's: the engine runs
  // on the model itself.
  Expected<std::unique_ptr<Engine>> Exact = MakeEngine(M);
  if (!Exact)
    return Exact.takeError();
  Inner = std::move(*Exact);
  Expected<CheckResult> R = Inner->check(Bound);
  if (R && R->Answer == CheckResult::Unknown)
    R->Reason = "the abstraction of the memories has a counterexample at "
                "step " +
                std::to_string(Depth) + " that the model has not; " + R->Reason;
  return R;
}

Expected<CheckResult> MemoryEngine::check(unsigned Bound) {
  Expected<MemoryAbstraction> A = abstractMemories(M);
  if (!A)
    return A.takeError();
  Abstract = std::make_shared<MemoryAbstraction>(std::move(*A));
  Expected<std::unique_ptr<Engine>> Made = MakeEngine(Abstract->M);
  if (!Made)
    return Made.takeError();
  Inner = std::move(*Made);
  Expected<CheckResult> R = Inner->check(Bound);
  if (!R)
    return R;
  switch (R->Answer) {
  case CheckResult::Proved:
    return proved(std::move(*R));
  case CheckResult::Found:
    return refuted(R->Depth, Bound);
  case CheckResult::NoneUpToBound:
  case CheckResult::Unknown:
    break;
  }
  return R;
}

Expected<std::unique_ptr<Engine>> norvex::mc::createMemoryAbstraction(
    const Model &M, AbstractMemories When, EngineFor MakeEngine,
    BackendFactory MakeBackend, const EngineOptions &Opts) {
  bool Abstract = When != AbstractMemories::Never && hasConeArrays(M) &&
                  (When == AbstractMemories::Always ||
                   getConeArrayBits(M) > MaxSmallArrayBits);
  if (!Abstract)
    return MakeEngine(M);
  return std::make_unique<MemoryEngine>(M, std::move(MakeEngine),
                                        std::move(MakeBackend), Opts);
}
