//===- Messages.h - The diagnostics of btor2-bmc --------------*- C++ -*-===//
///
/// \file
/// The tool's messages on standard error: "btor2-bmc: error: ...", its
/// warnings and notes, each with its control characters and bytes that are
/// not UTF-8 escaped, so that a message never writes raw bytes of a model
/// or a path to the terminal.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_MESSAGES_H
#define NORVEX_TOOLS_BTOR2_BMC_MESSAGES_H

#include "llvm/ADT/StringRef.h"
#include "llvm/ADT/Twine.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/raw_ostream.h"

namespace norvex::bmc {

/// Prints "btor2-bmc: error: MESSAGE", escaped, on standard error.
void error(const llvm::Twine &Message);

/// Returns the first error's message as error() printed it, empty when
/// there was none: what ended a run without an answer.
llvm::StringRef getFirstError();

/// Prints "btor2-bmc: warning: MESSAGE", escaped, on standard error.
void warning(const llvm::Twine &Message);

/// Prints "btor2-bmc: note: MESSAGE", escaped, on standard error.
void note(const llvm::Twine &Message);

/// Prints the message of \p Err, an engine's or a solver's error, as an
/// error; returns ExitUnknown.
int reportError(llvm::Error Err);

/// Flushes standard output and returns the exit status: \p Status, or
/// ExitUnknown (ExitBadInput staying one) after a message when something
/// written to standard output or to standard error was lost. Clears the
/// streams' errors, so that LLVM does not report them again at exit.
int finish(int Status);

/// Prints \p Text to \p OS line by line, each escaped and ended by a
/// newline.
void printEscapedLines(llvm::raw_ostream &OS, llvm::StringRef Text);

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_MESSAGES_H
