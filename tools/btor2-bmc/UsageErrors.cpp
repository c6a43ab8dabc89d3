//===- UsageErrors.cpp - The tool's words for bad command lines -----------===//
///
/// \file
/// Rewords the option library's reports line by line. A report that spans
/// two lines (too many positional arguments) is one error; the library's
/// own guess of an option is dropped for the tool's. Standard error is
/// caught in an unnamed temporary file while the library parses.
///
//===----------------------------------------------------------------------===//

#include "UsageErrors.h"
#include "Tool.h"
#include "norvex/mc/Printers.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/Twine.h"
#include "llvm/Support/WithColor.h"
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace llvm;

namespace norvex::bmc {

std::optional<std::string> getCloseName(StringRef Name,
                                        ArrayRef<std::string> Names) {
  unsigned Allowed = Name.size() <= 2 ? 0 : Name.size() <= 5 ? 1 : 2;
  std::optional<std::string> Best;
  unsigned BestDistance = Allowed + 1;
  for (const std::string &Candidate : Names) {
    unsigned Distance =
        Name.edit_distance(Candidate, /*AllowReplacements=*/true,
                           /*MaxEditDistance=*/Allowed);
    if (Distance < BestDistance) {
      BestDistance = Distance;
      Best = Candidate;
    }
  }
  return Best;
}

namespace {

/// Standard error's own descriptor while it is caught, else -1.
int HeldStandardError = -1;

/// Gives standard error back; also run at exit, before the streams close.
void giveBackStandardError() {
  if (HeldStandardError < 0)
    return;
  errs().flush();
  ::dup2(HeldStandardError, STDERR_FILENO);
  ::close(HeldStandardError);
  HeldStandardError = -1;
}

/// The library's phrases and the tool's.
constexpr std::pair<StringRef, StringRef> Phrases[] = {
    {"requires a value!", "requires a value"},
    {" is invalid value for boolean argument! Try 0 or 1",
     " is not one of true, false, 1, 0"},
    {"may only occur zero or one times!", "may be given only once"},
    {"does not allow a value! ", "takes no value; given "},
    {"' specified.", "'"},
};

/// Rewords one report of the library, its line \p Line without the
/// program's name; returns nothing for a line that adds nothing.
std::optional<std::string> reword(StringRef Line,
                                  ArrayRef<std::string> Options) {
  if (Line.starts_with("Did you mean ") ||
      Line.starts_with("Can specify at most ") ||
      Line.starts_with("Must specify at least "))
    return std::nullopt;
  StringRef Argument = Line;
  if (Argument.consume_front("Unknown command line argument '")) {
    Argument = Argument.take_front(Argument.rfind("'.  Try: "));
    std::string Text = "unknown option '" + Argument.str() + "'";
    StringRef Name = Argument.ltrim('-');
    auto [Option, Value] = Name.split('=');
    if (std::optional<std::string> Close = getCloseName(Option, Options)) {
      std::string Suggested = (Option.size() == 1 ? "-" : "--") + *Close;
      if (Name.contains('='))
        Suggested += ("=" + Value).str();
      Text += "; did you mean '" + Suggested + "'?";
    }
    return Text;
  }
  if (Line.starts_with("Too many positional arguments"))
    return std::string("more than one model given: a run checks one model");
  // "for the --bound option: requires a value!" and the like.
  std::string Text = Line.str();
  for (auto [Theirs, Ours] : Phrases)
    if (size_t At = Text.find(Theirs); At != std::string::npos)
      Text.replace(At, Theirs.size(), Ours.str());
  Text = StringRef(Text).rtrim('!').rtrim('.').str();
  size_t Colon = Text.find(": ");
  size_t First =
      StringRef(Text).starts_with("for the ") && Colon != std::string::npos
          ? Colon + 2
          : 0;
  if (First + 1 < Text.size() && isUpper(Text[First]) &&
      isLower(Text[First + 1]))
    Text[First] = toLower(Text[First]);
  return Text;
}

} // namespace

std::string catchStandardError(function_ref<void()> Work) {
  errs().flush();
  FILE *Caught = std::tmpfile();
  if (Caught)
    HeldStandardError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (!Caught || HeldStandardError < 0 ||
      ::dup2(::fileno(Caught), STDERR_FILENO) < 0) {
    giveBackStandardError();
    if (Caught)
      std::fclose(Caught);
    Work();
    return std::string();
  }
  // Registered once the streams exist, so that it runs before they close.
  (void)outs();
  static bool AtExit = !std::atexit(giveBackStandardError);
  (void)AtExit;
  Work();
  giveBackStandardError();
  std::string Text;
  std::rewind(Caught);
  char Buffer[4096];
  while (size_t Read = std::fread(Buffer, 1, sizeof(Buffer), Caught))
    Text.append(Buffer, Read);
  std::fclose(Caught);
  return Text;
}

void printUsageErrors(raw_ostream &OS, StringRef Report, StringRef Program,
                      ArrayRef<std::string> Options) {
  std::string Prefix = (Program + ": ").str();
  SmallVector<StringRef, 4> Lines;
  Report.split(Lines, '\n', /*MaxSplit=*/-1, /*KeepEmpty=*/false);
  for (StringRef Line : Lines) {
    Line.consume_front(Prefix);
    if (std::optional<std::string> Text = reword(Line.trim(), Options))
      WithColor::error(OS, ToolName) << mc::escapeText(*Text) << '\n';
  }
}

} // namespace norvex::bmc
