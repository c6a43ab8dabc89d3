//===- Failures.h - How btor2-bmc ends outside the normal flow ---*- C++
//-*-===//
///
/// \file
/// The run's ends that no caller returns from. Memory running out, LLVM's
/// fatal errors and an exception nobody caught end the run with exit status
/// 3 and one "btor2-bmc: error:" line, never with an abort or LLVM's status
/// 1; SIGINT and SIGTERM say how far the search got before the signal ends
/// the run. Either way the temporary output files are removed, and the
/// cleanup that setExitCleanup names runs. The handlers allocate no memory.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_FAILURES_H
#define NORVEX_TOOLS_BTOR2_BMC_FAILURES_H

namespace norvex::bmc {

/// Opens /dev/null on each of descriptors 0 to 2 that is closed, read-only,
/// so that no file the tool opens takes its place and a write to a closed
/// standard output or error still fails. Call it before opening any file.
void occupyStandardDescriptors();

/// Returns true when descriptor \p FD, 0 to 2, was closed when
/// occupyStandardDescriptors() ran.
bool wasClosed(int FD);

/// Sends memory running out (operator new, LLVM's bad-alloc handler, a
/// std::bad_alloc or a library's out-of-memory exception nobody caught),
/// LLVM's fatal errors and any other uncaught exception to a message and
/// exit status 3.
void installFailureHandlers();

/// Takes SIGINT and SIGTERM over, unless the process ignores them: the
/// handler prints the deepest step noteStepCompleted() recorded, then lets
/// the signal do what it did before.
void installInterruptHandlers();

/// Records that the search completed step \p Step, for the line an
/// interruption prints; safe to call from any thread.
void noteStepCompleted(unsigned Step);

/// Sets \p Cleanup to run when a signal or a failure ends the run (SIGINT,
/// SIGTERM, memory running out, a fatal error, an uncaught exception), or
/// none when it is null. It runs in a signal handler, so it must be
/// async-signal-safe, and may run while the code it cleans up after is
/// running.
void setExitCleanup(void (*Cleanup)());

/// Ends the run with "btor2-bmc: error: out of memory" and exit status 3,
/// removing the temporary output files.
[[noreturn]] void outOfMemory();

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_FAILURES_H
