//===- Reader.cpp - BTOR2 bit-vector models and their reader -------------===//
///
/// \file
/// The reader: one pass over the lines, one node per line, every operand
/// looked up among the nodes read so far. It stops at the first error and
/// reports it with the line number. An array's sort is held as its element
/// width and its index width, so two array sorts are the same when both
/// widths are. Widths are limited to MaxWidth, numbers
/// are parsed with overflow checks and constants are sized before they are
/// converted, so no input makes it allocate without bound or assert.
///
//===----------------------------------------------------------------------===//

#include "Literals.h"
#include "norvex/btor2/Model.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/Twine.h"
#include "llvm/Support/ErrorHandling.h"
#include "llvm/Support/raw_ostream.h"
#include <algorithm>
#include <cstdint>
#include <vector>

using namespace llvm;
using namespace norvex::btor2;

namespace {

class Parser {
public:
  explicit Parser(StringRef Text) : Text(Text) {}

  Expected<Model> run();

private:
  StringRef Text;
  Model M;
  unsigned LineNo = 0;
  SmallVector<StringRef, 8> Tokens;
  std::string ErrorMessage;
  /// Per node, the last search of initReads that reached it.
  std::vector<unsigned> Visited;
  unsigned Search = 0;

  /// Records the error of the current line; returns true for `return
  /// error(...)` in the functions below, which return true on failure.
  bool error(const Twine &Message) {
    ErrorMessage = Message.str();
    return true;
  }

  bool parseLine(StringRef Line);
  bool parseNode(uint64_t Id, StringRef OpToken, ArrayRef<StringRef> Args);
  bool checkArgCount(StringRef OpToken, ArrayRef<StringRef> Args,
                     unsigned Count, Node &N);

  std::optional<unsigned> findNode(uint64_t Id) const;
  bool parseId(StringRef Token, unsigned &Index, const char *What);
  bool parseSort(StringRef Token, unsigned &Width, unsigned &IndexWidth);
  bool parseOperand(StringRef Token, Operand &Result);
  unsigned widthOf(Operand O) const { return M.Nodes[O.Node].Width; }
  bool isArray(Operand O) const { return M.Nodes[O.Node].isArray(); }
  /// Whether \p A and \p B have the same sort.
  bool sameSort(Operand A, Operand B) const {
    const Node &X = M.Nodes[A.Node], &Y = M.Nodes[B.Node];
    return X.Width == Y.Width && X.IndexWidth == Y.IndexWidth;
  }
  /// Describes the sort of \p N for messages: "8-bit" or "array 3 -> 8".
  static std::string sortText(const Node &N);

