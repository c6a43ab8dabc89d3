//===- Btor2ReaderFuzzer.cpp - libFuzzer target of the BTOR2 reader -------===//
///
/// \file
/// Reads any bytes as a BTOR2 model. A refused model must name a line of the
/// input and say something; an accepted one must hold only operands that
/// refer to earlier value nodes and widths within the limit, and evaluating
/// two steps of it must give every node a value of its declared width (an
/// array: its index and element widths).
/// Anything else aborts, which libFuzzer reports with the input.
///
//===----------------------------------------------------------------------===//

#include "norvex/btor2/ArrayValue.h"
#include "norvex/btor2/Eval.h"
#include "norvex/btor2/Model.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Error.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace llvm;
using namespace norvex::btor2;

namespace {

/// Models whose value nodes hold more bits than this together are read but
/// not evaluated, so that one input cannot spend the time limit on wide
/// multiplications and divisions.
constexpr uint64_t EvaluationBudgetBits = 1 << 16;

void require(bool Condition) {
  if (!Condition)
    abort();
}

void checkError(Error E, StringRef Text) {
  handleAllErrors(std::move(E), [&](const ParseError &PE) {
    require(PE.getLine() >= 1 && PE.getLine() <= Text.count('\n') + 1);
    require(!PE.getMessage().empty());
  });
}

/// Checks the shape of \p M and returns the number of bits its values hold.
uint64_t checkModel(const Model &M) {
  uint64_t Bits = 0;
  for (unsigned I = 0; I != M.Nodes.size(); ++I) {
    const Node &N = M.Nodes[I];
    require(I == 0 || M.Nodes[I - 1].Id < N.Id);
    for (Operand O : N.Args)
      require(O.Node < I && M.Nodes[O.Node].isValue());
    if (!N.isValue())
      continue;
    require(N.Width >= 1 && N.Width <= MaxWidth);
    require(N.IndexWidth <= MaxWidth);
    Bits += N.Width;
  }
  for (unsigned Index : M.Signals) {
    const Node &N = M.Nodes[Index];
    require(N.Kind == Op::Input || N.Kind == Op::State);
    require(N.Kind == Op::Input ? M.Inputs[N.Position] == Index
                                : M.States[N.Position].Node == Index);
  }
  return Bits;
}

/// Evaluates step 0 with every input and state zero and step 1 with the
/// states' next values and every input all ones.
void evaluateTwoSteps(const Model &M) {
  std::vector<APInt> Values(M.Nodes.size()), Previous;
  std::vector<ArrayValue> Arrays(M.Nodes.size()), PreviousArrays;
  for (unsigned Step = 0; Step != 2; ++Step) {
    for (unsigned Index : M.Inputs) {
      const Node &N = M.Nodes[Index];
      APInt Bits = Step ? APInt::getAllOnes(N.Width) : APInt::getZero(N.Width);
      if (N.isArray())
        Arrays[Index] = ArrayValue(N.IndexWidth, Bits);
      else
        Values[Index] = Bits;
    }
    for (const StateInfo &S : M.States) {
      const Node &N = M.Nodes[S.Node];
      bool Next = Step && S.Next;
      if (N.isArray())
        Arrays[S.Node] =
            Next ? PreviousArrays[S.Next->Node]
                 : ArrayValue(N.IndexWidth, APInt::getZero(N.Width));
      else
        Values[S.Node] =
            Next ? operandValue(*S.Next, Previous) : APInt::getZero(N.Width);
    }
    evaluateStep(M, Values, Arrays);
    for (unsigned I = 0; I != M.Nodes.size(); ++I) {
      const Node &N = M.Nodes[I];
      if (!N.isValue())
        continue;
      if (N.isArray())
        require(Arrays[I].getIndexWidth() == N.IndexWidth &&
                Arrays[I].getElementWidth() == N.Width);
      else
        require(Values[I].getBitWidth() == N.Width);
    }
    for (Operand O : M.Bads)
      require(operandValue(O, Values).getBitWidth() == 1);
    Previous = Values;
    PreviousArrays = Arrays;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  StringRef Text(reinterpret_cast<const char *>(Data), Size);
  Expected<Model> M = parseModel(Text);
  if (!M) {
    checkError(M.takeError(), Text);
    return 0;
  }
  if (checkModel(*M) <= EvaluationBudgetBits)
    evaluateTwoSteps(*M);
  return 0;
}
