//===- Model.h - BTOR2 bit-vector models and their reader -------*- C++ -*-===//
///
/// \file
/// The in-memory form of a BTOR2 model over bit-vector sorts and arrays of
/// bit-vectors, and the reader that builds it from text. Every line of the file
/// that is not a blank or a comment becomes one Node, kept in file order;
/// operands refer to earlier nodes by their position in that order. The reader
/// checks every sort rule, so the evaluator and the encoder can rely on the
/// widths. An array sort maps bit-vectors of one width (the index) to
/// bit-vectors of another (the element); arrays of arrays are refused. The
/// operators and their properties (shape, arity, sort rule, traits) are
/// those of Ops.def.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_BTOR2_MODEL_H
#define NORVEX_BTOR2_MODEL_H

#include "llvm/ADT/APInt.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/Error.h"
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace norvex {
namespace btor2 {

/// The widest bit-vector sort the reader accepts, in bits. Wider sorts are
/// refused with "sort width W is too large".
constexpr unsigned MaxWidth = 1u << 16;

/// The kind of a node: one per BTOR2 keyword that the reader accepts, in the
/// order of Ops.def.
enum class Op : uint8_t {
#define BTOR2_OP(Enumerator, Keyword, Shape, Traits) Enumerator,
#include "norvex/btor2/Ops.def"
};

/// The number of operators, so that Op(0) to Op(NumOps - 1) are all of them.
constexpr unsigned NumOps = 0
#define BTOR2_OP(Enumerator, Keyword, Shape, Traits) +1
#include "norvex/btor2/Ops.def"
    ;

/// How the reader parses and checks the arguments of a line (Ops.def).
enum class Shape : uint8_t {
#define BTOR2_SHAPE(Name, Tokens, Arity, Result) Name,
#include "norvex/btor2/Ops.def"
};

/// The rule that gives the sort of a node's value.
enum class ResultSort : uint8_t {
  None,     ///< Not a value.
  Declared, ///< The sort the line names: inputs, states, constants.
  Bit,      ///< One bit.
  Same,     ///< The operands' sort (an ite's choices', a write's array's).
  Indexed,  ///< Given by the indexes after the operand: sext, uext, slice.
  Concat,   ///< The two operands' widths added.
  Element,  ///< The element sort of the array operand.
};

/// Properties of an operator beyond its shape, combined as a bit mask.
enum OpTraits : unsigned {
  NoTraits = 0,
  /// Swapping the two operands keeps the value.
  Commutative = 1u << 0,
  /// An operand may be an array.
  TakesArrays = 1u << 1,
};

/// Returns the BTOR2 keyword of \p Kind, e.g. "add".
llvm::StringRef getOpName(Op Kind);
/// Returns the operator whose keyword is \p Keyword, or none.
std::optional<Op> lookupOp(llvm::StringRef Keyword);

/// Returns the form of \p Kind's lines.
constexpr Shape getShape(Op Kind) {
  switch (Kind) {
#define BTOR2_OP(Enumerator, Keyword, Form, Traits)                            \
  case Op::Enumerator:                                                         \
    return Shape::Form;
#include "norvex/btor2/Ops.def"
  }
  return Shape::SortDecl;
}

/// Returns the number of argument tokens of a line of form \p Form after its
/// keyword, symbol excluded (0 for justice, whose first argument counts).
constexpr unsigned getTokenCount(Shape Form) {
  switch (Form) {
#define BTOR2_SHAPE(Name, Tokens, Arity, Result)                               \
  case Shape::Name:                                                            \
    return Tokens;
#include "norvex/btor2/Ops.def"
  }
  return 0;
}

/// Returns the number of operands (Node::Args) of a line of form \p Form; a
/// justice line has as many as it says and counts 0 here.
constexpr unsigned getArity(Shape Form) {
  switch (Form) {
#define BTOR2_SHAPE(Name, Tokens, Arity, Result)                               \
  case Shape::Name:                                                            \
    return Arity;
#include "norvex/btor2/Ops.def"
  }
  return 0;
}

/// Returns the number of operands of a \p Kind node, as getArity(Shape).
constexpr unsigned getArity(Op Kind) { return getArity(getShape(Kind)); }

/// Returns the rule that gives the sort of a \p Kind node's value.
constexpr ResultSort getResultSort(Op Kind) {
  switch (getShape(Kind)) {
#define BTOR2_SHAPE(Name, Tokens, Arity, Result)                               \
  case Shape::Name:                                                            \
    return ResultSort::Result;
#include "norvex/btor2/Ops.def"
  }
  return ResultSort::None;
}

/// Returns the traits of \p Kind, a combination of OpTraits.
constexpr unsigned getTraits(Op Kind) {
  switch (Kind) {
#define BTOR2_OP(Enumerator, Keyword, Shape, Traits)                           \
  case Op::Enumerator:                                                         \
    return Traits;
#include "norvex/btor2/Ops.def"
  }
  return NoTraits;
}

/// Returns true when swapping the two operands of \p Kind keeps its value.
constexpr bool isCommutative(Op Kind) { return getTraits(Kind) & Commutative; }

/// Returns true when an operand of \p Kind may be an array.
constexpr bool takesArrays(Op Kind) { return getTraits(Kind) & TakesArrays; }

/// Returns true when a \p Kind node has a value at every step: every kind
/// but sorts, init, next and the properties.
constexpr bool isValueOp(Op Kind) {
  return getResultSort(Kind) != ResultSort::None;
}

/// Returns true when \p Kind is one of the constant kinds, whose value is
/// Node::Value.
constexpr bool isConstantOp(Op Kind) {
  switch (Kind) {
#define BTOR2_CONSTANT_OP(Enumerator, Keyword, Shape, Traits)                  \
  case Op::Enumerator:                                                         \
    return true;
#include "norvex/btor2/Ops.def"
  default:
    return false;
  }
}

/// A reference to an earlier value node, possibly bitwise negated (a negative
/// id in the file).
struct Operand {
  /// The position of the referenced node in Model::Nodes.
  unsigned Node;
  bool Negated;
};

/// One line of the model.
struct Node {
  /// The id written at the start of the line.
  uint64_t Id;
  Op Kind;
  /// The width of the value for value nodes, the declared width for a sort,
  /// 0 for init, next and the properties. For arrays and array sorts: the
  /// width of an element.
  unsigned Width;
  /// For arrays and array sorts: the width of an index; 0 for bit-vectors
  /// and for the nodes that are not values.
  unsigned IndexWidth = 0;
  /// The line number in the file, from 1.
  unsigned Line;
  /// The operands in the order of the file (for init and next: the state,
  /// then the value).
  llvm::SmallVector<Operand, 3> Args;
  /// Slice bounds: bits Upper down to Lower of the operand.
  unsigned Upper = 0, Lower = 0;
  /// For inputs and states: the position among all inputs or among all
  /// states, from 0.
  unsigned Position = 0;
  /// For the six constant kinds: the value, Width bits wide.
  llvm::APInt Value;
  /// The symbol after the arguments, or empty. An input or state without
  /// one takes the symbol of the first output line that names it, not
  /// negated: a Verilog design's output register is an unnamed state and
  /// the output of its port.
  std::string Symbol;

  /// Returns true when the node has a value (a bit-vector or an array) at
  /// every step.
  bool isValue() const;
  /// Returns true when the node is an array value or an array sort.
  bool isArray() const { return IndexWidth != 0; }
};

/// A state and the lines that give its value.
struct StateInfo {
  /// The position of the state node in Model::Nodes.
  unsigned Node;
  /// The value at step 0, evaluated at step 0; none when the state is free.
  std::optional<Operand> Init;
  /// The value at step K+1, evaluated at step K; none when the state is free
  /// at every step.
  std::optional<Operand> Next;
};

/// An output line that is a signal of the trace of its own: one that names
/// a bit-vector that is not an input or state of its name (see
/// Node::Symbol). Output lines without a symbol that name an input or a
/// state, and those of arrays, are none.
struct OutputInfo {
  /// The position of the output node in Model::Nodes.
  unsigned Node;
  /// The value it names.
  Operand Value;
};

/// An input that a front end found to be a clock (Verilog, through yosys):
/// nothing in the model reads it, and every step is one active edge of it.
/// The trace leaves it out and the waveform draws it.
struct ClockInfo {
  /// The position of the input node in Model::Nodes.
  unsigned Node;
  /// Whether the active edge rises (posedge) or falls (negedge).
  bool Rising;
};

/// A whole model: the nodes in file order and indexes into them.
struct Model {
  std::vector<Node> Nodes;
  /// The input nodes in file order; Node::Position indexes this list.
  std::vector<unsigned> Inputs;
  /// The states in file order; Node::Position indexes this list.
  std::vector<StateInfo> States;
  /// Inputs and states together, interleaved in file order.
  std::vector<unsigned> Signals;
  /// The bad properties in file order.
  std::vector<Operand> Bads;
  /// The symbol of each bad property's line, empty where it has none.
  std::vector<std::string> BadNames;
  /// The constraints in file order.
  std::vector<Operand> Constraints;
  /// The outputs that are signals of the trace, in file order.
  std::vector<OutputInfo> Outputs;
  /// The clocks, in file order; the reader finds none.
  std::vector<ClockInfo> Clocks;
  /// The number of fair and justice lines, which safety checking ignores.
  unsigned NumLiveness = 0;

  /// What the unrollings need to know of every node, computed once when
  /// the model is read (analyze): whether its value depends on a state of
  /// the same step, a state or an operator over one; and how many lines
  /// name it as an operand.
  std::vector<bool> ReadsState;
  std::vector<unsigned> NumUses;
  /// The cone of influence: whether the node's value at some step can
  /// decide a bad property or a constraint at that step or a later one,
  /// through operands and the init and next values of states. A state whose
  /// init value reads states is in it too, so that every value outside it
  /// follows from the inputs and states inside and its own init and next
  /// values. An unrolling encodes nothing outside it.
  std::vector<bool> InCone;

  /// Returns true when some input or state is an array.
  bool hasArrays() const;
  /// Returns the clock that the node at \p Index is, or null.
  const ClockInfo *findClock(unsigned Index) const;
  /// Computes ReadsState, NumUses and InCone; parseModel does.
  void analyze();
};

/// The first error in a model's text: the line (from 1) and the message.
class ParseError : public llvm::ErrorInfo<ParseError> {
public:
  static char ID;

  ParseError(unsigned Line, std::string Message)
      : Line(Line), Message(std::move(Message)) {}

  unsigned getLine() const { return Line; }
  const std::string &getMessage() const { return Message; }

  void log(llvm::raw_ostream &OS) const override;
  std::error_code convertToErrorCode() const override;

private:
  unsigned Line;
  std::string Message;
};

/// Reads a BTOR2 model from \p Text. Returns the model, or a ParseError for
/// the first line that is not valid BTOR2 over bit-vector and array sorts
/// (arrays of arrays included: they are refused, not guessed). Never asserts or
/// crashes on any input.
llvm::Expected<Model> parseModel(llvm::StringRef Text);

} // namespace btor2
} // namespace norvex

#endif // NORVEX_BTOR2_MODEL_H
