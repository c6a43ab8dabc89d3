//===- btor2-bmc.cpp - Bounded model checker for BTOR2 models -------------===//
///
/// \file
/// The entry of the checker: parses the command line (Options.h, in the
/// tool's own words: UsageErrors.h), hands a run that asks for Z3 over,
/// runs the check (CheckRun.h: read the model, search, replay, print, write
/// the output files of the answer, OutputTable.cpp) and puts the files in
/// place once the exit status is known. The algorithms live in NORVEXMC,
/// which makes the engine from the check configuration (norvex/mc/Check.h).
///
/// The file makes two executables. btor2-bmc holds its C++ libraries where
/// the platform allows, so that it starts without loading them; libz3 needs
/// the shared C++ library, so btor2-bmc hands every run that asks for Z3 to
/// btor2-bmc-z3 beside it (Z3Link.h), the same tool linked with Z3 and the
/// shared C++ library (NORVEX_BMC_LINKS_Z3).
///
/// Every way a run can end is an exit status (ExitStatus.h): an output that
/// cannot be written and memory running out end in status 3 with a message,
/// never in an abort or in LLVM's exit status 1 (Failures.h). An output file
/// is put in place only once the exit status is known to be that of the
/// answer it is for: the trace and every message were written whole, and so
/// was the file itself.
///
//===----------------------------------------------------------------------===//

#include "CheckRun.h"
#include "ExitStatus.h"
#include "Failures.h"
#include "Help.h"
#include "Messages.h"
#include "Options.h"
#include "OutputFile.h"
#include "Outputs.h"
#include "Timings.h"
#include "Tool.h"
#include "UsageErrors.h"
#include "Z3Link.h"
#include "norvex/mc/Check.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"
#include <csignal>
#include <string>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace llvm;
using namespace norvex;
using namespace norvex::bmc;
using namespace norvex::mc;

namespace {

/// The names of the options --help lists, for the suggestions of usage
/// errors.
std::vector<std::string> getListedOptions() {
  std::vector<std::string> Names;
  for (const auto &Entry : cl::getRegisteredOptions())
    if (Entry.second->getOptionHiddenFlag() == cl::NotHidden)
      Names.push_back(Entry.first().str());
  return Names;
}

/// Parses the command line; returns false after the usage errors. With no
/// model, --default-model names it.
bool parseCommandLine(int Argc, char **Argv) {
  bool Parsed = false;
  std::string Report = catchStandardError([&] {
    Parsed = cl::ParseCommandLineOptions(Argc, Argv, getHelpText(), &errs());
  });
  printUsageErrors(errs(), Report, sys::path::filename(Argv[0]),
                   getListedOptions());
  if (!Parsed)
    return false;
  if (ModelPath.getNumOccurrences())
    return true;
  if (DefaultModel.empty()) {
    error("no model given: name a BTOR2 file, or - for standard input");
    return false;
  }
  ModelPath.setValue(DefaultModel);
  return true;
}

} // namespace

int main(int Argc, char **Argv) {
  Stopwatch Total;
  RunStart = EngineOptions::Clock::now();
  occupyStandardDescriptors();
  // A reader that closes the pipe of standard output makes the next write
  // fail with EPIPE instead of killing the run, which would leave the
  // witness's temporary file behind: the failure is reported like any other.
  // So does a write over the file size limit, with EFBIG.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  installFailureHandlers();
  installInterruptHandlers();
#ifdef __GLIBC__
  // Large blocks, such as the solver's growing clause and watch vectors,
  // are mapped from the system and unmapped when freed. By default glibc
  // raises that size with each large block freed, after which freed vectors
  // stay in the heap for the rest of the run.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  cl::HideUnrelatedOptions(Category);
  cl::SetVersionPrinter([](raw_ostream &OS) {
    OS << ToolName << ' ' << NORVEX_BMC_VERSION << '\n';
  });
  if (!parseCommandLine(Argc, Argv))
    return finish(ExitBadInput);
#if !NORVEX_BMC_LINKS_Z3
  if (SolverChoice == SolverKind::Z3 || CheckWithZ3)
    return finish(handOverToZ3(Argv));
#endif

  Timings Times;
  Outputs Files(getOutputTable(),
                NamedTemporaries
                    ? OutputFile::TemporaryKind::Named
                    : OutputFile::TemporaryKind::UnnamedWherePossible);
  int Status = runCheck(Times, Files);
  // The total includes writing the trace's last bytes; finish() reports a
  // failure to write them, or the messages, before any file is put in place.
  outs().flush();
  Times.TotalMs = Total.elapsedMs();
  if (Timing)
    Times.print(errs());
  Status = finish(Status);
  return finish(Files.commit(Status));
}
