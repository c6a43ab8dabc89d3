//===- Literals.cpp - The numbers of a BTOR2 line -------------------------===//
///
/// \file
/// The values of the constant lines and the numbers of ids, widths and bit
/// indices, each parsed with its bounds checked, for the reader.
///
//===----------------------------------------------------------------------===//

#include "Literals.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/ErrorHandling.h"

using namespace llvm;

namespace norvex::btor2 {

/// The radix of the digits of a const, constd or consth line.
unsigned literalRadix(Op Kind) {
  switch (Kind) {
  case Op::Const:
    return 2;
  case Op::Constd:
    return 10;
  case Op::Consth:
    return 16;
  case Op::Zero:
  case Op::One:
  case Op::Ones:
#define BTOR2_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_CONSTANT_OP(...)
#include "norvex/btor2/Ops.def"
    break;
  }
  llvm_unreachable("not a literal");
}

/// The value of a zero, one or ones line of \p Width bits.
APInt fixedValue(Op Kind, unsigned Width) {
  switch (Kind) {
  case Op::Zero:
    return APInt::getZero(Width);
  case Op::One:
    return APInt(Width, 1);
  case Op::Ones:
    return APInt::getAllOnes(Width);
  case Op::Const:
  case Op::Constd:
  case Op::Consth:
#define BTOR2_OP(Enumerator, ...) case Op::Enumerator:
#define BTOR2_CONSTANT_OP(...)
#include "norvex/btor2/Ops.def"
    break;
  }
  llvm_unreachable("not a constant of a fixed value");
}

/// Parses a decimal number without sign; false when it is not one or does
/// not fit 64 bits.
bool parseUnsigned(StringRef Token, uint64_t &Value) {
  if (Token.empty() || !all_of(Token, isDigit))
    return false;
  return !Token.getAsInteger(10, Value);
}

/// Parses a decimal number without sign for a width or a bit index, where
/// any value beyond 64 bits is as out of range as the largest one; false
/// when it is not a number.
bool parseSize(StringRef Token, uint64_t &Value) {
  if (Token.empty() || !all_of(Token, isDigit))
    return false;
  if (Token.getAsInteger(10, Value))
    Value = UINT64_MAX;
  return true;
}

} // namespace norvex::btor2
