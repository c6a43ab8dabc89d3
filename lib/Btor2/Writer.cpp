//===- Writer.cpp - Writing BTOR2 models line by line ---------------------===//
///
/// \file
/// The lines of ModelWriter: sorts, constants in binary, and a model's
/// operator lines with a slice's bounds or an extension's width.
///
//===----------------------------------------------------------------------===//

#include "norvex/btor2/Writer.h"

using namespace llvm;
using namespace norvex::btor2;

unsigned ModelWriter::bitvecSort(unsigned Width) {
  auto [It, New] = Sorts.try_emplace({0, Width}, 0);
  if (!New)
    return It->second;
  unsigned Id = line();
  OS << "sort bitvec " << Width << '\n';
  return It->second = Id;
}

unsigned ModelWriter::arraySort(unsigned IndexWidth, unsigned ElementWidth) {
  auto It = Sorts.find({IndexWidth, ElementWidth});
  if (It != Sorts.end())
    return It->second;
  unsigned Index = bitvecSort(IndexWidth), Element = bitvecSort(ElementWidth);
  unsigned Id = line();
  OS << "sort array " << Index << ' ' << Element << '\n';
  return Sorts[{IndexWidth, ElementWidth}] = Id;
}

int ModelWriter::constant(const APInt &Value) {
  unsigned S = bitvecSort(Value.getBitWidth());
  unsigned Id = line();
  OS << "const " << S << ' ';
  for (unsigned B = Value.getBitWidth(); B-- > 0;)
    OS << (Value[B] ? '1' : '0');
  OS << '\n';
  return Id;
}

int ModelWriter::apply(StringRef Kind, unsigned Width, ArrayRef<int> Args) {
  unsigned S = bitvecSort(Width);
  unsigned Id = line();
  OS << Kind << ' ' << S;
  for (int A : Args)
    OS << ' ' << A;
  OS << '\n';
  return Id;
}

int ModelWriter::fold(bool And, ArrayRef<int> Args) {
  if (Args.empty())
    return constant(1, And);
  int Result = Args[0];
  for (int A : Args.drop_front())
    Result = apply(And ? "and" : "or", 1, {Result, A});
  return Result;
}

int ModelWriter::copy(const Model &M, const Node &N,
                      function_ref<int(Operand)> IdOf) {
  switch (N.Kind) {
  case Op::Const:
  case Op::Constd:
  case Op::Consth:
  case Op::Zero:
  case Op::One:
  case Op::Ones:
    return constant(N.Value);
  default:
    break;
  }
  SmallVector<int, 3> Args;
  for (Operand O : N.Args)
    Args.push_back(IdOf(O));
  unsigned S = sortOf(N);
  unsigned Id = line();
  OS << getOpName(N.Kind) << ' ' << S;
  for (int A : Args)
    OS << ' ' << A;
  if (N.Kind == Op::Slice)
    OS << ' ' << N.Upper << ' ' << N.Lower;
  if (N.Kind == Op::Sext || N.Kind == Op::Uext)
    OS << ' ' << N.Width - M.Nodes[N.Args[0].Node].Width;
  OS << '\n';
  return Id;
}

std::vector<int> ModelWriter::copyValues(const Model &M) {
  std::vector<int> IdOf(M.Nodes.size(), 0);
  auto Operand = [&IdOf](btor2::Operand O) {
    return O.Negated ? -IdOf[O.Node] : IdOf[O.Node];
  };
  for (unsigned I = 0, E = M.Nodes.size(); I != E; ++I) {
    const Node &N = M.Nodes[I];
    if (!N.isValue())
      continue;
    if (N.Kind != Op::Input && N.Kind != Op::State) {
      IdOf[I] = copy(M, N, Operand);
      continue;
    }
    unsigned S = sortOf(N);
    IdOf[I] = line();
    OS << getOpName(N.Kind) << ' ' << S << '\n';
  }
  return IdOf;
}
