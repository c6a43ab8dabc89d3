//===- UsageErrors.h - The tool's words for bad command lines ---*- C++ -*-===//
///
/// \file
/// LLVM's option library reports a bad command line in its own words and
/// guesses the option meant by the nearest name, however far it is. The
/// tool rewords each report as one "btor2-bmc: error: ..." line and offers
/// a name only when it is a slip of the one given.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_USAGEERRORS_H
#define NORVEX_TOOLS_BTOR2_BMC_USAGEERRORS_H

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"
#include <optional>
#include <string>

namespace norvex::bmc {

/// Returns the name among \p Names (without dashes) that \p Name is a slip
/// of: none for a name of one or two letters, one edit for a name of up to
/// five, two for a longer one; the nearest wins. Returns nothing when no name
/// is that close.
std::optional<std::string> getCloseName(llvm::StringRef Name,
                                        llvm::ArrayRef<std::string> Names);

/// Runs \p Work, the option library's parse, with everything written to
/// standard error caught, and returns it. Some of the library's reports go
/// to its error stream, others straight to standard error; the run may also
/// end inside \p Work (--help, --version), with standard error given back
/// before the streams are closed.
std::string catchStandardError(llvm::function_ref<void()> Work);

/// Prints what the option library wrote to its error stream, \p Report, as
/// the tool's errors on \p OS: each as one escaped "btor2-bmc: error: ..."
/// line. \p Program is the name the library starts its lines with;
/// \p Options the names of the options a user may give, for suggestions.
void printUsageErrors(llvm::raw_ostream &OS, llvm::StringRef Report,
                      llvm::StringRef Program,
                      llvm::ArrayRef<std::string> Options);

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_USAGEERRORS_H
