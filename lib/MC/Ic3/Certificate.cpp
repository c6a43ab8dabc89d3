//===- Certificate.cpp - Inductive invariants as BTOR2 models -------------===//
///
/// \file
/// Writes an invariant over the latch bits as a BTOR2 model whose bad
/// property is false at step 0 exactly when the invariant is inductive and
/// excludes every bad state, and checks one by bounded model checking at
/// step 0. The model keeps every input and state of the original in their
/// order, states without init or next, so that all are free at step 0; the
/// value nodes are written again with fresh ids and sorts. The init, next,
/// constraint and bad lines become words of the one bad property.
///
//===----------------------------------------------------------------------===//

#include "Certificate.h"
#include "norvex/btor2/Writer.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
#include "norvex/mc/Ic3.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/raw_ostream.h"

using namespace llvm;
using namespace norvex::btor2;
using namespace norvex::mc;

namespace {

class CertificateWriter {
public:
  CertificateWriter(const Model &M, const BitModel &BM)
      : M(M), BM(BM), OS(Text), W(OS) {}

  std::string write(ArrayRef<Cube> Invariant);

private:
  const Model &M;
  const BitModel &BM;
  std::string Text;
  raw_string_ostream OS;
  ModelWriter W;
  std::vector<int> IdOf;
  /// The 1-bit input "first", or 0.
  unsigned First = 0;

  /// The id of \p O, negative when it is negated.
  int operand(Operand O) const {
    return O.Negated ? -IdOf[O.Node] : IdOf[O.Node];
  }
  int apply(StringRef Kind, ArrayRef<int> Args) {
    return W.apply(Kind, 1, Args);
  }
  /// Bit \p Bit of \p Word (an id, negative for negated) of \p Width bits.
  int bit(int Word, unsigned Width, unsigned Bit);
  /// Whether state \p S holds \p Init: for an array with a bit-vector
  /// init, every element does.
  int initHolds(const StateInfo &S);
  /// The invariant over the current values (\p Next false) or the next
  /// ones.
  int invariant(ArrayRef<Cube> Invariant, bool Next);
};

} // namespace

int CertificateWriter::bit(int Word, unsigned Width, unsigned Bit) {
  if (Width == 1)
    return Word;
  unsigned S = W.bitvecSort(1);
  unsigned Id = W.line();
  OS << "slice " << S << ' ' << Word << ' ' << Bit << ' ' << Bit << '\n';
  return Id;
}

int CertificateWriter::initHolds(const StateInfo &S) {
  const Node &N = M.Nodes[S.Node];
  if (!N.isArray() || M.Nodes[S.Init->Node].isArray())
    return apply("eq", {IdOf[S.Node], operand(*S.Init)});
  SmallVector<int, 16> Elements;
  for (uint64_t K = 0, E = uint64_t(1) << N.IndexWidth; K != E; ++K) {
    int Index = W.constant(N.IndexWidth, K);
    int Read = W.apply("read", N.Width, {IdOf[S.Node], Index});
    Elements.push_back(apply("eq", {Read, operand(*S.Init)}));
  }
  return W.fold(/*And=*/true, Elements);
}

int CertificateWriter::invariant(ArrayRef<Cube> Invariant, bool Next) {
  // The literals of each latch, made once.
  DenseMap<unsigned, int> BitOf;
  auto LatchBit = [&](unsigned Latch) -> int {
    auto It = BitOf.find(Latch);
    if (It != BitOf.end())
      return It->second;
    const BitModel::Latch &L = BM.Latches[Latch];
    int Id;
    if (L.State == BitModel::NoState) {
      Id = Next ? W.constant(1, 0) : First;
    } else {
      const StateInfo &S = M.States[L.State];
      const Node &N = M.Nodes[S.Node];
      int Word = Next ? operand(*S.Next) : IdOf[S.Node];
      if (N.isArray())
        Word = W.apply("read", N.Width,
                       {Word, W.constant(N.IndexWidth, L.Element)});
      Id = bit(Word, N.Width, L.Bit);
    }
    return BitOf[Latch] = Id;
  };
  SmallVector<int, 64> Clauses;
  for (const Cube &C : Invariant) {
    SmallVector<int, 8> Lits;
    for (unsigned L : C) {
      int B = LatchBit(L >> 1);
      // The clause holds where the cube's literal fails.
      Lits.push_back(L & 1 ? B : -B);
    }
    Clauses.push_back(W.fold(/*And=*/false, Lits));
  }
  return W.fold(/*And=*/true, Clauses);
}

std::string CertificateWriter::write(ArrayRef<Cube> Invariant) {
  OS << "; The certificate of an inductive invariant: its bad property holds\n"
        "; at step 0 exactly where the invariant fails to hold initially, to\n"
        "; be kept by a step, or to exclude the bad states.\n";
  IdOf = W.copyValues(M);
  if (BM.FirstStep >= 0) {
    unsigned S = W.bitvecSort(1);
    First = W.line();
    OS << "input " << S << " first\n";
  }
  SmallVector<int, 16> Inits, Constraints, Bads;
  for (const StateInfo &S : M.States)
    if (S.Init)
      Inits.push_back(initHolds(S));
  for (Operand C : M.Constraints)
    Constraints.push_back(operand(C));
  for (Operand B : M.Bads)
    Bads.push_back(operand(B));
  int InitHolds = W.fold(/*And=*/true, Inits);
  int Initial = InitHolds;
  if (First) {
    Initial = apply("and", {int(First), InitHolds});
    Constraints.push_back(apply("implies", {int(First), InitHolds}));
  }
  int Holds = W.fold(/*And=*/true, Constraints);
  int Inv = invariant(Invariant, /*Next=*/false);
  int NextInv = invariant(Invariant, /*Next=*/true);
  int Step = apply("and", {Inv, Holds});
  int Fails =
      W.fold(/*And=*/false,
             {apply("and", {Initial, -Inv}), apply("and", {Step, -NextInv}),
              apply("and", {Step, W.fold(/*And=*/false, Bads)})});
  W.line();
  OS << "bad " << Fails << " certificate\n";
  W.line();
  OS << "output " << Inv << " invariant\n";
  return std::move(Text);
}

std::string norvex::mc::writeCertificate(const Model &M, const BitModel &BM,
                                         ArrayRef<Cube> Invariant) {
  return CertificateWriter(M, BM).write(Invariant);
}

Expected<std::string>
norvex::mc::checkCertificate(StringRef Certificate,
                             const BackendsFor &MakeBackends) {
  Expected<Model> C = parseModel(Certificate);
  if (!C)
    return C.takeError();
  Expected<CheckResult> Result = createBmc(*C, MakeBackends(*C))->check(0);
  if (!Result)
    return Result.takeError();
  switch (Result->Answer) {
  case CheckResult::NoneUpToBound:
    return std::string();
  case CheckResult::Found:
    return std::string("some state breaks the invariant");
  default:
    return "the certificate is not decided: " + Result->Reason;
  }
}
