//===- Literals.h - The numbers of a BTOR2 line -----------------*- C++ -*-===//
///
/// \file
/// What the reader needs to read a constant line's value and the numbers of
/// a line: the radix of a literal, the value of zero, one and ones, and
/// decimal numbers without sign.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_LIB_BTOR2_LITERALS_H
#define NORVEX_LIB_BTOR2_LITERALS_H

#include "norvex/btor2/Model.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/StringRef.h"
#include <cstdint>

namespace norvex::btor2 {

/// The radix of the digits of a const, constd or consth line.
unsigned literalRadix(Op Kind);

/// The value of a zero, one or ones line of \p Width bits.
llvm::APInt fixedValue(Op Kind, unsigned Width);

/// Parses a decimal number without sign; false when it is not one or does
/// not fit 64 bits.
bool parseUnsigned(llvm::StringRef Token, uint64_t &Value);

/// Parses a decimal number without sign for a width or a bit index, where
/// any value beyond 64 bits is as out of range as the largest one; false
/// when it is not a number.
bool parseSize(llvm::StringRef Token, uint64_t &Value);

} // namespace norvex::btor2

#endif // NORVEX_LIB_BTOR2_LITERALS_H
