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

#include "Sat/BitModel.h"
#include "norvex/mc/Backend.h"
#include "norvex/mc/Engine.h"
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
      : M(M), BM(BM), OS(Text) {}

  std::string write(ArrayRef<Cube> Invariant);

private:
  const Model &M;
  const BitModel &BM;
  std::string Text;
  raw_string_ostream OS;
  unsigned NextId = 1;
  DenseMap<unsigned, unsigned> Sorts;
  std::vector<unsigned> IdOf;
  /// The 1-bit input "first", or 0.
  unsigned First = 0;

  /// Starts a line of a new node; returns its id.
  unsigned line() {
    OS << NextId << ' ';
    return NextId++;
  }
  unsigned sort(unsigned Width) {
    auto It = Sorts.find(Width);
    if (It != Sorts.end())
      return It->second;
    unsigned Id = line();
    OS << "sort bitvec " << Width << '\n';
    return Sorts[Width] = Id;
  }
  /// The id of \p O, negative when it is negated.
  int operand(Operand O) const {
    return O.Negated ? -int(IdOf[O.Node]) : int(IdOf[O.Node]);
  }
  void writeNode(unsigned Index);
  /// A 1-bit node of operator \p Kind on \p Args (ids, negative for
  /// negated).
  int apply(StringRef Kind, ArrayRef<int> Args);
  /// The conjunction (\p And) or disjunction of \p Args; true or false
  /// when there are none.
  int fold(bool And, ArrayRef<int> Args);
  int constant(bool Value) {
    unsigned S = sort(1);
    unsigned Id = line();
    OS << (Value ? "one " : "zero ") << S << '\n';
    return Id;
  }
  /// Bit \p Bit of \p Word (an id, negative for negated) of \p Width bits.
  int bit(int Word, unsigned Width, unsigned Bit);
  /// The invariant over the current values (\p Next false) or the next
  /// ones.
  int invariant(ArrayRef<Cube> Invariant, bool Next);
};

} // namespace

void CertificateWriter::writeNode(unsigned Index) {
  const Node &N = M.Nodes[Index];
  unsigned S = sort(N.Width);
  IdOf[Index] = line();
  switch (N.Kind) {
  case Op::Input:
  case Op::State:
    OS << getOpName(N.Kind) << ' ' << S;
    break;
  case Op::Const:
  case Op::Constd:
  case Op::Consth:
  case Op::Zero:
  case Op::One:
  case Op::Ones:
    // Every constant as binary.
    OS << "const " << S << ' ';
    for (unsigned B = N.Width; B-- > 0;)
      OS << (N.Value[B] ? '1' : '0');
    break;
  case Op::Slice:
    OS << "slice " << S << ' ' << operand(N.Args[0]) << ' ' << N.Upper << ' '
       << N.Lower;
    break;
  case Op::Sext:
  case Op::Uext:
    OS << getOpName(N.Kind) << ' ' << S << ' ' << operand(N.Args[0]) << ' '
       << N.Width - M.Nodes[N.Args[0].Node].Width;
    break;
  default:
    OS << getOpName(N.Kind) << ' ' << S;
    for (Operand O : N.Args)
      OS << ' ' << operand(O);
    break;
  }
  OS << '\n';
}

int CertificateWriter::apply(StringRef Kind, ArrayRef<int> Args) {
  unsigned S = sort(1);
  unsigned Id = line();
  OS << Kind << ' ' << S;
  for (int A : Args)
    OS << ' ' << A;
  OS << '\n';
  return Id;
}

int CertificateWriter::fold(bool And, ArrayRef<int> Args) {
  if (Args.empty())
    return constant(And);
  int Result = Args[0];
  for (int A : Args.drop_front())
    Result = apply(And ? "and" : "or", {Result, A});
  return Result;
}

int CertificateWriter::bit(int Word, unsigned Width, unsigned Bit) {
  if (Width == 1)
    return Word;
  unsigned S = sort(1);
  unsigned Id = line();
  OS << "slice " << S << ' ' << Word << ' ' << Bit << ' ' << Bit << '\n';
  return Id;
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
      Id = Next ? constant(false) : First;
    } else {
      const StateInfo &S = M.States[L.State];
      unsigned Width = M.Nodes[S.Node].Width;
      int Word = Next ? operand(*S.Next) : int(IdOf[S.Node]);
      Id = bit(Word, Width, L.Bit);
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
    Clauses.push_back(fold(/*And=*/false, Lits));
  }
  return fold(/*And=*/true, Clauses);
}

std::string CertificateWriter::write(ArrayRef<Cube> Invariant) {
  OS << "; The certificate of an inductive invariant: its bad property holds\n"
        "; at step 0 exactly where the invariant fails to hold initially, to\n"
        "; be kept by a step, or to exclude the bad states.\n";
  IdOf.assign(M.Nodes.size(), 0);
  for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I)
    if (M.Nodes[I].isValue())
      writeNode(I);
  if (BM.FirstStep >= 0) {
    unsigned S = sort(1);
    First = line();
    OS << "input " << S << " first\n";
  }
  SmallVector<int, 16> Inits, Constraints, Bads;
  for (const StateInfo &S : M.States)
    if (S.Init)
      Inits.push_back(apply("eq", {int(IdOf[S.Node]), operand(*S.Init)}));
  for (Operand C : M.Constraints)
    Constraints.push_back(operand(C));
  for (Operand B : M.Bads)
    Bads.push_back(operand(B));
  int InitHolds = fold(/*And=*/true, Inits);
  int Initial = InitHolds;
  if (First) {
    Initial = apply("and", {int(First), InitHolds});
    Constraints.push_back(apply("implies", {int(First), InitHolds}));
  }
  int Holds = fold(/*And=*/true, Constraints);
  int Inv = invariant(Invariant, /*Next=*/false);
  int NextInv = invariant(Invariant, /*Next=*/true);
  int Step = apply("and", {Inv, Holds});
  int Fails =
      fold(/*And=*/false,
           {apply("and", {Initial, -Inv}), apply("and", {Step, -NextInv}),
            apply("and", {Step, fold(/*And=*/false, Bads)})});
  line();
  OS << "bad " << Fails << " certificate\n";
  line();
  OS << "output " << Inv << " invariant\n";
  return std::move(Text);
}

std::string norvex::mc::writeCertificate(const Model &M, const BitModel &BM,
                                         ArrayRef<Cube> Invariant) {
  return CertificateWriter(M, BM).write(Invariant);
}

Expected<std::string> norvex::mc::checkCertificate(
    StringRef Certificate,
    const std::function<BackendFactory(const Model &)> &MakeBackends) {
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