  bool parseSortDecl(ArrayRef<StringRef> Args, Node &N);
  bool parseInitNext(ArrayRef<StringRef> Args, Node &N);
  bool initReads(Operand Value, unsigned State);
  bool parseLiteral(StringRef Token, Node &N);
  bool checkValue(ArrayRef<StringRef> Args, Shape Form, Node &N);
  bool checkArrays(Shape Form, Node &N);
  bool sortMismatch(const Node &N, const Twine &Detail) {
    return error("sort mismatch: '" + getOpName(N.Kind) + "' " + Detail);
  }
  void addNode(Node N);
  void addOutput(const Node &N);
};

std::optional<unsigned> Parser::findNode(uint64_t Id) const {
  // Ids increase along the file, so the nodes are sorted by id.
  auto It =
      std::lower_bound(M.Nodes.begin(), M.Nodes.end(), Id,
                       [](const Node &N, uint64_t Key) { return N.Id < Key; });
  if (It == M.Nodes.end() || It->Id != Id)
    return std::nullopt;
  return It - M.Nodes.begin();
}

bool Parser::parseId(StringRef Token, unsigned &Index, const char *What) {
  uint64_t Id;
  if (!parseUnsigned(Token, Id))
    return error(Twine("expected ") + What + ", got '" + Token + "'");
  std::optional<unsigned> Found = findNode(Id);
  if (!Found)
    return error("undefined node id " + Twine(Id));
  Index = *Found;
  return false;
}

bool Parser::parseSort(StringRef Token, unsigned &Width, unsigned &IndexWidth) {
  unsigned Index;
  if (parseId(Token, Index, "a sort id"))
    return true;
  const Node &S = M.Nodes[Index];
  if (S.Kind != Op::Sort)
    return error("expected a sort id, node " + Twine(S.Id) + " is '" +
                 getOpName(S.Kind) + "'");
  Width = S.Width;
  IndexWidth = S.IndexWidth;
  return false;
}

std::string Parser::sortText(const Node &N) {
  if (!N.isArray())
    return std::to_string(N.Width) + "-bit";
  return "array " + std::to_string(N.IndexWidth) + " -> " +
         std::to_string(N.Width);
}

bool Parser::parseOperand(StringRef Token, Operand &Result) {
  Result.Negated = Token.consume_front("-");
  if (parseId(Token, Result.Node, "a node id"))
    return true;
  const Node &N = M.Nodes[Result.Node];
  if (!N.isValue())
    return error("expected a value, node " + Twine(N.Id) + " is '" +
                 getOpName(N.Kind) + "'");
  if (Result.Negated && N.isArray())
    return error("cannot negate array node " + Twine(N.Id));
  return false;
}

bool Parser::parseSortDecl(ArrayRef<StringRef> Args, Node &N) {
  if (Args[0] == "array") {
    if (checkArgCount("sort", Args, 3, N))
      return true;
    unsigned IndexWidth, IndexOfIndex, Width, IndexOfElement;
    if (parseSort(Args[1], IndexWidth, IndexOfIndex) ||
        parseSort(Args[2], Width, IndexOfElement))
      return true;
    if (IndexOfIndex || IndexOfElement)
      return error("arrays of arrays are not supported");
    N.Width = Width;
    N.IndexWidth = IndexWidth;
    return false;
  }
  if (Args[0] != "bitvec")
    return error("expected 'bitvec' or 'array', got '" + Args[0] + "'");
  if (checkArgCount("sort", Args, 2, N))
    return true;
  uint64_t Width;
  if (!parseSize(Args[1], Width))
    return error("expected a sort width, got '" + Args[1] + "'");
  if (Width == 0)
    return error("expected a positive sort width");
  if (Width > MaxWidth)
    return error("sort width " + Args[1] + " is too large (at most " +
                 Twine(MaxWidth) + " bits)");
  N.Width = Width;
  return false;
}

bool Parser::parseInitNext(ArrayRef<StringRef> Args, Node &N) {
  unsigned Width, IndexWidth;
  Operand State, Value;
  if (parseSort(Args[0], Width, IndexWidth) || parseOperand(Args[1], State) ||
      parseOperand(Args[2], Value))
    return true;
  const Node &S = M.Nodes[State.Node];
  if (S.Kind != Op::State || State.Negated)
    return error("expected a state as the first operand of '" +
                 getOpName(N.Kind) + "'");
  // An array state may start from one element value in every cell.
  const Node &V = M.Nodes[Value.Node];
  bool Fill = N.Kind == Op::Init && S.isArray() && !V.isArray();
  if (Width != S.Width || IndexWidth != S.IndexWidth || V.Width != S.Width ||
      (!Fill && V.IndexWidth != S.IndexWidth)) {
    Node Sort;
    Sort.Width = Width;
    Sort.IndexWidth = IndexWidth;
    auto A = [](const Node &X) {
      return (X.isArray() ? "an " : "a ") + sortText(X);
    };
    return sortMismatch(N, "of " + A(S) + " state to " + A(V) + " value in " +
                               A(Sort) + " sort");
  }
  StateInfo &Info = M.States[S.Position];
  std::optional<Operand> &Slot = N.Kind == Op::Init ? Info.Init : Info.Next;
  if (Slot)
    return error("expected one '" + getOpName(N.Kind) + "' per state, state " +
                 Twine(S.Id) + " has one already");
  if (N.Kind == Op::Init && initReads(Value, State.Node))
    return error("init of state " + Twine(S.Id) + " depends on its own value");
  Slot = Value;
  N.Args = {State, Value};
  return false;
}

/// Whether \p Value reads \p State at step 0: through its operands, and
/// through the init values of the states it reads. The inits read so far
/// never form a cycle, so this is false for every init already accepted.
bool Parser::initReads(Operand Value, unsigned State) {
  Visited.resize(M.Nodes.size());
  ++Search;
  SmallVector<unsigned, 16> Work = {Value.Node};
  while (!Work.empty()) {
    unsigned Index = Work.pop_back_val();
    if (Index == State)
      return true;
    if (Visited[Index] == Search)
      continue;
    Visited[Index] = Search;
    const Node &N = M.Nodes[Index];
    if (N.Kind != Op::State) {
      for (Operand O : N.Args)
        Work.push_back(O.Node);
      continue;
    }
    if (const std::optional<Operand> &Init = M.States[N.Position].Init)
      Work.push_back(Init->Node);
  }
  return false;
}

bool Parser::parseLiteral(StringRef Token, Node &N) {
  StringRef Digits = Token;
  unsigned Radix = literalRadix(N.Kind);
  bool Negative = Radix == 10 && Digits.consume_front("-");
  auto IsDigit = [Radix](char C) {
    return Radix == 2    ? C == '0' || C == '1'
           : Radix == 10 ? isDigit(C)
                         : isHexDigit(C);
  };
  if (Digits.empty() || !all_of(Digits, IsDigit))
    return error("constant has an invalid digit");
  // A binary constant spells out every bit of its sort.
  if (Radix == 2 && Digits.size() != N.Width)
    return error("constant '" + Token + "' has " + Twine(Digits.size()) +
                 " binary digits, not the sort's width " + Twine(N.Width));
  StringRef Significant = Digits.ltrim('0');
  // Each significant digit adds at least one bit, so a longer string cannot
  // fit; this bounds the width of the conversion below.
  if (Significant.size() > N.Width)
    return error("constant '" + Token + "' does not fit " + Twine(N.Width) +
                 " bits");
  unsigned Wide = 4 * Significant.size() + 2;
  APInt Magnitude =
      Significant.empty() ? APInt(Wide, 0) : APInt(Wide, Significant, Radix);
  bool Fits =
      Negative ? (Magnitude - 1).getActiveBits() < N.Width || Magnitude.isZero()
               : Magnitude.getActiveBits() <= N.Width;
  if (!Fits)
    return error("constant '" + Token + "' does not fit " + Twine(N.Width) +
                 " bits");
  N.Value = Magnitude.zextOrTrunc(N.Width);
  if (Negative)
    N.Value.negate();
  return false;
}

bool Parser::checkArgCount(StringRef OpToken, ArrayRef<StringRef> Args,
                           unsigned Count, Node &N) {
  // One token after the arguments is the symbol, whatever it holds: a
  // number there is a name too.
  if (Args.size() == Count + 1)
    N.Symbol = Args.back().str();
  else if (Args.size() != Count)
    return error("wrong number of arguments for '" + OpToken + "'");
  return false;
}

bool Parser::checkValue(ArrayRef<StringRef> Args, Shape Form, Node &N) {
  unsigned Width, IndexWidth;
  if (parseSort(Args[0], Width, IndexWidth))
    return true;
  N.Width = Width;
  N.IndexWidth = IndexWidth;
  if (IndexWidth && Form != Shape::Decl && Form != Shape::Ite &&
      Form != Shape::ArrayWrite)
    return sortMismatch(N, "cannot give an array");
  switch (Form) {
  case Shape::Decl:
    return false;
  case Shape::Fixed:
    N.Value = fixedValue(N.Kind, Width);
    return false;
  case Shape::Literal:
    return parseLiteral(Args[1], N);
  default:
    break;
  }

  // Operators: the operands, then the indexes, then the widths.
  unsigned NumOperands = getArity(Form);
  for (unsigned I = 0; I != NumOperands; ++I) {
    Operand O;
    if (parseOperand(Args[1 + I], O))
      return true;
    N.Args.push_back(O);
  }
  if (IndexWidth || any_of(N.Args, [&](Operand O) { return isArray(O); }))
    return checkArrays(Form, N);
  if (Form == Shape::ArrayRead || Form == Shape::ArrayWrite)
    return sortMismatch(N, "needs an array as its first operand");
  unsigned A = widthOf(N.Args[0]);
  unsigned B = NumOperands > 1 ? widthOf(N.Args[1]) : 0;
  auto Gives = [&](uint64_t Expected) {
    if (Expected == Width)
      return false;
    return sortMismatch(N, "gives " + Twine(Expected) + " bits, not " +
                               Twine(Width));
  };
  auto SameWidths = [&](unsigned X, unsigned Y) {
    if (X == Y)
      return false;
    return sortMismatch(N, "of " + Twine(X) + "-bit and " + Twine(Y) +
                               "-bit operands");
  };

  switch (Form) {
  case Shape::Unary:
    return Gives(A);
  case Shape::Reduce:
    return Gives(1);
  case Shape::Extend: {
    uint64_t By;
    if (!parseSize(Args[2], By))
      return error("expected an extension width, got '" + Args[2] + "'");
    if (By > MaxWidth)
      return sortMismatch(N, "by " + Args[2] + " bits is too wide");
    return Gives(A + By);
  }
  case Shape::Slice: {
    uint64_t Upper, Lower;
    if (!parseSize(Args[2], Upper) || !parseSize(Args[3], Lower))
      return error("expected slice bounds, got '" + Args[2] + " " + Args[3] +
                   "'");
    if (Upper >= A || Lower > Upper)
      return error("slice out of range");
    N.Upper = Upper;
    N.Lower = Lower;
    return Gives(Upper - Lower + 1);
  }
  case Shape::Boolean:
    if (A != 1 || B != 1)
      return sortMismatch(N, "needs 1-bit operands, got " + Twine(A) +
                                 "-bit and " + Twine(B) + "-bit");
    return Gives(1);
  case Shape::Predicate:
    return SameWidths(A, B) || Gives(1);
  case Shape::Binary:
    return SameWidths(A, B) || Gives(A);
  case Shape::Concat:
    return Gives(uint64_t(A) + B);
  case Shape::Ite:
    if (A != 1)
      return sortMismatch(N, "condition must be 1 bit");
    return SameWidths(B, widthOf(N.Args[2])) || Gives(B);
  default:
    return false;
  }
}

/// Checks an operator with an array operand or result: read, write, ite
/// and the equality predicates take arrays, nothing else does.
bool Parser::checkArrays(Shape Form, Node &N) {
  auto IsElement = [&](Operand O, unsigned Width, const char *What) {
    if (!isArray(O) && widthOf(O) == Width)
      return false;
    return sortMismatch(N, Twine("needs a ") + Twine(Width) + "-bit " + What +
                               ", got " + sortText(M.Nodes[O.Node]));
  };
  auto SameSorts = [&](Operand A, Operand B) {
    if (sameSort(A, B))
      return false;
    return sortMismatch(N, "of " + sortText(M.Nodes[A.Node]) + " and " +
                               sortText(M.Nodes[B.Node]) + " operands");
  };
  auto Gives = [&](Operand A) {
    const Node &X = M.Nodes[A.Node];
    if (X.Width == N.Width && X.IndexWidth == N.IndexWidth)
      return false;
    return sortMismatch(N, "gives " + sortText(X) + ", not " + sortText(N));
  };
  switch (Form) {
  case Shape::ArrayRead:
  case Shape::ArrayWrite: {
    Operand Array = N.Args[0];
    if (!isArray(Array))
      return sortMismatch(N, "needs an array as its first operand");
    const Node &A = M.Nodes[Array.Node];
    if (IsElement(N.Args[1], A.IndexWidth, "index"))
      return true;
    if (Form == Shape::ArrayWrite)
      return IsElement(N.Args[2], A.Width, "element") || Gives(Array);
    if (N.Width == A.Width)
      return false;
    return sortMismatch(N, "gives " + Twine(A.Width) + " bits, not " +
                               Twine(N.Width));
  }
  case Shape::Ite:
    if (isArray(N.Args[0]) || widthOf(N.Args[0]) != 1)
      return sortMismatch(N, "condition must be 1 bit");
    return SameSorts(N.Args[1], N.Args[2]) || Gives(N.Args[1]);
  case Shape::Predicate:
    if (!takesArrays(N.Kind))
      break;
    if (SameSorts(N.Args[0], N.Args[1]))
      return true;
    if (N.Width != 1)
      return sortMismatch(N, "gives 1 bit, not " + Twine(N.Width));
    return false;
  default:
    break;
  }
  return sortMismatch(N, "cannot take an array operand");
}

void Parser::addNode(Node N) {
  unsigned Index = M.Nodes.size();
  if (N.Kind == Op::Input) {
    N.Position = M.Inputs.size();
    M.Inputs.push_back(Index);
    M.Signals.push_back(Index);
  } else if (N.Kind == Op::State) {
    N.Position = M.States.size();
    M.States.push_back({Index, std::nullopt, std::nullopt});
    M.Signals.push_back(Index);
  }
  M.Nodes.push_back(std::move(N));
}

/// Names the input or state that output \p N names, when it has no name,
/// or records the output as a signal of the trace (OutputInfo).
void Parser::addOutput(const Node &N) {
  Operand O = N.Args[0];
  Node &Named = M.Nodes[O.Node];
  if (!O.Negated && (Named.Kind == Op::Input || Named.Kind == Op::State)) {
    if (Named.Symbol.empty())
      Named.Symbol = N.Symbol;
    if (N.Symbol.empty() || Named.Symbol == N.Symbol)
      return;
  }
  if (!Named.isArray())
    M.Outputs.push_back({unsigned(M.Nodes.size()), O});
}

bool Parser::parseNode(uint64_t Id, StringRef OpToken,
                       ArrayRef<StringRef> Args) {
  std::optional<Op> Kind = lookupOp(OpToken);
  if (!Kind)
    return error("unknown operator '" + OpToken + "'");

  Node N;
  N.Id = Id;
  N.Kind = *Kind;
  N.Width = 0;
  N.Line = LineNo;

  Shape Form = getShape(*Kind);
  switch (Form) {
  case Shape::SortDecl:
    if (Args.empty())
      return error("wrong number of arguments for 'sort'");
    if (parseSortDecl(Args, N))
      return true;
    break;
  case Shape::Justice: {
    uint64_t Count;
    if (Args.empty() || !parseUnsigned(Args[0], Count) || Count >= Args.size())
      return error("wrong number of arguments for 'justice'");
    if (checkArgCount(OpToken, Args, Count + 1, N))
      return true;
    for (StringRef Token : Args.slice(1, Count)) {
      Operand O;
      if (parseOperand(Token, O))
        return true;
      if (isArray(O) || widthOf(O) != 1)
        return sortMismatch(N, "needs 1-bit operands");
      N.Args.push_back(O);
    }
    ++M.NumLiveness;
    break;
  }
  case Shape::Property: {
    if (checkArgCount(OpToken, Args, 1, N))
      return true;
    Operand O;
    if (parseOperand(Args[0], O))
      return true;
    if (N.Kind != Op::Output && (isArray(O) || widthOf(O) != 1))
      return sortMismatch(N, "needs a 1-bit operand, got " +
                                 (isArray(O)
                                      ? std::string("an array")
                                      : std::to_string(widthOf(O)) + " bits"));
    N.Args.push_back(O);
    if (N.Kind == Op::Output)
      addOutput(N);
    else if (N.Kind == Op::Bad) {
      M.Bads.push_back(O);
      M.BadNames.push_back(N.Symbol);
    } else if (N.Kind == Op::Constraint)
      M.Constraints.push_back(O);
    else if (N.Kind == Op::Fair)
      ++M.NumLiveness;
    break;
  }
  case Shape::InitNext:
    if (checkArgCount(OpToken, Args, 3, N) || parseInitNext(Args, N))
      return true;
    break;
  default:
    if (checkArgCount(OpToken, Args, getTokenCount(Form), N) ||
        checkValue(Args, Form, N))
      return true;
    break;
  }
  addNode(std::move(N));
  return false;
}

bool Parser::parseLine(StringRef Line) {
  // Spaces and tabs separate the tokens, and a token that starts with ';'
  // starts a comment: any other byte, ';' and control characters included,
  // belongs to a token, as in a symbol. A line may end in "\r\n".
  Line.consume_back("\r");
  Tokens.clear();
  SplitString(Line, Tokens, " \t");
  auto Comment =
      find_if(Tokens, [](StringRef T) { return T.starts_with(";"); });
  Tokens.erase(Comment, Tokens.end());
  if (Tokens.empty())
    return false;

  uint64_t Id;
  if (!parseUnsigned(Tokens[0], Id) || Id == 0)
    return error("expected a positive node id, got '" + Tokens[0] + "'");
  if (!M.Nodes.empty() && Id <= M.Nodes.back().Id) {
    if (findNode(Id))
      return error("duplicate node id " + Twine(Id));
    return error("node id " + Twine(Id) + " does not increase");
  }
  if (Tokens.size() < 2)
    return error("expected an operator after node id " + Twine(Id));
  return parseNode(Id, Tokens[1], ArrayRef<StringRef>(Tokens).drop_front(2));
}

Expected<Model> Parser::run() {
  StringRef Rest = Text;
  while (!Rest.empty()) {
    auto [Line, Tail] = Rest.split('\n');
    Rest = Tail;
    ++LineNo;
    if (parseLine(Line))
      return make_error<ParseError>(LineNo, std::move(ErrorMessage));
  }
  M.analyze();
  return std::move(M);
}

} // namespace

Expected<Model> norvex::btor2::parseModel(StringRef Text) {
  return Parser(Text).run();
}
