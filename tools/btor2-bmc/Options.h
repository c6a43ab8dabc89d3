//===- Options.h - The command line of btor2-bmc ----------------*- C++ -*-===//
///
/// \file
/// The options the rest of the tool reads, and what they say together: the
/// model's name, the trace's, the bound, the check configuration, and the
/// table of output files.
///
//===----------------------------------------------------------------------===//

#ifndef NORVEX_TOOLS_BTOR2_BMC_OPTIONS_H
#define NORVEX_TOOLS_BTOR2_BMC_OPTIONS_H

#include "OptionParsers.h"
#include "Outputs.h"
#include "Results.h"
#include "norvex/mc/BackendFactory.h"
#include "norvex/mc/Check.h"
#include "norvex/mc/EngineOptions.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/CommandLine.h"
#include <string>

namespace norvex::bmc {

/// The category of every option of the tool; --help shows no other.
extern llvm::cl::OptionCategory Category;

extern llvm::cl::opt<std::string> ModelPath, DefaultModel;
extern llvm::cl::list<std::string> PropertyNames;
extern llvm::cl::opt<bool> KeepGoing, Timing, Verbose, NamedTemporaries,
    CheckWithZ3;
extern llvm::cl::opt<mc::SolverKind, false, ChoiceParser<mc::SolverKind>>
    SolverChoice;
extern llvm::cl::opt<std::string> WitnessPath, VcdPath, CertificatePath,
    AigerPath, JsonPath, JUnitPath;

/// When the run started, for --time-limit and the times of -v.
extern mc::EngineOptions::Clock::time_point RunStart;

/// Whether the model is read from standard input.
bool modelIsStdin();

/// How messages name the model's file.
std::string getModelName();

/// The bound of the search: --bound, or with --prove and no --bound none.
unsigned getBound();

/// The trace's name: --top, else the model's file name without extension.
llvm::StringRef getTop();

/// The check the command line asks for.
const mc::CheckConfig &getConfig();

/// Makes Z3's backends for a model, with the run's limits.
mc::BackendFactory makeZ3Backends(const btor2::Model &M);

/// The results files' account of the run, as far as the command line
/// says; the run records its answers in it.
RunResults &describeRun();

/// The output files, one row each, in the order rows of one moment are
/// written.
llvm::ArrayRef<OutputKind> getOutputTable();

} // namespace norvex::bmc

#endif // NORVEX_TOOLS_BTOR2_BMC_OPTIONS_H
