//===- Messages.h - The diagnostics of btor2-bmc -----------------*- C++
//-*-===//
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
#include "llvm/Support/raw_ostream.h"

namespace norvex::bmc {

/// Prints "btor2-bmc: error: MESSAGE", escaped, on standard error.
void error(const llvm::Twine &Message);

/// Prints "btor2-bmc: warning: MESSAGE", escaped, on standard error.
void warning(const llvm::Twine &Message);

/// Prints "btor2-bmc: note: MESSAGE", escaped, on standard error.
void note(const llvm::Twine &Message);

/// Prints \p Text to \p OS line by line, each escaped and ended by a
/// newline.
void printEscapedLines(llvm::raw_ostream &OS, llvm::StringRef Text);

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_MESSAGES_H
