//===- Timings.h - The phases --time reports ---------------------*- C++
//-*-===//
///
/// \file
/// The wall-clock time of each phase of a run, which --time prints on one
/// line at the end.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_TIMINGS_H
#define NORVEX_TOOLS_BTOR2_BMC_TIMINGS_H

#include "Tool.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/raw_ostream.h"
#include <chrono>

namespace norvex::bmc {

/// Measures the wall-clock time since it was made.
class Stopwatch {
public:
  /// Returns the milliseconds since the stopwatch was made.
  double elapsedMs() const {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now() - Start)
        .count();
  }

private:
  std::chrono::steady_clock::time_point Start =
      std::chrono::steady_clock::now();
};

/// The milliseconds each phase of a run took.
struct Timings {
  double ParseMs = 0, SolveMs = 0, CheckMs = 0, PrintMs = 0, CleanupMs = 0,
         TotalMs = 0;

  /// Prints "btor2-bmc: time: parse ... ms, ..., total ... ms" to \p OS.
  void print(llvm::raw_ostream &OS) const {
    OS << ToolName
       << llvm::format(": time: parse %.3f ms, solve %.3f ms, self-check %.3f "
                       "ms, print %.3f ms, clean-up %.3f ms, total %.3f ms\n",
                       ParseMs, SolveMs, CheckMs, PrintMs, CleanupMs, TotalMs);
  }
};

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_TIMINGS_H
