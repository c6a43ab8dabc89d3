//===- OptionParsers.h - How btor2-bmc reads option values ------*- C++ -*-===//
///
/// \file
/// The parsers of the tool's option values: whole numbers in decimal only,
/// numbers of at least one, and named choices that list themselves when the
/// value is none of them. Their messages are reworded and escaped where the
/// usage errors are printed (UsageErrors.h).
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_OPTIONPARSERS_H
#define NORVEX_TOOLS_BTOR2_BMC_OPTIONPARSERS_H

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/CommandLine.h"

namespace norvex::bmc {

/// Reads an option's value as a whole number in decimal, without sign, so
/// that "010" is ten and "0x10" is refused.
class DecimalParser : public llvm::cl::parser<unsigned> {
public:
  using llvm::cl::parser<unsigned>::parser;

  bool parse(llvm::cl::Option &O, llvm::StringRef, llvm::StringRef Arg,
             unsigned &Val) {
    if (!Arg.empty() && llvm::all_of(Arg, llvm::isDigit) &&
        !Arg.getAsInteger(10, Val))
      return false;
    return O.error("'" + Arg + "' is not a whole number that fits 32 bits");
  }
};

/// Reads a whole number of at least one, as DecimalParser does.
class PositiveParser : public DecimalParser {
public:
  using DecimalParser::DecimalParser;

  bool parse(llvm::cl::Option &O, llvm::StringRef Name, llvm::StringRef Arg,
             unsigned &Val) {
    if (DecimalParser::parse(O, Name, Arg, Val))
      return true;
    return Val == 0 && O.error("must be 1 or more");
  }
};

/// Reads one of an option's named values, and names them all when the
/// value is none of them.
template <class T> class ChoiceParser : public llvm::cl::parser<T> {
public:
  using llvm::cl::parser<T>::parser;

  bool parse(llvm::cl::Option &O, llvm::StringRef, llvm::StringRef Arg,
             T &Val) {
    llvm::SmallVector<llvm::StringRef, 4> Names;
    for (const auto &Value : this->Values) {
      if (Value.Name == Arg) {
        Val = Value.V.getValue();
        return false;
      }
      Names.push_back(Value.Name);
    }
    return O.error("'" + Arg + "' is not one of " + llvm::join(Names, ", "));
  }
};

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_OPTIONPARSERS_H
