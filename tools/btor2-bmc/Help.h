//===- Help.h - The text of btor2-bmc --help ---------------------*- C++
//-*-===//
///
/// \file
/// The overview of the checker that --help prints, with its exit statuses.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_HELP_H
#define NORVEX_TOOLS_BTOR2_BMC_HELP_H

#include <string>

namespace norvex::bmc {

/// Returns the overview that --help prints before the options: what the
/// checker does, followed by the table of exit statuses.
std::string getHelpText();

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_HELP_H
