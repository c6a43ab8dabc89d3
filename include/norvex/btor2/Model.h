//===- Model.h - BTOR2 bit-vector models and their reader -------*- C++ -*-===//
///
/// \file
/// The in-memory form of a BTOR2 model over bit-vector sorts and arrays of
/// bit-vectors, and the reader that builds it from text. Every line of the file
/// that is not a blank or a comment becomes one Node, kept in file order;
/// operands refer to earlier nodes by their position in that order. The reader
/// checks every sort rule, so the evaluator and the encoder can rely on the
/// widths. An array sort maps bit-vectors of one width (the index) to
/// bit-vectors of another (the element); arrays of arrays are refused.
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

/// The kind of a node: one per BTOR2 keyword that the reader accepts.
enum class Op : uint8_t {
#define BTOR2_OP(Enumerator, Keyword, Shape) Enumerator,
#include "norvex/btor2/Ops.def"
};

/// Returns the BTOR2 keyword of \p Kind, e.g. "add".
llvm::StringRef getOpName(Op Kind);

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
  /// The symbol after the arguments, or empty.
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
  /// The constraints in file order.
  std::vector<Operand> Constraints;
  /// The number of fair and justice lines, which safety checking ignores.
  unsigned NumLiveness = 0;

  /// Returns true when some input or state is an array.
  bool hasArrays() const;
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
