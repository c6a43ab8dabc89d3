//===- ExitStatus.h - The exit statuses of btor2-bmc -------------*- C++
//-*-===//
///
/// \file
/// The ways a run of btor2-bmc ends, made from ExitStatus.def, and the
/// table of them that --help prints.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_EXITSTATUS_H
#define NORVEX_TOOLS_BTOR2_BMC_EXITSTATUS_H

#include <string>

namespace norvex::bmc {

/// The exit statuses, ExitName for each entry of ExitStatus.def.
enum ExitStatus {
#define BTOR2_BMC_EXIT(Name, Status, Meaning) Exit##Name = Status,
#include "ExitStatus.def"
};

/// Returns the help text's table of exit statuses: an "Exit status:" line,
/// then each status and its meaning, wrapped to 72 columns.
std::string getExitStatusHelp();

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_EXITSTATUS_H
