//===- Messages.cpp - The diagnostics of btor2-bmc
//--------------------------===//
///
/// \file
/// Prints the tool's errors, warnings and notes through LLVM's WithColor,
/// escaped by the trace printer's rules, and checks the streams they and
/// the trace went to.
///
//===----------------------------------------------------------------------===//

#include "Messages.h"
#include "ExitStatus.h"
#include "Tool.h"
#include "norvex/mc/Printers.h"
#include "llvm/Support/WithColor.h"
#include <system_error>

using namespace llvm;

namespace norvex::bmc {

/// The first error's message, escaped.
static std::string FirstError;

void error(const Twine &Message) {
  std::string Text = mc::escapeText(Message.str());
  WithColor::error(errs(), ToolName) << Text << '\n';
  if (FirstError.empty())
    FirstError = std::move(Text);
}

StringRef getFirstError() { return FirstError; }

void warning(const Twine &Message) {
  WithColor::warning(errs(), ToolName) << mc::escapeText(Message.str()) << '\n';
}

void note(const Twine &Message) {
  WithColor::note(errs(), ToolName) << mc::escapeText(Message.str()) << '\n';
}

int reportError(Error Err) {
  error(toString(std::move(Err)));
  return ExitUnknown;
}

/// Returns the status of a run whose status was \p Status and that lost an
/// output: a bad input stays one, any other answer becomes ExitUnknown.
static int outputLost(int Status) {
  return Status == ExitBadInput ? ExitBadInput : ExitUnknown;
}

int finish(int Status) {
  outs().flush();
  if (std::error_code EC = outs().error()) {
    outs().clear_error();
    error("cannot write standard output: " + EC.message());
    Status = outputLost(Status);
  }
  if (errs().has_error()) {
    errs().clear_error();
    Status = outputLost(Status);
  }
  return Status;
}

void printEscapedLines(raw_ostream &OS, StringRef Text) {
  while (!Text.empty()) {
    auto [Line, Rest] = Text.split('\n');
    OS << mc::escapeText(Line) << '\n';
    Text = Rest;
  }
}

} // namespace norvex::bmc
