//===- ExitStatus.cpp - The exit statuses of btor2-bmc --------------------===//
///
/// \file
/// Builds the help text's table of exit statuses from ExitStatus.def.
///
//===----------------------------------------------------------------------===//

#include "ExitStatus.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"
#include <algorithm>

using namespace llvm;

namespace norvex::bmc {

/// Appends status \p Status to \p Text, its meaning wrapped to the width of
/// the overview.
static void addStatus(std::string &Text, unsigned Status, StringRef Meaning) {
  std::string Number = std::to_string(Status);
  std::string Line =
      std::string(7 - std::min<size_t>(Number.size(), 3), ' ') + Number + "  ";
  const size_t Indent = Line.size(), Width = 72;
  SmallVector<StringRef, 32> Words;
  Meaning.split(Words, ' ', -1, /*KeepEmpty=*/false);
  bool First = true;
  for (StringRef Word : Words) {
    if (!First && Line.size() + 1 + Word.size() > Width) {
      Text += Line + "\n";
      Line.assign(Indent, ' ');
      First = true;
    }
    if (!First)
      Line += ' ';
    Line += Word.str();
    First = false;
  }
  Text += Line + "\n";
}

std::string getExitStatusHelp() {
  std::string Text = "  Exit status:\n";
#define BTOR2_BMC_EXIT(Name, Status, Meaning) addStatus(Text, Status, Meaning);
#include "ExitStatus.def"
  return Text;
}

} // namespace norvex::bmc
