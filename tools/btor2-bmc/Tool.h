//===- Tool.h - The name btor2-bmc gives itself ------------------*- C++
//-*-===//
///
/// \file
/// The one place that names the tool: every message, the version line and
/// the lines that failures and interruptions write start with it.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_TOOL_H
#define NORVEX_TOOLS_BTOR2_BMC_TOOL_H

namespace norvex::bmc {

/// The name that starts the tool's messages.
constexpr const char *ToolName = "btor2-bmc";

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_TOOL_H
