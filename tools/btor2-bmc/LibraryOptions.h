//===- LibraryOptions.h - The hidden switches of the library ----*- C++ -*-===//
///
/// \file
/// The hidden switches that choose the parts of the library's algorithms
/// and solvers, for measuring what each part buys: the command line sets
/// them, and they fill the option structs of the check configuration.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_LIBRARYOPTIONS_H
#define NORVEX_TOOLS_BTOR2_BMC_LIBRARYOPTIONS_H

#include "norvex/mc/Check.h"

namespace norvex::bmc {

/// Sets the library's own options of \p C from the hidden switches.
void setLibraryOptions(mc::CheckConfig &C);

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_LIBRARYOPTIONS_H
