//===- Messages.cpp - The diagnostics of btor2-bmc
//--------------------------===//
///
/// \file
/// Prints the tool's errors, warnings and notes through LLVM's WithColor,
/// escaped by the trace printer's rules.
///
//===----------------------------------------------------------------------===//

#include "Messages.h"
#include "Tool.h"
#include "norvex/mc/Printers.h"
#include "llvm/Support/WithColor.h"

using namespace llvm;

namespace norvex::bmc {

void error(const Twine &Message) {
  WithColor::error(errs(), ToolName) << mc::escapeText(Message.str()) << '\n';
}

void warning(const Twine &Message) {
  WithColor::warning(errs(), ToolName) << mc::escapeText(Message.str()) << '\n';
}

void note(const Twine &Message) {
  WithColor::note(errs(), ToolName) << mc::escapeText(Message.str()) << '\n';
}

void printEscapedLines(raw_ostream &OS, StringRef Text) {
  while (!Text.empty()) {
    auto [Line, Rest] = Text.split('\n');
    OS << mc::escapeText(Line) << '\n';
    Text = Rest;
  }
}

} // namespace norvex::bmc
